#pragma once
// A virtual KKT as it leaves the factory before its serial number is entered
// (all zeros), for tests of the serial-number page and command; held by the
// test as the process's in-process device like TTestKkt.
//
// Header only: the test links the virtual KKT's library itself.

#include <QJsonArray>
#include <QJsonObject>
#include <memory>
#include <stdexcept>
#include <string>

#include "tessel/KktDevice.h"
#include "tessel/vkkt/Device.h"

inline std::unique_ptr<vkkt::TDevice> NewDeviceWithoutSerial() {
  const QString Zeros = QStringLiteral("0000000000000000");
  vkkt::TDevice Fresh;
  QJsonObject State = Fresh.SaveState();
  State.insert(QStringLiteral("serialNumber"), Zeros);
  // Table 18 field 1 shows the serial number too.
  QJsonObject Tables = State.value(QStringLiteral("tables")).toObject();
  QJsonArray Rows = Tables.value(QStringLiteral("18")).toArray();
  QJsonArray Row = Rows.at(0).toArray();
  Row.replace(0, Zeros);
  Rows.replace(0, Row);
  Tables.insert(QStringLiteral("18"), Rows);
  State.insert(QStringLiteral("tables"), Tables);
  QString Why;
  auto Device = vkkt::TDevice::LoadState(State, Why);
  if (!Device) throw std::runtime_error(Why.toStdString());
  return Device;
}

class TKktWithoutSerial : public tessel::IKktDevice {
 public:
  std::string Execute(const std::string& Command) override {
    const QByteArray Answer =
        Device->Execute(QByteArray(Command.data(), static_cast<qsizetype>(Command.size())));
    return std::string(Answer.constData(), static_cast<std::size_t>(Answer.size()));
  }
  std::unique_ptr<vkkt::TDevice> Device = NewDeviceWithoutSerial();
};
