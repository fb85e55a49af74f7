#include "tesselbench/pages/fmuIBMPrinter.h"

#include "common/text/Intl.h"
#include "driver/ByName.h"
#include "tesselbench/pages/PeripheralReports.h"
#include "tesselbench/shell/Driver.h"

namespace {

const QString kMemo = QStringLiteral("memOutput");

// The output emptied, the query made, and on success its lines written in
// one go (the memo repaints once), in a fixed-pitch font that keeps the
// columns of the status lines.
TButtonSpec Query(const char* Name, const char* Caption, const char* Method,
                  QStringList (*Lines)(IDriver&)) {
  return Button(Name, Caption)
      .Does({ClearReport(kMemo), Call(Method)})
      .Running([Lines](TEnginePage& Page) {
        TReportText& Out = Page.ReportOf(kMemo);
        for (const QString& Line : Lines(Driver().Instance())) Out.Add(Line);
      });
}

TPageSpec IBMPrinterSpec() {
  TPageSpec Spec;
  Spec.ObjectName = QStringLiteral("fmIBMPrinter");
  Spec.Caption = N_("Принтер IBM");
  Spec.Controls = {ReportField(kMemo).Named(N_("Состояние принтера"))};
  Spec.Buttons = {
      Query("btnLongStatus", N_("Длинный запрос"), DRIVER_NAME("GetIBMStatus"), IBMLongStatusLines),
      Query("btnShortStatus", N_("Краткий запрос"), DRIVER_NAME("GetShortIBMStatus"),
            IBMShortStatusLines),
      Button("btnClear", N_("Очистить")).WithoutProtocol().Running([](TEnginePage& Page) {
        Page.ReportOf(kMemo).Clear();
        Page.FlushReports();
      }),
  };
  return Spec;
}

}  // namespace

TfmIBMPrinter::TfmIBMPrinter(QWidget* Parent) : TEnginePage(IBMPrinterSpec(), Parent) {}
