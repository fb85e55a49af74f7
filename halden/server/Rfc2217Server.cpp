/*
 * Serves the configured COM ports to RFC 2217 clients over TCP. The constructor opens one listener
 * per port and starts an accept thread that polls all of them together with an eventfd. Each
 * connection that passes the access and connection limits gets a session record and its own
 * thread. That thread creates a server object and locks the port on the main thread, begins a raw
 * session on the TPrinterPort, and relays bytes between socket and serial descriptor through
 * TRfc2217Protocol until something ends it; it then unlocks on the main thread. Close wakes the
 * accept thread, shuts the sockets down and waits for the sessions.
 */
#include "halden/server/Rfc2217Server.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <list>
#include <mutex>
#include <thread>

#include "Version.h"
#include "common/logging/Logger.h"
#include "common/text/Intl.h"
#include "halden/link/ComPort.h"
#include "halden/link/SerialLine.h"
#include "halden/server/Halden.h"
#include "halden/server/Rfc2217Protocol.h"
#include "halden/server/Sockets.h"
#include "halden/server/TcpServer.h"

namespace {

using Clock = std::chrono::steady_clock;

// The application name a session shows in the client list and in a lock
// conflict.
constexpr const char* kApplication = "RFC 2217";
// How often the modem signals and line errors of a real port are looked at.
constexpr int kLineCheckMs = 100;
// The longest a write to the client or to the port may stall.
constexpr int kStallMs = 30000;
// The lock time-out keep-alive follows when the time-out itself is off.
constexpr int kDefaultVanishMs = 10000;

// Writes all of Data to a socket; false when the connection is gone.
bool SendAll(int Fd, std::string_view Data) {
  // MSG_NOSIGNAL keeps a closed peer from raising SIGPIPE. A short send loops for the rest and
  // EINTR retries. Any other error, including a send that times out under WatchPeer's SO_SNDTIMEO,
  // gives false.
  std::size_t sent = 0;
  while (sent < Data.size()) {
    const ssize_t n = ::send(Fd, Data.data() + sent, Data.size() - sent, MSG_NOSIGNAL);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    sent += static_cast<std::size_t>(n);
  }
  return true;
}

// Writes all of Data to the non-blocking serial descriptor: 0 or the errno.
int WriteLine(int Fd, std::string_view Data) {
  // One deadline covers the whole write, so all chunks together may take at most kStallMs (30 s).
  const auto deadline = Clock::now() + std::chrono::milliseconds(kStallMs);
  std::size_t done = 0;
  while (done < Data.size()) {
    const ssize_t n = ::write(Fd, Data.data() + done, Data.size() - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
      continue;
    }
    // EAGAIN and a zero-byte write fall through to wait for POLLOUT, bounded by the time left
    // before the deadline.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN) return errno;
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return ETIMEDOUT;
    pollfd p{Fd, POLLOUT, 0};
    const int r = ::poll(&p, 1, static_cast<int>(left));
    // A hang-up or error without POLLOUT is reported as EIO; any other poll result loops back to
    // write, which reports its own error.
    if (r > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL)) && !(p.revents & POLLOUT)) return EIO;
  }
  return 0;
}

// Keep-alive that notices a vanished peer within about LimitMs, and a limit
// on data the peer does not acknowledge.
void WatchPeer(int Fd, int LimitMs) {
  const int on = 1;
  setsockopt(Fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof(on));
  setsockopt(Fd, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof(on));
  // For example, LimitMs 10000 gives seconds 10, idle 5 and interval (10-5)/3 = 1, so a silent
  // peer is found after about 5 + 3·1 = 8 s. Any LimitMs below 3000 is raised to 3 s, which gives
  // idle 1 and interval 1.
  const int seconds = std::max(3, LimitMs / 1000);
  const int idle = std::max(1, seconds / 2);
  const int count = 3;
  const int interval = std::max(1, (seconds - idle) / count);
  setsockopt(Fd, IPPROTO_TCP, TCP_KEEPIDLE, &idle, sizeof(idle));
  setsockopt(Fd, IPPROTO_TCP, TCP_KEEPINTVL, &interval, sizeof(interval));
  setsockopt(Fd, IPPROTO_TCP, TCP_KEEPCNT, &count, sizeof(count));
  // Data the peer does not acknowledge is bounded by the same limit, with a floor of 1 s.
  const unsigned user = static_cast<unsigned>(std::max(LimitMs, 1000));
  setsockopt(Fd, IPPROTO_TCP, TCP_USER_TIMEOUT, &user, sizeof(user));
  timeval limit{kStallMs / 1000, 0};
  setsockopt(Fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof(limit));
}

