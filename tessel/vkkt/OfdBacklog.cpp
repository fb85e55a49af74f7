// Messages that wait for the OFD besides the FN's own documents: a device
// brought in with its queue unsent, so that programs can be shown the state
// in which they must not go on. They leave one per retry interval of the
// OFD table (seconds of the device's clock) while the OFD can be reached.

#include <algorithm>

#include "tessel/vkkt/Device.h"

namespace vkkt {

namespace {

constexpr int kTableOfd = 19;
constexpr int kOfdInterval = 4;
constexpr int kMaxBacklog = 0xFFFF;  // what the exchange status can report

}  // namespace

void TDevice::SetOfdBacklog(int Count) {
  TLock L(FMutex);
  FOfdBacklog = std::clamp(Count, 0, kMaxBacklog);
  FOfdBacklogSince = FClock.Now();
}

int TDevice::OfdBacklog() const {
  TLock L(FMutex);
  return FOfdBacklog;
}

int TDevice::OfdMessageCount() const {
  return std::min(FFN.UnconfirmedCount() + FOfdBacklog, kMaxBacklog);
}

void TDevice::ServiceOfdBacklog() {
  const QDateTime Now = FClock.Now();
  if (FOfdBacklog == 0 || !OfdLinked()) {
    FOfdBacklogSince = Now;  // the interval counts from when the link is there
    return;
  }
  const qint64 Interval = std::max<qint64>(1, FTables.Int(kTableOfd, 1, kOfdInterval));
  const qint64 Sent = std::min<qint64>(FOfdBacklogSince.secsTo(Now) / Interval, FOfdBacklog);
  if (Sent <= 0) return;
  FOfdBacklog -= static_cast<int>(Sent);
  FOfdBacklogSince = FOfdBacklogSince.addSecs(Sent * Interval);
}

}  // namespace vkkt
