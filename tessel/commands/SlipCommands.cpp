// The command table: the slip station. A slip document is a fiscal receipt
// printed on a loose sheet: the document commands carry the layout of their
// block of lines (the slip format tables' values) with the receipt's data.

#include "tessel/SlipCommandCodes.h"
#include "tessel/commands/Groups.h"

namespace tessel::commands {

namespace {

// This two-byte line number heads the request of all ten document commands (open, registration,
// discount, charge and close, each in a given-layout and a standard form). The close commands get
// it through CloseRequest().
TFieldDef FirstLine() {
  return UInt("FirstLine", 2, {P::OperationBlockFirstString}, "first line of the operation block");
}

// The thirteen one-byte layout values for opening a document. Only kSlipOpen sends them; the
// standard open takes the layout from table 12 instead.
std::vector<TFieldDef> OpenLayout() {
  return {
        UInt("ClicheFont", 1, {P::ClicheFont}),
        UInt("HeaderFont", 1, {P::HeaderFont}),
        UInt("EKLZFont", 1, {P::EKLZFont}),
        UInt("KPKFont", 1, {P::KPKFont}),
        UInt("ClicheStringNumber", 1, {P::ClicheStringNumber}),
        UInt("HeaderStringNumber", 1, {P::HeaderStringNumber}),
        UInt("EKLZStringNumber", 1, {P::EKLZStringNumber}),
        UInt("FMStringNumber", 1, {P::FMStringNumber}),
        UInt("ClicheOffset", 1, {P::ClicheOffset}),
        UInt("HeaderOffset", 1, {P::HeaderOffset}),
        UInt("EKLZOffset", 1, {P::EKLZOffset}),
        UInt("KPKOffset", 1, {P::KPKOffset}),
        UInt("FMOffset", 1, {P::FMOffset})};
}

// Twenty-one one-byte values laying out an item's lines. They cover the line count, the line
// numbers, and the fonts, character counts and offsets of the text, quantity, price, sum and
// department. Only kSlipRegistration sends them; the standard form uses table 13.
std::vector<TFieldDef> RegistrationLayout() {
  return {
        UInt("QuantityFormat", 1, {P::QuantityFormat}),
        UInt("StringQuantityInOperation", 1, {P::StringQuantityInOperation}),
        UInt("TextStringNumber", 1, {P::TextStringNumber}),
        UInt("QuantityStringNumber", 1, {P::QuantityStringNumber}),
        UInt("SummStringNumber", 1, {P::SummStringNumber}),
        UInt("DepartmentStringNumber", 1, {P::DepartmentStringNumber}),
        UInt("TextFont", 1, {P::TextFont}),
        UInt("QuantityFont", 1, {P::QuantityFont}),
        UInt("MultiplicationFont", 1, {P::MultiplicationFont}),
        UInt("PriceFont", 1, {P::PriceFont}),
        UInt("SummFont", 1, {P::SummFont}),
        UInt("DepartmentFont", 1, {P::DepartmentFont}),
        UInt("TextSymbolNumber", 1, {P::TextSymbolNumber}),
        UInt("QuantitySymbolNumber", 1, {P::QuantitySymbolNumber}),
        UInt("PriceSymbolNumber", 1, {P::PriceSymbolNumber}),
        UInt("SummSymbolNumber", 1, {P::SummSymbolNumber}),
        UInt("DepartmentSymbolNumber", 1, {P::DepartmentSymbolNumber}),
        UInt("TextOffset", 1, {P::TextOffset}),
        UInt("QuantityOffset", 1, {P::QuantityOffset}),
        UInt("SummOffset", 1, {P::SummOffset}),
        UInt("DepartmentOffset", 1, {P::DepartmentOffset})};
}

// Twelve one-byte values laying out a discount or charge. Both the discount and the charge command
// send this same list, just as both standard forms use table 15.
std::vector<TFieldDef> DiscountLayout() {
  return {
        UInt("StringQuantityInOperation", 1, {P::StringQuantityInOperation}),
        UInt("TextStringNumber", 1, {P::TextStringNumber}),
        UInt("OperationNameStringNumber", 1, {P::OperationNameStringNumber}),
        UInt("SummStringNumber", 1, {P::SummStringNumber}),
        UInt("TextFont", 1, {P::TextFont}),
        UInt("OperationNameFont", 1, {P::OperationNameFont}),
        UInt("SummFont", 1, {P::SummFont}),
        UInt("TextSymbolNumber", 1, {P::TextSymbolNumber}),
        UInt("SummSymbolNumber", 1, {P::SummSymbolNumber}),
        UInt("TextOffset", 1, {P::TextOffset}),
        UInt("OperationNameOffset", 1, {P::OperationNameOffset}),
        UInt("SummOffset", 1, {P::SummOffset})};
}

// The close layout comes in four groups, in this order: line numbers, fonts, character counts and
// offsets. Within each group the fields run through the total, the four payments, change, the four
// taxes, the subtotal and the receipt discount. Only kSlipClose sends it; the standard close uses
// table 14.
std::vector<TFieldDef> CloseLayout() {
  return {
        UInt("StringQuantityInOperation", 1, {P::StringQuantityInOperation}),
        UInt("TotalStringNumber", 1, {P::TotalStringNumber}),
        UInt("TextStringNumber", 1, {P::TextStringNumber}),
        UInt("Summ1StringNumber", 1, {P::Summ1StringNumber}),
        UInt("Summ2StringNumber", 1, {P::Summ2StringNumber}),
        UInt("Summ3StringNumber", 1, {P::Summ3StringNumber}),
        UInt("Summ4StringNumber", 1, {P::Summ4StringNumber}),
        UInt("ChangeStringNumber", 1, {P::ChangeStringNumber}),
        UInt("Tax1TurnOverStringNumber", 1, {P::Tax1TurnOverStringNumber}),
        UInt("Tax2TurnOverStringNumber", 1, {P::Tax2TurnOverStringNumber}),
        UInt("Tax3TurnOverStringNumber", 1, {P::Tax3TurnOverStringNumber}),
        UInt("Tax4TurnOverStringNumber", 1, {P::Tax4TurnOverStringNumber}),
        UInt("Tax1SumStringNumber", 1, {P::Tax1SumStringNumber}),
        UInt("Tax2SumStringNumber", 1, {P::Tax2SumStringNumber}),
        UInt("Tax3SumStringNumber", 1, {P::Tax3SumStringNumber}),
        UInt("Tax4SumStringNumber", 1, {P::Tax4SumStringNumber}),
        UInt("SubTotalStringNumber", 1, {P::SubTotalStringNumber}),
        UInt("DiscountOnCheckStringNumber", 1, {P::DiscountOnCheckStringNumber}),
        UInt("TextFont", 1, {P::TextFont}),
        UInt("TotalFont", 1, {P::TotalFont}),
        UInt("TotalSumFont", 1, {P::TotalSumFont}),
        UInt("Summ1NameFont", 1, {P::Summ1NameFont}),
        UInt("Summ1Font", 1, {P::Summ1Font}),
        UInt("Summ2NameFont", 1, {P::Summ2NameFont}),
        UInt("Summ2Font", 1, {P::Summ2Font}),
        UInt("Summ3NameFont", 1, {P::Summ3NameFont}),
        UInt("Summ3Font", 1, {P::Summ3Font}),
        UInt("Summ4NameFont", 1, {P::Summ4NameFont}),
        UInt("Summ4Font", 1, {P::Summ4Font}),
        UInt("ChangeFont", 1, {P::ChangeFont}),
        UInt("ChangeSumFont", 1, {P::ChangeSumFont}),
        UInt("Tax1NameFont", 1, {P::Tax1NameFont}),
        UInt("Tax1TurnOverFont", 1, {P::Tax1TurnOverFont}),
        UInt("Tax1RateFont", 1, {P::Tax1RateFont}),
        UInt("Tax1SumFont", 1, {P::Tax1SumFont}),
        UInt("Tax2NameFont", 1, {P::Tax2NameFont}),
        UInt("Tax2TurnOverFont", 1, {P::Tax2TurnOverFont}),
        UInt("Tax2RateFont", 1, {P::Tax2RateFont}),
        UInt("Tax2SumFont", 1, {P::Tax2SumFont}),
        UInt("Tax3NameFont", 1, {P::Tax3NameFont}),
        UInt("Tax3TurnOverFont", 1, {P::Tax3TurnOverFont}),
        UInt("Tax3RateFont", 1, {P::Tax3RateFont}),
        UInt("Tax3SumFont", 1, {P::Tax3SumFont}),
        UInt("Tax4NameFont", 1, {P::Tax4NameFont}),
        UInt("Tax4TurnOverFont", 1, {P::Tax4TurnOverFont}),
        UInt("Tax4RateFont", 1, {P::Tax4RateFont}),
        UInt("Tax4SumFont", 1, {P::Tax4SumFont}),
        UInt("SubTotalFont", 1, {P::SubTotalFont}),
        UInt("SubTotalSumFont", 1, {P::SubTotalSumFont}),
        UInt("DiscountOnCheckFont", 1, {P::DiscountOnCheckFont}),
        UInt("DiscountOnCheckSumFont", 1, {P::DiscountOnCheckSumFont}),
        UInt("TextSymbolNumber", 1, {P::TextSymbolNumber}),
        UInt("TotalSymbolNumber", 1, {P::TotalSymbolNumber}),
        UInt("Summ1SymbolNumber", 1, {P::Summ1SymbolNumber}),
        UInt("Summ2SymbolNumber", 1, {P::Summ2SymbolNumber}),
        UInt("Summ3SymbolNumber", 1, {P::Summ3SymbolNumber}),
        UInt("Summ4SymbolNumber", 1, {P::Summ4SymbolNumber}),
        UInt("ChangeSymbolNumber", 1, {P::ChangeSymbolNumber}),
        UInt("Tax1NameSymbolNumber", 1, {P::Tax1NameSymbolNumber}),
        UInt("Tax1TurnOverSymbolNumber", 1, {P::Tax1TurnOverSymbolNumber}),
        UInt("Tax1RateSymbolNumber", 1, {P::Tax1RateSymbolNumber}),
        UInt("Tax1SumSymbolNumber", 1, {P::Tax1SumSymbolNumber}),
        UInt("Tax2NameSymbolNumber", 1, {P::Tax2NameSymbolNumber}),
        UInt("Tax2TurnOverSymbolNumber", 1, {P::Tax2TurnOverSymbolNumber}),
        UInt("Tax2RateSymbolNumber", 1, {P::Tax2RateSymbolNumber}),
        UInt("Tax2SumSymbolNumber", 1, {P::Tax2SumSymbolNumber}),
        UInt("Tax3NameSymbolNumber", 1, {P::Tax3NameSymbolNumber}),
        UInt("Tax3TurnOverSymbolNumber", 1, {P::Tax3TurnOverSymbolNumber}),
        UInt("Tax3RateSymbolNumber", 1, {P::Tax3RateSymbolNumber}),
        UInt("Tax3SumSymbolNumber", 1, {P::Tax3SumSymbolNumber}),
        UInt("Tax4NameSymbolNumber", 1, {P::Tax4NameSymbolNumber}),
        UInt("Tax4TurnOverSymbolNumber", 1, {P::Tax4TurnOverSymbolNumber}),
        UInt("Tax4RateSymbolNumber", 1, {P::Tax4RateSymbolNumber}),
        UInt("Tax4SumSymbolNumber", 1, {P::Tax4SumSymbolNumber}),
        UInt("SubTotalSymbolNumber", 1, {P::SubTotalSymbolNumber}),
        UInt("DiscountOnCheckSymbolNumber", 1, {P::DiscountOnCheckSymbolNumber}),
        UInt("DiscountOnCheckSumSymbolNumber", 1, {P::DiscountOnCheckSumSymbolNumber}),
        UInt("TextOffset", 1, {P::TextOffset}),
        UInt("TotalOffset", 1, {P::TotalOffset}),
        UInt("TotalSumOffset", 1, {P::TotalSumOffset}),
        UInt("Summ1NameOffset", 1, {P::Summ1NameOffset}),
        UInt("Summ1Offset", 1, {P::Summ1Offset}),
        UInt("Summ2NameOffset", 1, {P::Summ2NameOffset}),
        UInt("Summ2Offset", 1, {P::Summ2Offset}),
        UInt("Summ3NameOffset", 1, {P::Summ3NameOffset}),
        UInt("Summ3Offset", 1, {P::Summ3Offset}),
        UInt("Summ4NameOffset", 1, {P::Summ4NameOffset}),
        UInt("Summ4Offset", 1, {P::Summ4Offset}),
        UInt("ChangeOffset", 1, {P::ChangeOffset}),
        UInt("ChangeSumOffset", 1, {P::ChangeSumOffset}),
        UInt("Tax1NameOffset", 1, {P::Tax1NameOffset}),
        UInt("Tax1TurnOverOffset", 1, {P::Tax1TurnOverOffset}),
        UInt("Tax1RateOffset", 1, {P::Tax1RateOffset}),
        UInt("Tax1SumOffset", 1, {P::Tax1SumOffset}),
        UInt("Tax2NameOffset", 1, {P::Tax2NameOffset}),
        UInt("Tax2TurnOverOffset", 1, {P::Tax2TurnOverOffset}),
        UInt("Tax2RateOffset", 1, {P::Tax2RateOffset}),
        UInt("Tax2SumOffset", 1, {P::Tax2SumOffset}),
        UInt("Tax3NameOffset", 1, {P::Tax3NameOffset}),
        UInt("Tax3TurnOverOffset", 1, {P::Tax3TurnOverOffset}),
        UInt("Tax3RateOffset", 1, {P::Tax3RateOffset}),
        UInt("Tax3SumOffset", 1, {P::Tax3SumOffset}),
        UInt("Tax4NameOffset", 1, {P::Tax4NameOffset}),
        UInt("Tax4TurnOverOffset", 1, {P::Tax4TurnOverOffset}),
        UInt("Tax4RateOffset", 1, {P::Tax4RateOffset}),
        UInt("Tax4SumOffset", 1, {P::Tax4SumOffset}),
        UInt("SubTotalOffset", 1, {P::SubTotalOffset}),
        UInt("SubTotalSumOffset", 1, {P::SubTotalSumOffset}),
        UInt("DiscountOnCheckOffset", 1, {P::DiscountOnCheckOffset}),
        UInt("DiscountOnCheckSumOffset", 1, {P::DiscountOnCheckSumOffset})};
}

// Eight one-byte fields. The CheckType codes match the receipt OpenCheck command. All five copy
// offsets are sent whatever Copies holds.
std::vector<TFieldDef> OpenRequest() {
  return {UInt("CheckType", 1, {P::CheckType}, "0 sale, 1 buy, 2 sale return, 3 buy return"),
          UInt("CopyType", 1, {P::CopyType}, "0 columns, 1 blocks of lines"),
          UInt("Copies", 1, {P::NumberOfCopies}),
          UInt("Offset1", 1, {P::CopyOffset1}),
          UInt("Offset2", 1, {P::CopyOffset2}),
          UInt("Offset3", 1, {P::CopyOffset3}),
          UInt("Offset4", 1, {P::CopyOffset4}),
          UInt("Offset5", 1, {P::CopyOffset5})};
}

// FirstLine comes first, then the same payments and discount as the receipt CloseCheck, then
// Taxes(). There is no text here: the callers append LineText() after any layout so that the text
// ends the request.
std::vector<TFieldDef> CloseRequest() {
  return Join({{FirstLine(), Money("Summ1", {P::Summ1}), Money("Summ2", {P::Summ2}),
                Money("Summ3", {P::Summ3}), Money("Summ4", {P::Summ4}),
                Quantity("Discount", {P::DiscountOnCheck}, "discount on the receipt, per cent")},
               Taxes()});
}

// A zero-width text field shared by the close and fill-buffer commands. Every request that uses it
// puts it last.
TFieldDef LineText() {
  return Text("Text", 0, {P::StringForPrinting});
}

}  // namespace

// Every slip command goes through Add. So each has the flag set to true, an empty reply list,
// exactly one method, and a note ending with the Lacking sentence.
void AddSlipCommands(std::vector<TCommandDef>& T) {
  const char* Lacking = "Models without a slip station answer 55.";
  // Add captures T and Lacking by reference. Both live for the whole function, and Add is called
  // only within it.
  const auto Add = [&](std::uint16_t Code, const char* Name, std::vector<TFieldDef> Request, M Method,
                       std::string Note) {
    // The note is joined with a space. For example, "Moves the sheet out (or in)." becomes "Moves
    // the sheet out (or in). Models without a slip station answer 55."
    T.push_back({Code, Name, true, std::move(Request), {}, {Method}, Note + " " + Lacking});
  };
  // The request is FirstLine, the eight open fields and the thirteen layout bytes. Their widths
  // sum to 2 + 8 + 13 = 23.
  Add(cmd::kSlipOpen, "Open slip document", Join({{FirstLine()}, OpenRequest(), OpenLayout()}),
      M::OpenFiscalSlipDocument, "Opens a receipt of the type on the slip, laid out as given.");
  // This is the same request without the layout, so its widths sum to 2 + 8 = 10.
  Add(cmd::kSlipOpenStandard, "Open standard slip document", Join({{FirstLine()}, OpenRequest()}),
      M::OpenStandardFiscalSlipDocument, "The same laid out by table 12.");
  // The layout goes between FirstLine and the item fields, so the item data follows 2 + 21 = 23
  // width units.
  Add(cmd::kSlipRegistration, "Registration on slip",
      Join({{FirstLine()}, RegistrationLayout(), ItemRequest()}), M::RegistrationOnSlipDocument,
      "An item of the receipt type, laid out as given.");
  // FirstLine followed directly by the item request that the receipt Sale also uses.
  Add(cmd::kSlipRegistrationStandard, "Standard registration on slip",
      Join({{FirstLine()}, ItemRequest()}), M::StandardRegistrationOnSlipDocument,
      "The same laid out by table 13.");
  // FirstLine, then the discount layout, then the same adjustment fields as the receipt Discount
  // command.
  Add(cmd::kSlipDiscount, "Discount on slip",
      Join({{FirstLine()}, DiscountLayout(), AdjustmentRequest()}), M::DiscountOnSlipDocument,
      "A discount on the receipt, laid out as given.");
  // The request is identical to the discount-on-slip request. Only the method differs.
  Add(cmd::kSlipCharge, "Charge on slip",
      Join({{FirstLine()}, DiscountLayout(), AdjustmentRequest()}), M::ChargeOnSlipDocument,
      "A charge on the receipt, laid out as given.");
  // FirstLine plus the adjustment fields, with the layout taken from table 15.
  Add(cmd::kSlipDiscountStandard, "Standard discount on slip",
      Join({{FirstLine()}, AdjustmentRequest()}), M::StandardDiscountOnSlipDocument,
      "The same laid out by table 15.");
  // The same request as the standard discount. Table 15 lays out both.
  Add(cmd::kSlipChargeStandard, "Standard charge on slip", Join({{FirstLine()}, AdjustmentRequest()}),
      M::StandardChargeOnSlipDocument, "The same laid out by table 15.");
  // The close request, then the layout, then the text. The text is kept last, after the layout.
  Add(cmd::kSlipClose, "Close slip document", Join({CloseRequest(), CloseLayout(), {LineText()}}),
      M::CloseCheckOnSlipDocument, "Closes the receipt with the payments, laid out as given.");
  // The close request followed directly by the text, with the layout from table 14.
  Add(cmd::kSlipCloseStandard, "Close standard slip document", Join({CloseRequest(), {LineText()}}),
      M::StandardCloseCheckOnSlipDocument, "The same laid out by table 14.");
  // The Intervals field is written as a raw braced TFieldDef of 199 bytes with no property
  // binding. Byte k holds the interval of line k, so the request is 2 + 2 + 1 + 199 wide.
  // Orientation is sent as an index: 90 degrees is sent as 1.
  Add(cmd::kSlipConfigure, "Configure slip",
      {UInt("Width", 2, {P::SlipDocumentWidth}, "mm"), UInt("Length", 2, {P::SlipDocumentLength}, "mm"),
       UInt("Orientation", 1, {P::PrintingAlignment}, "0, 90, 180, 270 degrees as 0..3"),
       {"Intervals", W::Bytes, 199, {}, "line interval k (1..199) in byte k, from SlipStringIntervals"}},
      M::ConfigureSlipDocument, "The sheet's size, orientation and line intervals.");
  // It takes no fields; the sheet's size and intervals come from tables 10 and 11.
  Add(cmd::kSlipConfigureStandard, "Configure standard slip", {}, M::ConfigureStandardSlipDocument,
      "The sheet as tables 10 and 11 describe it.");
  // It takes no fields and clears the whole buffer, unlike the single-line clear below.
  Add(cmd::kSlipClearBuffer, "Clear slip buffer", {}, M::ClearSlipDocumentBuffer,
      "Empties the lines of unfiscal information.");
  Add(cmd::kSlipClearBufferLine, "Clear slip buffer line",
      {UInt("Line", 1, {P::StringNumber}, "1..200")}, M::ClearSlipDocumentBufferString,
      "Empties one line of the buffer.");
  // The line number comes first, then the text, which is last as always.
  Add(cmd::kSlipFillBufferLine, "Fill slip buffer line",
      {UInt("Line", 1, {P::StringNumber}, "1..200"), LineText()},
      M::FillSlipDocumentWithUnfiscalInfo, "Puts a line of unfiscal information into the buffer.");
  // Only bit 0 of Clear is used: when set, the buffer is emptied after printing. InfoType 2 prints
  // both the fiscal and the unfiscal part.
  Add(cmd::kSlipPrint, "Print slip",
      {Bits("Clear", {P::IsClearUnfiscalInfo}, "bit 0: empty the buffer afterwards"),
       UInt("InfoType", 1, {P::InfoType}, "0 unfiscal, 1 fiscal, 2 all")},
      M::PrintSlipDocument, "Prints the sheet: the closed document and the buffer.");
  // It takes no fields and repeats the previous sheet.
  Add(cmd::kSlipReprint, "Reprint slip", {}, M::ReprintSlipDocument,
      "Prints the last sheet again on a new one.");
  // Direction 2 loads a sheet rather than ejecting one.
  Add(cmd::kSlipEject, "Eject slip", {UInt("Direction", 1, {P::EjectDirection}, "0 down, 1 up, 2 load")},
      M::EjectSlipDocument, "Moves the sheet out (or in).");
}

}  // namespace tessel::commands
