// What the device core's files share: the limits of one amount and one
// quantity, the device tables they read by number, and the receipt types'
// titles on the tape.
#pragma once

#include "tessel/vkkt/Device.h"

namespace vkkt {

inline constexpr TMoneyUnits kMaxAmount = 100'000'000'000'000;       // one operation: 10^12 roubles
inline constexpr std::int64_t kMaxQuantity = 1'000'000'000'000'000;  // 10^9 units in thousandths
inline constexpr int kTableOperators = 2;
inline constexpr int kTableTaxes = 3;
inline constexpr int kTableCliche = 4;
inline constexpr int kTablePaymentNames = 5;
inline constexpr int kTableService = 10;
inline constexpr int kTableRegistration = 18;

inline int TypeIndex(TReceiptType Type) {
  return static_cast<int>(Type);
}

// "ПРОДАЖА", "ПОКУПКА", ...: a receipt type's title on the tape and in reports.
const char* ReceiptTitle(TReceiptType Type);

}  // namespace vkkt
