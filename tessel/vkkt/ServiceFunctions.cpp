// The virtual KKT's service functions of the registration pages: entering the
// serial number once, and the FN's support of the settlement device's data.

#include <algorithm>

#include "tessel/vkkt/Device.h"
#include "tessel/vkkt/DeviceErrors.h"

namespace vkkt {

std::uint8_t TDevice::EnterSerialNumber(std::uint32_t Password, const QString& Serial) {
  TLock L(FMutex);
  if (std::uint8_t E = AuthenticateAdministrator(Password)) return E;
  // A number once entered stays: the factory sets it, nobody changes it later.
  const QString& Current = FIdentity.SerialNumber;
  if (std::any_of(Current.begin(), Current.end(), [](QChar C) { return C != QLatin1Char('0'); }))
    return kWrongMode;
  return SetSerialNumber(Password, Serial);
}

std::uint8_t TDevice::FNOSUSupportStatus(std::uint32_t Password, int& Status) {
  TLock L(FMutex);
  if (std::uint8_t E = Authenticate(Password)) return E;
  // The virtual FN is of the FFD 1.2 generation and keeps the OSU data.
  Status = 1;
  return kOk;
}

}  // namespace vkkt
