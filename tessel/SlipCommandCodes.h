/*
 * Names the slip station's command codes as 16-bit constants running without gaps from 0xFFC0 to
 * 0xFFD1. Open, registration, discount, charge, close and configure each have a Standard twin, and
 * the buffer, print and eject codes follow them.
 */
#pragma once
// Codes of the slip station's commands (FF C0 .. FF D1).

#include <cstdint>

namespace tessel::cmd {
inline constexpr std::uint16_t kSlipOpen = 0xFFC0;
inline constexpr std::uint16_t kSlipOpenStandard = 0xFFC1;
inline constexpr std::uint16_t kSlipRegistration = 0xFFC2;
inline constexpr std::uint16_t kSlipRegistrationStandard = 0xFFC3;
// Discount and charge come first, and their two Standard variants follow after both of them.
inline constexpr std::uint16_t kSlipDiscount = 0xFFC4;
inline constexpr std::uint16_t kSlipCharge = 0xFFC5;
inline constexpr std::uint16_t kSlipDiscountStandard = 0xFFC6;
inline constexpr std::uint16_t kSlipChargeStandard = 0xFFC7;
inline constexpr std::uint16_t kSlipClose = 0xFFC8;
inline constexpr std::uint16_t kSlipCloseStandard = 0xFFC9;
inline constexpr std::uint16_t kSlipConfigure = 0xFFCA;
inline constexpr std::uint16_t kSlipConfigureStandard = 0xFFCB;
inline constexpr std::uint16_t kSlipClearBuffer = 0xFFCC;
inline constexpr std::uint16_t kSlipClearBufferLine = 0xFFCD;
inline constexpr std::uint16_t kSlipFillBufferLine = 0xFFCE;
inline constexpr std::uint16_t kSlipPrint = 0xFFCF;
inline constexpr std::uint16_t kSlipReprint = 0xFFD0;
inline constexpr std::uint16_t kSlipEject = 0xFFD1;
}  // namespace tessel::cmd
