#pragma once
// CRC-32 as zlib computes it (reflected polynomial 0xEDB88320, initial value
// and final XOR 0xFFFFFFFF): the check of a firmware image the driver sends
// and the device verifies.

#include <QByteArray>
#include <cstdint>

namespace tessel {

inline std::uint32_t Crc32(const QByteArray& Data) {
  std::uint32_t Crc = 0xFFFFFFFFu;
  for (const char C : Data) {
    Crc ^= static_cast<std::uint8_t>(C);
    for (int Bit = 0; Bit < 8; ++Bit) Crc = (Crc >> 1) ^ (0xEDB88320u & (0u - (Crc & 1u)));
  }
  return ~Crc;
}

}  // namespace tessel
