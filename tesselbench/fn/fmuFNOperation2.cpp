/*
 * Builds the page spec for correction receipts from one table of sum edits. The same table drives
 * both the edit fields in the page's second column and the steps that copy each edit into its
 * driver property. The legacy button sends only the first sum and the calculation sign. The FFD
 * 1.05 steps are reused as they are: once alone, and once after the receipt is begun and the basis
 * document's tags are sent. Every button that builds a receipt reads the receipt number, document
 * number and fiscal sign back, and clears those three outputs when the build fails.
 */
#include "tesselbench/fn/fmuFNOperation2.h"

#include "common/text/Intl.h"
#include "driver/ByName.h"
#include "tesselbench/shell/Driver.h"

namespace {

// The sums of the FFD 1.05 correction receipt: the edit, its label and its
// property.
struct TSumEdit {
  const char* Name;
  const char* Label;
  const char* Property;
};
// The order of this table is the order of the edits in the column and the order in which the sums
// are set. The numbering skips from Summ12 to Summ17 because only the listed properties get an
// edit.
const TSumEdit kSums[] = {
    {"edtSumm1", N_("Сумма расчета:"), DRIVER_NAME("Summ1")},
    {"edtSumm2", N_("Сумма по чеку нал:"), DRIVER_NAME("Summ2")},
    {"edtSumm3", N_("Сумма по чеку безналичн.:"), DRIVER_NAME("Summ3")},
    {"edtSumm4", N_("Сумма по чеку предопл:"), DRIVER_NAME("Summ4")},
    {"edtSumm5", N_("Сумма по чеку постопл.:"), DRIVER_NAME("Summ5")},
    {"edtSumm6", N_("Сумма по чеку встречн. предост.:"), DRIVER_NAME("Summ6")},
    {"edtSumm7", N_("Сумма НДС 20%:"), DRIVER_NAME("Summ7")},
    {"edtSumm8", N_("Сумма НДС 10%:"), DRIVER_NAME("Summ8")},
    {"edtSumm9", N_("Сумма расч. по ставке 0%:"), DRIVER_NAME("Summ9")},
    {"edtSumm10", N_("Сумма расч. по чеку без НДС:"), DRIVER_NAME("Summ10")},
    {"edtSumm11", N_("Сумма расч. по расч. ст.20/120:"), DRIVER_NAME("Summ11")},
    {"edtSumm12", N_("Сумма расч. по расч. ст.10/110:"), DRIVER_NAME("Summ12")},
    {"edtSumm17", N_("Сумма НДС 5%"), DRIVER_NAME("Summ17")},
    {"edtSumm18", N_("Сумма НДС 7%"), DRIVER_NAME("Summ18")},
    {"edtSumm19", N_("Сумма НДС 5/105"), DRIVER_NAME("Summ19")},
    {"edtSumm20", N_("Сумма НДС 7/107"), DRIVER_NAME("Summ20")},
};

// These are the outputs read after a successful build. kResultNames must name the same three edits
// so that a failure clears exactly what success would fill.
const std::vector<TOutput> kResults = {
    {"edtReceiptNumber", DRIVER_NAME("ReceiptNumber"), TConv::Text},
    {"edtDocumentNumber", DRIVER_NAME("DocumentNumber"), TConv::Text},
    {"edtFiscalSign", DRIVER_NAME("FiscalSign"), TConv::Text}};
const std::vector<QString> kResultNames = {QStringLiteral("edtReceiptNumber"),
                                           QStringLiteral("edtDocumentNumber"),
                                           QStringLiteral("edtFiscalSign")};

// The fourth argument is the edit's name without its three-letter prefix, so "edtSumm7" becomes
// "Summ7".
TStep SetSumm(const TSumEdit& S) {
  return Set(S.Property, S.Name, TConv::Summ, QString::fromLatin1(S.Name).mid(3));
}

// The FFD 1.05 receipt: every sum, the taxes asked for, the correction's
// type and sign and the tax system's bit.
std::vector<TStep> Receipt2Steps() {
  // Every value is set before the single build call at the end, so the driver builds from the
  // complete set of properties.
  std::vector<TStep> Out;
  for (const TSumEdit& S : kSums) Out.push_back(SetSumm(S));
  Out.push_back(Set(DRIVER_NAME("AddTaxesEnabled"), "chkAddTaxesEnabled", TConv::Bool));
  Out.push_back(Set(DRIVER_NAME("CorrectionType"), "cbCorrectionType", TConv::Index));
  Out.push_back(Set(DRIVER_NAME("CalculationSign"), "cbCalculationSign", TConv::Code));
  // The tax system is sent as a single bit chosen by the combo index. For example, index 2 ("УСН
  // доход - расход") gives 1 << 2 = 4, and index 0 gives 1.
  Out.push_back(SetFrom(DRIVER_NAME("TaxType"), [](TEnginePage& P) -> QVariant {
    return 1 << P.Index(QStringLiteral("cbTaxType"));
  }));
  Out.push_back(Call(DRIVER_NAME("FNBuildCorrectionReceipt2")));
  return Out;
}

// Sends the basis document's number and date as tags. The date goes at midnight, so the time of
// day is not taken from the page.
void SendBasis(TEnginePage& P) {
  Driver().SendTagStr(1179, P.Text(QStringLiteral("edtBasisNumber")));
  Driver().SendTagUnixTime(1178, QDateTime(P.DateValue(QStringLiteral("dtpBasisDate")), QTime(0, 0)));
}

std::vector<TControlSpec> Controls() {
  std::vector<TControlSpec> C = {
      ComboField({.Name = "cbCorrectionType", .Caption = N_("Тип коррекции:"),
                  .Items = {N_("0. Cамостоятельно "), N_("1. По предписанию")}}),
      ComboField({.Name = "cbCalculationSign", .Caption = N_("Признак расчета:"),
                  .Items = {N_("1. Коррекция прихода"), N_("3. Коррекция расхода")},
                  .Codes = {1, 3}}),
      ComboField({.Name = "cbTaxType", .Caption = N_("Система налогообложения:"),
                  .Items = {N_("Общая"), N_("УСН доход"), N_("УСН доход - расход"), N_("ЕНВД"),
                            N_("ЕСН"), N_("ПСН")}}),
      CheckField({.Name = "chkAddTaxesEnabled",
                  .Caption = N_("Передавать суммы НДС: 5%, 7%, 5/105, 7/107  ")}),
      EditField({.Name = "edtBasisNumber", .Caption = N_("Номер док-та основания:")})
          .InGroup(N_("Основание коррекции")),
      DateField("dtpBasisDate", N_("Дата док-та основания корр.:")),
      OutputField("edtReceiptNumber", N_("Номер чека")).InGroup(N_("Результат")),
      OutputField("edtDocumentNumber", N_("Номер ФД")),
      OutputField("edtFiscalSign", N_("Фискальный признак"))};
  // Only the first sum edit starts a new column. The remaining edits follow it in the same column.
  bool First = true;
  for (const TSumEdit& S : kSums) {
    TControlSpec E = EditField({.Name = S.Name, .Caption = S.Label, .Default = "0"});
    if (First) E.InNewColumn();
    First = false;
    C.push_back(E);
  }
  return C;
}

}  // namespace

