/*
 * Builds the "Моно" page: its one button calls GenerateMonoToken and then copies the driver's
 * Token property into a read-only field.
 */
#include "tesselbench/pages/fmuMono.h"

#include "common/text/Intl.h"
#include "driver/ByName.h"

namespace {

// The token shows only after success; a failure empties the field.
TPageSpec MonoSpec() {
  TPageSpec Spec;
  Spec.ObjectName = QStringLiteral("fmMono");
  Spec.Caption = N_("Моно");
  Spec.Controls = {OutputField("edtToken", N_("Токен:"))};
  // The button has no Set steps, so nothing typed on the page is sent to the driver before the
  // call.
  Spec.Buttons = {Button("btnGenerateToken", N_("Сгенерировать токен Моно"))
                      .Does({Call(DRIVER_NAME("GenerateMonoToken"))})
                      .Reads({{"edtToken", DRIVER_NAME("Token"), TConv::Text}})
                      .ClearingOnFailure({"edtToken"})};
  return Spec;
}

}  // namespace

TfmMono::TfmMono(QWidget* Parent) : TEnginePage(MonoSpec(), Parent) {}
