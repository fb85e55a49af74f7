/*
 * Builds four small service pages, each from its own spec function. Every button sets the listed
 * driver properties from controls and then calls one driver method. The constructors only pass the
 * finished spec to TEnginePage.
 */
#include "tesselbench/pages/fmuService.h"

#include "common/text/Intl.h"
#include "driver/ByName.h"

namespace {

TPageSpec ResetSettingsSpec() {
  TPageSpec Spec;
  Spec.ObjectName = QStringLiteral("fmResetSettings");
  Spec.Caption = N_("Обнуление");
  // No Confirm step precedes these calls, so each button acts as soon as it is pressed.
  Spec.Buttons = {
      Button("btnResetSettings", N_("Технологическое обнуление"))
          .Does({Call(DRIVER_NAME("ResetSettings"))}),
      Button("btnResetSummary", N_("Общее гашение")).Does({Call(DRIVER_NAME("ResetSummary"))}),
      Button("btnInitEEPROM", N_("Инициализировать EEPROM")).Does({Call(DRIVER_NAME("InitEEPROM"))})};
  return Spec;
}

TPageSpec RebootSpec() {
  TPageSpec Spec;
  Spec.ObjectName = QStringLiteral("fmReboot");
  Spec.Caption = N_("Перезагрузка");
  Spec.Buttons = {
      Button("btnRebootKKT", N_("Перезагрузить ККТ")).Does({Call(DRIVER_NAME("RebootKKT"))})};
  return Spec;
}

TPageSpec LoaderSpec() {
  TPageSpec Spec;
  Spec.ObjectName = QStringLiteral("fmLoader");
  Spec.Caption = N_("Загрузчик");
  Spec.Controls = {OutputField("edtLoaderVersion", N_("Версия загрузчика:"))};
  // The version is read into the output field only after ReadLoaderVersion has run.
  Spec.Buttons = {Button("btnReadLoaderVersion", N_("Прочитать версию загрузчика"))
                      .Does({Call(DRIVER_NAME("ReadLoaderVersion"))})
                      .Reads({{"edtLoaderVersion", DRIVER_NAME("LoaderVersion"), TConv::Text}})};
  return Spec;
}

TPageSpec WriteSerialSpec() {
  TPageSpec Spec;
  Spec.ObjectName = QStringLiteral("fmWriteSerial");
  Spec.Caption = N_("Программирование");
  // The point-position items are literal numbers rather than translation ids, and both password
  // fields accept at most 8 digits.
  Spec.Controls = {
      EditField("edtSerialNumber", N_("Зав. номер:"), QStringLiteral("0"))
          .InGroup(N_("Заводской номер")),
      ComboField("cbPointPosition", N_("Количество знаков:"), {"0", "2"})
          .LiteralItems()
          .InGroup(N_("Десятичная точка")),
      DigitsField("edtSCPassword", N_("Пароль ЦТО:")).Limit(8).InGroup(N_("Пароль ЦТО")),
      DigitsField("edtNewSCPassword", N_("Новый пароль ЦТО:")).Limit(8)};
  Spec.Buttons = {
      Button("btnSetSerialNumber", N_("Записать"))
          .Does({Set(DRIVER_NAME("SerialNumber"), "edtSerialNumber", TConv::Text),
                 Call(DRIVER_NAME("SetSerialNumber"))}),
      Button("btnSetPointPosition", N_("Установить положение точки"))
          .Does({Set(DRIVER_NAME("PointPosition"), "cbPointPosition", TConv::Index),
                 Call(DRIVER_NAME("SetPointPosition"))}),
      Button("btnSetSCPassword", N_("Установить пароль ЦТО"))
          .Does({Set(DRIVER_NAME("SCPassword"), "edtSCPassword", TConv::Int),
                 Set(DRIVER_NAME("NewSCPassword"), "edtNewSCPassword", TConv::Int),
                 Call(DRIVER_NAME("SetSCPassword"))})};
  return Spec;
}

}  // namespace

// Each constructor only hands its spec to TEnginePage.
TfmResetSettings::TfmResetSettings(QWidget* Parent) : TEnginePage(ResetSettingsSpec(), Parent) {}
TfmReboot::TfmReboot(QWidget* Parent) : TEnginePage(RebootSpec(), Parent) {}
TfmLoader::TfmLoader(QWidget* Parent) : TEnginePage(LoaderSpec(), Parent) {}
TfmWriteSerial::TfmWriteSerial(QWidget* Parent) : TEnginePage(WriteSerialSpec(), Parent) {}
