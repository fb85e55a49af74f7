/*
 * Builds the "Текст" page: string buttons that apply a set of ribbon boxes and then call a print
 * method on the edited string, buttons that open and close a non-fiscal document, and a memo
 * printed line by line in the chosen font with a stop button. The memo can be loaded from or saved
 * to a file, and its line count is refreshed whenever the fields change.
 */
#include "tesselbench/pages/fmuPrintText.h"

#include "common/text/Intl.h"
#include "driver/ByName.h"
#include "tesselbench/pages/PrintTexts.h"

namespace {

const QString kMemo = QStringLiteral("memText");

// The slip-check box must stay last, because the list below is built by dropping the last entry.
const std::vector<QString> kAllRibbons = {
    QStringLiteral("chbReceiptRibbon"), QStringLiteral("chbJournalRibbon"),
    QStringLiteral("chbSlipDocument"),  QStringLiteral("chbCarryStrings"),
    QStringLiteral("chbDelayedPrint"),  QStringLiteral("chbSlipCheck")};
// All boxes but chbSlipCheck, for the wide, font and memo prints; PrintString and
// PrintStringWithWrap get all six.
const std::vector<QString> kRibbonsWithoutSlipCheck(kAllRibbons.begin(), kAllRibbons.end() - 1);

// Copies edtString into StringForPrinting; each string button runs it after its ribbon steps.
TStep TheString() {
  return Set(DRIVER_NAME("StringForPrinting"), "edtString", TConv::Text);
}

TPageSpec PrintTextSpec() {
  TPageSpec Spec;
  Spec.ObjectName = QStringLiteral("fmPrintText");
  Spec.Caption = N_("Текст");
  // edtFont bounds FontType to 1..9 for both the font line and the memo print.
  Spec.Controls = {
      EditField("edtString", N_("Строка:"), QStringLiteral("Строка для печати"))
          .InGroup(N_("Печать строк")),
      SpinField("edtFont", N_("Шрифт:"), 1, 1, 9),
      CheckField("chbReceiptRibbon", N_("Чековая лента"), true),
      CheckField("chbJournalRibbon", N_("Контрольная лента"), true),
      CheckField("chbSlipDocument", N_("ПД"), true),
      CheckField("chbCarryStrings", N_("Переносить строки")),
      CheckField("chbDelayedPrint", N_("Отложенная печать")),
      CheckField("chbSlipCheck", N_("Слип-чек")),
      MemoField(kMemo, "", DefaultPrintText()).Named(N_("Текст")).InNewColumn(),
      OutputField("edtLineCount", N_("Количество строк:")),
  };
  // The non-fiscal open and close buttons apply no ribbon boxes and set no property.
  Spec.Buttons = {
      Button("btnPrintString", N_("Печать строки"))
          .Does(Steps({RibbonSteps(kAllRibbons), {TheString(), Call(DRIVER_NAME("PrintString"))}})),
      Button("btnPrintWideString", N_("Жирная строка"))
          .Does(Steps({RibbonSteps(kRibbonsWithoutSlipCheck),
                       {TheString(), Call(DRIVER_NAME("PrintWideString"))}})),
      Button("btnPrintStringWithFont", N_("Строка шрифтом"))
          .Does(Steps({RibbonSteps(kRibbonsWithoutSlipCheck),
                       {TheString(), Set(DRIVER_NAME("FontType"), "edtFont", TConv::Int),
                        Call(DRIVER_NAME("PrintStringWithFont"))}})),
      Button("btnPrintStringWithWrap", N_("Печать строки c переносом"))
          .Does(Steps(
              {RibbonSteps(kAllRibbons), {TheString(), Call(DRIVER_NAME("PrintStringWithWrap"))}})),
      Button("btnOpenNonfiscalDocument", N_("Открыть нефискальный документ"))
          .Does({Call(DRIVER_NAME("OpenNonfiscalDocument"))}),
      Button("btnCloseNonFiscalDocument", N_("Закрыть нефискальный документ"))
          .Does({Call(DRIVER_NAME("CloseNonFiscalDocument"))}),
      // The memo line by line in the font; an empty memo calls nothing.
      Button("btnPrint", N_("Печать"))
          .Does(Steps({RibbonSteps(kRibbonsWithoutSlipCheck),
                       {Set(DRIVER_NAME("FontType"), "edtFont", TConv::Int),
                        PrintMemoLines(kMemo)}}))
          .StoppableBy(QStringLiteral("btnStop")),
      StopButton("btnStop", N_("Прервать")),
      Button("btnOpenFile", N_("Открыть файл")).WithoutProtocol().Running([](TEnginePage& P) {
        LoadMemoFromFile(P, kMemo);
      }),
      Button("btnSaveFile", N_("Сохранить")).WithoutProtocol().Running([](TEnginePage& P) {
        SaveMemoToFile(P, kMemo);
      }),
  };
  // The buttons under the fields leave the memo the page's width.
  Spec.ButtonsBelow = true;
  Spec.ButtonColumns = 3;
  // Recounts the memo into edtLineCount whenever a field changes, so the count follows edits.
  Spec.OnControlsChanged = [](TEnginePage& P) { ShowMemoLineCount(P, kMemo); };
  return Spec;
}

}  // namespace

TfmPrintText::TfmPrintText(QWidget* Parent) : TEnginePage(PrintTextSpec(), Parent) {}
