#include "tesselbench/pages/fmuBillAcceptor.h"

#include <QPlainTextEdit>

#include "common/text/Intl.h"
#include "driver/ByName.h"
#include "tesselbench/pages/PeripheralReports.h"
#include "tesselbench/shell/Driver.h"

namespace {

const QString kMemo = QStringLiteral("memOutput");

// The listing shown from its start.
void Show(TEnginePage& Page, const QStringList& Lines) {
  Page.SetText(kMemo, Lines.join(QLatin1Char('\n')));
  if (auto* Memo = qobject_cast<QPlainTextEdit*>(Page.Control(kMemo))) {
    Memo->moveCursor(QTextCursor::Start);
  }
}

void Clear(TEnginePage& Page) {
  Page.SetText(kMemo, QString());
}

TPageSpec BillAcceptorSpec() {
  TPageSpec Spec;
  Spec.ObjectName = QStringLiteral("fmBillAcceptor");
  Spec.Caption = N_("Купюроприемник");
  Spec.Controls = {
      ComboField({.Name = "cbRegisterSet", .Caption = N_("Набор регистров:"),
                  .Items = {N_("Кол-во купюр в текущем чеке"), N_("Кол-во купюр в текущей смене"),
                            N_("Общее кол-во принятых купюр")}}),
      MemoField(kMemo, "").Live().Named(N_("Ответ купюроприемника")),
  };
  Spec.Buttons = {
      Button("btnStatus", N_("Состояние купюроприемника"))
          .Does({Do(Clear), Call(DRIVER_NAME("GetCashAcceptorStatus"))})
          .Running([](TEnginePage& Page) {
            Show(Page, CashAcceptorStatusLines(Driver().Instance()));
          }),
      // The counts of the 24 banknote types; a failing read ends the list
      // there, shows what was read and reports its code.
      Button("btnRegisters", N_("Регистры купюроприемника"))
          .Does({Do(Clear), Set(DRIVER_NAME("RegisterNumber"), "cbRegisterSet", TConv::Index),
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
