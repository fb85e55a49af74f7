/*
 * Builds the command table from the command groups, gives password commands of the earlier groups
 * an operator-number answer field, sorts by code and checks the result, then answers lookups by
 * code and by method. Table() keeps the vector in a function-local static, so the first call of
 * AllCommands, FindCommand or CommandOfMethod builds and checks it, and a table fault raises
 * std::logic_error there. FindCommand's binary search relies on the sort. CommandOfMethod stores
 * pointers into that same static vector, which is never changed after it is built.
 */
#include "tessel/CommandTable.h"
#include "tessel/commands/Groups.h"

#include <QString>
#include <algorithm>
#include <map>
#include <stdexcept>

namespace tessel {

namespace {

using P = TPropertyId;
using W = TWireType;

std::vector<TCommandDef> BuildTable() {
  std::vector<TCommandDef> T;
  commands::AddStatusCommands(T);
  commands::AddTablesAndClockCommands(T);
  commands::AddPrintingCommands(T);
  commands::AddReceiptsCommands(T);
  commands::AddFNCommands(T);
  commands::AddOldReceiptsCommands(T);
  commands::AddFNServiceCommands(T);
  commands::AddSlipCommands(T);
  commands::AddTaxOfficerCommands(T);
  commands::AddPeripheralCommands(T);
  commands::AddReceiptDatabaseCommands(T);
  commands::AddMarkingCommands(T);
  commands::AddPaymentsCommands(T);
  commands::AddGraphicsCommands(T);

  // Every answer to a command with a password names the operator it found.
  for (TCommandDef& C : T) {
    // Checking the first answer field keeps a group that already states OperatorNumber from
    // getting it twice.
    if (C.HasPassword && (C.Answer.empty() || C.Answer.front().Name != "OperatorNumber")) {
      C.Answer.insert(C.Answer.begin(),
                      commands::UInt("OperatorNumber", 1, {P::OperatorNumber},
                                     "the operator whose password the command carried"));
    }
  }

  // The groups below state their answers as they stand: no operator number is
  // added to them.
  commands::AddMaintenanceCommands(T);
  // These groups, like the maintenance group, are added after the operator loop, so their answers
  // stay exactly as stated, password or not.
  commands::AddWaresCommands(T);
  commands::AddJournalCommands(T);

  // FindCommand's lower_bound needs ascending codes, and CheckTable finds duplicates only as
  // neighbours, so the sort comes after every group is added.
  std::sort(T.begin(), T.end(),
            [](const TCommandDef& A, const TCommandDef& B) { return A.Code < B.Code; });
  return T;
}

// A table fault is a fault of this file: found by the first use and the tests.
void CheckTable(const std::vector<TCommandDef>& T) {
  std::map<TMethodId, std::uint16_t> Methods;
  for (std::size_t I = 0; I < T.size(); ++I) {
    const TCommandDef& C = T[I];
    if (I > 0 && T[I - 1].Code == C.Code) throw std::logic_error("duplicate command code");
    // Valid codes are 0x00..0xFE, or 0xFF00..0xFFFF for the FF-prefixed form; a lone 0xFF is
    // refused, and so is 0x1A05 because its high byte is not FF.
    if (C.Code == 0xFF || (C.Code > 0xFF && (C.Code >> 8) != 0xFF)) {
      throw std::logic_error("bad command code " + C.Name);
    }
    for (TMethodId M : C.Methods) {
      // emplace fails when the method is already mapped, so a method named by two commands stops
      // the build.
      if (!Methods.emplace(M, C.Code).second) {
        throw std::logic_error(std::string("method with two commands: ") + MethodName(M));
      }
    }
    for (const auto* Side : {&C.Request, &C.Answer}) {
      for (std::size_t F = 0; F < Side->size(); ++F) {
        const TFieldDef& D = (*Side)[F];
        const bool Rest = D.Size == 0;
        // A size-0 field is read as the rest of the block, so it must be the last field and be
        // Text or Bytes.
        if (Rest && (F + 1 != Side->size() || (D.Type != W::Text && D.Type != W::Bytes))) {
          throw std::logic_error("a rest-of-block field must be the last text or bytes: " + C.Name +
                                 "." + D.Name);
        }
        if (D.Type == W::UInt && (D.Size < 1 || D.Size > 8)) {
          throw std::logic_error("bad integer size: " + C.Name + "." + D.Name);
        }
        if (D.Type != W::Bits && D.Bind.size() > 1) {
          throw std::logic_error("a field binds to one property: " + C.Name + "." + D.Name);
        }
        if (D.Type == W::Bits && D.Bind.size() > 8) {
          throw std::logic_error("more than 8 bits: " + C.Name + "." + D.Name);
        }
      }
    }
  }
}

const std::vector<TCommandDef>& Table() {
  // The lambda runs on the first call only; if CheckTable throws, the static is left uninitialised
  // and the next call tries again.
  static const std::vector<TCommandDef> Built = [] {
    std::vector<TCommandDef> T = BuildTable();
    CheckTable(T);
    return T;
  }();
  return Built;
}

}  // namespace

const char* WireTypeName(TWireType Type) {
  switch (Type) {
    case W::UInt:
      return "UInt";
    case W::Money:
      return "Money";
    case W::Quantity:
      return "Quantity";
    case W::Text:
      return "Text";
    case W::Bytes:
      return "Bytes";
    case W::Date:
      return "Date";
    case W::Time:
      return "Time";
    case W::Bits:
      return "Bits";
  }
  // Reached only for a value outside the enumerators, such as an integer cast to TWireType.
  return "?";
}

std::span<const TCommandDef> AllCommands() {
  return Table();
}

std::span<const TFlagBit> ECRFlagBits() {
  // Static storage keeps the returned span valid after the call.
  static const TFlagBit Bits[] = {
      {0, P::ReceiptRibbonIsPresent},
      {1, P::JournalRibbonIsPresent},
      {2, P::SlipDocumentIsPresent},
      {3, P::SlipDocumentIsMoving},
      {4, P::PointPosition},
      {6, P::ReceiptRibbonOpticalSensor},
      {7, P::JournalRibbonOpticalSensor},
      {8, P::ReceiptRibbonLever},
      {9, P::JournalRibbonLever},
      {10, P::LidPositionSensor},
      {11, P::IsDrawerOpen},
      {12, P::PresenterOut},
      {13, P::PresenterIn},
      {14, P::IsEKLZOverflow},
      {15, P::QuantityPointPosition},
  };
  return Bits;
}

std::span<const TFlagBit> FMFlagBits() {
  static const TFlagBit Bits[] = {
      {0, P::FM1IsPresent}, {1, P::IsFMSessionOpen},         {2, P::IsFM24HoursOver},
      {3, P::FM2IsPresent}, {4, P::IsLastFMRecordCorrupted}, {5, P::IsBatteryLow},
      {6, P::FMOverflow},
  };
  return Bits;
}

const TCommandDef* FindCommand(std::uint16_t Code) {
  const auto& T = Table();
  const auto It = std::lower_bound(
      T.begin(), T.end(), Code, [](const TCommandDef& C, std::uint16_t V) { return C.Code < V; });
  // lower_bound returns the first command not below Code, so the equality test turns a near miss
  // into null.
  return It != T.end() && It->Code == Code ? &*It : nullptr;
}

const TCommandDef* CommandOfMethod(TMethodId Method) {
  static const std::map<TMethodId, const TCommandDef*> Index = [] {
    std::map<TMethodId, const TCommandDef*> Out;
    for (const TCommandDef& C : Table()) {
      // CheckTable has refused any method named by two commands, so each key gets exactly one
      // pointer.
      for (TMethodId M : C.Methods) Out[M] = &C;
    }
    return Out;
  }();
  const auto It = Index.find(Method);
  return It == Index.end() ? nullptr : It->second;
}

std::string CodeText(std::uint16_t Code) {
  // 0xFF01 gives "FF 01" and 0x11 gives "11"; width 2 with '0' pads single hex digits.
  if (Code > 0xFF)
    return QStringLiteral("FF %1").arg(Code & 0xFF, 2, 16, QChar('0')).toUpper().toStdString();
  return QStringLiteral("%1").arg(Code, 2, 16, QChar('0')).toUpper().toStdString();
}

std::string CodeBytes(std::uint16_t Code) {
  // A code above 0xFF is written as FF and its low byte, so 0xFF01 gives the bytes FF 01.
  if (Code > 0xFF) return {'\xFF', static_cast<char>(Code & 0xFF)};
  return std::string(1, static_cast<char>(Code));
}

int FieldLength(const TFieldDef& Field) {
  // Size is returned as is, so a rest-of-block field gives 0.
  return Field.Size;
}

}  // namespace tessel
