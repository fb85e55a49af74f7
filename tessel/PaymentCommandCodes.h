#pragma once
// Codes of the payment commands: Zelvo fast payments, online payments
// through the payment terminal, and the Kintal terminal's receipt, text
// buffer and MAC. They sit together at FF A0..FF AE.

#include <cstdint>

namespace tessel::cmd {
inline constexpr std::uint16_t kZelvoCreatePayData = 0xFFA0;
inline constexpr std::uint16_t kZelvoCreatePayDataByCode = 0xFFA1;
inline constexpr std::uint16_t kZelvoCreateCashRegisterCode = 0xFFA2;
inline constexpr std::uint16_t kZelvoGetPayStatus = 0xFFA3;
inline constexpr std::uint16_t kZelvoCancel = 0xFFA4;
inline constexpr std::uint16_t kZelvoRefund = 0xFFA5;
inline constexpr std::uint16_t kOnlinePay = 0xFFA6;
inline constexpr std::uint16_t kOPGetLastStatus = 0xFFA7;
inline constexpr std::uint16_t kOPGetLastRequisite = 0xFFA8;
inline constexpr std::uint16_t kReadLastReceipt = 0xFFA9;
inline constexpr std::uint16_t kReadLastReceiptLine = 0xFFAA;
inline constexpr std::uint16_t kReadLastReceiptMac = 0xFFAB;
inline constexpr std::uint16_t kKintalClearBuffer = 0xFFAC;
inline constexpr std::uint16_t kKintalAddTextBlock = 0xFFAD;
inline constexpr std::uint16_t kKintalCreateMac = 0xFFAE;
}  // namespace tessel::cmd
