/*
 * Moves the driver's connection settings between a driver instance, an INI file and the settings
 * dialog's checks. Of and ApplyTo copy every field between IDriver and the struct. Problem checks
 * a struct field by field for the dialog, and LoadDriverSettings and SaveDriverSettings read and
 * write the group "Connection". Loading keeps each default whose stored value is missing, not a
 * number or out of range, so a damaged file cannot bring in a type, COM port, speed, TCP port or
 * timeout that Problem would refuse.
 */
#include "tessel/DriverSettings.h"

#include <QFileInfo>
#include <QSettings>

#include "common/config/Paths.h"
#include "common/text/Intl.h"
#include "halden/client/TcpConnect.h"

namespace {

constexpr const char* kGroup = "Connection";

// Converts a message id to its translated QString, for the dialog's messages.
QString Tr(const char* Text) {
  return QString::fromUtf8(_(Text));
}

// Membership in ConnectionTypes decides which types count, not a numeric range: 3, 4 and 5 are
// refused although they lie between 0 and 7.
bool Known(int Type) {
  for (const auto& T : TDriverSettings::ConnectionTypes())
    if (T.Type == Type) return true;
  return false;
}

}  // namespace

// A function-local static, built on the first call and shared by every later one. Its order is the
// order the dialog shows.
const std::vector<TDriverSettings::TTypeName>& TDriverSettings::ConnectionTypes() {
  static const std::vector<TTypeName> Types = {
      {0, N_("COM-порт")},
      {1, N_("Сервер ККТ Halden")},
      {2, N_("Сервер ККТ Halden (TCP)")},
      {6, N_("TCP (Ethernet, Wi-Fi, RNDIS)")},
      {7, N_("Виртуальная ККТ")},
  };
  return Types;
}

// Types 1 and 2 reach a server but still take the port settings, so they count both here and in
// UsesComputer.
bool TDriverSettings::UsesSerialPort(int Type) {
  return Type == 0 || Type == 1 || Type == 2;
}

bool TDriverSettings::UsesComputer(int Type) {
  return Type == 1 || Type == 2 || Type == 6;
}

bool TDriverSettings::UsesTcpPort(int Type) {
  return Type == 6;
}

TDriverSettings TDriverSettings::Of(const IDriver& Driver) {
  TDriverSettings S;
  S.ConnectionType = Driver.ConnectionType();
  S.ComNumber = Driver.ComNumber();
  S.BaudRate = Driver.BaudRate();
  S.ProtocolType = Driver.ProtocolType();
  // For type 6 with UseIPAddress on, the address the instance actually uses is kept as
  // ComputerName. ApplyTo writes that value into both fields, so the settings come back unchanged.
  S.ComputerName = Driver.ConnectionType() == 6 && Driver.UseIPAddress() ? Driver.IPAddress()
                                                                         : Driver.ComputerName();
  S.TCPPort = Driver.TCPPort();
  S.Timeout = Driver.Timeout();
  S.Password = Driver.Password();
  return S;
}

void TDriverSettings::ApplyTo(IDriver& Driver) const {
  // The returned lock is held until ApplyTo returns, so all the setters below run under it.
  const auto Lock = Driver.Lock();
  Driver.SetConnectionType(ConnectionType);
  Driver.SetComNumber(ComNumber);
  Driver.SetBaudRate(BaudRate);
  Driver.SetProtocolType(ProtocolType);
  Driver.SetComputerName(ComputerName);
  if (ConnectionType == 6) Driver.SetIPAddress(ComputerName);
  // Cleared for every type, so the instance uses ComputerName; for type 6 that is the same value
  // as IPAddress.
  Driver.SetUseIPAddress(false);
  Driver.SetTCPPort(TCPPort);
  Driver.SetTimeout(Timeout);
  Driver.SetPassword(Password);
}

