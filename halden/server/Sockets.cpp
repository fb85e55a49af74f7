/*
 * Gives Halden's TCP listeners their shared socket helpers. ListenOn opens the listening socket on
 * the settings' bind address, and HostOf and PeerName turn socket addresses into text.
 * InvokeOnMain and ProcessEventsBriefly let connection threads run calls on the QCoreApplication's
 * thread. InvokeOnMain blocks its caller until the main thread has run the call, so the main
 * thread must keep processing events, as ProcessEventsBriefly does, while it waits for such
 * threads.
 */
#include "halden/server/Sockets.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <exception>
#include <stdexcept>
#include <thread>
#include <vector>

#include "common/text/Format.h"
#include "common/text/Intl.h"
#include "halden/server/TcpServer.h"

namespace {

constexpr const char* S_BADBINDADDRESS =
    N_("Неверный адрес для TCP сервера: %s (нужен IPv4 или IPv6 адрес)");

using varkon::Format;

}  // namespace

// Carries a call to the main thread and waits for it; its exception comes
// along. On the main thread the call runs at once.
void InvokeOnMain(const std::function<void()>& Call) {
  QCoreApplication* app = QCoreApplication::instance();
  // Without an application, or when already on its thread, the call runs directly, because a
  // blocking queued call to the thread that is itself waiting would never return.
  if (!app || QThread::currentThread() == app->thread()) {
    Call();
    return;
  }
  std::exception_ptr error;
  // The lambda captures Call and error by reference; that holds because the blocking connection
  // returns only after the lambda has run.
  const bool posted = QMetaObject::invokeMethod(
      app,
      [&] {
        try {
          Call();
        } catch (...) {
          // Catching on the main thread keeps the exception out of Qt's event loop and hands it
          // back to be rethrown on the calling thread.
          error = std::current_exception();
        }
      },
      Qt::BlockingQueuedConnection);
  if (!posted) throw std::runtime_error("the main thread cannot be reached");
  if (error) std::rethrow_exception(error);
}

// Processes the main thread's events for a moment.
void ProcessEventsBriefly() {
  if (QCoreApplication::instance()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// The address without its port, IPv4 mapped into IPv6 written as IPv4.
std::string HostOf(const sockaddr_storage& Address) {
  char host[INET6_ADDRSTRLEN] = {};
  if (Address.ss_family == AF_INET6) {
    const auto* a = reinterpret_cast<const sockaddr_in6*>(&Address);
    if (IN6_IS_ADDR_V4MAPPED(&a->sin6_addr))
      inet_ntop(AF_INET, a->sin6_addr.s6_addr + 12, host, sizeof(host));
    else
      inet_ntop(AF_INET6, &a->sin6_addr, host, sizeof(host));
  } else if (Address.ss_family == AF_INET) {
    inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(&Address)->sin_addr, host,
              sizeof(host));
  }
  // An unknown family leaves host empty, so the result is an empty text.
  return host;
}

std::string PeerName(int Fd) {
  sockaddr_storage address{};
  socklen_t length = sizeof(address);
  if (getpeername(Fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) return "?";
  char host[INET6_ADDRSTRLEN] = {};
  int port = 0;
  if (address.ss_family == AF_INET6) {
    const auto* a = reinterpret_cast<const sockaddr_in6*>(&address);
    inet_ntop(AF_INET6, &a->sin6_addr, host, sizeof(host));
    port = ntohs(a->sin6_port);
  } else if (address.ss_family == AF_INET) {
    const auto* a = reinterpret_cast<const sockaddr_in*>(&address);
    inet_ntop(AF_INET, &a->sin_addr, host, sizeof(host));
    port = ntohs(a->sin_port);
  }
  return std::string(host) + ":" + std::to_string(port);
}


int ListenOn(int Port, const std::string& Bind, int& LocalPort) {
  // One address when the settings name it.
  const std::string& bind = Bind;
  in6_addr bind6{};
  in_addr bind4{};
  std::vector<int> families = {AF_INET6, AF_INET};
  if (!bind.empty()) {
    if (inet_pton(AF_INET, bind.c_str(), &bind4) == 1) {
      families = {AF_INET};
    } else if (inet_pton(AF_INET6, bind.c_str(), &bind6) == 1) {
      families = {AF_INET6};
    } else {
      throw ETCPServerError(Format(_(S_BADBINDADDRESS), bind.c_str()));
    }
  } else {
    bind6 = in6addr_any;
    bind4.s_addr = htonl(INADDR_ANY);
  }
  // All local addresses: IPv6 and IPv4 on one socket where the system has
  // IPv6, IPv4 alone where it has not.
  int error = 0;
  for (const int family : families) {
    const int fd = ::socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
      error = errno;
      continue;
    }
    const int on = 1, off = 0;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
    int bound;
    if (family == AF_INET6) {
      // With IPV6_V6ONLY off the any-address IPv6 socket also takes IPv4 clients, as mapped
      // addresses.
      setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &off, sizeof(off));
      sockaddr_in6 address{};
      address.sin6_family = AF_INET6;
      address.sin6_addr = bind6;
      address.sin6_port = htons(static_cast<uint16_t>(Port));
      bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address));
    } else {
      sockaddr_in address{};
      address.sin_family = AF_INET;
      address.sin_addr = bind4;
      address.sin_port = htons(static_cast<uint16_t>(Port));
      bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address));
    }
    if (bound != 0 || ::listen(fd, SOMAXCONN) != 0) {
      error = errno;
      ::close(fd);
      // Only a missing IPv6 is worth the second try.
      if (family == AF_INET6 && families.size() > 1 &&
          (error == EAFNOSUPPORT || error == EADDRNOTAVAIL))
        continue;
      break;
    }
    sockaddr_storage local{};
    socklen_t length = sizeof(local);
    // With Port 0 the system chooses the port; getsockname reads back the one actually given.
    getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length);
    LocalPort = family == AF_INET6 ? ntohs(reinterpret_cast<sockaddr_in6*>(&local)->sin6_port)
                                    : ntohs(reinterpret_cast<sockaddr_in*>(&local)->sin_port);
    return fd;
  }
  // Reached when every family failed; error holds the last errno, which TcpListenErrorText turns
  // into the user's text.
  throw ETCPServerError(TcpListenErrorText(Port, error));
}

