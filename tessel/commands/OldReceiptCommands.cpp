// The command table: receipts of the older command set.

#include "tessel/commands/Groups.h"

namespace tessel::commands {

// Appends the older receipt entries to T. The Payments and CloseTail lambdas defined inside build
// the field lists shared by the closes.
void AddOldReceiptsCommands(std::vector<TCommandDef>& T) {
  // ---- Receipts of the older command set --------------------------------------
  // What TesselBench's receipt page sends beside the receipt commands above.
  // The virtual KKT carries out the exact sale, the extended close, the copy
  // of the last document and the continue-printing command; the closes with
  // the journal's control code and for Belarus and the excise operation
  // belong to other models, and it refuses them as "not supported".
  T.push_back({cmd::kSaleEx,
               "Sale with an exact amount",
               true,
               Join({{Quantity("Quantity", {P::Quantity}), Money("Price", {P::Price}),
                      Money("Summ", {P::Summ1}, "the line's amount; 0: price times quantity"),
                      UInt("Department", 1, {P::Department}, "department 0..16")},
                     Taxes(),
                     {Text("Text", 0, {P::StringForPrinting}, "item name as printed")}}),
               {},
               {M::SaleEx},
               "A sale whose amount is given rather than worked out from price and quantity."});
  // Payments builds Count money fields named Summ1 to SummCount, each bound to the property with
  // the same number; only the first is noted as cash. Count must stay within 16, the size of
  // Summs, and 0 gives an empty list. Example: Payments(4) gives Summ1 to Summ4 bound to P::Summ1
  // to P::Summ4.
  const auto Payments = [](int Count) {
    // It is static, so the sixteen properties are set up once and shared by every call.
    static const P Summs[] = {P::Summ1,  P::Summ2,  P::Summ3,  P::Summ4,  P::Summ5,  P::Summ6,
                              P::Summ7,  P::Summ8,  P::Summ9,  P::Summ10, P::Summ11, P::Summ12,
                              P::Summ13, P::Summ14, P::Summ15, P::Summ16};
    std::vector<TFieldDef> Fields;
    for (int K = 1; K <= Count; ++K) {
      // K counts from 1 so that each name matches its property, while Summs is indexed from 0,
      // hence Summs[K - 1].
      const std::string Name = "Summ" + std::to_string(K);
      Fields.push_back(Money(Name.c_str(), {Summs[K - 1]}, K == 1 ? "cash" : ""));
    }
    return Fields;
  };
  // CloseTail is what the sixteen-payment close and the control-code close both send after their
  // payments: the percent discount, the tax fields from Taxes, and the printed text.
  const auto CloseTail = [] {
    return Join({{Quantity("Discount", {P::DiscountOnCheck}, "percent off the receipt")},
                 Taxes(),
                 {Text("Text", 0, {P::StringForPrinting})}});
  };
  // The request is sixteen payments followed by the tail. The answer is the change alone.
  T.push_back({cmd::kCloseCheckEx,
               "Close receipt, sixteen payment types",
               true,
               Join({Payments(16), CloseTail()}),
               {Money("Change", {P::Change})},
               {M::CloseCheckEx},
               "As the close of a receipt, with payment types 1..16."});
  // This has the same shape as the close above, but with four payments, and its answer adds the
  // control code text after the change.
  T.push_back({cmd::kCloseCheckWithKPK,
               "Close receipt with the journal's control code",
               true,
               Join({Payments(4), CloseTail()}),
               {Money("Change", {P::Change}), Text("KPK", 0, {P::KPKStr}, "control code")},
               {M::CloseCheckWithKPK},
               "Models with the old electronic journal only."});
  // The Belarus close builds its own tail: the amount off and the amount added come before the
  // percent. It has no Taxes and no text field.
  T.push_back({cmd::kCloseCheckBel,
               "Close receipt (Belarus)",
               true,
               Join({Payments(4),
                     {Money("DiscountValue", {P::DiscountValue}, "amount off the receipt"),
                      Money("ChargeValue", {P::ChargeValue}, "amount added to the receipt"),
                      Quantity("Discount", {P::DiscountOnCheck}, "percent off the receipt")}}),
               {Money("Change", {P::Change})},
               {M::CloseCheckBel},
               "Models for Belarus only."});
  // The operation type, excise code, department and price come first, then the tax fields, then
  // the 32-character barcode and the text.
  T.push_back({cmd::kExcisableOperation,
               "Excise operation",
               true,
               Join({{UInt("OperationType", 1, {P::OperationType},
                           "0 sale, 1 buy, 2 and 3 returns, 16..19 their storno"),
                      UInt("ExciseCode", 4, {P::ExciseCode}),
                      UInt("Department", 1, {P::Department}), Money("Price", {P::Price})},
                     Taxes(),
                     {Text("BarCode", 32, {P::BarCode}), Text("Text", 0, {P::StringForPrinting})}}),
               {},
               {M::ExcisableOperation},
               "Models with excise stamps only."});
  // This entry and the next one send and read nothing and name one method each.
  T.push_back({cmd::kRepeatDocument,
               "Copy of the last document",
               true,
               {},
               {},
               {M::RepeatDocument},
               "Prints the last document again under the title of a copy."});
  T.push_back({cmd::kContinuePrint,
               "Continue printing",
               true,
               {},
               {},
               {M::ContinuePrint},
               "Finishes a document interrupted by the end of the paper."});
  // The serial number goes as open-ended text (length argument 0), so the note's limit of 1 to 20
  // digits is not set by the field.
  T.push_back({cmd::kSetSerialNumber,
               "Set serial number",
               true,
               {Text("SerialNumber", 0, {P::SerialNumber}, "1 to 20 digits")},
               {},
               {M::SetSerialNumber},
               "Enters the device's serial number with the administrator's password. Once a "
               "number other than zeros is entered, the device refuses another (error 0x04)."});
  // It sends nothing and answers one byte bound to FNOSUSupportStatus.
  T.push_back({cmd::kFNOSUSupport,
               "FN OSU support",
               true,
               {},
               {UInt("OSUSupportStatus", 1, {P::FNOSUSupportStatus},
                     "1: the FN keeps the data of the settlement device (OSU); 255: it does not")},
               {M::FNGetOSUSupportStatus},
               "Whether the FN supports the settlement device's data of FFD 1.2."});
  // The request has the same shape as the line printed in a font: ribbons, a font byte, then the
  // text.
  T.push_back({cmd::kPrintStringWithWrap,
               "Print wrapped text",
               true,
               {Ribbons(), UInt("Font", 1, {P::FontType}), Text("Text", 0, {P::StringForPrinting})},
               {},
               {M::PrintStringWithWrap},
               "Prints the text in the font, cut into lines of the font's width (and at line "
               "breaks); error 0x02 for a font the device lacks."});
  // It has empty lists and one method, like the copy and continue entries above.
  T.push_back({cmd::kResetECR,
               "Reset the state",
               true,
               {},
               {},
               {M::ResetECR},
               "Ends an interrupted print and the printer's error state; an open receipt and "
               "the shift stay as they are."});
}

}  // namespace tessel::commands
