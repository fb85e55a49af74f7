#include "tessel/TcpPort.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "halden/client/TcpConnect.h"

namespace tessel {

TTcpPort::TTcpPort(PConnectionParams AParams, std::string Host, int Port, int ConnectTimeoutMs)
    : TComPort(std::move(AParams), "TTcpPort"),
      FHost(std::move(Host)),
      FPort(Port),
      FConnectTimeoutMs(ConnectTimeoutMs) {}

std::string TTcpPort::DeviceName() const {
  const bool v6 = FHost.find(':') != std::string::npos;
  return (v6 ? "[" + FHost + "]" : FHost) + ":" + std::to_string(FPort);
}

void TTcpPort::CreateHandle() {
  Logger().Debug("Connect " + DeviceName());
  try {
    const int fd = ConnectTcp(FHost, FPort, FConnectTimeoutMs > 0 ? FConnectTimeoutMs : -1);
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    SetHandle(fd);
  } catch (const ETcpConnectError& E) {
    Logger().Error("Connect ERROR: " + std::string(E.what()));
    RaiseError(E_PORTNOTAVAILABLE, S_PORTNOTAVAILABLE);
  }
}

long TTcpPort::WriteSome(const char* Data, std::size_t Size) {
  // A connection the other end has closed answers EPIPE, never a signal.
  return ::send(Handle(), Data, Size, MSG_NOSIGNAL);
}

void TTcpPort::Purge() {
  DiscardInput();
  if (!GetOpened()) return;
  char buffer[4096];
  for (int i = 0; i < 256; ++i) {  // at most 1 MiB of stale bytes
    const ssize_t n = ::recv(Handle(), buffer, sizeof buffer, MSG_DONTWAIT);
    if (n > 0) continue;
    if (n < 0 && errno == EINTR) continue;
    break;  // nothing more waiting, or the end of the connection (the next read sees it)
  }
}

}  // namespace tessel
