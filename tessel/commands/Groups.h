#pragma once
// The command table is built group by group, a file of its own for each group
// of device functions (tessel/commands/*.cpp). This header gives the groups
// the field builders they share and declares each group's function.
// BuildTable (CommandTable.cpp) calls them in order; a new group of device
// functions gets a file and a line there, not more lines in another group.

#include <initializer_list>
#include <string>
#include <vector>

#include "tessel/CommandTable.h"
#include "tessel/PrintCommandCodes.h"
#include "tessel/ServiceCommandCodes.h"

namespace tessel::commands {

using P = TPropertyId;
using M = TMethodId;
using W = TWireType;

inline TFieldDef UInt(const char* Name, int Size, std::vector<P> Bind = {}, const char* Note = "") {
  return {Name, W::UInt, Size, std::move(Bind), Note};
}
inline TFieldDef Money(const char* Name, std::vector<P> Bind = {}, const char* Note = "") {
  return {Name, W::Money, 5, std::move(Bind), Note};
}
inline TFieldDef Quantity(const char* Name, std::vector<P> Bind = {}, const char* Note = "") {
  return {Name, W::Quantity, 5, std::move(Bind), Note};
}
inline TFieldDef Text(const char* Name, int Size, std::vector<P> Bind = {}, const char* Note = "") {
  return {Name, W::Text, Size, std::move(Bind), Note};
}
inline TFieldDef Date(const char* Name, std::vector<P> Bind = {}, const char* Note = "") {
  return {Name, W::Date, 3, std::move(Bind), Note};
}
inline TFieldDef Time(const char* Name, std::vector<P> Bind = {}, const char* Note = "") {
  return {Name, W::Time, 3, std::move(Bind), Note};
}
inline TFieldDef Bits(const char* Name, std::vector<P> Bind, const char* Note = "") {
  return {Name, W::Bits, 1, std::move(Bind), Note};
}

// The ribbons a print command uses: bit 0 receipt, bit 1 journal, bit 2 slip.
inline TFieldDef Ribbons() {
  return Bits("Ribbons", {P::UseReceiptRibbon, P::UseJournalRibbon, P::UseSlipDocument},
              "bit 0 receipt ribbon, bit 1 journal ribbon, bit 2 slip document");
}

inline std::vector<TFieldDef> Taxes() {
  return {UInt("Tax1", 1, {P::Tax1}, "tax group 0..4, 0 none"), UInt("Tax2", 1, {P::Tax2}),
          UInt("Tax3", 1, {P::Tax3}), UInt("Tax4", 1, {P::Tax4})};
}

inline std::vector<TFieldDef> Join(std::initializer_list<std::vector<TFieldDef>> Parts) {
  std::vector<TFieldDef> Out;
  for (const auto& Part : Parts) Out.insert(Out.end(), Part.begin(), Part.end());
  return Out;
}

// The request of every receipt item: quantity, price, department, taxes, text.
inline std::vector<TFieldDef> ItemRequest() {
  return Join({{Quantity("Quantity", {P::Quantity}), Money("Price", {P::Price}),
                UInt("Department", 1, {P::Department}, "department 0..16")},
               Taxes(),
               {Text("Text", 0, {P::StringForPrinting}, "item name as printed")}});
}

// A discount or charge on the receipt: sum, taxes, text.
inline std::vector<TFieldDef> AdjustmentRequest() {
  return Join({{Money("Summ", {P::Summ1})},
               Taxes(),
               {Text("Text", 0, {P::StringForPrinting}, "line printed with it")}});
}


// Commands whose answers start with the operator number added by BuildTable.
void AddStatusCommands(std::vector<TCommandDef>& T);
void AddTablesAndClockCommands(std::vector<TCommandDef>& T);
void AddPrintingCommands(std::vector<TCommandDef>& T);
void AddReceiptsCommands(std::vector<TCommandDef>& T);
void AddFNCommands(std::vector<TCommandDef>& T);
void AddOldReceiptsCommands(std::vector<TCommandDef>& T);
void AddFNServiceCommands(std::vector<TCommandDef>& T);
void AddSlipCommands(std::vector<TCommandDef>& T);
void AddTaxOfficerCommands(std::vector<TCommandDef>& T);
void AddPeripheralCommands(std::vector<TCommandDef>& T);
void AddReceiptDatabaseCommands(std::vector<TCommandDef>& T);
void AddMarkingCommands(std::vector<TCommandDef>& T);
void AddPaymentsCommands(std::vector<TCommandDef>& T);
void AddGraphicsCommands(std::vector<TCommandDef>& T);

// Commands whose answers stand as stated (no operator number is added).
void AddMaintenanceCommands(std::vector<TCommandDef>& T);
void AddWaresCommands(std::vector<TCommandDef>& T);
void AddJournalCommands(std::vector<TCommandDef>& T);

}  // namespace tessel::commands