std::string PortName(int ComNumber) { return "COM" + std::to_string(ComNumber); }

}  // namespace

std::string Rfc2217Refusal(const sockaddr_storage& Peer, const std::string& Host,
                           const TAccessSettings& Access, bool AllowWithSecret, int Total,
                           int FromHost) {
  // The checks run in order: allow list, secret, total connections, connections per host. The
  // first one that fails returns its text, and an empty result admits the connection. An empty
  // allow list admits every network.
  if (!Access.AllowList.empty() &&
      std::none_of(Access.AllowList.begin(), Access.AllowList.end(),
                   [&](const TNetwork& N) { return N.Contains(Peer); }))
    return Host + " is not an allowed client network";
  // When a secret is set, only loopback peers are served unless AllowWithSecret is on.
  if (!Access.Secret.empty() && !AllowWithSecret && !IsLoopback(Peer))
    return "the secret is set and RFC 2217 cannot carry it (Rfc2217\\AllowWithSecret is off)";
  const TServerLimits& limits = Access.Limits;
  // Total and FromHost count the sessions already running, so with MaxConnections 4 and four live
  // sessions the fifth is refused. A limit of 0 means no limit.
  if (limits.MaxConnections > 0 && Total >= limits.MaxConnections)
    return "at most " + std::to_string(limits.MaxConnections) + " connections";
  if (limits.MaxConnectionsPerAddress > 0 && FromHost >= limits.MaxConnectionsPerAddress)
    return "at most " + std::to_string(limits.MaxConnectionsPerAddress) + " connections from " + Host;
  return {};
}

struct TRfc2217Session {
  int Fd = -1;  // guarded by the server's lock; -1 once the thread closed it
  int ComNumber = 0;
  std::string Peer;
  std::string Host;
  std::thread Thread;
  // The session thread sets this last. Reap joins and erases only sessions that have it, and
  // Refusal and ActiveSessions skip them.
  std::atomic<bool> Done{false};
};

class TRfc2217ServerImpl {
 public:
  explicit TRfc2217ServerImpl(TRfc2217Options Options);
  ~TRfc2217ServerImpl();

  void Close();
  int ActiveSessions() const;

  // Holds only the ports whose listener opened; LocalPort reads it.
  std::map<int, int> FLocalPorts;  // COM number -> TCP port listened on
  std::vector<std::string> FProblems;

 private:
  struct TListener {
    int Fd;
    int ComNumber;
  };

  void AcceptLoop();
  std::string Refusal(const sockaddr_storage& Peer, const std::string& Host) const;
  void Serve(TRfc2217Session* Session);
  // The relay; returns why it ended, for the log.
  std::string Relay(TRfc2217Session& Session, THalden& Object, TComPort& Port, int Wake);
  void Reap();

  TRfc2217Options FOptions;
  TLogger FLogger{"TRfc2217Server"};
  TPrinterPortsLink FPorts;
  std::vector<TListener> FListeners;
  int FWake = -1;
  std::thread FAcceptThread;
  mutable std::mutex FLock;
  std::list<std::unique_ptr<TRfc2217Session>> FSessions;
  bool FClosing = false;
};

TRfc2217ServerImpl::TRfc2217ServerImpl(TRfc2217Options Options) : FOptions(std::move(Options)) {
  if (FOptions.Signature.empty()) FOptions.Signature = std::string("Halden ") + VARKON_FILE_VERSION;
  for (const auto& [com, port] : FOptions.Ports) {
    try {
      // A bad COM number or TCP port is thrown and then caught below just like a listen failure,
      // so it lands in FProblems while the other ports still listen.
      if (com < THalden::MinPortNumber || com > THalden::MaxPortNumber)
        throw ETCPServerError(PortName(com) + ": " + _("нет такого COM порта"));
      // Port 0 is accepted only with AnyFreePort; ListenOn then returns the port the system chose
      // in local.
      if (!(FOptions.AnyFreePort && port == 0) && (port < 1 || port > 65535))
        throw ETCPServerError(TcpListenErrorText(port, EINVAL));
      int local = 0;
      const int fd = ListenOn(port, FOptions.Access.BindAddress, local);
      FListeners.push_back({fd, com});
      FLocalPorts[com] = local;
      FLogger.Info("Listening for " + PortName(com) + " on port " + std::to_string(local));
    } catch (const std::exception& e) {
      FProblems.push_back(std::string("RFC 2217, ") + PortName(com) + ": " + e.what());
      FLogger.Error(FProblems.back());
    }
  }
  FWake = eventfd(0, EFD_CLOEXEC);
  // The accept thread starts only when there is at least one listener and the eventfd exists;
  // Close checks joinable, so it also copes with no thread.
  if (!FListeners.empty() && FWake >= 0) FAcceptThread = std::thread([this] { AcceptLoop(); });
}

