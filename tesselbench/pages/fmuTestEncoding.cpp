/*
 * Builds a page around one memo. Buttons fill it from line tables, change its display font, load
 * it from a file or save it to one, and print its lines. Printing first sets the font number from
 * edtFont and the ribbon flags (receipt, journal and slip document on, slip check off), then
 * prints the memo line by line, and btnStop can interrupt it.
 */
#include "tesselbench/pages/fmuTestEncoding.h"

#include <QPlainTextEdit>

#include "common/text/Intl.h"
#include "driver/ByName.h"
#include "tesselbench/pages/PrintTexts.h"
#include "tesselbench/shell/Dialogs.h"

namespace {

const QString kMemo = QStringLiteral("memText");

// Lines is a plain function returning the table; its lines are joined with '\n' and replace the
// whole memo text.
TButtonSpec FillButton(QString Name, const char* Caption, QStringList (*Lines)()) {
  return Button(std::move(Name), Caption).WithoutProtocol().Running([Lines](TEnginePage& P) {
    P.SetText(kMemo, Lines().join(QLatin1Char('\n')));
  });
}

TPageSpec TestEncodingSpec() {
  TPageSpec Spec;
  Spec.ObjectName = QStringLiteral("fmTestEncoding");
  Spec.Caption = N_("Кодировки");
  Spec.Controls = {
      SpinField("edtFont", N_("Шрифт:"), 1, 1, 10),
      MemoField(kMemo, "").Named(N_("Кодировки")),
      OutputField("edtLineCount", N_("Количество строк:")),
  };
  // The ribbon flags are constants set again on every print, so changes made elsewhere to these
  // driver properties do not carry into this print.
  Spec.Buttons = {
      Button("btnPrint", N_("Печать"))
          .Does({Set(DRIVER_NAME("FontType"), "edtFont", TConv::Int),
                 SetConst(DRIVER_NAME("UseReceiptRibbon"), true),
                 SetConst(DRIVER_NAME("UseJournalRibbon"), true),
                 SetConst(DRIVER_NAME("UseSlipDocument"), true),
                 SetConst(DRIVER_NAME("UseSlipCheck"), false), PrintMemoLines(kMemo)})
          .StoppableBy(QStringLiteral("btnStop")),
      StopButton("btnStop", N_("Прервать")),
      FillButton(QStringLiteral("btnCodePage"), N_("Кодовая страница"), CodePageLines),
      FillButton(QStringLiteral("btnDeviceCodePage"), N_("Кодовая страница ФР"),
                 DeviceCodePageLines),
      FillButton(QStringLiteral("btnArmenian"), N_("Армянский текст"), ArmenianLines),
      Button("btnFont", N_("Шрифт (Font)")).WithoutProtocol().Running([](TEnginePage& P) {
        QWidget* M = P.Control(kMemo);
        QFont Font = M->font();
        // Only the memo's on-screen font changes; the font number sent to the driver still comes
        // from edtFont. If the dialog is cancelled, the current font is kept.
        if (Dialogs().ChooseFont(&P, Font)) M->setFont(Font);
      }),
      Button("btnLoad", N_("Загрузить")).WithoutProtocol().Running([](TEnginePage& P) {
        LoadMemoFromFile(P, kMemo);
      }),
      Button("btnSave", N_("Сохранить")).WithoutProtocol().Running([](TEnginePage& P) {
        SaveMemoToFile(P, kMemo);
      }),
  };
  // The buttons under the fields leave the memo the page's width.
  Spec.ButtonsBelow = true;
  Spec.ButtonColumns = 3;
  // Recounts the memo's lines into edtLineCount when the page reports a control change.
  Spec.OnControlsChanged = [](TEnginePage& P) { ShowMemoLineCount(P, kMemo); };
  return Spec;
}

}  // namespace

TfmTestEncoding::TfmTestEncoding(QWidget* Parent) : TEnginePage(TestEncodingSpec(), Parent) {}
