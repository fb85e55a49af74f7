/*
 * Holds the code tables that fill the FN receipt pages' combo boxes, returned as spans over static
 * arrays of untranslated message ids. It also runs the driver sequences of those pages. Most
 * sequences set driver properties first, then make the call that reads them and pass its result
 * code to Check, so a failure ends the sequence there. CloseCheckEx and SetItemCheckTlv then read
 * back what the call left in the driver's properties.
 */
#include "tesselbench/fn/FnOperationLists.h"

#include <QVariant>

#include "common/text/Intl.h"
#include "tesselbench/shell/Driver.h"

namespace {

using P = TPropertyId;

// Translates an id marked with N_; the constexpr tables below keep the ids only, since they cannot
// call the translation.
QString Tr(const char* Text) {
  return QString::fromUtf8(_(Text));
}

constexpr TCodeItem kCheckTypes[] = {
    {N_("Приход"), 1}, {N_("Возврат прихода"), 2}, {N_("Расход"), 3}, {N_("Возврат расхода"), 4}};

constexpr TCodeItem kTaxes[] = {
    {N_("1. НДС 20%"), 1},     {N_("2. НДС 10%"), 2},    {N_("3. НДС 0%"), 3},
    {N_("4. БЕЗ НДС"), 4},     {N_("5. НДС 20/120"), 5}, {N_("6. НДС 10/110"), 6},
    {N_("7. НДС 5%"), 7},      {N_("8. НДС 7%"), 8},     {N_("9. НДС 5/105"), 9},
    {N_("10.НДС 7/107"), 10},
};

constexpr TCodeItem kPaymentTypeSigns[] = {
    {N_("1. Предоплата 100%"), 1}, {N_("2. Частичная предоплата"), 2},
    {N_("3. Аванс"), 3},           {N_("4. Полный расчет"), 4},
    {N_("5. Частичный расчет и кредит"), 5}, {N_("6. Передача в кредит"), 6},
    {N_("7. Оплата кредита"), 7},
};

constexpr TCodeItem kPaymentItemSigns[] = {
    {N_("1. Товар"), 1},
    {N_("2. Подакцизный товар"), 2},
    {N_("3. Работа"), 3},
    {N_("4. Услуга"), 4},
    {N_("5. Ставка азартной игры"), 5},
    {N_("6. Выигрыш азартной игры"), 6},
    {N_("7. Лотерейный билет"), 7},
    {N_("8. Выигрыш лотереи"), 8},
    {N_("9. Предоставление РИД"), 9},
    {N_("10. Платеж"), 10},
    {N_("11. Агентское вознаграждение"), 11},
    {N_("12. Выплата"), 12},
    {N_("13. Иной предмет расчета"), 13},
    {N_("14. Имущественное право"), 14},
    {N_("15. Внереализационный доход"), 15},
    {N_("16. Страховые взносы"), 16},
    {N_("17. Торговый сбор"), 17},
    {N_("18. Курортный сбор"), 18},
    {N_("19. Залог"), 19},
    {N_("20. Расход"), 20},
    {N_("21. Взносы на ОПС ИП"), 21},
    {N_("22. Взносы на ОПС"), 22},
    {N_("23. Взносы на ОМС ИП"), 23},
    {N_("24. Взносы на ОМС"), 24},
    {N_("25. Взносы на ОСС"), 25},
    {N_("26. Платеж казино"), 26},
    {N_("27. Выдача ДС"), 27},
    {N_("30. АТНМ"), 30},
    {N_("31. АТМ"), 31},
    {N_("32. ТНМ"), 32},
    {N_("33. ТМ"), 33},
};

constexpr TCodeItem kTaxSystems[] = {{N_("ОСН"), 1},  {N_("УСНД"), 2},  {N_("УСНДМР"), 4},
                                     {N_("ЕНВД"), 8}, {N_("ЕСХН"), 16}, {N_("ПСН"), 32}};

// The page's order; each goes to the TaxValue of its rate's tax code.
constexpr TTaxSumEdit kTaxSumEdits[] = {
    {N_("20%"), 1},     {N_("10%"), 2}, {N_("0%"), 3}, {N_("20/120"), 5}, {N_("без НДС"), 4},
    {N_("10/110"), 6},  {N_("5%"), 7},  {N_("7%"), 8}, {N_("5/105"), 9},  {N_("7/107"), 10},
};

// Payments[I] of TCloseCheckEx goes to kSumms[I]; the sixteen entries match the sixteen payments,
// which the loop in CloseCheckEx relies on for its indexing.
constexpr P kSumms[] = {P::Summ1,  P::Summ2,  P::Summ3,  P::Summ4,  P::Summ5,  P::Summ6,
                        P::Summ7,  P::Summ8,  P::Summ9,  P::Summ10, P::Summ11, P::Summ12,
                        P::Summ13, P::Summ14, P::Summ15, P::Summ16};
// TaxSums[I] goes to kTaxValues[I]; ten entries for the ten tax sums, so index 0 is TaxValue1.
constexpr P kTaxValues[] = {P::TaxValue1, P::TaxValue2, P::TaxValue3, P::TaxValue4,
                            P::TaxValue5, P::TaxValue6, P::TaxValue7, P::TaxValue8,
                            P::TaxValue9, P::TaxValue10};

}  // namespace

