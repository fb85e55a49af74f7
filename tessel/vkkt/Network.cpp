// The virtual KKT's Ethernet interface: obtaining an address by DHCP takes a
// little time of the device's clock, as on the real device, so that a
// program switching DHCP on sees the state go from "obtaining" to "obtained".

#include "tessel/vkkt/Device.h"

namespace vkkt {

namespace {

constexpr int kTableEthernet = 16;
constexpr int kFieldStaticAddress = 1;  // 0 DHCP, 1 static address
constexpr int kFieldDhcpState = 2;
constexpr std::int64_t kDhcpObtaining = 3;
constexpr std::int64_t kDhcpObtained = 10;
constexpr qint64 kDhcpSeconds = 3;

}  // namespace

void TDevice::NoteNetworkWrite(int Table, int Row, int Field) {
  if (Table != kTableEthernet || Row != 1 || Field != kFieldStaticAddress) return;
  if (FTables.Int(kTableEthernet, 1, kFieldStaticAddress) == 0)
    FDhcpStart = FClock.Now();
  else
    FDhcpStart.reset();
}

void TDevice::ReportNetworkState(int Table, int Row, int Field, TFieldValue& Value) const {
  if (Table != kTableEthernet || Row != 1 || Field != kFieldDhcpState || !FDhcpStart) return;
  Value = FDhcpStart->secsTo(FClock.Now()) >= kDhcpSeconds ? kDhcpObtained : kDhcpObtaining;
}

}  // namespace vkkt
