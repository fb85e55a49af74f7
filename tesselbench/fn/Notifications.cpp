/*
 * Computes and checks the checksum of one FN notification, frames its bytes as a report-file
 * record, keeps notifications in a list, and writes integers as little-endian bytes.
 */
#include "tesselbench/fn/Notifications.h"

#include <stdexcept>
#include <string_view>

#include "common/text/Crc.h"

TNotification::TNotification(std::uint32_t Number, QByteArray Data)
    : FNumber(Number), FData(std::move(Data)) {}

std::uint16_t TNotification::GetCRC() const {
  const std::string_view Bytes(FData.constData(), static_cast<std::size_t>(FData.size()));
  std::uint16_t Crc = varkon::Crc16Ccitt(Bytes.substr(0, 2));
  // Bytes 3-4 are skipped by resuming the sum at byte 5; data of four bytes or fewer is summed
  // over its first two bytes only.
  if (Bytes.size() > 4) Crc = varkon::Crc16Ccitt(Bytes.substr(4), Crc);
  return Crc;
}

std::uint16_t TNotification::StoredCRC() const {
  if (FData.size() < kMinSize) return 0;
  return static_cast<std::uint16_t>(static_cast<unsigned char>(FData[2]) |
                                    static_cast<unsigned char>(FData[3]) << 8);
}

QByteArray TNotification::GetData() const {
  // For 10 bytes of data the record is C9 00 0A 00, then the 10 bytes.
  return Int2ValueTLV(2, 201) + Int2ValueTLV(2, static_cast<std::uint64_t>(FData.size())) + FData;
}

TNotification& TNotifications::Add(std::uint32_t Number, QByteArray Data) {
  return FItems.emplace_back(Number, std::move(Data));
}

QByteArray Int2ValueTLV(int Len, std::uint64_t Value) {
  if (Len < 1 || Len > 8) throw std::invalid_argument("to large data");
  QByteArray Out;
  for (int I = 0; I < Len; ++I) Out.append(static_cast<char>((Value >> (8 * I)) & 0xFF));
  return Out;
}
