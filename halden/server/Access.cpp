#include "halden/server/Access.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <cstring>

namespace {

// The address as 16 bytes and whether it is IPv6; an IPv4 address mapped into
// IPv6 counts as IPv4.
bool AddressBytes(const sockaddr_storage& Address, std::array<uint8_t, 16>& Bytes, bool& V6) {
  // Zeroing first leaves an IPv4 address in bytes 0 to 3 only, the layout Parse gets from
  // inet_pton, so Contains can compare byte by byte.
  Bytes.fill(0);
  if (Address.ss_family == AF_INET) {
    const auto* a = reinterpret_cast<const sockaddr_in*>(&Address);
    std::memcpy(Bytes.data(), &a->sin_addr, 4);
    V6 = false;
    return true;
  }
  if (Address.ss_family == AF_INET6) {
    const auto* a = reinterpret_cast<const sockaddr_in6*>(&Address);
    if (IN6_IS_ADDR_V4MAPPED(&a->sin6_addr)) {
      std::memcpy(Bytes.data(), a->sin6_addr.s6_addr + 12, 4);
      V6 = false;
    } else {
      std::memcpy(Bytes.data(), a->sin6_addr.s6_addr, 16);
      V6 = true;
    }
    return true;
  }
  // Any other family yields false, which Contains and IsLoopback treat as no match.
  return false;
}

}  // namespace

std::optional<TNetwork> TNetwork::Parse(std::string_view Text) {
  const std::size_t slash = Text.find('/');
  const std::string address(Text.substr(0, slash));
  TNetwork result;
  // IPv4 is tried first; the prefix starts at full width, so an address alone is a one-address
  // network.
  if (inet_pton(AF_INET, address.c_str(), result.FBytes.data()) == 1) {
    result.FV6 = false;
    result.FPrefix = 32;
  } else if (inet_pton(AF_INET6, address.c_str(), result.FBytes.data()) == 1) {
    result.FV6 = true;
    result.FPrefix = 128;
  } else {
    return std::nullopt;
  }
  if (slash != std::string_view::npos) {
    const std::string_view digits = Text.substr(slash + 1);
    if (digits.empty() || digits.size() > 3) return std::nullopt;
    int prefix = 0;
    for (const char c : digits) {
      if (c < '0' || c > '9') return std::nullopt;
      prefix = prefix * 10 + (c - '0');
    }
    if (prefix > result.FPrefix) return std::nullopt;
    result.FPrefix = prefix;
  }
  // The host bits play no part.
  for (int bit = result.FPrefix; bit < 128; ++bit)
    result.FBytes[bit / 8] &= static_cast<uint8_t>(~(0x80u >> (bit % 8)));
  return result;
}

bool TNetwork::Contains(const sockaddr_storage& Address) const {
  std::array<uint8_t, 16> bytes{};
  bool v6 = false;
  if (!AddressBytes(Address, bytes, v6) || v6 != FV6) return false;
  for (int bit = 0; bit < FPrefix; ++bit) {
    const uint8_t mask = static_cast<uint8_t>(0x80u >> (bit % 8));
    if ((bytes[bit / 8] & mask) != (FBytes[bit / 8] & mask)) return false;
  }
  return true;
}

std::optional<std::vector<TNetwork>> ParseNetworks(std::string_view Text, std::string* Bad) {
  std::vector<TNetwork> result;
  std::size_t at = 0;
  while (at < Text.size()) {
    const std::size_t end = Text.find_first_of(", ;\t", at);
    const std::string_view entry = Text.substr(at, end == std::string_view::npos ? Text.npos : end - at);
    if (!entry.empty()) {
      std::optional<TNetwork> network = TNetwork::Parse(entry);
      // The first bad entry ends the parse; no partial list is returned.
      if (!network) {
        if (Bad) *Bad = std::string(entry);
        return std::nullopt;
      }
      result.push_back(*network);
    }
    if (end == std::string_view::npos) break;
    at = end + 1;
  }
  return result;
}

bool IsLoopback(const sockaddr_storage& Address) {
  std::array<uint8_t, 16> bytes{};
  bool v6 = false;
  if (!AddressBytes(Address, bytes, v6)) return false;
  // Every 127.x.y.z counts; for IPv6 only ::1 does.
  if (!v6) return bytes[0] == 127;
  static const std::array<uint8_t, 16> loopback = {0, 0, 0, 0, 0, 0, 0, 0,
                                                    0, 0, 0, 0, 0, 0, 0, 1};
  return bytes == loopback;
}

bool SecretMatches(std::string_view Expected, std::string_view Given) {
  if (Expected.empty()) return false;
  // A length mismatch seeds a nonzero difference, yet the loop still covers all of Given, wrapping
  // over Expected, so the time never depends on where bytes differ; Expected "ab" and Given "abab"
  // fail on length alone.
  unsigned char difference = Expected.size() == Given.size() ? 0 : 1;
  for (std::size_t i = 0; i < Given.size(); ++i)
    difference |= static_cast<unsigned char>(Given[i] ^ Expected[i % Expected.size()]);
  return difference == 0;
}
