#pragma once
// Who may use Halden over TCP, and how much of it: the address the listener
// binds, the client networks it accepts, the shared secret that Create must
// carry, and the limits on connections, objects and request lines.
//
// They are read from the settings file (group A4/Access, see Settings.h) at
// every start, whatever the switches. The settings page writes the bind
// address, the networks and the secret; the caps are set in the file.

#include <sys/socket.h>

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// One client network in CIDR notation: "192.168.1.0/24", "fd00::/8"; an
// address alone is a network of that one address.
class TNetwork {
 public:
  static std::optional<TNetwork> Parse(std::string_view Text);

  // Whether the address (IPv4, IPv6, or IPv4 mapped into IPv6) lies in it.
  bool Contains(const sockaddr_storage& Address) const;

  bool operator==(const TNetwork&) const = default;

 private:
  bool FV6 = false;
  std::array<uint8_t, 16> FBytes{};
  int FPrefix = 0;
};

// A list of networks, separated by commas, blanks or semicolons; nothing when
// an entry is not a network (Bad then names it).
std::optional<std::vector<TNetwork>> ParseNetworks(std::string_view Text, std::string* Bad = nullptr);

// Whether the address is a loopback one (127.0.0.0/8, ::1, or 127.x mapped
// into IPv6).
bool IsLoopback(const sockaddr_storage& Address);

// The caps of the TCP dispatcher.
struct TServerLimits {
  int MaxConnections = 64;             // open connections in total
  int MaxConnectionsPerAddress = 16;   // open connections from one remote address
  int MaxObjectsPerConnection = 32;    // server objects one connection holds at a time
  std::size_t MaxLineBytes = 1024 * 1024;  // one request line without its "\n"
  // The longest time a started request line may take to arrive whole.
  std::chrono::milliseconds LineTimeout = std::chrono::seconds(30);
};

struct TAccessSettings {
  // The address the listener binds: empty for every local address (IPv6 and
  // IPv4), or one literal address such as 127.0.0.1, ::1 or 192.168.1.10.
  std::string BindAddress;
  // The client networks allowed; empty allows every client.
  std::vector<TNetwork> AllowList;
  // When not empty, Create must carry it as its "secret" parameter.
  std::string Secret;
  TServerLimits Limits;
};

// Compares the secrets in time that depends only on their lengths.
bool SecretMatches(std::string_view Expected, std::string_view Given);