std::span<const TCodeItem> CheckTypeItems() {
  return kCheckTypes;
}

// Item operations number their check types from 1 in list order: index 0, "Приход", gives 1, and
// index 3 gives 4.
int OperationCheckType(int Index) {
  return Index + 1;
}

int OpenCheckType(int Index) {
  // Indexes 1 and 2 swap: index 1, the return of income, gives 2, and index 2, the expense, gives
  // 1; indexes 0 and 3 stay as they are.
  static constexpr int Types[] = {0, 2, 1, 3};
  return Index >= 0 && Index < 4 ? Types[Index] : -1;
}

std::span<const TCodeItem> TaxItems() {
  return kTaxes;
}
std::span<const TCodeItem> PaymentTypeSignItems() {
  return kPaymentTypeSigns;
}
std::span<const TCodeItem> PaymentItemSignItems() {
  return kPaymentItemSigns;
}
std::span<const TCodeItem> TaxSystemItems() {
  return kTaxSystems;
}

QStringList DepartmentItems() {
  QStringList Items;
  // Seventeen items, 0 through 16, so an item's index is its department number.
  for (int I = 0; I <= 16; ++I) Items << Tr(N_("%1 отдел")).arg(I);
  return Items;
}

std::span<const TTaxSumEdit> TaxSumEdits() {
  return kTaxSumEdits;
}

QStringList CloseCheckEx(TDriver& Driver, const TCloseCheckEx& Close) {
  IDriver& D = Driver.Instance();
  // All sixteen payments are written, zeros included, so no sum set earlier is left in
  // Summ1..Summ16.
  for (std::size_t I = 0; I < Close.Payments.size(); ++I)
    D.SetValue(kSumms[I], QVariant::fromValue(Close.Payments[I]));
  for (std::size_t I = 0; I < Close.TaxSums.size(); ++I)
    D.SetValue(kTaxValues[I], QVariant::fromValue(Close.TaxSums[I]));
  D.SetAddTaxesEnabled(Close.AddTaxesEnabled);
  D.SetRoundingSumm(Close.RoundingSumm);
  D.SetTaxType(Close.TaxType);
  D.SetStringForPrinting(Close.Text);
  Check(D.FNCloseCheckEx());
  // Read after the checked close, from the properties the call left; AmountToStr formats the
  // change as an amount.
  return {Tr(N_("Сдача: ")) + Driver.AmountToStr(D.Change()),
          Tr(N_("№ ФД : ")) + QString::number(D.DocumentNumber()),
          Tr(N_("ФП   : ")) + QString::number(D.FiscalSign())};
}

QStringList CommaListParts(const QString& Text) {
  QStringList Parts;
  for (const QString& Part : Text.split(QLatin1Char(',')))
    if (const QString T = Part.trimmed(); !T.isEmpty()) Parts << T;
  return Parts;
}

