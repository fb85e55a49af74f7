#pragma once
// Codes of the device maintenance commands: serial number, resets, reboot,
// loader version, point position, service-centre password. The command table
// describes them; models answer "not supported" for those they lack.

#include <cstdint>

namespace tessel::cmd {
inline constexpr std::uint16_t kSetSerialNumber = 0xA0;
inline constexpr std::uint16_t kResetSettings = 0xA1;
inline constexpr std::uint16_t kResetSummary = 0xA2;
inline constexpr std::uint16_t kInitEEPROM = 0xA3;
inline constexpr std::uint16_t kRebootKKT = 0xA4;
inline constexpr std::uint16_t kLoaderVersion = 0xA5;
inline constexpr std::uint16_t kSetPointPosition = 0xA6;
inline constexpr std::uint16_t kSetSCPassword = 0xA7;
}  // namespace tessel::cmd
