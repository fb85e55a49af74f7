// Dispatch and saved state of the slip station, tax officer, attached
// devices and receipt database groups (BenchDevices.h).

#include "tessel/vkkt/BenchDevices.h"

#include <QJsonArray>

#include "tessel/PeripheralCommandCodes.h"
#include "tessel/SlipCommandCodes.h"
#include "tessel/vkkt/Device.h"
#include "tessel/vkkt/DeviceErrors.h"
#include "tessel/vkkt/StateJson.h"

namespace vkkt {

namespace cmd = tessel::cmd;

// Created on first use under the device mutex and kept for the life of the device, so every later
// call returns the same object.
TBenchDevices& TDevice::BenchDevices() {
  TLock L(FMutex);
  if (!FBenchDevices) FBenchDevices = std::make_shared<TBenchDevices>();
  return *FBenchDevices;
}

// The slip, tax officer and peripheral ranges are tested together as one span from kSlipOpen to
// kMonoToken. A code that falls between those sub-ranges passes this test, and HandleBenchCommand
// then answers it with kNotSupported.
bool IsBenchCommand(std::uint16_t Code) {
  return (Code >= cmd::kSlipOpen && Code <= cmd::kMonoToken) ||
         (Code >= cmd::kDBFindDocument && Code <= cmd::kDBGetNext);
}

std::uint8_t HandleBenchCommand(TDevice& Device, const tessel::TRequest& Request,
                                tessel::TFieldValues& Answer) {
  const std::uint16_t Code = Request.Command->Code;
  // The sub-ranges are tried in order, and the first one that holds the code chooses the handler.
  if (Code >= cmd::kSlipOpen && Code <= cmd::kSlipEject)
    return HandleSlipCommand(Device, Request, Answer);
  if (Code >= cmd::kTaxFiscalization && Code <= cmd::kReadRNMTj)
    return HandleTaxOfficerCommand(Device, Request, Answer);
  if (Code >= cmd::kPresenterOutput && Code <= cmd::kMonoToken)
    return HandlePeripheralCommand(Device, Request, Answer);
  if (Code >= cmd::kDBFindDocument && Code <= cmd::kDBGetNext)
    return HandleReceiptDatabaseCommand(Device, Request, Answer);
  return kNotSupported;
}

// Only the non-volatile parts are written: the sheet's configuration and the modem values that
// were written. The slip buffer, the sheet's document and any database read are left out.
void SaveBenchDevices(const TBenchDevices& Devices, QJsonObject& State) {
  const TSlipStation& S = Devices.Slip;
  State.insert("slip", QJsonObject{{"width", S.Width},
                                   {"length", S.Length},
                                   {"orientation", S.Orientation},
                                   {"intervals", state::HexOf(S.Intervals)}});
  QJsonObject Modem;
  // JSON keys must be strings, so parameter 7 is stored under the key "7". LoadBenchDevices parses
  // the number back from the key.
  for (const auto& [Number, Value] : Devices.Modem.Values) Modem.insert(QString::number(Number), Value);
  State.insert("modem", Modem);
}

// Everything is loaded into a fresh TBenchDevices, which replaces Devices only after every check
// passes, so a refused state leaves Devices as it was. On success, the transient parts are reset
// to their defaults. A missing "slip" or "modem" key keeps that part's defaults.
bool LoadBenchDevices(const QJsonObject& State, TBenchDevices& Devices, QString& Why) {
  const auto Fail = [&Why](const char* What) {
    Why = QStringLiteral("slip/modem: %1").arg(QLatin1String(What));
    return false;
  };
  TBenchDevices Out;
  if (State.contains("slip")) {
    const QJsonObject S = State.value("slip").toObject();
    const auto Int = [&S](const char* Key, int Max, int& Value) {
      const QJsonValue V = S.value(QLatin1String(Key));
      // This refuses non-numbers and fractions. For example, 12.5 casts to 12, which differs from
      // 12.5, so it fails. A whole number such as -1 or 70000 passes here but then fails the range
      // test on the next lines.
      if (!V.isDouble() || V.toDouble() != static_cast<int>(V.toDouble())) return false;
      Value = V.toInt();
      return Value >= 0 && Value <= Max;
    };
    if (!Int("width", 0xFFFF, Out.Slip.Width) || !Int("length", 0xFFFF, Out.Slip.Length) ||
        !Int("orientation", 3, Out.Slip.Orientation))
      return Fail("width, length or orientation");
    // The interval table must decode to exactly kSlipIntervals (199) bytes; a longer or shorter
    // table refuses the whole state.
    if (!state::BytesOf(S.value("intervals"), Out.Slip.Intervals) || Out.Slip.Intervals.size() != kSlipIntervals)
      return Fail("intervals");
  }
  if (State.contains("modem")) {
    const QJsonValue M = State.value("modem");
    if (!M.isObject()) return Fail("modem");
    const QJsonObject Modem = M.toObject();
    for (auto It = Modem.begin(); It != Modem.end(); ++It) {
      bool Ok = false;
      const int Number = It.key().toInt(&Ok);
      // A key of "7" with a short string is accepted. A key of "300", "-1" or "x", a value that is
      // not a string, or a string longer than 200 characters each refuse the whole state.
      if (!Ok || Number < 0 || Number > 255 || !It.value().isString() ||
          It.value().toString().size() > 200)
        return Fail("modem parameter");
      Out.Modem.Values[Number] = It.value().toString();
    }
  }
  Devices = std::move(Out);
  return true;
}

}  // namespace vkkt