TPageSpec FNOperation2Spec() {
  TPageSpec Spec;
  Spec.ObjectName = QStringLiteral("fmFNOperation2");
  Spec.Caption = N_("Чек коррекции (ФФД 1.05)");
  Spec.Controls = Controls();
  // The v1 button uses cbCalculationSign's code (1 or 3) as CheckType and ignores every sum except
  // Summ1.
  Spec.Buttons = {
      Button("btnFNBuildCorrectionReceipt", N_("Сформировать чек коррекции v1 (устаревш.)"))
          .Does({SetSumm(kSums[0]),
                 Set(DRIVER_NAME("CheckType"), "cbCalculationSign", TConv::Code),
                 Call(DRIVER_NAME("FNBuildCorrectionReceipt"))})
          .Reads(kResults)
          .ClearingOnFailure(kResultNames),
      Button("btnFNBeginCorrectionReceipt", N_("Начать форм. чека коррекции (ФФД 1.05)"))
          .Does({Call(DRIVER_NAME("FNBeginCorrectionReceipt"))}),
      Button("btnFNBuildCorrectionReceipt2", N_("Сформировать чек коррекции v2 (ФФД 1.05)"))
          .Does(Receipt2Steps())
          .Reads(kResults)
          .ClearingOnFailure(kResultNames),
      Button("btnFNBuildCorrectionReceiptBasis",
             N_("Сформировать чек коррекции с основанием (ФФД 1.05)"))
          .Does(Steps({{Call(DRIVER_NAME("FNBeginCorrectionReceipt")), Do(SendBasis)},
                       Receipt2Steps()}))
          .Reads(kResults)
          .ClearingOnFailure(kResultNames)};
  Spec.ButtonsBelow = true;
  Spec.ButtonColumns = 2;
  return Spec;
}
