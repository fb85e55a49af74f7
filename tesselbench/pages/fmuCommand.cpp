#include "tesselbench/pages/fmuCommand.h"

#include "common/text/Intl.h"
#include "driver/ByName.h"
#include "tesselbench/pages/RawCommands.h"
#include "tesselbench/shell/Dialogs.h"
#include "tesselbench/shell/Driver.h"
#include "tesselbench/shell/TextValues.h"

namespace {

const QString kCommand = QStringLiteral("edtCommand");
const QString kAnswer = QStringLiteral("edtAnswer");
const QString kMemo = QStringLiteral("memOutput");
const QString kStop = QStringLiteral("btnStop");

QString Tr(const char* Id) {
  return QString::fromUtf8(_(Id));
}

// "Передать": the typed command read whole before anything is sent (the
// computed value is worked out first: a bad group refuses it with a message
// and the device sees nothing), sent in the driver's form of pairs. The
// answer shows only when the device answered: after a link failure the
// driver still holds the command itself, which is no answer.
TButtonSpec SendButton() {
  return Button("btnSend", N_("Передать"))
      .Does({Do([](TEnginePage& Page) { Page.SetText(kAnswer, QString()); }),
             SetConst(DRIVER_NAME("BinaryConversion"), 1),
             SetFrom(DRIVER_NAME("TransferBytes"),
                     [](TEnginePage& Page) -> QVariant {
                       return BytesToHexText(ParseRawCommand(Page.Text(kCommand)));
                     }),
             CallUnchecked(DRIVER_NAME("ExchangeBytes")), Do([](TEnginePage& Page) {
               const int Code = Driver()->ResultCode();
               if (Code >= 0) Page.SetText(kAnswer, Driver()->TransferBytes());
               Check(Code);
             })});
}

// "Список неподдерживаемых команд": asked first (it sends 255 commands), then
// code after code with the window alive between them; "Прервать" ends it
// before the next code. Hand code: the engine has no loop kind driven by a
// logic object's own step (TCommandScan decides what each answer means and
// when the scan ends), nor a question whose text is worked out at run time.
TButtonSpec ScanButton() {
  return Button("btnUnsupported", N_("Список неподдерживаемых команд"))
      .Does({Do([](TEnginePage& Page) {
        if (!Dialogs().Ask(&Page, Tr("Внимание!"), TCommandScan::ConfirmationText()))
          throw EAbort();
        TCommandScan Scan;
        Page.SetText(kMemo, QString());
        bool More = true;
        while (More) {
          More = Scan.Step(Driver().Instance());
          Page.SetText(kMemo, Scan.Lines().join(QLatin1Char('\n')));
          ProcessPendingEvents();
          if (Page.StopRequested()) Scan.Stop();
        }
      })})
      .StoppableBy(kStop);
}

TPageSpec CommandSpec() {
  TPageSpec Spec;
  Spec.ObjectName = QStringLiteral("fmCommand");
  Spec.Caption = N_("Команда");
  Spec.Controls = {
      // Command 13h (a beep) with the administrator's password 30.
      EditField({.Name = kCommand, .Caption = N_("Команда, HEX:"), .Default = "13 1E 00 00 00"}),
      OutputField(kAnswer, N_("Ответ, HEX:")),
      EditField({.Name = "edtURL", .Caption = N_("URL:")}),
      OutputField("edtPingResult", N_("Результат пинга:")),
      OutputField("edtPingTime", N_("Время пинга, мс:")),
      MemoField(kMemo, N_("Неподдерживаемые команды:")).Live().InNewColumn(),
  };
  Spec.Buttons = {
      SendButton(),
      ScanButton(),
      StopButton(kStop, N_("Прервать")),
      Button("btnPing", N_("Пинг"))
          .Does({Set(DRIVER_NAME("URL"), "edtURL", TConv::Text), Call(DRIVER_NAME("Ping"))})
          .Reads({{"edtPingResult", DRIVER_NAME("PingResult"), TConv::Int},
                  {"edtPingTime", DRIVER_NAME("PingTime"), TConv::Int}})
          .ClearingOnFailure({"edtPingResult", "edtPingTime"}),
  };
  return Spec;
}

}  // namespace

TfmCommand::TfmCommand(QWidget* Parent) : TEnginePage(CommandSpec(), Parent) {}
