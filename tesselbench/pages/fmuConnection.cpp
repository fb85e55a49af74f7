/*
 * Builds the connection page: port, baud rate, timeout and interface fields, with buttons that
 * connect, disconnect, get and set the device's exchange parameters, set the connected flag and
 * wait for a connection, printing or the closing of a check. When the page shows, its fields are
 * filled from driver properties, and OnUpdatePage reads the connected flag back into its checkbox.
 * The constructor makes the TCP port-code field follow the chosen interface.
 */
#include "tesselbench/pages/fmuConnection.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>

#include "common/text/Intl.h"
#include "driver/ByName.h"
#include "tesselbench/pages/Lists.h"
#include "tesselbench/shell/Driver.h"

namespace {

// The interface combo's code for a TCP socket; the other entries use codes 0 to 3, matching their
// positions, so only this one needs its own value.
constexpr int kTcpSocketCode = 128;

// The connection's own TCP port ("TCP порт:") connects; the device's one-byte
// code ("TCP порт (код):") only goes into its exchange parameters, since the
// code cannot stand for most ports (7778 would become 4146).
std::vector<TStep> ExchangeInputs() {
  // Used by the set-parameters button, this sends the one-byte port code; edtTCPPort goes only
  // into Connect.
  return {Set(DRIVER_NAME("Timeout"), "edtTimeout", TConv::Int),
          Set(DRIVER_NAME("BaudRate"), "cbBaudRate", TConv::Index),
          Set(DRIVER_NAME("TCPPort"), "edtTCPPortCode", TConv::TcpPortOfCode),
          Set(DRIVER_NAME("PortNumber"), "cbInterface", TConv::Code)};
}

// Each wait button sets ConnectionTimeout from its field just before its call, so an edited
// timeout applies to that wait.
TButtonSpec WaitButton(const char* Name, const char* Caption, const char* Method) {
  return Button(Name, Caption)
      .Does({Set(DRIVER_NAME("ConnectionTimeout"), "edtConnectionTimeout", TConv::Int),
             Call(Method)})
      .UpdatingPage();
}

TPageSpec ConnectionSpec() {
  TPageSpec Spec;
  Spec.ObjectName = QStringLiteral("fmConnection");
  Spec.Caption = N_("Связь");
  TControlSpec Port = ComboField("cbPort", N_("Порт:"), ComPortItems());
  // Port and baud rate items are shown as they are, without translation.
  Port.TranslateItems = false;
  TControlSpec Baud = ComboField("cbBaudRate", N_("Скорость:"), BaudRateItems());
  Baud.TranslateItems = false;
  Spec.Controls = {
      Port,
      Baud,
      SpinField("edtTimeout", N_("Таймаут:"), 100, 0, 2147483647),
      ComboField("cbInterface", N_("Интерфейс:"),
                 {N_("RS-232"), N_("Bluetooth"), N_("USB"), N_("WiFi"), N_("TCP socket")},
                 {0, 1, 2, 3, kTcpSocketCode}),
      SpinField("edtTCPPortCode", N_("TCP порт (код):"), 0, 0, 255),
      SpinField("edtTCPPort", N_("TCP порт:"), 7778, 0, 65535),
      SpinField("edtConnectionTimeout", N_("Таймаут ожидания:"), 1000, 0, 2147483647),
      CheckField("chbConnected", N_("Устройство подключено")).Live(),
  };
  // ComNumber is the combo index plus one, so the first port item becomes 1; the connection's TCP
  // port goes as a plain number.
  std::vector<TStep> Connect = {Set(DRIVER_NAME("ComNumber"), "cbPort", TConv::IndexPlus1),
                                Set(DRIVER_NAME("BaudRate"), "cbBaudRate", TConv::Index),
                                Set(DRIVER_NAME("Timeout"), "edtTimeout", TConv::Int),
                                Set(DRIVER_NAME("TCPPort"), "edtTCPPort", TConv::Int),
                                Call(DRIVER_NAME("Connect"))};
  std::vector<TStep> SetParams = ExchangeInputs();
  SetParams.push_back(Call(DRIVER_NAME("SetExchangeParam")));
  // The chbConnected entry binds a button spec to the checkbox of that name: toggling it sets the
  // driver's Connected property.
  Spec.Buttons = {
      Button("btnConnect", N_("Установить связь")).Does(Connect).UpdatingPage(),
      Button("btnDisconnect", N_("Разорвать связь"))
          .Does({Call(DRIVER_NAME("Disconnect"))})
          .UpdatingPage(),
      Button("btnGetExchangeParam", N_("Получить параметры"))
          .Does({Set(DRIVER_NAME("PortNumber"), "cbInterface", TConv::Code),
                 Call(DRIVER_NAME("GetExchangeParam"))})
          .Reads({{"edtTimeout", DRIVER_NAME("Timeout"), TConv::Int},
                  {"cbBaudRate", DRIVER_NAME("BaudRate"), TConv::Index},
                  {"edtTCPPortCode", DRIVER_NAME("TCPPort"), TConv::TcpPortOfCode}})
          .UpdatingPage(),
      Button("btnSetExchangeParam", N_("Установить параметры")).Does(SetParams).UpdatingPage(),
      Button("chbConnected", N_("Устройство подключено"))
          .Does({Set(DRIVER_NAME("Connected"), "chbConnected", TConv::Bool)})
          .UpdatingPage()
          .OnCheckBox(),
      WaitButton("btnWaitConnection", N_("Ожидать подключения"), DRIVER_NAME("WaitConnection")),
      WaitButton("btnWaitForPrinting", N_("Ожидать завершения печати"),
                 DRIVER_NAME("WaitForPrinting")),
      WaitButton("btnWaitForCheckClose", N_("Ожидать закрытия чека"),
                 DRIVER_NAME("WaitForCheckClose")),
  };
  // The one TCPPort property fills both the plain port field and the code field, the latter
  // through the code conversion.
  Spec.OnShow = {{"edtTimeout", DRIVER_NAME("Timeout"), TConv::Int},
                 {"cbBaudRate", DRIVER_NAME("BaudRate"), TConv::Index},
                 {"cbPort", DRIVER_NAME("ComNumber"), TConv::IndexPlus1},
                 {"edtTCPPort", DRIVER_NAME("TCPPort"), TConv::Int},
                 {"edtTCPPortCode", DRIVER_NAME("TCPPort"), TConv::TcpPortOfCode},
                 {"edtConnectionTimeout", DRIVER_NAME("ConnectionTimeout"), TConv::Int}};
  Spec.OnUpdatePage = [](TEnginePage& Page) {
    // Without a driver nothing is read, and the checkbox keeps its state.
    if (!DriverExists()) return;
    qobject_cast<QCheckBox*>(Page.Control("chbConnected"))->setChecked(Driver()->Connected());
  };
  return Spec;
}

}  // namespace

TfmConnection::TfmConnection(QWidget* Parent) : TEnginePage(ConnectionSpec(), Parent) {
  // The TCP fields follow the interface however it changes (the user, loading).
  connect(qobject_cast<QComboBox*>(Control("cbInterface")), &QComboBox::currentIndexChanged, this,
          &TfmConnection::UpdateTcpFields);
  // Called once here because the signal fires only on later changes, so the first interface also
  // sets the fields.
  UpdateTcpFields();
}

// The code belongs to the device's interface and is usable only for a TCP
// socket; "TCP порт:" is the port this connection uses and stays usable.
void TfmConnection::UpdateTcpFields() {
  // Only the code field and its label follow the interface; edtTCPPort stays enabled for every
  // interface.
  const bool Tcp = Code("cbInterface") == kTcpSocketCode;
  Control(QStringLiteral("edtTCPPortCode"))->setEnabled(Tcp);
  Label(QStringLiteral("edtTCPPortCode"))->setEnabled(Tcp);
}
