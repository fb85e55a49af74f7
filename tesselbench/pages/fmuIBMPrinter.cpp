#include "tesselbench/pages/fmuIBMPrinter.h"

#include <QPlainTextEdit>

#include "common/text/Intl.h"
#include "driver/ByName.h"
#include "tesselbench/pages/PeripheralReports.h"
#include "tesselbench/shell/Driver.h"

namespace {

const QString kMemo = QStringLiteral("memOutput");

// The output emptied, the query made, and on success its lines written in
// one go (the memo repaints once).
TButtonSpec Query(const char* Name, const char* Caption, const char* Method,
                  QStringList (*Lines)(IDriver&)) {
  return Button(Name, Caption)
      .Does({Do([](TEnginePage& Page) { Page.SetText(kMemo, QString()); }), Call(Method)})
      .Running([Lines](TEnginePage& Page) {
        Page.SetText(kMemo, Lines(Driver().Instance()).join(QLatin1Char('\n')));
      });
}

TPageSpec IBMPrinterSpec() {
  TPageSpec Spec;
  Spec.ObjectName = QStringLiteral("fmIBMPrinter");
  Spec.Caption = N_("Принтер IBM");
  Spec.Controls = {MemoField(kMemo, "").Live().Named(N_("Состояние принтера"))};
  Spec.Buttons = {
      Query("btnLongStatus", N_("Длинный запрос"), DRIVER_NAME("GetIBMStatus"), IBMLongStatusLines),
      Query("btnShortStatus", N_("Краткий запрос"), DRIVER_NAME("GetShortIBMStatus"),
            IBMShortStatusLines),
      Button("btnClear", N_("Очистить")).WithoutProtocol().Running([](TEnginePage& Page) {
        Page.SetText(kMemo, QString());
      }),
  };
  return Spec;
}

}  // namespace

TfmIBMPrinter::TfmIBMPrinter(QWidget* Parent) : TEnginePage(IBMPrinterSpec(), Parent) {}
