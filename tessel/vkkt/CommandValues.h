// How the device's command handlers turn the wire's values into its own
// units and back: money in kopecks, quantities in millionths.
#pragma once

#include <cmath>
#include <cstdint>

#include "tessel/vkkt/Device.h"

namespace vkkt {

inline TMoneyUnits Kopecks(const TMoney& Value) {
  return Value.Units() / (TMoney::kScale / 100);
}

inline TMoney ToMoney(TMoneyUnits Kopecks) {
  return TMoney::FromUnits(Kopecks * (TMoney::kScale / 100));
}

inline std::int64_t Millionths(double Quantity) {
  return static_cast<std::int64_t>(std::llround(Quantity * 1'000'000.0));
}

}  // namespace vkkt
