/*
 * Builds the "Сервер печати" page: connecting to a server by computer name, locking and releasing
 * a COM port through it, and creating or freeing the driver object. The name and port fields are
 * loaded from the driver when the page shows and written back by the connect and lock buttons,
 * with the same conversions both ways.
 */
#include "tesselbench/pages/fmuPrintServer.h"

#include "common/text/Intl.h"
#include "driver/ByName.h"
#include "tesselbench/pages/Lists.h"
#include "tesselbench/shell/Dialogs.h"
#include "tesselbench/shell/Driver.h"

namespace {

// A button that calls one driver method and sets no property first.
TButtonSpec Plain(const char* Name, const char* Caption, const char* Method) {
  return Button(Name, Caption).Does({Call(Method)});
}

TPageSpec PrintServerSpec() {
  TPageSpec Spec;
  Spec.ObjectName = QStringLiteral("fmPrintServer");
  Spec.Caption = N_("Сервер печати");
  TControlSpec Port = ComboField("cbComNumber", N_("COM порт:"), ComPortItems());
  // Port names go on the list untranslated.
  Port.TranslateItems = false;
  Spec.Controls = {EditField("edtComputerName", N_("Имя компьютера:")), Port};
  Spec.Buttons = {
      // No network browser on Linux: the computer's name is typed.
      Button("btnComputerName", "...")
          .WithoutProtocol()
          .Beside(QStringLiteral("edtComputerName"))
          .Running([](TEnginePage& Page) {
            QString Name = Page.Text(QStringLiteral("edtComputerName"));
            // The dialog starts from the current text, and the field changes only when it returns
            // true, so a cancel keeps the old name.
            if (Dialogs().InputText(&Page, QString::fromUtf8(_("Укажите имя компьютера")), Name)) {
              Page.SetText(QStringLiteral("edtComputerName"), Name);
            }
          }),
      Button("btnServerConnect", N_("Подключиться к серверу"))
          .Does({Set(DRIVER_NAME("ComputerName"), "edtComputerName", TConv::Text),
                 Call(DRIVER_NAME("ServerConnect"))}),
      Plain("btnServerDisconnect", N_("Отключиться от сервера"), DRIVER_NAME("ServerDisconnect")),
      Button("btnLockPort", N_("Занять порт"))
          .Does({Set(DRIVER_NAME("ComNumber"), "cbComNumber", TConv::IndexPlus1),
                 Call(DRIVER_NAME("LockPort"))}),
      Plain("btnUnlockPort", N_("Освободить порт"), DRIVER_NAME("UnlockPort")),
      Plain("btnAdminUnlockPort", N_("Освободить порт (администратор)"),
            DRIVER_NAME("AdminUnlockPort")),
      Plain("btnAdminUnlockPorts", N_("Освободить порты (администратор)"),
            DRIVER_NAME("AdminUnlockPorts")),
      Button("btnCreateDriver", N_("Создать драйвер")).WithoutProtocol().Running([](TEnginePage&) {
        // Called only for its effect; the returned driver is discarded.
        Driver();
      }),
      Button("btnFreeDriver", N_("Удалить драйвер")).WithoutProtocol().Running([](TEnginePage&) {
        FreeDriver();
      }),
  };
  // IndexPlus1 maps the combo index to the port number, so index 0 is port 1 and a stored
  // ComNumber of 3 selects index 2; the lock button sends with the same mapping.
  Spec.OnShow = {{"cbComNumber", DRIVER_NAME("ComNumber"), TConv::IndexPlus1},
                 {"edtComputerName", DRIVER_NAME("ComputerName"), TConv::Text}};
  return Spec;
}

}  // namespace

TfmPrintServer::TfmPrintServer(QWidget* Parent) : TEnginePage(PrintServerSpec(), Parent) {}