TRfc2217ServerImpl::~TRfc2217ServerImpl() {
  Close();
  if (FWake >= 0) ::close(FWake);
}

std::string TRfc2217ServerImpl::Refusal(const sockaddr_storage& Peer, const std::string& Host) const {
  int total = 0, fromHost = 0;
  // AcceptLoop calls this under FLock; finished sessions that are not yet reaped are not counted.
  for (const auto& s : FSessions) {
    if (s->Done) continue;
    ++total;
    if (s->Host == Host) ++fromHost;
  }
  return Rfc2217Refusal(Peer, Host, FOptions.Access, FOptions.AllowWithSecret, total, fromHost);
}

void TRfc2217ServerImpl::AcceptLoop() {
  std::vector<pollfd> fds;
  for (const TListener& l : FListeners) fds.push_back({l.Fd, POLLIN, 0});
  // The eventfd is the last entry, so fds.back() is Close's wake-up; any event on it ends the loop
  // before more connections are accepted.
  fds.push_back({FWake, POLLIN, 0});
  for (;;) {
    for (pollfd& p : fds) p.revents = 0;
    if (::poll(fds.data(), fds.size(), -1) < 0) {
      if (errno == EINTR) continue;
      FLogger.Error(std::string("poll: ") + std::strerror(errno));
      return;
    }
    if (fds.back().revents) return;
    for (std::size_t i = 0; i < FListeners.size(); ++i) {
      if (!(fds[i].revents & POLLIN)) continue;
      sockaddr_storage peer{};
      socklen_t length = sizeof(peer);
      const int fd = ::accept4(fds[i].fd, reinterpret_cast<sockaddr*>(&peer), &length, SOCK_CLOEXEC);
      if (fd < 0) {
        // When descriptors or memory run out, the listener stays readable, so the loop waits up to
        // 100 ms, or until Close wakes it, instead of spinning.
        if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
          pollfd wake{FWake, POLLIN, 0};
          ::poll(&wake, 1, 100);
        }
        continue;
      }
      const int com = FListeners[i].ComNumber;
      // Reap takes FLock itself, so it runs before the guard below is taken.
      Reap();
      std::lock_guard<std::mutex> guard(FLock);
      // Once Close has set FClosing, a connection accepted in the meantime is closed and the loop
      // ends.
      if (FClosing) {
        ::close(fd);
        return;
      }
      const std::string host = HostOf(peer);
      if (const std::string why = Refusal(peer, host); !why.empty()) {
        FLogger.Info("Refused the connection from " + host + " to " + PortName(com) + ": " + why);
        ::close(fd);
        continue;
      }
      auto session = std::make_unique<TRfc2217Session>();
      session->Fd = fd;
      session->ComNumber = com;
      session->Peer = PeerName(fd);
      session->Host = host;
      // The thread gets a raw pointer while the list owns the session. Reap erases it only after
      // the thread has set Done and been joined.
      TRfc2217Session* raw = session.get();
      try {
        raw->Thread = std::thread([this, raw] { Serve(raw); });
      } catch (const std::exception& e) {
        FLogger.Error("No thread for the connection from " + raw->Peer, e);
        ::close(fd);
        continue;
      }
      FSessions.push_back(std::move(session));
    }
  }
}

