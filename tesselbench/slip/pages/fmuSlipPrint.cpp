// The pages of the line "ПД" without a grid: the unfiscal buffer of the
// sheet, and printing, the test check and ejecting.
#include "common/text/Intl.h"
#include "driver/ByName.h"
#include "tesselbench/pages/PrintTexts.h"
#include "tesselbench/shell/Driver.h"
#include "tesselbench/slip/SlipOperations.h"
#include "tesselbench/slip/pages/SlipPageParts.h"
#include "tesselbench/slip/pages/fmuSlip.h"

namespace {

using M = TMethodId;

// Looks up the message id through _ and converts the result from UTF-8, so translated captions
// built at run time match the N_-marked ones.
QString Tr(const char* Id) {
  return QString::fromUtf8(_(Id));
}

// Object name of the buffer memo; ShowLineCount, the fill buttons and the file buttons all address
// the memo by it.
const QString kBufferText = QStringLiteral("memText");

// The buffer text's label shows its line count.
void ShowLineCount(TEnginePage& Page) {
  // Rebuilds the memo's label as the translated caption followed by the number of lines MemoLines
  // finds. For example, a memo of three lines gets its caption followed by " 3".
  Page.SetLabelCaption(kBufferText, QStringLiteral("%1 %2").arg(
                                        Tr("Количество строк:"),
                                        QString::number(MemoLines(Page.Text(kBufferText)).size())));
}

TPageSpec BufferSpec() {
  TPageSpec Spec;
  Spec.ObjectName = QStringLiteral("fmSlipBuffer");
  Spec.Caption = N_("Буфер");
  // edtStringNumber takes 0..65535 and starts at 1. edtLineCount takes 1..10000 and starts at 200;
  // it sets how many sample lines btnFillText generates.
  Spec.Controls = {
      SpinField({.Name = "edtStringNumber", .Caption = N_("Номер строки:"), .Default = 1,
                 .Min = 0, .Max = 65535}),
      EditField({.Name = "edtStringForPrinting", .Caption = N_("Строка:"),
                 .Default = QString::fromUtf8(N_("Строка для печати"))}),
      MemoField(kBufferText, N_("Количество строк:")),
      SpinField({.Name = "edtLineCount", .Caption = N_("Количество строк:"), .Default = 200,
                 .Min = 1, .Max = 10000}),
  };
  // The steps shared by the fill-line and clear-line buttons. The line number and its text go into
  // the driver, each converted per its TConv, before that button's method is called.
  const std::vector<TStep> Line = {
      Set(DRIVER_NAME("StringNumber"), "edtStringNumber", TConv::Int),
      Set(DRIVER_NAME("StringForPrinting"), "edtStringForPrinting", TConv::Text)};
  // The last three buttons run WithoutProtocol and change only the memo. The first three each call
  // one driver method, and btnFillBuffer hands the whole memo to FillSlipBuffer.
  Spec.Buttons = {
      Button("btnClearSlipDocumentBuffer", N_("Очистить буфер"))
          .Does({Call(DRIVER_NAME("ClearSlipDocumentBuffer"))}),
      Button("btnFillSlipDocumentWithUnfiscalInfo", N_("Заполнить строку"))
          .Does(Steps({Line, {Call(DRIVER_NAME("FillSlipDocumentWithUnfiscalInfo"))}})),
      Button("btnClearSlipDocumentBufferString", N_("Очистить строку"))
          .Does(Steps({Line, {Call(DRIVER_NAME("ClearSlipDocumentBufferString"))}})),
      Button("btnFillBuffer", N_("Заполнить буфер")).Does({Do([](TEnginePage& Page) {
        // FillSlipBuffer gets the driver instance and the memo split by MemoLines; its result goes
        // to Page.Check like that of the other steps.
        Page.Check(FillSlipBuffer(Driver().Instance(), MemoLines(Page.Text(kBufferText))));
      })}),
      Button("btnFillText", N_("Заполнить текст")).WithoutProtocol().Running([](TEnginePage& Page) {
        // Replaces the whole memo content with the generated sample, its lines joined by LF, so
        // earlier text is lost.
        Page.SetText(kBufferText,
                     SlipBufferSampleText(Page.IntValue(QStringLiteral("edtLineCount")))
                         .join(QLatin1Char('\n')));
      }),
      Button("btnLoadFromFile", N_("Загрузить из файла"))
          .WithoutProtocol()
          .Running([](TEnginePage& Page) { LoadMemoFromFile(Page, kBufferText); }),
      Button("btnSaveToFile", N_("Сохранить в файл"))
          .WithoutProtocol()
          .Running([](TEnginePage& Page) { SaveMemoToFile(Page, kBufferText); }),
  };
  // Recomputes the label on every control change, so the count follows typing, sample fills and
  // file loads alike.
  Spec.OnControlsChanged = ShowLineCount;
  // Only the three buttons that call a single driver method get tool tips; the memo buttons have
  // no method to name.
  Spec.OnInitialize = [](TEnginePage& Page) {
    SetMethodToolTips(Page,
                      {{QStringLiteral("btnClearSlipDocumentBuffer"), M::ClearSlipDocumentBuffer},
                       {QStringLiteral("btnFillSlipDocumentWithUnfiscalInfo"),
                        M::FillSlipDocumentWithUnfiscalInfo},
                       {QStringLiteral("btnClearSlipDocumentBufferString"),
                        M::ClearSlipDocumentBufferString}});
  };
  return Spec;
}

TPageSpec PrintEjectSpec() {
  TPageSpec Spec;
  Spec.ObjectName = QStringLiteral("fmSlipPrintEject");
  Spec.Caption = N_("Печать");
  // Info type starts at index 2 (all information) and eject direction at index 0 (eject down).
  // TConv::Index sends the combo index itself to the driver, so the item order matters.
  Spec.Controls = {
      CheckField({.Name = "chbIsClearUnfiscalInfo",
                  .Caption = N_("Очищать нефискальную информацию"),
                  .Default = true})
          .InGroup(N_("Печать")),
      ComboField({.Name = "cbInfoType",
                  .Caption = N_("Тип информации:"),
                  .Items = {N_("только нефискальная"), N_("только фискальная"),
                            N_("вся информация")},
                  .Default = 2}),
      ComboField({.Name = "cbEjectDirection",
                  .Caption = N_("Тип операции:"),
                  .Items = {N_("вытолкнуть вниз"), N_("вытолкнуть вверх"), N_("загрузить")},
                  .Default = 0})
          .InGroup(N_("Операция с ПД")),
  };
  // Print sets both options before calling PrintSlip. Reprint sets neither, so it prints with
  // whatever IsClearUnfiscalInfo and InfoType the driver already holds.
  Spec.Buttons = {
      Button("btnPrintSlipDocument", N_("Печатать"))
          .Does({Set(DRIVER_NAME("IsClearUnfiscalInfo"), "chbIsClearUnfiscalInfo", TConv::Bool),
                 Set(DRIVER_NAME("InfoType"), "cbInfoType", TConv::Index),
                 Do([](TEnginePage& Page) {
                   // The boolean is the only difference from the reprint button, which calls the
                   // same helper with true.
                   Page.Check(PrintSlip(Driver().Instance(), false));
                 })}),
      Button("btnReprintSlipDocument", N_("Допечатать")).Does({Do([](TEnginePage& Page) {
        Page.Check(PrintSlip(Driver().Instance(), true));
      })}),
      // The test check reads table values between its calls and adds them to
      // the first line, which no step does: it is the widget-free RunSlipTestCheck.
      Button("btnTestCheck", N_("Тестовый чек")).Does({Do([](TEnginePage& Page) {
        // RunSlipTestCheck takes the driver only and no page values; the initializer gives this
        // button no tool tip, as it calls more than one method.
        Page.Check(RunSlipTestCheck(Driver().Instance()));
      })}),
      Button("btnEjectSlipDocument", N_("Выполнить"))
          .Does({Set(DRIVER_NAME("EjectDirection"), "cbEjectDirection", TConv::Index),
                 Call(DRIVER_NAME("EjectSlipDocument"))}),
  };
  Spec.OnInitialize = [](TEnginePage& Page) {
    // Tool tips go to print, reprint and eject, the buttons whose work is one driver method.
    SetMethodToolTips(Page, {{QStringLiteral("btnPrintSlipDocument"), M::PrintSlipDocument},
                             {QStringLiteral("btnReprintSlipDocument"), M::ReprintSlipDocument},
                             {QStringLiteral("btnEjectSlipDocument"), M::EjectSlipDocument}});
  };
  return Spec;
}

}  // namespace

// Both pages without a grid build their spec fresh for each instance and hold no model, so they
// have no UpdateObject of their own.
TfmSlipBuffer::TfmSlipBuffer(QWidget* Parent) : TEnginePage(BufferSpec(), Parent) {}

TfmSlipPrintEject::TfmSlipPrintEject(QWidget* Parent) : TEnginePage(PrintEjectSpec(), Parent) {}
