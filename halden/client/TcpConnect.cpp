/*
 * Resolves a host name with getaddrinfo and tries each address it returns. Each try is a
 * non-blocking connect that poll waits on, and all tries share one deadline. The socket that
 * connects is switched back to blocking with Nagle's delay off. The file also splits host and port
 * text and reads this computer's short name.
 */
#include "halden/client/TcpConnect.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>

namespace {

using Clock = std::chrono::steady_clock;

// The GNU strerror_r returns the message pointer, which may point to a static string rather than
// to buffer; the string copies it either way.
std::string SystemError(int Error) {
  char buffer[256];
  return strerror_r(Error, buffer, sizeof(buffer));
}

// Connects one socket to one address before the deadline: 0 or the errno.
int ConnectOne(int Fd, const addrinfo& Address, bool Limited, Clock::time_point Deadline) {
  if (::connect(Fd, Address.ai_addr, Address.ai_addrlen) == 0) return 0;
  // The socket is non-blocking, so EINPROGRESS is the usual answer. The outcome is read from
  // SO_ERROR once poll reports the socket writable.
  if (errno != EINPROGRESS) return errno;
  for (;;) {
    int wait = -1;
    if (Limited) {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(Deadline - Clock::now()).count();
      if (left <= 0) return ETIMEDOUT;
      // Clamped so that a very large remaining time still fits poll's int argument.
      wait = static_cast<int>(std::min<long long>(left, INT_MAX));
    }
    pollfd p{Fd, POLLOUT, 0};
    const int ready = ::poll(&p, 1, wait);
    // After an interruption the loop computes the remaining time again from the same deadline, so
    // retries never extend it.
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) return errno;
    if (ready == 0) return ETIMEDOUT;
    int error = 0;
    socklen_t size = sizeof(error);
    if (getsockopt(Fd, SOL_SOCKET, SO_ERROR, &error, &size) != 0) return errno;
    return error;
  }
}

}  // namespace

int ConnectTcp(const std::string& Host, int Port, int TimeoutMs) {
  const bool limited = TimeoutMs >= 0;
  // With a negative TimeoutMs the deadline is simply now, but limited is false, so it is never
  // consulted.
  const auto deadline = Clock::now() + std::chrono::milliseconds(std::max(TimeoutMs, 0));
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  const int resolved = getaddrinfo(Host.c_str(), std::to_string(Port).c_str(), &hints, &found);
  if (resolved != 0) throw ETcpConnectError(gai_strerror(resolved));
  int error = ECONNREFUSED;
  int connected = -1;
  for (addrinfo* a = found; a && connected < 0; a = a->ai_next) {
    const int fd =
        ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, a->ai_protocol);
    if (fd < 0) {
      error = errno;
      continue;
    }
    error = ConnectOne(fd, *a, limited, deadline);
    if (error == 0) {
      connected = fd;
    } else {
      ::close(fd);
      if (error == ETIMEDOUT) break;  // the time is used up for every other address too
    }
  }
  freeaddrinfo(found);
  if (connected < 0) throw ETcpConnectError(SystemError(error));
  // Callers get a blocking socket; only the connect itself needed the non-blocking mode.
  fcntl(connected, F_SETFL, fcntl(connected, F_GETFL) & ~O_NONBLOCK);
  const int on = 1;
  setsockopt(connected, IPPROTO_TCP, TCP_NODELAY, &on, sizeof(on));
  return connected;
}

bool ParseHostPort(const std::string& Text, std::string& Host, int& Port) {
  std::string host = Text;
  std::string port;
  // "[::1]:8080" gives host "::1" and port 8080, "[::1]" gives no port, and "[::1]x" or "[::1]:"
  // is rejected.
  if (!host.empty() && host[0] == '[') {
    const std::size_t close = host.find(']');
    if (close == std::string::npos) return false;
    const std::string rest = host.substr(close + 1);
    if (!rest.empty() && (rest[0] != ':' || rest.size() == 1)) return false;
    if (!rest.empty()) port = rest.substr(1);
    host = host.substr(1, close - 1);
  } else if (std::count(host.begin(), host.end(), ':') == 1) {
    const std::size_t colon = host.find(':');
    port = host.substr(colon + 1);
    host = host.substr(0, colon);
    if (port.empty()) return false;
  }
  if (host.empty()) return false;
  if (!port.empty()) {
    // At most five digits, so stoi cannot overflow or throw; "0" and "99999" fail the range test
    // below.
    if (port.size() > 5 || port.find_first_not_of("0123456789") != std::string::npos) return false;
    const int number = std::stoi(port);
    if (number < 1 || number > 65535) return false;
    Port = number;
  }
  Host = host;
  return true;
}

std::string LocalComputerName() {
  char name[HOST_NAME_MAX + 1] = {};
  // Passing one byte less keeps a terminating zero even if the name is truncated.
  if (gethostname(name, sizeof(name) - 1) != 0) return {};
  const std::string result(name);
  // "build.example.lan" becomes "build"; a name without a dot stays whole.
  return result.substr(0, result.find('.'));
}
