// Notifications of the sale of marked goods: the FN keeps one for each
// receipt whose items carry a marking code, until the marking system's
// ticket arrives through the OFD's link. The notification exchange status,
// the size of the current notification and the fill of their storage come
// from here.

#include <algorithm>
#include <string_view>

#include "common/text/Crc.h"

#include "tessel/Tlv.h"
#include "tessel/vkkt/Device.h"

namespace vkkt {

namespace tlv = tessel::tlv;

namespace {

constexpr int kTableOfd = 19;
constexpr int kOfdMode = 7;
constexpr int kOfdNoLink = 1;
// A notification: its header and the receipt's data besides the codes.
constexpr int kNotificationHeader = 64;

// The notification as the FN hands it out: format and version, its CRC-16
// (CCITT-FALSE over every byte but these two, little-endian), its number and
// time, the receipt's codes (tag 2000, or 1162) and padding to the size of
// the receipt's data besides the codes.
QByteArray NotificationBytes(std::uint32_t Number, const QDateTime& Time,
                             const std::vector<TFNItem>& Items, int Size) {
  QByteArray Data("\x01\x02", 2);
  Data += QByteArray(2, '\0');
  Data += tlv::UInt(Number, 4);
  Data += tlv::UInt(static_cast<std::uint64_t>(std::max<qint64>(0, Time.toSecsSinceEpoch())), 4);
  for (const TFNItem& Item : Items) {
    const auto Tags = tlv::Parse(Item.Tags).value_or(tlv::TItems{});
    for (std::uint16_t Tag : {std::uint16_t{2000}, std::uint16_t{1162}})
      if (const tlv::TItem* Code = tlv::Find(Tags, Tag)) Data += tlv::Encode(Tag, Code->Value);
  }
  if (Data.size() < Size) Data += QByteArray(Size - Data.size(), '\0');
  std::uint16_t Crc = varkon::Crc16Ccitt(std::string_view(Data.constData(), 2));
  Crc = varkon::Crc16Ccitt(
      std::string_view(Data.constData() + 4, static_cast<std::size_t>(Data.size() - 4)), Crc);
  Data[2] = static_cast<char>(Crc & 0xFF);
  Data[3] = static_cast<char>(Crc >> 8);
  return Data;
}

}  // namespace

int TDevice::MarkingNotificationCount() const {
  TLock L(FMutex);
  return static_cast<int>(FNotifications.size());
}

int TDevice::MarkingFillPercentage() const {
  TLock L(FMutex);
  const auto Count = static_cast<int>(FNotifications.size());
  return (Count * 100 + kNotificationCapacity - 1) / kNotificationCapacity;
}

void TDevice::QueueMarkingNotification(const std::vector<TFNItem>& Items) {
  int Codes = 0, Size = kNotificationHeader;
  for (const TFNItem& Item : Items) {
    const auto Tags = tlv::Parse(Item.Tags).value_or(tlv::TItems{});
    for (std::uint16_t Tag : {std::uint16_t{2000}, std::uint16_t{1162}}) {
      if (const tlv::TItem* Code = tlv::Find(Tags, Tag)) {
        ++Codes;
        Size += tlv::kHeaderSize + static_cast<int>(Code->Value.size());
      }
    }
  }
  if (Codes == 0) return;
  // A full storage keeps what it holds; the FN then refuses marked sales on
  // a real device, which this model does not go into.
  if (static_cast<int>(FNotifications.size()) >= kNotificationCapacity) return;
  TMarkingNotification N{++FLastNotification, FClock.Now(), Size, {}};
  N.Data = NotificationBytes(N.Number, N.Time, Items, Size);
  N.Size = static_cast<int>(N.Data.size());
  FNotifications.push_back(std::move(N));
}

void TDevice::ServiceMarkingNotifications() {
  if (FTables.Int(kTableOfd, 1, kOfdMode) == kOfdNoLink) return;
  FNotifications.clear();  // the marking system's tickets arrive with the exchange
}

std::uint8_t TDevice::MarkingNotificationStatus(tessel::TFieldValues& A) const {
  const TMarkingNotification* First = FNotifications.empty() ? nullptr : &FNotifications.front();
  A.Set("MessageState", 0);  // no exchange runs without the link
  A.Set("MessageCount", static_cast<qint64>(FNotifications.size()));
  A.Set("MessageNumber", First ? static_cast<qint64>(First->Number) : 0);
  if (First) {
    A.Set("Date", First->Time.date());
    A.Set("Time", First->Time.time());
  }
  const auto Count = static_cast<int>(FNotifications.size());
  A.Set("FreeMemorySize", (Count * 100 + kNotificationCapacity - 1) / kNotificationCapacity);
  return 0;  // kOk
}

}  // namespace vkkt
