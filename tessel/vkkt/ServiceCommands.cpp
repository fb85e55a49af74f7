#include "tessel/vkkt/ServiceCommands.h"

#include <QString>

#include "tessel/ServiceCommandCodes.h"
#include "tessel/vkkt/Device.h"
#include "tessel/vkkt/DeviceErrors.h"

namespace vkkt {

std::uint8_t HandleServiceCommand(TDevice& Device, std::uint16_t Code, std::uint32_t Password,
                                  tessel::TFieldValues& Answer) {
  // Both need a known operator; neither changes the device's state (a
  // reboot keeps what the FN and the device memory hold).
  if (!Device.OperatorOf(Password)) return kWrongPassword;
  switch (Code) {
    case tessel::cmd::kRebootKKT:
      return kOk;
    case tessel::cmd::kLoaderVersion:
      Answer.Set("Version", QString::fromLatin1(kLoaderVersionText));
      return kOk;
    default:
      return kNotSupported;
  }
}

}  // namespace vkkt
