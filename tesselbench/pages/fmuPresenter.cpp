/*
 * Builds the presenter page. The three output buttons share Output, which sets ReceiptOutputType
 * to 0, 1 or 2 and calls OutputReceipt. The screen buttons call OpenScreen and CloseScreen. The
 * status button empties the memo, calls GetECRStatus, and its Running code writes PresenterLines
 * from the driver, one per line.
 */
#include "tesselbench/pages/fmuPresenter.h"

#include "common/text/Intl.h"
#include "driver/ByName.h"
#include "tesselbench/pages/PeripheralReports.h"
#include "tesselbench/shell/Driver.h"

namespace {

// Type is fixed when the button is built, not read from any field, so each button always sends the
// same output type.
TButtonSpec Output(const char* Name, const char* Caption, int Type) {
  return Button(Name, Caption)
      .Does({SetConst(DRIVER_NAME("ReceiptOutputType"), Type), Call(DRIVER_NAME("OutputReceipt"))});
}

TPageSpec PresenterSpec() {
  TPageSpec Spec;
  Spec.ObjectName = QStringLiteral("fmPresenter");
  Spec.Caption = N_("Презентер");
  Spec.Controls = {MemoField("memOutput", "").Live().Named(N_("Состояние"))};
  Spec.Buttons = {
      Output("btnOutputReceipt", N_("Выдать чек"), 0),
      Output("btnHoldReceipt", N_("Фиксировать чек"), 1),
      Output("btnOutputAndHold", N_("Выдать чек с фиксацией"), 2),
      Button("btnOpenScreen", N_("Открыть заслонку")).Does({Call(DRIVER_NAME("OpenScreen"))}),
      Button("btnCloseScreen", N_("Закрыть заслонку")).Does({Call(DRIVER_NAME("CloseScreen"))}),
      Button("btnGetStatus", N_("Получить состояние"))
          .Does({Do([](TEnginePage& Page) { Page.SetText(QStringLiteral("memOutput"), QString()); }),
                 Call(DRIVER_NAME("GetECRStatus"))})
          .Running([](TEnginePage& Page) {
            // PresenterLines reads from the driver instance itself, and its lines are joined with
            // newlines into the one memo text.
            Page.SetText(QStringLiteral("memOutput"),
                         PresenterLines(Driver().Instance()).join(QLatin1Char('\n')));
          })};
  return Spec;
}

}  // namespace

TfmPresenter::TfmPresenter(QWidget* Parent) : TEnginePage(PresenterSpec(), Parent) {}