void TRfc2217ServerImpl::Serve(TRfc2217Session* Session) {
  const int fd = Session->Fd;
  const std::string name = PortName(Session->ComNumber);
  FLogger.Info("Connection from " + Session->Peer + " to " + name);
  // The keep-alive follows the lock time-out, so a vanished client is noticed about when the lock
  // would lapse; a time-out of 0 uses kDefaultVanishMs.
  const TLockSettings settings = FPorts->Settings();
  WatchPeer(fd, settings.CloseTimeout > 0 ? settings.CloseTimeout : kDefaultVanishMs);

  std::unique_ptr<THalden> object;
  std::string refused;
  try {
    // The object is created, connected and locks the port on the main thread. A failed LockPort
    // gives its ResultDescription as the refusal, and an exception gives its message.
    InvokeOnMain([&] {
      object = std::make_unique<THalden>(false);
      object->Connect(0, kApplication, Session->Host);
      if (object->LockPort(Session->ComNumber) != E_NOERROR) refused = object->ResultDescription();
    });
  } catch (const std::exception& e) {
    refused = e.what();
  }
  std::string why;
  if (!refused.empty()) {
    why = "the port is busy: " + refused;
  } else {
    // This eventfd is how OnUnlock reaches the relay's poll: an unlock writes 1 to it, and Relay
    // then checks whether it still holds the lock.
    const int wake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    TPrinterPort& port = *object->Port();
    PSerialPort serial;
    try {
      serial = port.BeginRawSession(object->ID(), [wake] {
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t n = ::write(wake, &one, sizeof(one));
      });
    } catch (const std::exception& e) {
      why = std::string("the serial port cannot be opened: ") + e.what();
    }
    if (serial) {
      // The relay needs TComPort's descriptor, so any other kind of serial port ends the session.
      auto* com = dynamic_cast<TComPort*>(serial.get());
      if (!com) {
        why = "the serial port cannot be relayed";
      } else {
        try {
          why = Relay(*Session, *object, *com, wake);
        } catch (const std::exception& e) {
          why = std::string("failed: ") + e.what();
        }
        // RestoreLine is called whether the relay returned or threw, and before EndRawSession lets
        // other clients' commands use the line again.
        com->RestoreLine();
      }
      port.EndRawSession(object->ID());
    }
    ::close(wake);
  }
  FLogger.Info("Connection from " + Session->Peer + " to " + name + " closed: " + why);
  // The lock goes at once; the object's end closes the serial port.
  try {
    // The unlock and the object's destruction also run on the main thread; Close keeps that thread
    // processing events so this step completes during shutdown.
    InvokeOnMain([&] {
      if (object) object->UnlockPort();
      object.reset();
    });
  } catch (const std::exception& e) {
    FLogger.Error("Releasing the session of " + Session->Peer + " failed", e);
  }
  {
    // Fd is cleared under FLock, the lock Close holds while it shuts sockets down, so Close never
    // shuts down a descriptor number this thread has already closed.
    std::lock_guard<std::mutex> guard(FLock);
    ::close(fd);
    Session->Fd = -1;
  }
  // Done comes last: once it is set, Reap may join this thread and delete the session.
  Session->Done = true;
}

std::string TRfc2217ServerImpl::Relay(TRfc2217Session& Session, THalden& Object, TComPort& Port,
                                      int Wake) {
  const int sock = Session.Fd;
  const int line = Port.Descriptor();
  if (line < 0) return "the serial port is closed";
  // Input left over from before the session is dropped, so the client sees only bytes that arrive
  // after it connected.
  Port.DiscardInput();
  TSerialLine serialLine(line);
  TRfc2217Protocol protocol(serialLine, FOptions.Signature);
  if (!SendAll(sock, protocol.Greeting())) return "the client is gone";
  TPrinterPort& port = *Object.Port();
  const int id = Object.ID();

  auto lastActivity = Clock::now();
  auto lastCheck = lastActivity;
  std::string toPort;
  char buffer[16 * 1024];
  for (;;) {
    // The settings are read again on every pass, so a change to the lock time-out applies to a
    // running session.
    const TLockSettings settings = FPorts->Settings();
    // With AutoPortClose on and a positive CloseTimeout, the session ends after that long with no
    // bytes in either direction. For example, with CloseTimeout 10000 and the last byte 7 s ago,
    // poll waits at most 3000 ms.
    const bool idleLimit = settings.AutoPortClose && settings.CloseTimeout > 0;
    long long timeout = -1;
    const auto now = Clock::now();
    if (idleLimit) {
      const long long left =
          settings.CloseTimeout -
          std::chrono::duration_cast<std::chrono::milliseconds>(now - lastActivity).count();
      if (left <= 0) return "idle for the lock time-out";
      timeout = left;
    }
    // Modem lines or a line-state mask cap the wait at 100 ms, so CheckLineState stays on time
    // even when no bytes flow.
    if (serialLine.HasModemLines() || protocol.LineStateMask() != 0)
      timeout = timeout < 0 ? kLineCheckMs : std::min<long long>(timeout, kLineCheckMs);
    pollfd fds[3] = {{sock, POLLIN, 0},
                     {line, static_cast<short>(protocol.Suspended() ? 0 : POLLIN), 0},
                     {Wake, POLLIN, 0}};
    const int ready = ::poll(fds, 3, static_cast<int>(timeout));
    if (ready < 0) {
      if (errno == EINTR) continue;
      return std::string("poll: ") + std::strerror(errno);
    }
    // Reading the counter clears it. The relay ends only if this object no longer holds the lock,
    // so a wake that leaves the lock in place changes nothing.
    if (fds[2].revents) {
      uint64_t count;
      [[maybe_unused]] const ssize_t n = ::read(Wake, &count, sizeof(count));
      if (!port.Locked() || port.LockerID() != id) return "the port was unlocked";
    }
    if (fds[1].revents) {
      const ssize_t n = ::read(line, buffer, sizeof(buffer));
      if (n > 0) {
        protocol.FromPort(std::string_view(buffer, static_cast<std::size_t>(n)));
        lastActivity = Clock::now();
      } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
        Port.LineFailed("ReadFile", n == 0 ? EIO : errno);
        return "the serial port failed";
      }
    }
    if (fds[0].revents) {
      const ssize_t n = ::recv(sock, buffer, sizeof(buffer), 0);
      if (n == 0) return "closed by the client";
      if (n < 0 && errno != EAGAIN && errno != EINTR)
        return std::string("the connection failed: ") + std::strerror(errno);
      if (n > 0) {
        lastActivity = Clock::now();
        // Bytes that came before a telnet error are written to the line before the error ends the
        // session.
        toPort.clear();
        const bool readable =
            protocol.FromClient(std::string_view(buffer, static_cast<std::size_t>(n)), toPort);
        if (!toPort.empty()) {
          if (const int err = WriteLine(line, toPort); err != 0) {
            Port.LineFailed("WriteFile", err);
            return "the serial port failed";
          }
        }
        if (!readable) {
          // The pending answers are sent once more, as far as they go, before the connection
          // closes; the result is not checked.
          SendAll(sock, protocol.TakeOutput());
          return "unreadable telnet from the client: " + protocol.Error();
        }
      }
    }
    // CheckLineState runs at most once every 100 ms, however often poll returns.
    if (Clock::now() - lastCheck >= std::chrono::milliseconds(kLineCheckMs)) {
      protocol.CheckLineState();
      lastCheck = Clock::now();
    }
    // Answers, port data and notifications are sent once per pass; a failed send, including a
    // stall of 30 s, ends the session.
    if (protocol.HasOutput() && !SendAll(sock, protocol.TakeOutput()))
      return "the client does not take its data";
  }
}

