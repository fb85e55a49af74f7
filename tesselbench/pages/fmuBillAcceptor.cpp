#include "tesselbench/pages/fmuBillAcceptor.h"

#include "common/text/Intl.h"
#include "driver/ByName.h"
#include "tesselbench/pages/PeripheralReports.h"
#include "tesselbench/shell/Driver.h"

namespace {

const QString kMemo = QStringLiteral("memOutput");

// The listing, in a fixed-pitch font that keeps its columns; the report
// memo shows it from its start.
void Show(TEnginePage& Page, const QStringList& Lines) {
  TReportText& Out = Page.ReportOf(kMemo);
  for (const QString& Line : Lines) Out.Add(Line);
}

TPageSpec BillAcceptorSpec() {
  TPageSpec Spec;
  Spec.ObjectName = QStringLiteral("fmBillAcceptor");
  Spec.Caption = N_("Купюроприемник");
  Spec.Controls = {
      ComboField({.Name = "cbRegisterSet", .Caption = N_("Набор регистров:"),
                  .Items = {N_("Кол-во купюр в текущем чеке"), N_("Кол-во купюр в текущей смене"),
                            N_("Общее кол-во принятых купюр")}}),
      ReportField(kMemo).Named(N_("Ответ купюроприемника")),
  };
  Spec.Buttons = {
      Button("btnStatus", N_("Состояние купюроприемника"))
          .Does({ClearReport(kMemo), Call(DRIVER_NAME("GetCashAcceptorStatus"))})
          .Running([](TEnginePage& Page) {
            Show(Page, CashAcceptorStatusLines(Driver().Instance()));
          }),
      // The counts of the 24 banknote types; a failing read ends the list
      // there, shows what was read and reports its code.
      Button("btnRegisters", N_("Регистры купюроприемника"))
          .Does({ClearReport(kMemo), Set(DRIVER_NAME("RegisterNumber"), "cbRegisterSet", TConv::Index),
                 Call(DRIVER_NAME("GetCashAcceptorRegisters"))})
          .Running([](TEnginePage& Page) {
            QStringList Lines;
            const int Code = CashAcceptorRegisterLines(Driver().Instance(), Lines);
            Show(Page, Lines);
            Check(Code);
          }),
      Button("btnReport", N_("Отчет по купюроприемнику"))
          .Does({Call(DRIVER_NAME("CashAcceptorReport"))}),
  };
  return Spec;
}

}  // namespace

TfmBillAcceptor::TfmBillAcceptor(QWidget* Parent) : TEnginePage(BillAcceptorSpec(), Parent) {}