QString TDriverSettings::Problem() const {
  // The checks run in this order and only the first failure is reported. For example, type 0 with
  // ComNumber 0 and Timeout 0 reports only the COM port.
  if (!Known(ConnectionType)) return Tr("Тип подключения не поддерживается");
  if (UsesSerialPort(ConnectionType) && (ComNumber < 1 || ComNumber > 256))
    return Tr("Номер COM-порта должен быть от 1 до 256");
  if (UsesSerialPort(ConnectionType) && (BaudRate < 0 || BaudRate > 9))
    return Tr("Неизвестная скорость обмена");
  if (UsesComputer(ConnectionType)) {
    std::string Host;
    // Only ParseHostPort's success matters here; Host and Port are thrown away afterwards.
    int Port = 1;
    if (!ParseHostPort(ComputerName.trimmed().toStdString(), Host, Port))
      return ConnectionType == 6 ? Tr("Укажите адрес ККТ")
                                 : Tr("Укажите сервер: ХОСТ или ХОСТ:ПОРТ (ПОРТ от 1 до 65535)");
  }
  if (UsesTcpPort(ConnectionType) && (TCPPort < 1 || TCPPort > 65535))
    return Tr("Порт TCP должен быть от 1 до 65535");
  // Timeout and Password are checked for every type, including the virtual KKT (7), which uses no
  // other setting.
  if (Timeout < 1 || Timeout > 300000) return Tr("Таймаут должен быть от 1 до 300000 мс");
  if (Password < 0) return Tr("Пароль не может быть отрицательным");
  return {};
}

QString DriverSettingsFile() {
  return QString::fromStdString(SettingsDir()) + QStringLiteral("/TesselDriver.conf");
}

TDriverSettings LoadDriverSettings() {
  TDriverSettings S;
  const QString File = DriverSettingsFile();
  // Without a file the defaults are returned and nothing is written; only SaveDriverSettings
  // creates the file.
  if (!QFileInfo::exists(File)) return S;
  QSettings Store(File, QSettings::IniFormat);
  if (Store.status() != QSettings::NoError) return S;
  Store.beginGroup(kGroup);
  // The value is read as text and parsed, so "12a" or an empty value fails toInt and leaves Field
  // as it was. A number outside Min..Max is ignored in the same way.
  const auto Int = [&](const char* Key, int& Field, int Min, int Max) {
    bool Ok = false;
    const int V = Store.value(Key).toString().toInt(&Ok);
    if (Ok && V >= Min && V <= Max) Field = V;
  };
  int Type = S.ConnectionType;
  Int("ConnectionType", Type, 0, 7);
  // The range 0..7 lets 3, 4 and 5 through, so Known has the final say; ConnectionType=3 leaves
  // the default 7.
  if (Known(Type)) S.ConnectionType = Type;
  Int("ComNumber", S.ComNumber, 1, 256);
  Int("BaudRate", S.BaudRate, 0, 9);
  Int("ProtocolType", S.ProtocolType, 0, 1);
  Int("TCPPort", S.TCPPort, 1, 65535);
  Int("Timeout", S.Timeout, 1, 300000);
  Int("Password", S.Password, 0, 2147483647);
  // ComputerName is taken as stored, with no check here.
  S.ComputerName = Store.value("ComputerName", S.ComputerName).toString();
  return S;
}

bool SaveDriverSettings(const TDriverSettings& S, QString* Error) {
  QSettings Store(DriverSettingsFile(), QSettings::IniFormat);
  Store.beginGroup(kGroup);
  Store.setValue("ConnectionType", S.ConnectionType);
  Store.setValue("ComNumber", S.ComNumber);
  Store.setValue("BaudRate", S.BaudRate);
  Store.setValue("ProtocolType", S.ProtocolType);
  Store.setValue("ComputerName", S.ComputerName);
  Store.setValue("TCPPort", S.TCPPort);
  Store.setValue("Timeout", S.Timeout);
  Store.setValue("Password", S.Password);
  Store.endGroup();
  // sync writes the file now, so the status below reports the write and not only the earlier
  // setValue calls.
  Store.sync();
  if (Store.status() == QSettings::NoError) return true;
  if (Error) {
    *Error = Tr("Не удается сохранить настройки драйвера в %1").arg(DriverSettingsFile());
  }
  return false;
}
