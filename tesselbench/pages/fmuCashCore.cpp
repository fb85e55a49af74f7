/*
 * Builds the CashCore page: the chosen error code, 0 to 255, is set on the driver,
 * ReadErrorDescription is called, and ErrorDescription is read into the output field.
 */
#include "tesselbench/pages/fmuCashCore.h"

#include "common/text/Intl.h"
#include "driver/ByName.h"

namespace {

TPageSpec CashCoreSpec() {
  TPageSpec Spec;
  Spec.ObjectName = QStringLiteral("fmCashCore");
  Spec.Caption = N_("CashCore");
  Spec.Controls = {SpinField("edtErrorCode", N_("Код ошибки:"), 0, 0, 255),
                   OutputField("edtErrorDescription", N_("Описание:"))};
  // The code is set before the call, so the driver works with the number the user chose.
  Spec.Buttons = {Button("btnReadErrorDescription", N_("Получить описание ошибки"))
                      .Does({Set(DRIVER_NAME("ErrorCode"), "edtErrorCode", TConv::Int),
                             Call(DRIVER_NAME("ReadErrorDescription"))})
                      .Reads({{"edtErrorDescription", DRIVER_NAME("ErrorDescription")}})};
  return Spec;
}

}  // namespace

TfmCashCore::TfmCashCore(QWidget* Parent) : TEnginePage(CashCoreSpec(), Parent) {}
