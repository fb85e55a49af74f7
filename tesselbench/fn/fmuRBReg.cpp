/*
 * Builds the page spec for the Belarusian receipt commands. Each button sets the sums it needs
 * from the edits and calls the command without checking its result. The steps are wrapped so that
 * the port is unlocked even when a step fails. After the close, the change is shown only if the
 * last result code is zero.
 */
#include "tesselbench/fn/fmuRBReg.h"

#include "common/text/Intl.h"
#include "driver/ByName.h"
#include "tesselbench/shell/Driver.h"

namespace {

// The property's name also serves as the fourth argument, so "Discount1" is set under that name.
TStep Summ(const char* Property, const char* Edit) {
  return Set(Property, Edit, TConv::Summ, QString::fromLatin1(Property));
}

// Count must be between 0 and 4, because only four property-and-edit pairs exist. For example,
// Count 1 sets Summ1 only.
std::vector<TStep> Summs(int Count) {
  static const char* const Props[] = {DRIVER_NAME("Summ1"), DRIVER_NAME("Summ2"),
                                      DRIVER_NAME("Summ3"), DRIVER_NAME("Summ4")};
  static const char* const Edits[] = {"edtSumm1", "edtSumm2", "edtSumm3", "edtSumm4"};
  std::vector<TStep> Out;
  for (int I = 0; I < Count; ++I) Out.push_back(Summ(Props[I], Edits[I]));
  return Out;
}

// The steps, unchecked, and the port released whatever they did.
std::vector<TStep> Unlocking(std::vector<TStep> Body) {
  // The unlock runs in a Finally branch, so it happens after the body whether the body completed
  // or stopped early.
  return {Finally(std::move(Body), {CallUnchecked(DRIVER_NAME("UnlockPort"))})};
}

// The change after a successful close; emptied after a failed one.
void ShowChange(TEnginePage& P) {
  // ResultCode is read right after CloseCheckBel, so a failed close clears the field instead of
  // leaving an old change.
  P.SetText(QStringLiteral("edtChange"), Driver()->ResultCode() == 0
                                             ? Driver().AmountToStr(Driver()->Change())
                                             : QString());
}

}  // namespace

TPageSpec RBRegSpec() {
  TPageSpec Spec;
  Spec.ObjectName = QStringLiteral("fmRBReg");
  Spec.Caption = N_("Беларусь");
  Spec.Controls = {
      EditField({.Name = "edtSumm1", .Caption = N_("Сумма 1:"), .Default = "0"}),
      EditField({.Name = "edtSumm2", .Caption = N_("Сумма 2:"), .Default = "0"}),
      EditField({.Name = "edtSumm3", .Caption = N_("Сумма 3:"), .Default = "0"}),
      EditField({.Name = "edtSumm4", .Caption = N_("Сумма 4:"), .Default = "0"}),
      EditField({.Name = "edtDocumentNumber", .Caption = N_("Номер документа:"), .Default = "1"}),
      EditField({.Name = "edtDiscountValue", .Caption = N_("Абс. скидка:"), .Default = "0"})
          .InNewColumn(),
      EditField({.Name = "edtChargeValue", .Caption = N_("Абс. надбавка:"), .Default = "0"}),
      EditField({.Name = "edtDiscountOnCheck", .Caption = N_("Скидка на чек,%"), .Default = "0"}),
      EditField({.Name = "edtDiscount1", .Caption = N_("Налог А:"), .Default = "0"})
          .InGroup(N_("Скидки (надбавки) для налогов")),
      EditField({.Name = "edtDiscount2", .Caption = N_("Налог Б:"), .Default = "0"}),
      EditField({.Name = "edtDiscount3", .Caption = N_("Налог В:"), .Default = "0"}),
      EditField({.Name = "edtDiscount4", .Caption = N_("Налог Г:"), .Default = "0"}),
      CheckField({.Name = "chkUseTaxDiscountBel",
                  .Caption = N_("Использовать скидки (надбавки) для налогов")}),
      OutputField("edtChange", N_("Сдача:"))};
  Spec.Buttons = {
      Button("btnAnnulment", N_("Аннулирование"))
          .Does(Unlocking(Steps({Summs(1),
                                 {Set(DRIVER_NAME("DocumentNumber"), "edtDocumentNumber",
                                      TConv::Int, QStringLiteral("DocumentNumber")),
                                  CallUnchecked(DRIVER_NAME("Annulment"))}}))),
      Button("btnAnnulmentRB", N_("Аннулирование 2"))
          .Does(Unlocking(Steps({Summs(4),
                                 {Set(DRIVER_NAME("DocumentNumber"), "edtDocumentNumber",
                                      TConv::Int, QStringLiteral("DocumentNumber")),
                                  CallUnchecked(DRIVER_NAME("AnnulmentRB"))}}))),
      Button("btnCloseCheckBel", N_("Закрытие чека (Беларусь)"))
          .Does(Unlocking(Steps(
              {Summs(4),
               {Summ(DRIVER_NAME("DiscountValue"), "edtDiscountValue"),
                Summ(DRIVER_NAME("ChargeValue"), "edtChargeValue"),
                Set(DRIVER_NAME("DiscountOnCheck"), "edtDiscountOnCheck", TConv::Double,
                    QStringLiteral("DiscountOnCheck")),
                Summ(DRIVER_NAME("Discount1"), "edtDiscount1"),
                Summ(DRIVER_NAME("Discount2"), "edtDiscount2"),
                Summ(DRIVER_NAME("Discount3"), "edtDiscount3"),
                Summ(DRIVER_NAME("Discount4"), "edtDiscount4"),
                Set(DRIVER_NAME("UseTaxDiscountBel"), "chkUseTaxDiscountBel", TConv::Bool),
                CallUnchecked(DRIVER_NAME("CloseCheckBel")), Do(ShowChange)}})))};
  Spec.ButtonsBelow = true;
  Spec.ButtonColumns = 3;
  return Spec;
}
