#pragma once
// Notifications of the sale of marked goods as read from the FN: one
// notification with its number and bytes, and the list that owns them.

#include <QByteArray>
#include <cstdint>
#include <vector>

class TNotification {
 public:
  TNotification(std::uint32_t Number, QByteArray Data);

  std::uint32_t Number() const { return FNumber; }
  const QByteArray& Data() const { return FData; }
  // CRC-16/CCITT-FALSE of bytes 1-2 and 5 to the end (1-based): everything
  // but bytes 3-4, which hold the notification's own sum little-endian.
  std::uint16_t GetCRC() const;
  // The sum the notification carries in bytes 3-4.
  std::uint16_t StoredCRC() const;
  // The record of the report file: tag 201 and the length, both 2 bytes
  // little-endian, then the bytes.
  QByteArray GetData() const;

  // A notification has its header (at least 4 bytes) and fits a record's
  // 16-bit length.
  static constexpr int kMinSize = 4;
  static constexpr int kMaxSize = 65535;

 private:
  std::uint32_t FNumber;
  QByteArray FData;
};

// The owning list, in the order the notifications were added.
class TNotifications {
 public:
  TNotification& Add(std::uint32_t Number, QByteArray Data);
  int Count() const { return static_cast<int>(FItems.size()); }
  const TNotification& Items(int Index) const { return FItems.at(static_cast<std::size_t>(Index)); }
  void Clear() { FItems.clear(); }

 private:
  std::vector<TNotification> FItems;
};

// The len lowest bytes of Value, least significant first; a len outside
// 1..8 raises std::invalid_argument "to large data".
QByteArray Int2ValueTLV(int Len, std::uint64_t Value);
