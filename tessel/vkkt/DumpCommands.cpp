// The virtual KKT's memory dumps: a request picks a memory and reads it
// whole, then the program takes it block by block until the end or an
// interrupt. The clock, the non-volatile memory (the device's saved state),
// the program memory (the firmware image) and the RAM (the status record and
// the print tape) can be read; the fiscal memory and the other memories of
// older models cannot on this FN model.

#include <QJsonDocument>

#include "tessel/ServiceCommandCodes.h"
#include "tessel/vkkt/Device.h"
#include "tessel/vkkt/DeviceErrors.h"
#include "tessel/vkkt/ServiceMemory.h"

namespace vkkt {

TServiceMemory& TDevice::ServiceMemory() {
  TLock L(FMutex);
  if (!FServiceMemory) FServiceMemory = std::make_shared<TServiceMemory>();
  return *FServiceMemory;
}

QByteArray FactoryFirmware() {
  QByteArray Image("VKKT-FN firmware 3.0.1", 22);
  Image.resize(8192);
  std::uint32_t Seed = 0x5EED1234u;
  for (qsizetype I = 22; I < Image.size(); ++I) {
    Seed = Seed * 1664525u + 1013904223u;
    Image[I] = static_cast<char>(Seed >> 24);
  }
  return Image;
}

namespace {

namespace cmd = tessel::cmd;

enum TMemory : int { kClock = 3, kNonVolatile = 4, kProgram = 6, kRam = 7 };

std::uint8_t Bcd(int Value) {
  return static_cast<std::uint8_t>((Value / 10) << 4 | (Value % 10));
}

// The memory's bytes and name, or false for a memory this model lacks.
bool ReadMemory(TDevice& Device, int Code, std::uint32_t Password, QByteArray& Bytes,
                QString& Name) {
  switch (Code) {
    case kClock: {
      const QDateTime Now = Device.Now();
      for (int V : {Now.time().second(), Now.time().minute(), Now.time().hour(),
                    Now.date().day(), Now.date().month(), Now.date().year() % 100,
                    Now.date().dayOfWeek()})
        Bytes.append(static_cast<char>(Bcd(V)));
      Name = QStringLiteral("Часы");
      return true;
    }
    case kNonVolatile:
      Bytes = QJsonDocument(Device.SaveState()).toJson(QJsonDocument::Compact);
      Name = QStringLiteral("Энергонезависимая память");
      return true;
    case kProgram: {
      const QByteArray& Installed = Device.ServiceMemory().Firmware;
      Bytes = Installed.isEmpty() ? FactoryFirmware() : Installed;
      Name = QStringLiteral("Память программ");
      return true;
    }
    case kRam:
      Device.StatusRecord(Password, Bytes);
      Bytes += Device.Tape().join(QLatin1Char('\n')).right(4096).toUtf8();
      Name = QStringLiteral("Оперативная память");
      return true;
    default:
      return false;
  }
}

}  // namespace

std::uint8_t HandleDumpCommand(TDevice& Device, const tessel::TRequest& Request,
                               tessel::TFieldValues& A) {
  const std::uint32_t Pw = Request.Password;
  const int Operator = Device.OperatorOf(Pw);
  if (!Operator) return kWrongPassword;
  if (Operator != kAdministrator) return kNeedsAdministrator;
  auto& Dump = Device.ServiceMemory().Dump;
  switch (Request.Command->Code) {
    case cmd::kDumpRequest: {
      QByteArray Bytes;
      QString Name;
      if (!ReadMemory(Device, static_cast<int>(Request.Fields.UInt("DeviceCode")), Pw, Bytes,
                      Name))
        return kNotSupported;
      Dump = TServiceMemory::TDump{Bytes, 0};
      A.Set("BlockCount", static_cast<int>((Bytes.size() + kDumpBlockSize - 1) / kDumpBlockSize));
      A.Set("Description", Name);
      return kOk;
    }
    case cmd::kDumpData: {
      if (!Dump) return kWrongMode;
      const qsizetype From = static_cast<qsizetype>(Dump->Next) * kDumpBlockSize;
      if (From >= Dump->Bytes.size()) {
        Dump.reset();
        return kEndOfData;
      }
      ++Dump->Next;
      A.Set("BlockNumber", Dump->Next);
      A.Set("Data", Dump->Bytes.mid(From, kDumpBlockSize));
      return kOk;
    }
    case cmd::kDumpInterrupt:
      if (!Dump) return kWrongMode;
      Dump.reset();
      return kOk;
    default:
      return kNotSupported;
  }
}

}  // namespace vkkt
