#include "tesselbench/pages/fmuKintal.h"

#include "common/text/Intl.h"
#include "driver/ByName.h"
#include "tesselbench/pages/PrintTexts.h"
#include "tesselbench/payments/Kintal.h"
#include "tesselbench/shell/Driver.h"
#include "tesselbench/shell/TextValues.h"

namespace {

const QString kReceipt = QStringLiteral("memReceipt");
const QString kText = QStringLiteral("memText");
const QString kOperator = QStringLiteral("edtOperator");
const QString kKPK = QStringLiteral("edtKPK");
const QString kLength = QStringLiteral("edtDataLength");

void AddLines(TEnginePage& Page, const QString& Memo, const QStringList& Lines) {
  const QString Old = Page.Text(Memo);
  Page.SetText(Memo, (Old.isEmpty() ? QString() : Old + QLatin1Char('\n')) +
                         Lines.join(QLatin1Char('\n')));
}

// A single step of the receipt read: its lines added to the memo.
TButtonSpec StepButton(const char* Name, const char* Caption, TKintalStep Step) {
  return Button(Name, Caption).Does({Do([Step](TEnginePage& Page) {
    QStringList Lines;
    Page.Check(KintalReceiptStep(Driver().Instance(), Step, Lines));
    AddLines(Page, kReceipt, Lines);
  })});
}

TPageSpec ReceiptSpec() {
  TPageSpec Spec;
  Spec.ObjectName = QStringLiteral("fmKintalReceipt");
  Spec.Caption = N_("Чек");
  Spec.Controls = {
      NoteField({.Name = "lblReceiptFile", .Text = N_("Чеки сохраняются в файле Receipt.txt")}),
      // Where that file is: the user's data folder, not the program's.
      OutputField("edtReceiptFile", N_("Файл чеков:")),
      CheckField({.Name = "chbSaveReceipt", .Caption = N_("Сохранять чеки в файле")}),
      MemoField(kReceipt, N_("Чек:")).Live()};
  Spec.Buttons = {
      // The whole receipt, then (when asked and when it was read to its end)
      // appended to Receipt.txt in the user's data folder; a failed write
      // leaves the file as it was. Hand
      // code (the payment logic): the engine has no conversion of a byte
      // property through the device's code page, nor a step that appends a
      // memo to a file.
      Button("btnReadReceipt", N_("Запрос всего чека")).Does({Do([](TEnginePage& Page) {
        Page.SetText(kReceipt, QString());
        QStringList Lines;
        // What was read is shown; a receipt cut short by a failure is not saved.
        const int Code = ReadWholeKintalReceipt(Driver().Instance(), Lines);
        Page.SetText(kReceipt, Lines.join(QLatin1Char('\n')));
        Page.Check(Code);
        if (!Page.Checked(QStringLiteral("chbSaveReceipt"))) return;
        QString Why;
        if (!AppendKintalReceipt(KintalReceiptFileName(), Page.Text(kReceipt), Why))
          throw EUserError(Why);
      })}),
      StepButton("btnReadLastReceipt", N_("Запрос последнего чека"), TKintalStep::Receipt),
      StepButton("btnReadReceiptLine", N_("Запрос строки"), TKintalStep::Line),
      StepButton("btnReadReceiptMac", N_("Запрос кода чека"), TKintalStep::Mac),
      Button("btnSave", N_("Сохранить"))
          .Does({Do([](TEnginePage& Page) { SaveMemoToFile(Page, kReceipt); })})
          .WithoutProtocol()};
  Spec.OnControlsChanged = [](TEnginePage& Page) {
    Page.SetText(QStringLiteral("edtReceiptFile"), KintalReceiptFileName());
  };
  return Spec;
}

TPageSpec BufferSpec() {
  TPageSpec Spec;
  Spec.ObjectName = QStringLiteral("fmKintalBuffer");
  Spec.Caption = N_("Буфер");
  Spec.Controls = {
      SpinField({.Name = "edtBlockNumber", .Caption = N_("Номер блока:"), .Max = 255}),
      SpinField({.Name = "edtBlockCount", .Caption = N_("Количество блоков:"), .Default = 1,
                 .Max = 256}),
      OutputField(kOperator, N_("Номер оператора:")),
      OutputField(kKPK, N_("Значение КПК:")),
      OutputField(kLength, N_("Длина данных:")),
      MemoField(kText, N_("Текст блока:"))};
  const TOutput Operator{kOperator, DRIVER_NAME("OperatorNumber"), TConv::Int};
  Spec.Buttons = {
      Button("btnClearBuffer", N_("Инициализация буфера"))
          .Does({Call(DRIVER_NAME("KintalClearBuffer"))})
          .Reads({Operator}),
      Button("btnAddTextBlock", N_("Передать блок"))
          .Does({Set(DRIVER_NAME("TextBlock"), kText, TConv::Text),
                 Set(DRIVER_NAME("TextBlockNumber"), "edtBlockNumber", TConv::Int),
                 Call(DRIVER_NAME("KintalAddTextBlock"))})
          .Reads({Operator}),
      // The MAC itself is shown too, not only the operator.
      Button("btnCreateMac", N_("Получить КПК"))
          .Does({Set(DRIVER_NAME("TextBlockNumber"), "edtBlockCount", TConv::Int),
                 Call(DRIVER_NAME("KintalCreateMac"))})
          .Reads({Operator, {kKPK, DRIVER_NAME("KPKNumber"), TConv::Int}})
          .ClearingOnFailure({kKPK}),
      Button("btnOpen", N_("Открыть"))
          .Does({Do([](TEnginePage& Page) { LoadMemoFromFile(Page, kText); })})
          .WithoutProtocol(),
      Button("btnClear", N_("Очистить"))
          .Does({Do([](TEnginePage& Page) { Page.SetText(kText, QString()); })})
          .WithoutProtocol()};
  // The length in characters, as the blocks are counted.
  Spec.OnControlsChanged = [](TEnginePage& Page) {
    Page.SetText(kLength, QString::number(Page.Text(kText).size()));
  };
  return Spec;
}

TPageSpec TextSpec() {
  TPageSpec Spec;
  Spec.ObjectName = QStringLiteral("fmKintalText");
  Spec.Caption = N_("Подпись текста");
  Spec.Controls = {OutputField(kKPK, N_("Значение КПК:")), MemoField(kText, N_("Текст:"))};
  Spec.Buttons = {
      // The text in blocks of 245 characters numbered from 0, then the MAC
      // over their number. Hand code (the payment logic's SignKintalText):
      // the engine has no loop over pieces of a control's text.
      Button("btnSignText", N_("Получить КПК")).Does({Do([](TEnginePage& Page) {
        Page.SetText(kKPK, QString());
        int KPK = 0;
        Page.Check(SignKintalText(Driver().Instance(), Page.Text(kText), KPK));
        Page.SetText(kKPK, QString::number(KPK));
      })})};
  return Spec;
}

}  // namespace

TfmKintalReceipt::TfmKintalReceipt(QWidget* Parent) : TEnginePage(ReceiptSpec(), Parent) {}
TfmKintalBuffer::TfmKintalBuffer(QWidget* Parent) : TEnginePage(BufferSpec(), Parent) {}
TfmKintalText::TfmKintalText(QWidget* Parent) : TEnginePage(TextSpec(), Parent) {}
