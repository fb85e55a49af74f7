// The command table: ware base and fiscal memory commands.

#include "tessel/commands/Groups.h"

namespace tessel::commands {

// Appends eight entries to T, the four ware base commands first.
void AddWaresCommands(std::vector<TCommandDef>& T) {
  // ---- Ware base and fiscal memory -----------------------------------------------
  const std::vector<TFieldDef> WareFields =
      Join({{UInt("Department", 1, {P::Department}), Money("Price", {P::Price})},
            Taxes(),
            {Text("Text", 0, {P::StringForPrinting})}});
  // Codes run from 1 to 9999.
  T.push_back({cmd::kReadWare, "Read ware", true,
               {UInt("WareCode", 4, {P::WareCode}, "1..9999")}, WareFields, {M::ReadWare},
               "02 for a code the base does not hold."});
  // The update request is the code followed by the read answer's fields, so a ware read out can be
  // written back field for field.
  T.push_back({cmd::kUpdateWare, "Update ware", true,
               Join({{UInt("WareCode", 4, {P::WareCode}, "1..9999")}, WareFields}), {},
               {M::UpdateWare}, "Adds the ware or changes it; needs the administrator."});
  T.push_back({cmd::kRemoveWare, "Remove ware", true, {UInt("WareCode", 4, {P::WareCode})}, {},
               {M::RemoveWare}, "02 for a code the base does not hold."});
  // Eight money registers: four for the open receipt, then the same four for the shift.
  T.push_back({cmd::kWareCashRegs,
               "Ware registers",
               true,
               {UInt("WareCode", 4, {P::WareCode})},
               {Money("SaleRec", {P::RegSaleRec}), Money("BuyRec", {P::RegBuyRec}),
                Money("SaleReturnRec", {P::RegSaleReturnRec}),
                Money("BuyReturnRec", {P::RegBuyReturnRec}),
                Money("SaleSession", {P::RegSaleSession}), Money("BuySession", {P::RegBuySession}),
                Money("SaleReturnSession", {P::RegSaleReturnSession}),
                Money("BuyReturnSession", {P::RegBuyReturnSession})},
               {M::GetWareBaseCashRegs},
               "The ware's totals in the open receipt and the shift."});
  // Only bit 0 of Type is described: when set, the totals count from the last registration.
  T.push_back({cmd::kFMRecordsSum,
               "Fiscal memory totals",
               true,
               {Bits("Type", {P::TypeOfSumOfEntriesFM}, "bit 0: since the last registration")},
               {Money("Sale", {P::Summ1}), Money("ReturnSale", {P::Summ2}), Money("Buy", {P::Summ3}),
                Money("ReturnBuy", {P::Summ4})},
               {M::GetFMRecordsSum},
               "FN models total the shift reports their FN keeps."});
  // TypeEx refines Type: 2 names an activation.
  T.push_back({cmd::kLastFMRecordDate,
               "Last fiscal memory record",
               true,
               {},
               {Bits("Type", {P::TypeOfLastEntryFM}, "bit 0: a shift total"),
                UInt("TypeEx", 1, {P::TypeOfLastEntryFMEx}, "2: an activation"),
                Date("Date", {P::Date})},
               {M::GetLastFMRecordDate},
               "FN models name the FN's last shift report or registration; 08 without one."});
  T.push_back({cmd::kInitFM, "Initialise fiscal memory", true, {}, {}, {M::InitFM},
               "FN models answer 55: the FN is never initialised."});
  // The check type runs from 0 to 4; the answer counts the damaged records found.
  T.push_back({cmd::kCheckFM,
               "Check fiscal memory",
               true,
               {UInt("CheckingType", 1, {P::CheckingType}, "0..4")},
               {UInt("RecordCount", 2, {P::RecordCount}, "records found damaged")},
               {M::CheckFM},
               "FN models answer 55: the FN checks itself."});
}

}  // namespace tessel::commands