// Only threads that have set Done are joined; they take FLock no more, so joining while holding it
// cannot block.
void TRfc2217ServerImpl::Reap() {
  std::lock_guard<std::mutex> guard(FLock);
  for (auto it = FSessions.begin(); it != FSessions.end();) {
    if ((*it)->Done) {
      (*it)->Thread.join();
      it = FSessions.erase(it);
    } else {
      ++it;
    }
  }
}

int TRfc2217ServerImpl::ActiveSessions() const {
  std::lock_guard<std::mutex> guard(FLock);
  return static_cast<int>(std::count_if(FSessions.begin(), FSessions.end(),
                                        [](const auto& s) { return !s->Done; }));
}

// Accepting stops first so that no new session can appear; then the listeners close, and each live
// socket is shut down so its relay sees the connection end.
void TRfc2217ServerImpl::Close() {
  if (FAcceptThread.joinable()) {
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = ::write(FWake, &one, sizeof(one));
    FAcceptThread.join();
  }
  for (const TListener& l : FListeners) ::close(l.Fd);
  FListeners.clear();
  {
    std::lock_guard<std::mutex> guard(FLock);
    FClosing = true;
    for (const auto& s : FSessions)
      if (s->Fd >= 0) ::shutdown(s->Fd, SHUT_RDWR);
  }
  // The sessions release their objects on the main thread (this one).
  while (ActiveSessions() > 0) ProcessEventsBriefly();
  // Every session is Done at this point, so this joins all remaining threads.
  Reap();
}

TRfc2217Server::TRfc2217Server(TRfc2217Options Options)
    : FImpl(std::make_unique<TRfc2217ServerImpl>(std::move(Options))) {}

TRfc2217Server::~TRfc2217Server() = default;

// Returns 0 for a COM number that has no listener.
int TRfc2217Server::LocalPort(int ComNumber) const {
  const auto it = FImpl->FLocalPorts.find(ComNumber);
  return it == FImpl->FLocalPorts.end() ? 0 : it->second;
}

const std::vector<std::string>& TRfc2217Server::Problems() const { return FImpl->FProblems; }

int TRfc2217Server::ActiveSessions() const { return FImpl->ActiveSessions(); }

void TRfc2217Server::Close() { FImpl->Close(); }
