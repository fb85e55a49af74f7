/*
 * Builds the cash drawer page: the chosen drawer number, 0 to 255, is set on the driver and then
 * OpenDrawer is called.
 */
#include "tesselbench/pages/fmuCashDrawer.h"

#include "common/text/Intl.h"
#include "driver/ByName.h"

namespace {

TPageSpec CashDrawerSpec() {
  TPageSpec Spec;
  Spec.ObjectName = QStringLiteral("fmCashDrawer");
  Spec.Caption = N_("Денежный ящик");
  Spec.Controls = {SpinField("edtDrawerNumber", N_("Номер денежного ящика:"), 0, 0, 255)};
  // Set comes before Call, so the driver already holds the chosen number when OpenDrawer runs.
  Spec.Buttons = {Button("btnOpenDrawer", N_("Открыть денежный ящик"))
                      .Does({Set(DRIVER_NAME("DrawerNumber"), "edtDrawerNumber", TConv::Int),
                             Call(DRIVER_NAME("OpenDrawer"))})};
  return Spec;
}

}  // namespace

TfmCashDrawer::TfmCashDrawer(QWidget* Parent) : TEnginePage(CashDrawerSpec(), Parent) {}
