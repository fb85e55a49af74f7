#pragma once
// A virtual KKT held by the test as the process's in-process device, so that
// the test reads its tape or moves its clock:
//
//   const auto Kkt = std::make_shared<TTestKkt>();
//   tessel::SetInProcessDeviceFactory([Kkt] { return Kkt; });
//   ... driver instances of type 7 reach Kkt->Device ...
//
// Header only: the test links the virtual KKT's library itself.

#include <string>

#include "tessel/KktDevice.h"
#include "tessel/vkkt/Device.h"

class TTestKkt : public tessel::IKktDevice {
 public:
  TTestKkt() = default;
  explicit TTestKkt(vkkt::TModel Model) : Device(Model) {}
  std::string Execute(const std::string& Command) override {
    const QByteArray Answer =
        Device.Execute(QByteArray(Command.data(), static_cast<qsizetype>(Command.size())));
    return std::string(Answer.constData(), static_cast<std::size_t>(Answer.size()));
  }
  vkkt::TDevice Device;
};
