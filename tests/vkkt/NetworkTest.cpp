// The Ethernet interface's DHCP state follows the device's clock.

#include <gtest/gtest.h>

#include "tessel/vkkt/Device.h"
#include "tessel/vkkt/DeviceErrors.h"

using namespace vkkt;

namespace {

constexpr std::uint32_t kAdmin = 30;

std::int64_t DhcpState(const TDevice& D) {
  TFieldValue V;
  EXPECT_EQ(D.ReadTable(kAdmin, 16, 1, 2, V), kOk);
  return std::get<std::int64_t>(V);
}

TEST(VkktNetwork, DhcpObtainsAnAddressAFewSecondsAfterItIsSwitchedOn) {
  TDevice D;
  EXPECT_EQ(DhcpState(D), 10);  // the factory state: DHCP with an address
  ASSERT_EQ(D.WriteTable(kAdmin, 16, 1, 1, std::int64_t{1}), kOk);
  EXPECT_EQ(DhcpState(D), 10);
  ASSERT_EQ(D.WriteTable(kAdmin, 16, 1, 1, QString("0")), kOk);  // as the tables page writes
  EXPECT_EQ(DhcpState(D), 3);
  D.AdvanceClock(2);
  EXPECT_EQ(DhcpState(D), 3);
  D.AdvanceClock(1);
  EXPECT_EQ(DhcpState(D), 10);
  // Writing DHCP again starts anew; a static address ends the wait.
  ASSERT_EQ(D.WriteTable(kAdmin, 16, 1, 1, std::int64_t{0}), kOk);
  EXPECT_EQ(DhcpState(D), 3);
  ASSERT_EQ(D.WriteTable(kAdmin, 16, 1, 1, std::int64_t{1}), kOk);
  EXPECT_EQ(DhcpState(D), 10);
  // A refused write changes nothing.
  ASSERT_NE(D.WriteTable(1, 16, 1, 1, std::int64_t{0}), kOk);
  EXPECT_EQ(DhcpState(D), 10);
}

}  // namespace
