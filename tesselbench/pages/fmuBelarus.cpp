/*
 * Describes the Belarus page as a spec handed to TEnginePage, with fields for the serial number,
 * RNM, taxpayer number and new password, and buttons that read and set the long serial number and
 * fiscalize with a long RNM. The fiscalization steps run in order: first the confirmation, then
 * the inputs are set on the driver, and last FiscalizationWithLongRNM is called.
 */
#include "tesselbench/pages/fmuBelarus.h"

#include "common/text/Intl.h"
#include "driver/ByName.h"
#include "tesselbench/pages/fmuTaxOfficer.h"

namespace {

// "УНП:" is the taxpayer number (INN). No tax inspector password is asked
// here; the fiscalization warning is.
TPageSpec BelarusSpec() {
  TPageSpec Spec;
  Spec.ObjectName = QStringLiteral("fmBelarus");
  Spec.Caption = N_("Беларусь");
  Spec.Controls = {
      EditField({.Name = "edtSerialNumber", .Caption = N_("Заводской номер:")}),
      DigitsField("edtRNM", N_("РНМ:")),
      DigitsField("edtINN", N_("УНП:")),
      DigitsField("edtNewPassword", N_("Новый пароль НИ:")),
      SpinField({.Name = "edtRegistrationNumber", .Caption = N_("Номер фискализации:"),
                 .Default = 1, .Min = 0, .Max = 255}),
      OutputField("edtFreeRegistration", N_("Осталось фискализаций:")),
      OutputField("edtSessionNumber", N_("Номер смены до фискализации:")),
      OutputField("edtFiscalizationDate", N_("Дата фискализации:")),
  };
  // Both fields read by the first button are listed for clearing on failure, so a failed read
  // cannot leave an earlier number looking as if it had just been read.
  Spec.Buttons = {
      Button("btnGetNumbers", N_("Получить заводской номер и РНМ"))
          .Does({Call(DRIVER_NAME("GetLongSerialNumberAndLongRNM"))})
          .Reads({{"edtRNM", DRIVER_NAME("RNM"), TConv::Text},
                  {"edtSerialNumber", DRIVER_NAME("SerialNumber"), TConv::Text}})
          .ClearingOnFailure({"edtRNM", "edtSerialNumber"}),
      Button("btnSetSerialNumber", N_("Установить заводской номер"))
          .Does({Set(DRIVER_NAME("SerialNumber"), "edtSerialNumber", TConv::Text),
                 Call(DRIVER_NAME("SetLongSerialNumber"))}),
      FiscalizationButton("btnFiscalization", N_("Фискализировать с РНМ"),
                          Steps({{ConfirmFiscalizationStep()},
                                 FiscalizationInputs("edtNewPassword", "edtRNM", N_("РНМ"),
                                                     "edtINN", N_("УНП")),
                                 {Call(DRIVER_NAME("FiscalizationWithLongRNM"))}})),
      FiscalizationParamsButton(N_("Получить параметры фискализации"), {}),
  };
  return Spec;
}

}  // namespace

// The spec is built anew for each page; the class adds nothing beyond it.
TfmBelarus::TfmBelarus(QWidget* Parent) : TEnginePage(BelarusSpec(), Parent) {}
