#pragma once
// Serial ports with KKTs on them, as driver instances of the search see them:
// each instance answers GetDeviceMetrics only when its ComNumber names a
// port with a KKT and its BaudRate code is the one that KKT listens at.
// Every probe is noted; a hook may hold a probe until the test releases it.

#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "driver/StoredDriver.h"

struct TBusDevice {
  int BaudCode = 6;
  QString Description = QStringLiteral("ШТРИХ-М-01Ф ");
  int Model = 19;
  QString Serial = QStringLiteral("0012345678 ");
  int MetricsCode = 0;  // a positive code: the device answers with that error
  int SerialCode = 0;   // non-zero: reading the serial number fails
};

class TSerialBus {
 public:
  std::map<int, TBusDevice> Devices;  // by COM number
  int LockCode = 0;                   // the answer of LockPort
  // Called at the start of every probe, outside the bus's lock.
  std::function<void(int Port)> OnProbe;

  void Note(int Port, int BaudCode) {
    std::lock_guard<std::mutex> L(FLock);
    FProbes[Port].push_back(BaudCode);
  }
  std::vector<int> Probes(int Port) const {
    std::lock_guard<std::mutex> L(FLock);
    auto It = FProbes.find(Port);
    return It == FProbes.end() ? std::vector<int>() : It->second;
  }

 private:
  mutable std::mutex FLock;
  std::map<int, std::vector<int>> FProbes;
};

class TBusDriver : public TStoredDriver {
 public:
  explicit TBusDriver(std::shared_ptr<TSerialBus> Bus) : FBus(std::move(Bus)) {}

 private:
  const TBusDevice* Device() const {
    auto It = FBus->Devices.find(Stored(TPropertyId::ComNumber).toInt());
    return It == FBus->Devices.end() ? nullptr : &It->second;
  }

  int DoCall(TMethodId Id) override {
    switch (Id) {
      case TMethodId::Disconnect:
      case TMethodId::UnlockPort:
        return Finish(0, QStringLiteral("Ошибка не обнаружена"));
      case TMethodId::LockPort:
        return Finish(FBus->LockCode, FBus->LockCode ? QStringLiteral("Порт занят")
                                                     : QStringLiteral("Ошибка не обнаружена"));
      case TMethodId::GetDeviceMetrics: {
        const int Port = Stored(TPropertyId::ComNumber).toInt();
        FBus->Note(Port, Stored(TPropertyId::BaudRate).toInt());
        if (FBus->OnProbe) FBus->OnProbe(Port);
        const TBusDevice* D = Device();
        if (!D || D->BaudCode != Stored(TPropertyId::BaudRate).toInt())
          return Finish(-1, QStringLiteral("Нет связи"));
        Store(TPropertyId::UModel, D->Model);
        Store(TPropertyId::UDescription, D->Description);
        return Finish(D->MetricsCode, D->MetricsCode ? QStringLiteral("Неизвестная команда")
                                                     : QStringLiteral("Ошибка не обнаружена"));
      }
      case TMethodId::ReadSerialNumber: {
        const TBusDevice* D = Device();
        if (!D || D->SerialCode)
          return Finish(D ? D->SerialCode : -1, QStringLiteral("Неизвестная команда"));
        Store(TPropertyId::SerialNumber, D->Serial);
        return Finish(0, QStringLiteral("Ошибка не обнаружена"));
      }
      default:
        return NotSupported();
    }
  }

  std::shared_ptr<TSerialBus> FBus;
};
