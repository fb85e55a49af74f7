// The reset of the device's state: what a real device leaves waiting after a
// paper end or a printer fault. This model's paper never runs out and its
// printer never fails, so nothing waits: the command checks the operator and
// answers; an open receipt and the shift stay as they are.

#include "tessel/vkkt/Device.h"
#include "tessel/vkkt/DeviceErrors.h"

namespace vkkt {

std::uint8_t TDevice::ResetState(std::uint32_t Password) {
  TLock Guard(FMutex);
  return Authenticate(Password);
}

}  // namespace vkkt