void SendAgentTags(TDriver& Driver, int StlvTag, const std::vector<TTagField>& Fields,
                   bool PositionMode) {
  // The values to send, in order, multi-value fields split.
  std::vector<std::pair<int, QString>> Values;
  for (const TTagField& F : Fields) {
    // Unchecked fields are skipped whatever their value.
    if (!F.Checked) continue;
    if (F.Multi) {
      // A multi-value field holding only commas or blanks adds nothing.
      for (const QString& Part : CommaListParts(F.Value)) Values.emplace_back(F.Tag, Part);
    } else if (!F.Value.trimmed().isEmpty()) {
      Values.emplace_back(F.Tag, F.Value);
    }
  }
  // Nothing to send means no empty STLV is opened either.
  if (Values.empty()) return;
  if (!PositionMode) {
    for (const auto& [Tag, Value] : Values) Driver.SendTagStr(Tag, Value);
    return;
  }
  // Position mode wraps all values in one STLV of StlvTag: begun, filled in order, then sent bound
  // to the operation.
  Driver.BeginSTLVTag(StlvTag);
  for (const auto& [Tag, Value] : Values) Driver.AddTagStr(Tag, Value);
  Driver.SendSTLVTagOperation(StlvTag);
}

QString SetItemCheckTlv(TDriver& Driver, const TItemCheck& Item) {
  IDriver& D = Driver.Instance();
  D.SetItemStatus(Item.ItemStatus);
  // Cleared first, so a status other than 2 or 4 returns with no TLV data left over from an
  // earlier item.
  D.SetTLVDataHex(QString());
  if (Item.ItemStatus != 2 && Item.ItemStatus != 4) return QString();
  QString Hex;
  // Joins each tag's hex with one space and skips a call that produced none.
  const auto Append = [&Hex, &D] {
    const QString Part = D.TLVDataHex().trimmed();
    if (Part.isEmpty()) return;
    Hex += Hex.isEmpty() ? Part : QStringLiteral(" ") + Part;
  };
  D.SetTagNumber(2108);
  D.SetTagType(0);
  D.SetTagValueInt(Item.MeasureUnit);
  Check(D.GetTagAsTLV());
  Append();
  D.SetTagNumber(1023);
  D.SetTagType(11);
  // For a fractional item, 1023 carries 1; the fraction itself goes into 1291 below.
  D.SetTagValueFVLND(Item.Fractional ? 1.0 : Item.Quantity);
  Check(D.GetTagAsTLV());
  Append();
  if (Item.Fractional) {
    D.SetTagNumber(1291);
    D.SetTagType(8);
    // 1291 is built as a structure: begun, its two members added, then fetched as one TLV under
    // the same number and type 8.
    Check(D.FNBeginSTLVTag());
    D.SetTagNumber(1293);
    D.SetTagType(3);
    D.SetTagValueVLN(Item.Numerator);
    Check(D.FNAddTag());
    D.SetTagNumber(1294);
    D.SetTagType(3);
    D.SetTagValueVLN(Item.Denominator);
    Check(D.FNAddTag());
    D.SetTagNumber(1291);
    D.SetTagType(8);
    Check(D.GetTagAsTLV());
    Append();
  }
  // TLVDataHex held only the last tag's TLV; it is replaced by the joined text, three parts for a
  // fractional item, two otherwise.
  D.SetTLVDataHex(Hex);
  return Hex;
}

void PrintKeyAgreementQR(TDriver& Driver, int DotSize, int ErrorCorrection) {
  IDriver& D = Driver.Instance();
  D.SetBarcodeType(3);
  D.SetBarcodeStartBlockNumber(0);
  D.SetBarcodeParameter1(0);
  D.SetBarcodeParameter2(0);
  D.SetBarcodeParameter3(DotSize);
  D.SetBarcodeParameter4(0);
  D.SetBarcodeParameter5(ErrorCorrection);
  D.SetBarcodeAlignment(1);
  Check(D.Print2DBarcode());
  // After the barcode, 14 lines are fed.
  D.SetStringQuantity(14);
  Check(D.FeedDocument());
}
