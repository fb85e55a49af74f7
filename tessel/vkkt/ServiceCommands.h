#pragma once
// The device maintenance commands the virtual KKT carries out itself: the
// reboot and the loader's version. (The serial number goes through
// TDevice::SetSerialNumber; the resets, EEPROM, point position and
// service-centre password are functions this FN model lacks.)

#include <cstdint>

#include "tessel/Codec.h"

namespace vkkt {

class TDevice;

// The boot loader's version this model reports.
inline constexpr const char* kLoaderVersionText = "1.0.12";

std::uint8_t HandleServiceCommand(TDevice& Device, std::uint16_t Code, std::uint32_t Password,
                                  tessel::TFieldValues& Answer);

// The department, tax and operation-register reports: the shift's registers
// printed on the tape, nothing cleared; refused while a receipt is open.
std::uint8_t PrintRequestedReport(TDevice& Device, std::uint16_t Code, std::uint32_t Password);

}  // namespace vkkt
