// The device core's receipts: opening, items, discounts and charges,
// closing with payments, cancelling, cash in and out, and the copy of the
// last document.
#include "tessel/vkkt/Device.h"

#include <algorithm>
#include <numeric>

#include "common/text/Intl.h"
#include "tessel/FfdTags.h"
#include "tessel/vkkt/DeviceErrors.h"
#include "tessel/vkkt/DeviceLimits.h"

namespace vkkt {

namespace {

namespace ffd = tessel::ffd;

// A fiscal receipt's title: its calculation sign (tag 1054).
const char* CalculationTitle(TReceiptType Type) {
  switch (Type) {
    case TReceiptType::Sale:
      return _("ПРИХОД");
    case TReceiptType::Buy:
      return _("РАСХОД");
    case TReceiptType::ReturnSale:
      return _("ВОЗВРАТ ПРИХОДА");
    case TReceiptType::ReturnBuy:
      return _("ВОЗВРАТ РАСХОДА");
  }
  // A value outside the four enumerators gets an empty title.
  return "";
}

// Money leaves the drawer on a buy and on the return of a sale.
bool PaysOut(TReceiptType Type) {
  return Type == TReceiptType::Buy || Type == TReceiptType::ReturnSale;
}

// The first non-zero entry of Taxes is the item's only group: Taxes {0, 3, 2} gives 3, and all
// zeros give 0, meaning no group.
int TaxGroup(const TItem& Item) {
  for (int Tax : Item.Taxes)
    if (Tax != 0) return Tax;
  return 0;
}

// Three decimals, six where the quantity needs them: "2.000", "0.333333".
QString QuantityText(std::int64_t Millionths) {
  // Quantities are millionths. 2000000 has fraction 0 and prints "2.000"; 1500000 has fraction
  // 500000, which is a multiple of 1000, and prints "1.500"; 333333 is not, and prints "0.333333".
  const std::int64_t Fraction = Millionths % 1'000'000;
  if (Fraction % 1000 == 0)
    return QString("%1.%2").arg(Millionths / 1'000'000).arg(Fraction / 1000, 3, 10, QChar('0'));
  return QString("%1.%2").arg(Millionths / 1'000'000).arg(Fraction, 6, 10, QChar('0'));
}

int DepartmentOf(const TItem& Item) {
  // Department 0 counts as department 1. Callers subtract 1 from the result to index the
  // per-department arrays.
  return Item.Department == 0 ? 1 : Item.Department;
}

}  // namespace

// These are the trade titles, which a non-fiscal device prints in place of the calculation sign.
const char* ReceiptTitle(TReceiptType Type) {
  switch (Type) {
    case TReceiptType::Sale:
      return _("ПРОДАЖА");
    case TReceiptType::Buy:
      return _("ПОКУПКА");
    case TReceiptType::ReturnSale:
      return _("ВОЗВРАТ ПРОДАЖИ");
    case TReceiptType::ReturnBuy:
      return _("ВОЗВРАТ ПОКУПКИ");
  }
  return "";
}

// Checks every range first and answers kBadParameter when one fails. A non-zero ExactAmount then
// replaces the computed amount.
std::uint8_t ItemAmount(const TItem& Item, TMoneyUnits& Amount) {
  if (Item.Quantity <= 0 || Item.Quantity > kMaxQuantity || Item.Price < 0 ||
      Item.Price > kMaxAmount || Item.ExactAmount < 0 || Item.ExactAmount > kMaxAmount)
    return kBadParameter;
  if (Item.Department < 0 || Item.Department > kDepartmentCount) return kBadParameter;
  for (int Tax : Item.Taxes)
    if (Tax < 0 || Tax > kTaxGroupCount) return kBadParameter;
  if (Item.ExactAmount) {
    Amount = Item.ExactAmount;
    return kOk;
  }
  // The product is taken in 128 bits so it cannot wrap before the kOverflow test. It is rounded
  // half up from millionths: quantity 1500000 and price 333 give 499500000, plus 500000, divided
  // by 1000000, which is 500.
  const __int128 Product = static_cast<__int128>(Item.Quantity) * Item.Price;
  const __int128 Rounded = (Product + 500'000) / 1'000'000;
  if (Rounded > kMaxAmount) return kOverflow;
  Amount = static_cast<TMoneyUnits>(Rounded);
  return kOk;
}

// ---- Receipts ---------------------------------------------------------------

std::uint8_t TDevice::CanTrade(int Type) const {
  // The journal's refusal is checked before anything the FN says.
  if (std::uint8_t E = JournalRefusesTrade()) return E;
  // Before its registration the FN makes no documents; the device works as
  // a training run.
  if (FFN.Phase() == TFiscalStorage::TPhase::Ready) return kOk;
  return CanMakeDocument(Type);
}

// The checks run in this order: an open receipt, a shift over 24 hours, then whether the FN may
// make a receipt (shift open) or a shift opening (shift closed). A closed shift is then opened and
// printed on the spot.
std::uint8_t TDevice::PrepareTrade(int Operator) {
  if (FReceipt) return kReceiptOpen;
  if (ShiftOver24Hours()) return kShiftOver24Hours;
  if (std::uint8_t E = CanTrade(FShiftOpen ? ffd::doc::kReceipt : ffd::doc::kOpenShift)) return E;
  if (!FShiftOpen) OpenShiftAndPrint(Operator);
  return kOk;
}

std::uint8_t TDevice::OpenReceipt(std::uint32_t Password, TReceiptType Type) {
  TLock L(FMutex);
  if (std::uint8_t E = Authenticate(Password)) return E;
  NoteOperator(Password);
  const int Operator = OperatorOf(Password);
  // Only the four receipt types, indices 0 to 3, are accepted.
  if (TypeIndex(Type) < 0 || TypeIndex(Type) > 3) return kBadParameter;
  if (std::uint8_t E = PrepareTrade(Operator)) return E;
  // The receipt starts from a fresh TReceipt with zeroed totals before its header is printed.
  FReceipt = TReceipt{};
  FReceipt->Type = Type;
  FReceipt->Operator = Operator;
  BeginDocument();
  // Cliché rows 1 to 4 head the receipt, and blank rows are skipped.
  for (int Row = 1; Row <= 4; ++Row) {
    const QString Line = FTables.Text(kTableCliche, Row, 1);
    if (!Line.isEmpty()) PrintCentered(Line);
  }
  PrintCentered(_("КАССОВЫЙ ЧЕК"));
  // A fiscal device titles the receipt by its calculation sign; otherwise the trade title is used.
  PrintCentered(Fiscal() ? CalculationTitle(Type) : ReceiptTitle(Type));
  return kOk;
}

std::uint8_t TDevice::Register(std::uint32_t Password, TReceiptType Type, const TItem& Item) {
  TLock L(FMutex);
  if (std::uint8_t E = Authenticate(Password)) return E;
  NoteOperator(Password);
  TMoneyUnits Amount = 0;
  if (std::uint8_t E = ItemAmount(Item, Amount)) return E;
  TFNItem Fiscal;
  // The name of an item (1030) holds at most 128 characters.
  if (Item.Text.size() > 128) return kBadParameter;
  // The amount and the ranges have already been checked by ItemAmount, so only valid items reach
  // the FN item record.
  Fiscal.Name = Item.Text;
  Fiscal.Price = Item.Price;
  Fiscal.Quantity = Item.Quantity;
  Fiscal.Amount = Amount;
  // A tax group is the VAT rate of the same number; no group is "without VAT".
  Fiscal.VatRate = TaxGroup(Item) ? TaxGroup(Item) : 4;
  Fiscal.Department = DepartmentOf(Item);
  // AddItem opens a receipt of this type when none is open, so the first registration both opens
  // and fills it.
  return AddItem(Password, Type, Item, Amount, Fiscal);
}

std::uint8_t TDevice::AddItem(std::uint32_t Password, TReceiptType Type, const TItem& Item,
                              TMoneyUnits Amount, const TFNItem& Fiscal) {
  // A receipt that is already open must be of the same type, and its running total must stay
  // within kMaxAmount after this amount is added.
  if (FReceipt) {
    if (FReceipt->Type != Type) return kWrongReceiptType;
    if (FReceipt->Total + Amount > kMaxAmount) return kOverflow;
  } else if (std::uint8_t E = OpenReceipt(Password, Type)) {
    return E;
  }
  TReceipt& R = *FReceipt;
  // ItemAmount has already limited Department to 0..kDepartmentCount, so the index DepartmentOf −
  // 1 is always in range.
  R.Departments[DepartmentOf(Item) - 1] += Amount;
  ++R.DepartmentCounts[DepartmentOf(Item) - 1];
  // An item with no tax group adds to no tax turnover.
  if (int G = TaxGroup(Item)) R.TaxTurnover[G - 1] += Amount;
  R.Total += Amount;
  // The money registers are not touched here; these receipt totals are only moved into them when
  // the receipt closes.
  ++R.Operations;
  R.Items.push_back(Fiscal);
  // The name is cut to the width of a line in font 1.
  if (!Item.Text.isEmpty()) Print(Item.Text.left(LineWidth(1)));
  PrintTwoColumns(QuantityText(Item.Quantity) + " X " + MoneyText(Item.Price),
                  "=" + MoneyText(Amount));
  return kOk;
}

// The storno amount is computed as for a registration, so the same quantity and price, or the same
// exact amount, must be given. It is refused when it would take the department, the tax group or
// the receipt total below zero.
std::uint8_t TDevice::Storno(std::uint32_t Password, const TItem& Item) {
  TLock L(FMutex);
  if (std::uint8_t E = Authenticate(Password)) return E;
  NoteOperator(Password);
  TMoneyUnits Amount = 0;
  if (std::uint8_t E = ItemAmount(Item, Amount)) return E;
  if (!FReceipt) return kNoReceipt;
  TReceipt& R = *FReceipt;
  const int G = TaxGroup(Item);
  if (R.Departments[DepartmentOf(Item) - 1] < Amount || R.Total < Amount ||
      (G && R.TaxTurnover[G - 1] < Amount))
    return kStornoExceeds;
  // StornoItem runs before any counter changes, so if it refuses, the receipt is left as it was.
  if (std::uint8_t E = StornoItem(Item, Amount)) return E;
  R.Departments[DepartmentOf(Item) - 1] -= Amount;
  if (G) R.TaxTurnover[G - 1] -= Amount;
  R.Total -= Amount;
  R.Stornos += Amount;
  ++R.StornoCount;
  ++R.Operations;
  Print(_("СТОРНО"));
  if (!Item.Text.isEmpty()) Print(Item.Text.left(LineWidth(1)));
  PrintTwoColumns(QuantityText(Item.Quantity) + " X " + MoneyText(Item.Price),
                  "=" + MoneyText(Amount));
  return kOk;
}

std::uint8_t TDevice::ApplyAdjustment(std::uint32_t Password, TMoneyUnits Amount,
                                      const QString& Text, bool IsCharge, bool IsStorno) {
  TLock L(FMutex);
  if (std::uint8_t E = Authenticate(Password)) return E;
  NoteOperator(Password);
  if (Amount <= 0 || Amount > kMaxAmount) return kBadParameter;
  if (!FReceipt) return kNoReceipt;
  TReceipt& R = *FReceipt;
  const char* Title = nullptr;
  // Discount 200 on a total of 1000 leaves 800, with Discounts at 200; a later storno of discount
  // 150 raises the total to 950 and lowers Discounts to 50.
  if (!IsCharge && !IsStorno) {  // discount
    if (Amount > R.Total) return kDiscountExceeds;
    R.Total -= Amount;
    R.Discounts += Amount;
    ++R.DiscountCount;
    Title = _("СКИДКА");
  } else if (IsCharge && !IsStorno) {
    if (R.Total + Amount > kMaxAmount) return kOverflow;
    R.Total += Amount;
    R.Charges += Amount;
    ++R.ChargeCount;
    Title = _("НАДБАВКА");
  } else if (!IsCharge) {  // storno of a discount
    if (Amount > R.Discounts) return kStornoExceeds;
    R.Total += Amount;
    R.Discounts -= Amount;
    ++R.StornoCount;
    Title = _("СТОРНО СКИДКИ");
  } else {  // storno of a charge
    // A charge storno must fit both the charges made so far and the current total, so the total
    // never goes below zero.
    if (Amount > R.Charges || Amount > R.Total) return kStornoExceeds;
    R.Total -= Amount;
    R.Charges -= Amount;
    ++R.StornoCount;
    Title = _("СТОРНО НАДБАВКИ");
  }
  // Adjustments count as operations, so a receipt holding only these is not rejected as empty when
  // it closes.
  ++R.Operations;
  if (!Text.isEmpty()) Print(Text.left(LineWidth(1)));
  PrintTwoColumns(Title, "=" + MoneyText(Amount));
  return kOk;
}

std::uint8_t TDevice::Discount(std::uint32_t Password, TMoneyUnits Amount, const QString& Text) {
  return ApplyAdjustment(Password, Amount, Text, false, false);
}

std::uint8_t TDevice::Charge(std::uint32_t Password, TMoneyUnits Amount, const QString& Text) {
  return ApplyAdjustment(Password, Amount, Text, true, false);
}

std::uint8_t TDevice::StornoDiscount(std::uint32_t Password, TMoneyUnits Amount,
                                     const QString& Text) {
  return ApplyAdjustment(Password, Amount, Text, false, true);
}

std::uint8_t TDevice::StornoCharge(std::uint32_t Password, TMoneyUnits Amount,
                                   const QString& Text) {
  return ApplyAdjustment(Password, Amount, Text, true, true);
}

// Only reads the running total; it prints nothing and changes nothing.
std::uint8_t TDevice::Subtotal(std::uint32_t Password, TMoneyUnits& Total) {
  TLock L(FMutex);
  if (std::uint8_t E = Authenticate(Password)) return E;
  NoteOperator(Password);
  if (!FReceipt) return kNoReceipt;
  Total = FReceipt->Total;
  return kOk;
}

// Closing runs in this order: validate, check the FN, compute the total and payments, post to the
// registers, print the tape, make the FN document, note the receipt in the journal, then clear the
// receipt. Any refusal before the register step leaves the receipt open and unchanged.
std::uint8_t TDevice::CloseReceipt(std::uint32_t Password, const TCloseParams& Params,
                                   TMoneyUnits& Change, TDocumentResult* Document) {
  TLock L(FMutex);
  if (std::uint8_t E = Authenticate(Password)) return E;
  NoteOperator(Password);
  if (!FReceipt) return kNoReceipt;
  if (Params.DiscountPercent < 0 || Params.DiscountPercent > 9999 || Params.Rounding < 0 ||
      Params.Rounding > 99)
    return kBadParameter;
  for (TMoneyUnits P : Params.Payments)
    if (P < 0 || P > kMaxAmount) return kBadParameter;
  for (TMoneyUnits P : Params.VatSums)
    if (P < 0 || P > kMaxAmount) return kBadParameter;
  TReceipt& R = *FReceipt;
  if (R.Operations == 0) return kEmptyReceipt;
  int TaxSystem = 0;
  if (Fiscal()) {
    if (std::uint8_t E =
            CanMakeDocument(R.Correction ? ffd::doc::kCorrectionReceipt : ffd::doc::kReceipt))
      return E;
    if (std::uint8_t E = ReceiptTaxSystem(Params.TaxSystem, TaxSystem)) return E;
  }
  const TMoneyUnits PercentDiscount = static_cast<TMoneyUnits>(
      (static_cast<__int128>(R.Total) * Params.DiscountPercent + 5000) / 10000);
  if (Params.Rounding > R.Total - PercentDiscount) return kDiscountExceeds;
  const TMoneyUnits Total = R.Total - PercentDiscount - Params.Rounding;
  const TMoneyUnits Paid =
      std::accumulate(Params.Payments.begin(), Params.Payments.end(), TMoneyUnits{0});
  // Payments[0] is cash and the rest are non-cash. Non-cash payments alone may not exceed the
  // total, so change is only ever given from cash.
  const TMoneyUnits NonCash = Paid - Params.Payments[0];
  if (NonCash > Total) return kNonCashExceeds;
  if (Paid < Total) return kPaymentShort;
  if (Fiscal())
    if (std::uint8_t E = CheckReceiptValues(R, Params, Total)) return E;
  const TMoneyUnits ChangeDue = Paid - Total;
  // Take total 1000 paid with 500 cash and 700 by card: NonCash is 700, Paid is 1200, change is
  // 200, and NetCash is 300.
  const TMoneyUnits NetCash = Params.Payments[0] - ChangeDue;
  const int T = TypeIndex(R.Type);
  // A receipt that pays out money must find its net cash in the drawer. Correction receipts skip
  // this check, since they post no money.
  if (!R.Correction && PaysOut(R.Type) && FCash[reg::CashInDrawer] < NetCash) return kNotEnoughCash;

  // Registers: a correction receipt corrects the fiscal data only.
  std::array<TMoneyUnits, kTaxGroupCount> TaxSums{};
  if (!R.Correction) {
    for (int D = 1; D <= kDepartmentCount; ++D) {
      AddCash(reg::DepartmentTurnover(T, D), R.Departments[D - 1]);
      Count(reg::DepartmentOperations(T, D), R.DepartmentCounts[D - 1]);
    }
    for (int G = 1; G <= kTaxGroupCount; ++G) {
      const std::int64_t Rate = FTables.Int(kTableTaxes, G, 1);
      // This is the VAT contained in a tax-inclusive turnover, with the rate in hundredths of a
      // percent, rounded half up by doubling. Turnover 12000 at rate 2000 gives (48000000 + 12000)
      // / 24000 = 2000.
      TaxSums[G - 1] = (R.TaxTurnover[G - 1] * Rate * 2 + (10000 + Rate)) / (2 * (10000 + Rate));
      AddCash(reg::TaxTurnover(T, G), R.TaxTurnover[G - 1]);
      AddCash(reg::TaxSum(T, G), TaxSums[G - 1]);
    }
    AddCash(reg::Discounts(T), R.Discounts + PercentDiscount);
    AddCash(reg::Charges(T), R.Charges);
    AddCash(reg::Stornos(T), R.Stornos);
    AddCash(reg::ReceiptTotals(T), Total);
    // NonClearable grows by every receipt total, just as ReceiptTotals does.
    AddCash(reg::NonClearable(T), Total);
    // Payment type 1 records the cash kept, net of change; the other payment types record the
    // amounts as given.
    AddCash(reg::Payments(T, 1), NetCash);
    for (int K = 2; K <= kPaymentTypeCount; ++K)
      AddCash(reg::Payments(T, K), Params.Payments[K - 1]);
    AddCash(reg::ChangeGiven, ChangeDue);
    AddCash(reg::CashInDrawer, PaysOut(R.Type) ? -NetCash : NetCash);
    Count(reg::ReceiptsClosed(T));
    // A percent discount counts as one more discount alongside the receipt's own.
    Count(reg::DiscountCount(T), R.DiscountCount + (PercentDiscount ? 1 : 0));
    Count(reg::ChargeCount(T), R.ChargeCount);
    Count(reg::StornoCount(T), R.StornoCount);
    ++FReceiptsEver;
    CountPair(reg::ReceiptsLow);
  }
  // The shift's receipt count also includes correction receipts.
  ++FReceiptsInShift;

  // Tape.
  if (PercentDiscount) {
    // The percent is stored in hundredths, so it is printed through the money formatter.
    PrintTwoColumns(QString(_("СКИДКА %1%")).arg(MoneyText(Params.DiscountPercent)),
                    "=" + MoneyText(PercentDiscount));
  }
  PrintTwoColumns(_("ИТОГ"), "=" + MoneyText(Total));
  for (int K = 1; K <= kPaymentTypeCount; ++K)
    if (Params.Payments[K - 1])
      PrintTwoColumns(FTables.Text(kTablePaymentNames, K, 1),
                      "=" + MoneyText(Params.Payments[K - 1]));
  if (ChangeDue) PrintTwoColumns(_("СДАЧА"), "=" + MoneyText(ChangeDue));
  for (int G = 1; G <= kTaxGroupCount; ++G)
    if (TaxSums[G - 1])
      PrintTwoColumns(QString(_("В Т.Ч. %1")).arg(FTables.Text(kTableTaxes, G, 2)),
                      "=" + MoneyText(TaxSums[G - 1]));
  if (!Params.Text.isEmpty()) Print(Params.Text.left(LineWidth(1)));
  TDocumentResult Made;
  // When the device is not fiscal, Made stays default-constructed and is still copied out.
  if (Fiscal()) MakeReceiptDocument(R, Params, Total, NetCash, TaxSystem, Made);
  if (Document) *Document = Made;
  JournalNoteReceipt(R, Total);
  // The operator is saved before the reset, because the footer is printed after the receipt is
  // gone.
  const int Operator = R.Operator;
  FReceipt.reset();
  PrintDocumentFooter(Operator);
  Change = ChangeDue;
  return kOk;
}

// Cancelling counts the receipt as cancelled for its type, posts no money, and drops the FN's
// pending data for the receipt.
std::uint8_t TDevice::CancelReceipt(std::uint32_t Password) {
  TLock L(FMutex);
  if (std::uint8_t E = Authenticate(Password)) return E;
  NoteOperator(Password);
  if (!FReceipt) return kNoReceipt;
  Count(reg::ReceiptsCancelled(TypeIndex(FReceipt->Type)));
  FReceipt.reset();
  FFN.Cancel();  // the tags sent for the receipt go with it
  PrintCentered(_("ЧЕК АННУЛИРОВАН"));
  PrintDocumentFooter(OperatorOf(Password));
  return kOk;
}

// PrepareTrade refuses while a receipt is open and opens the shift if needed, so a cash deposit
// can be the shift's first document.
std::uint8_t TDevice::CashIncome(std::uint32_t Password, TMoneyUnits Amount) {
  TLock L(FMutex);
  if (std::uint8_t E = Authenticate(Password)) return E;
  NoteOperator(Password);
  if (Amount <= 0 || Amount > kMaxAmount) return kBadParameter;
  const int Operator = OperatorOf(Password);
  if (std::uint8_t E = PrepareTrade(Operator)) return E;
  AddCash(reg::CashIn, Amount);
  AddCash(reg::CashInDrawer, Amount);
  Count(reg::CashInCount);
  BeginDocument();
  PrintCentered(_("ВНЕСЕНИЕ"));
  PrintTwoColumns(_("СУММА"), "=" + MoneyText(Amount));
  PrintTwoColumns(_("НАЛИЧНОСТЬ В КАССЕ"), "=" + MoneyText(FCash[reg::CashInDrawer]));
  PrintDocumentFooter(Operator);
  return kOk;
}

std::uint8_t TDevice::CashOutcome(std::uint32_t Password, TMoneyUnits Amount) {
  TLock L(FMutex);
  if (std::uint8_t E = Authenticate(Password)) return E;
  NoteOperator(Password);
  if (Amount <= 0 || Amount > kMaxAmount) return kBadParameter;
  // These checks run before PrepareTrade, so a payout that cannot be made never opens a shift.
  if (FReceipt) return kReceiptOpen;
  if (ShiftOver24Hours()) return kShiftOver24Hours;
  if (FCash[reg::CashInDrawer] < Amount) return kNotEnoughCash;
  const int Operator = OperatorOf(Password);
  if (std::uint8_t E = PrepareTrade(Operator)) return E;
  AddCash(reg::CashOut, Amount);
  AddCash(reg::CashInDrawer, -Amount);
  Count(reg::CashOutCount);
  BeginDocument();
  PrintCentered(_("ВЫПЛАТА"));
  PrintTwoColumns(_("СУММА"), "=" + MoneyText(Amount));
  PrintTwoColumns(_("НАЛИЧНОСТЬ В КАССЕ"), "=" + MoneyText(FCash[reg::CashInDrawer]));
  PrintDocumentFooter(Operator);
  return kOk;
}

std::uint8_t TDevice::RepeatDocument(std::uint32_t Password) {
  TLock L(FMutex);
  if (std::uint8_t E = Authenticate(Password)) return E;
  NoteOperator(Password);
  if (FReceipt) return kReceiptOpen;
  if (FLastDocument.isEmpty()) return kWrongMode;  // nothing printed yet
  // The copy is taken before the heading is printed, so it holds the last document as it stood,
  // and its lines are appended to the tape unchanged.
  const QStringList Copy = FLastDocument;
  PrintCentered(_("КОПИЯ"));
  for (const QString& Line : Copy) FTape.append(Line);
  return kOk;
}

}  // namespace vkkt
