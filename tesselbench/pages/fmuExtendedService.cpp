/*
 * Builds the "Расширенное" page. Two output fields show the board firmware version and the FN's
 * OSU support, and a combo selects the logging mode. RawButton sends the prepared command at a
 * given index of ExtendedServiceCommands, and may pass the answer to a decoder that fills a field.
 * SettingButton writes a fixed value into one field of the service table. The logging button
 * writes the combo's index into field 15 of that same table.
 */
#include "tesselbench/pages/fmuExtendedService.h"

#include "common/text/Intl.h"
#include "driver/ByName.h"
#include "tesselbench/pages/ExtendedService.h"
#include "tesselbench/shell/Driver.h"
#include "tesselbench/shell/TextValues.h"

namespace {

// The table number that every setting write on this page targets.
constexpr int kServiceTable = 10;

// A raw command of the table (checked); the answer decoded by Show.
TButtonSpec RawButton(const char* Name, std::size_t Index,
                      std::function<void(TEnginePage&, const QByteArray&)> Show = {}) {
  // The command is looked up here only for its button caption. The click handler captures the
  // index and looks the command up again when it runs.
  const TServiceCommand& C = ExtendedServiceCommands()[Index];
  return Button(Name, C.Button).Does({Do([Index, Show](TEnginePage& Page) {
    QByteArray Answer;
    Check(Driver().SendCommand(ExtendedServiceCommands()[Index].Bytes, Answer));
    // Without a decoder the answer is dropped, and the outcome rests only on the checked send.
    if (Show) Show(Page, Answer);
  })});
}

TButtonSpec SettingButton(const char* Name, const char* Caption, int Field, int Value) {
  // Each click writes the same fixed pair. For example, btnFNTimeout30 writes 30 into field 10 and
  // btnSensorBack writes 130 into field 11.
  return Button(Name, Caption).Does({Do([Field, Value](TEnginePage&) {
    Check(SetServiceTableValue(Driver().Instance(), kServiceTable, Field, Value));
  })});
}

TPageSpec ExtendedServiceSpec() {
  TPageSpec Spec;
  Spec.ObjectName = QStringLiteral("fmExtendedService");
  Spec.Caption = N_("Расширенное");
  Spec.Controls = {OutputField("edtBoardVersion", N_("Версия прошивки платы:")),
                   OutputField("edtOSU", N_("Поддержка ФН-ом ОСУ:")),
                   ComboField({.Name = "cbLogging",
                               .Caption = N_("Логирование:"),
                               .Items = {N_("0 - Выключено "), N_("1 - COM порт "),
                                         N_("2 - По сети "), N_("3 - На SD")}})};
  Spec.Buttons = {
      RawButton("btnDFU", 0), RawButton("btnFormatSD", 1), RawButton("btnLastDocDate", 2),
      RawButton("btn100MbitOn", 3), RawButton("btn100MbitOff", 4),
      RawButton("btnBoardVersion", 5,
                [](TEnginePage& Page, const QByteArray& Answer) {
                  const TServiceAnswer A = DecodeBoardVersion(Answer);
                  // The text is shown before the throw, so a failed decode still leaves its
                  // message in the field as well as raising it.
                  Page.SetText(QStringLiteral("edtBoardVersion"), A.Text);
                  if (!A.Ok) throw EUserError(A.Text);
                }),
      RawButton("btnOSU", 6,
                [](TEnginePage& Page, const QByteArray& Answer) {
                  // A malformed answer says so, never a value it does not hold.
                  const TServiceAnswer A = DecodeOsuSupport(Answer);
                  Page.SetText(QStringLiteral("edtOSU"), A.Text);
                  if (!A.Ok) throw EUserError(A.Text);
                }),
      SettingButton("btnNarrowTape", N_("Включить узкую ленту"), 7, 1),
      SettingButton("btnWideTape", N_("Включить широкую ленту"), 7, 0),
      SettingButton("btnFNTimeout2", N_("Установить таймаут ФН 2 сек"), 10, 2),
      SettingButton("btnFNTimeout30", N_("Установить таймаут ФН 30 сек"), 10, 30),
      SettingButton("btnSensorLow", N_("Понизить чувств. датчика чековой ленты"), 11, 50),
      SettingButton("btnSensorBack", N_("Вернуть значение чувств. датчика чеков. ленты"), 11, 130),
      SettingButton("btnFNBugOn", N_("Включить обход бага ФН 996044050x"), 14, 1),
      SettingButton("btnFNBugOff", N_("Выключить обход бага ФН"), 14, 0),
      Button("btnLogging", N_("Записать настроойку логирования"))
          .Does({Do([](TEnginePage& Page) {
            // The combo index is the value written: "2 - По сети" is index 2, so field 15 gets 2.
            // The item order must match the values the device expects.
            Check(SetServiceTableValue(Driver().Instance(), kServiceTable, 15,
                                       Page.Index(QStringLiteral("cbLogging"))));
          })})};
  return Spec;
}

}  // namespace

TfmExtendedService::TfmExtendedService(QWidget* Parent)
    : TEnginePage(ExtendedServiceSpec(), Parent) {}
