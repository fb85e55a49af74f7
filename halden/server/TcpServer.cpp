/*
 * Runs Halden's TCP JSON-RPC dispatcher. TSocketDispatcherImpl listens, accepts on one thread and
 * serves each accepted connection on a thread of its own; TTCPServer starts, stops and moves it as
 * the settings ask. A connection reads newline-ended request lines, hands each to a
 * TJsonRpcSession whose calls go to the main thread through InvokeOnMain, and writes the answers
 * back. The connection list and each connection's descriptor are shared by the accept thread, the
 * connection threads and Close under FLock. Close runs on the main thread and keeps processing
 * events until the connection threads have released their objects.
 */
#include "halden/server/TcpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <exception>
#include <limits>
#include <list>
#include <mutex>
#include <thread>

#include "common/logging/Logger.h"
#include "common/text/Format.h"
#include "common/text/Intl.h"
#include "halden/server/Halden.h"
#include "halden/server/Sockets.h"

namespace {

constexpr const char* S_CLIENTSCONNECTED =
    N_("К серверу подключены клиенты и они будут отключены.\nВы уверены ?");
constexpr const char* S_CLOSETIMEOUT = N_("Истек таймаут. Не удается закрыть COM вызов");
constexpr const char* S_BADTCPPORT =
    N_("Недопустимый номер порта TCP: %d (допустимо от 1 до 65535)");
constexpr const char* S_TCPPORTPRIVILEGED =
    N_("Не удается открыть порт TCP %d: для портов ниже 1024 нужны права администратора");
constexpr const char* S_TCPPORTFAILED = N_("Не удается открыть порт TCP %d: %s");
// A tray Halden and the Halden service started on the same port: the second
// one says who most likely holds it.
constexpr const char* S_TCPPORTINUSE =
    N_("Не удается открыть порт TCP %d: его уже занимает другая программа (например, другой "
       "Halden: служба halden или Halden в области уведомлений). Остановите её или выберите "
       "другой порт");

using varkon::Format;

std::string SystemError(int Error) {
  char buffer[256];
  // The GNU strerror_r returns the text, which need not be in the buffer.
  return strerror_r(Error, buffer, sizeof(buffer));
}

// Writes all of Data; fails when the connection is gone.
void SendAll(int Fd, const std::string& Data) {
  std::size_t sent = 0;
  while (sent < Data.size()) {
    // MSG_NOSIGNAL turns a vanished client into an EPIPE error rather than a SIGPIPE. With the
    // SO_SNDTIMEO that Serve sets, a client that stops reading makes send fail after that time,
    // and the throw ends the connection.
    const ssize_t n = ::send(Fd, Data.data() + sent, Data.size() - sent, MSG_NOSIGNAL);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw std::runtime_error("send: " + SystemError(errno));
    }
    sent += static_cast<std::size_t>(n);
  }
}

}  // namespace

std::string TcpListenErrorText(int Port, int Error) {
  // Only ports below 1024 get the privilege text: EACCES on port 80 gives it, EACCES on port 8080
  // gives the general text with the system's reason.
  if ((Error == EACCES || Error == EPERM) && Port > 0 && Port < 1024)
    return Format(_(S_TCPPORTPRIVILEGED), Port);
  if (Error == EADDRINUSE) return Format(_(S_TCPPORTINUSE), Port);
  return Format(_(S_TCPPORTFAILED), Port, SystemError(Error).c_str());
}

// One accepted connection and its thread.
struct TConnection {
  // Close shuts down only descriptors that are still 0 or more, so it never touches a number Serve
  // has already closed.
  int Fd = -1;  // guarded by the dispatcher's lock; -1 once the thread closed it
  std::thread Thread;
  // Set last by Serve; a Done connection no longer counts toward the caps, and Reap may join its
  // thread.
  std::atomic<bool> Done{false};
  std::string Peer;
  // Made by HostOf, so a mapped IPv4 client matches its plain IPv4 form for the per-address cap.
  std::string Host;  // the remote address, for the cap per address
  bool Trusted = false;  // from this computer (loopback)
};

// Sends one line to a connection that is about to be closed, without waiting
// for a client that does not read.
void SendRefusal(int Fd, const std::string& Line) {
  const std::string data = Line + "\n";
  // MSG_DONTWAIT drops the line rather than blocking the accept thread on a full send buffer; the
  // result is ignored because the socket is closed next.
  [[maybe_unused]] const ssize_t n = ::send(Fd, data.data(), data.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
}

class TSocketDispatcherImpl {
 public:
  TSocketDispatcherImpl(int Port, TDispatcherOptions Options);
  ~TSocketDispatcherImpl();

  void Close(int LimitMs);
  int ActiveConnections() const;

  const int FPort;
  int FLocalPort = 0;

 private:
  void Listen();
  void StopAccepting();
  void AcceptLoop();
  void Serve(TConnection* Connection);
  // Joins the threads that have ended; returns whether all have.
  bool Reap();
  // The error line for a connection that may not be served, or nothing.
  // Called under FLock.
  std::string Refusal(const sockaddr_storage& Peer, const std::string& Host) const;

  TDispatcherOptions FOptions;
  TLogger FLogger{"TSocketDispatcher"};
  int FListen = -1;
  int FWake = -1;  // eventfd that ends the accept thread
  std::thread FAcceptThread;
  mutable std::mutex FLock;
  // A list of unique_ptr keeps each TConnection at its address while others are erased, which the
  // raw pointer held by its thread needs.
  std::list<std::unique_ptr<TConnection>> FConnections;
  bool FClosing = false;
};

TSocketDispatcherImpl::TSocketDispatcherImpl(int Port, TDispatcherOptions Options)
    : FPort(Port), FOptions(std::move(Options)) {
  if (!FOptions.Factory) FOptions.Factory = TJsonRpcSession::DefaultFactory();
  if (!FOptions.LiveObjects) FOptions.LiveObjects = [] { return THalden::ObjectCount(); };
  // Port 0 passes only with AnyFreePort; the system then chooses the port, and FLocalPort tells
  // which.
  const bool anyPort = FOptions.AnyFreePort && Port == 0;
  if (!anyPort && (Port < 1 || Port > 65535)) throw ETCPServerError(Format(_(S_BADTCPPORT), Port));
  Listen();
  // The eventfd comes after the socket, and its failure closes the socket itself, since no
  // destructor runs for a constructor that throws.
  FWake = eventfd(0, EFD_CLOEXEC);
  if (FWake < 0) {
    const int error = errno;
    ::close(FListen);
    throw ETCPServerError(Format(_(S_TCPPORTFAILED), FPort, SystemError(error).c_str()));
  }
  // The accept thread starts last, once both descriptors it polls exist.
  FAcceptThread = std::thread([this] { AcceptLoop(); });
  FLogger.Info("Listening on port " + std::to_string(FLocalPort));
}

TSocketDispatcherImpl::~TSocketDispatcherImpl() {
  try {
    // With -1, Close waits for every connection thread without a limit and without waiting for
    // live objects; anything thrown is dropped, since a destructor must not throw.
    Close(-1);
  } catch (...) {
  }
  ::close(FWake);
}

void TSocketDispatcherImpl::Listen() {
  FListen = ListenOn(FPort, FOptions.Access.BindAddress, FLocalPort);
}

void TSocketDispatcherImpl::AcceptLoop() {
  for (;;) {
    pollfd fds[2] = {{FListen, POLLIN, 0}, {FWake, POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      FLogger.Error("poll: " + SystemError(errno));
      return;
    }
    // A wake-up wins over pending connections, which are then never accepted.
    if (fds[1].revents) return;
    if (!(fds[0].revents & POLLIN)) continue;
    sockaddr_storage peer{};
    socklen_t peerLength = sizeof(peer);
    const int fd = ::accept4(FListen, reinterpret_cast<sockaddr*>(&peer), &peerLength, SOCK_CLOEXEC);
    if (fd < 0) {
      // Out of descriptors or memory: wait a little instead of spinning.
      if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
        // The pause waits on FWake, so a stop still ends it at once; any other accept error is
        // simply retried.
        pollfd wake{FWake, POLLIN, 0};
        ::poll(&wake, 1, 100);
      }
      continue;
    }
    const int on = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof(on));
    // Reap takes FLock itself, so it must run before the guard below; the mutex is not recursive.
    Reap();
    // The guard lasts for the rest of this pass, so a new Serve thread, which reads its Fd under
    // FLock, waits until its connection is in the list.
    std::lock_guard<std::mutex> guard(FLock);
    if (FClosing) {
      ::close(fd);
      return;
    }
    const std::string host = HostOf(peer);
    if (const std::string refusal = Refusal(peer, host); !refusal.empty()) {
      FLogger.Info("Refused the connection from " + host + ": " + refusal);
      SendRefusal(fd, refusal);
      ::close(fd);
      continue;
    }
    auto connection = std::make_unique<TConnection>();
    connection->Fd = fd;
    connection->Peer = PeerName(fd);
    connection->Host = host;
    connection->Trusted = IsLoopback(peer);
    TConnection* raw = connection.get();
    try {
      // If the thread cannot be made, the unique_ptr frees the connection at continue, and only
      // the socket needs closing.
      raw->Thread = std::thread([this, raw] { Serve(raw); });
    } catch (const std::exception& e) {
      FLogger.Error("No thread for the connection from " + raw->Peer, e);
      ::close(fd);
      continue;
    }
    FConnections.push_back(std::move(connection));
  }
}

void TSocketDispatcherImpl::Serve(TConnection* Connection) {
  int fd;
  {
    std::lock_guard<std::mutex> guard(FLock);
    fd = Connection->Fd;
  }
  FLogger.Info("Connection from " + Connection->Peer);
  const TAccessSettings& access = FOptions.Access;
  const TServerLimits& limits = access.Limits;
  TJsonRpcSession::TPolicy policy;
  policy.Secret = access.Secret;
  policy.Trusted = Connection->Trusted;
  policy.MaxObjects = limits.MaxObjectsPerConnection;
  TJsonRpcSession session(FOptions.Factory, InvokeOnMain, policy);
  const auto& times = FOptions.Times;
  // WaitLimit, clamped to 1 to INT_MAX ms, is the poll interval and bounds how late the idle check
  // runs: with 1000 ms an idle time-out is noticed up to a second late.
  const int waitMs = static_cast<int>(
      std::clamp<long long>(times.WaitLimit.count(), 1, std::numeric_limits<int>::max()));
  // A client that stops reading its answers cannot hold the thread for
  // longer than a line may take.
  if (limits.LineTimeout.count() > 0) {
    timeval limit{};
    // e.g. a LineTimeout of 2500 ms gives 2 s and 500000 µs.
    limit.tv_sec = static_cast<time_t>(limits.LineTimeout.count() / 1000);
    limit.tv_usec = static_cast<suseconds_t>((limits.LineTimeout.count() % 1000) * 1000);
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof(limit));
  }
  auto lastActivity = std::chrono::steady_clock::now();
  // When the line now arriving began (while one is arriving); it must be
  // whole within LineTimeout.
  bool lineArriving = false;
  auto lineStart = lastActivity;
  TJsonRpcLines lines(limits.MaxLineBytes);
  char buffer[64 * 1024];
  try {
    for (;;) {
      int pollMs = waitMs;
      // Example: LineTimeout 5000 ms, a line begun 4200 ms ago and an interval of 1000 ms leave
      // 800 ms, so the poll waits 800 ms; at 0 or less the client gets the limit error and is
      // closed.
      if (lineArriving && limits.LineTimeout.count() > 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            lineStart + limits.LineTimeout - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
          SendAll(fd, JsonRpc::ErrorWithoutId(
                          JsonRpc::LimitReached,
                          "Limit reached: a request line must arrive within " +
                              std::to_string(limits.LineTimeout.count()) + " ms") +
                          "\n");
          FLogger.Info("Line not finished in time, closing the connection from " +
                       Connection->Peer);
          break;
        }
        pollMs = static_cast<int>(std::min<long long>(pollMs, left.count()));
      }
      pollfd p{fd, POLLIN, 0};
      const int ready = ::poll(&p, 1, pollMs);
      if (ready < 0) {
        if (errno == EINTR) continue;
        break;
      }
      if (ready == 0) {
        if (std::chrono::steady_clock::now() - lastActivity > times.IdleTimeout) {
          FLogger.Info("Idle time-out, closing the connection from " + Connection->Peer);
          break;
        }
        continue;
      }
      const ssize_t n = ::recv(fd, buffer, sizeof(buffer), 0);
      if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
      // recv gives 0 when the peer closes or when Close has shut the socket down; either, or any
      // other error, ends the loop.
      if (n <= 0) break;
      lastActivity = std::chrono::steady_clock::now();
      // The first bytes after a finished line start the new line's clock.
      if (!lineArriving) {
        lineArriving = true;
        lineStart = lastActivity;
      }
      lines.Append(std::string_view(buffer, static_cast<std::size_t>(n)));
      bool ended = false;
      // Every complete line in the buffer is handled in order; a line the session gives no
      // response for sends nothing.
      while (const auto line = lines.Next()) {
        ended = true;
        const auto response = session.Handle(*line);
        if (response) SendAll(fd, *response + "\n");
      }
      // Checked after the complete lines are answered, so the requests before an over-long line
      // still get their answers.
      if (lines.TooLong()) {
        SendAll(fd, JsonRpc::LineTooLongResponse(limits.MaxLineBytes) + "\n");
        FLogger.Info("Line too long, closing the connection from " + Connection->Peer);
        break;
      }
      // Taken again after handling, so time spent in slow calls does not count toward the idle
      // time-out.
      lastActivity = std::chrono::steady_clock::now();
      // A line that ended here lets the next one start its own time; a line
      // still arriving keeps the time it started with.
      lineArriving = lines.Partial();
      if (ended) lineStart = lastActivity;
    }
  } catch (const std::exception& e) {
    // Any throw, such as a failed SendAll, ends only this connection; the cleanup below still
    // runs.
    FLogger.Error("Connection from " + Connection->Peer + " failed", e);
  }
  // The client's objects go with its connection.
  try {
    // It runs even after a failure; while it does, Close keeps processing the main thread's
    // events.
    session.ReleaseAll();
  } catch (const std::exception& e) {
    FLogger.Error("Releasing the objects of " + Connection->Peer + " failed", e);
  }
  {
    // Closing and setting -1 under FLock keeps Close from shutting down a descriptor number the
    // system may already have given to a new socket.
    std::lock_guard<std::mutex> guard(FLock);
    ::close(fd);
    Connection->Fd = -1;
  }
  FLogger.Info("Connection from " + Connection->Peer + " closed");
  // Done comes last, once the socket is closed and the objects released, so Reap joins only a
  // thread that has nothing left to do but return.
  Connection->Done = true;
}

std::string TSocketDispatcherImpl::Refusal(const sockaddr_storage& Peer,
                                           const std::string& Host) const {
  const TAccessSettings& access = FOptions.Access;
  // An empty allow list admits everyone; otherwise the peer must fall in at least one of the
  // networks.
  if (!access.AllowList.empty() &&
      std::none_of(access.AllowList.begin(), access.AllowList.end(),
                   [&](const TNetwork& N) { return N.Contains(Peer); }))
    return JsonRpc::ErrorWithoutId(JsonRpc::AccessDenied,
                                   "Access denied: " + Host + " is not an allowed client network");
  // Only connections not yet Done count, and the new one is not in the list, hence >=: with
  // MaxConnections 3 and three live connections the fourth is refused. A cap of 0 or less is no
  // cap.
  int total = 0, fromHost = 0;
  for (const auto& c : FConnections) {
    if (c->Done) continue;
    ++total;
    if (c->Host == Host) ++fromHost;
  }
  const TServerLimits& limits = access.Limits;
  if (limits.MaxConnections > 0 && total >= limits.MaxConnections)
    return JsonRpc::ErrorWithoutId(JsonRpc::LimitReached,
                                   "Limit reached: at most " +
                                       std::to_string(limits.MaxConnections) + " connections");
  if (limits.MaxConnectionsPerAddress > 0 && fromHost >= limits.MaxConnectionsPerAddress)
    return JsonRpc::ErrorWithoutId(JsonRpc::LimitReached,
                                   "Limit reached: at most " +
                                       std::to_string(limits.MaxConnectionsPerAddress) +
                                       " connections from " + Host);
  return {};
}

bool TSocketDispatcherImpl::Reap() {
  std::lock_guard<std::mutex> guard(FLock);
  bool all = true;
  // Done threads are joined and erased; an empty list gives true.
  for (auto it = FConnections.begin(); it != FConnections.end();) {
    if ((*it)->Done) {
      (*it)->Thread.join();
      it = FConnections.erase(it);
    } else {
      all = false;
      ++it;
    }
  }
  return all;
}

int TSocketDispatcherImpl::ActiveConnections() const {
  std::lock_guard<std::mutex> guard(FLock);
  return static_cast<int>(std::count_if(FConnections.begin(), FConnections.end(),
                                        [](const auto& c) { return !c->Done; }));
}

void TSocketDispatcherImpl::StopAccepting() {
  if (FAcceptThread.joinable()) {
    // The write makes the accept thread's poll return; after the join the listening socket is
    // closed. A second call finds nothing left to do.
    const uint64_t one = 1;
    if (::write(FWake, &one, sizeof(one)) < 0) FLogger.Error("eventfd: " + SystemError(errno));
    FAcceptThread.join();
  }
  if (FListen >= 0) {
    ::close(FListen);
    FListen = -1;
    FLogger.Info("Stopped listening on port " + std::to_string(FLocalPort));
  }
}

// Below 0, LimitMs waits for the threads alone; at 0 or more it also waits until LiveObjects() is
// 0, and throws the time-out text once LimitMs has passed.
void TSocketDispatcherImpl::Close(int LimitMs) {
  StopAccepting();
  bool hadConnections;
  {
    std::lock_guard<std::mutex> guard(FLock);
    FClosing = true;
    hadConnections = std::any_of(FConnections.begin(), FConnections.end(),
                                 [](const auto& c) { return !c->Done; });
    // Wakes each connection thread: its read ends, it releases its objects.
    for (const auto& c : FConnections)
      if (c->Fd >= 0) ::shutdown(c->Fd, SHUT_RDWR);
  }
  // Without live connections nothing is waited for, not even live objects.
  if (!hadConnections) {
    Reap();
    return;
  }
  // The threads release their objects on the main thread (this one), so it
  // keeps processing events while it waits.
  const auto start = std::chrono::steady_clock::now();
  for (;;) {
    const bool threadsDone = Reap();
    if (threadsDone && (LimitMs < 0 || FOptions.LiveObjects() == 0)) return;
    if (LimitMs >= 0 &&
        std::chrono::steady_clock::now() - start > std::chrono::milliseconds(LimitMs))
      throw ETCPServerError(_(S_CLOSETIMEOUT));
    ProcessEventsBriefly();
  }
}

TSocketDispatcher::TSocketDispatcher(int Port, TDispatcherOptions Options)
    : FImpl(std::make_unique<TSocketDispatcherImpl>(Port, std::move(Options))) {}

TSocketDispatcher::~TSocketDispatcher() = default;

int TSocketDispatcher::Port() const {
  return FImpl->FPort;
}

int TSocketDispatcher::LocalPort() const {
  return FImpl->FLocalPort;
}

int TSocketDispatcher::ActiveConnections() const {
  return FImpl->ActiveConnections();
}

void TSocketDispatcher::Close(int LimitMs) {
  FImpl->Close(LimitMs);
}

TTCPServer::TTCPServer(TAsk Ask, TDispatcherOptions Options)
    : FAsk(std::move(Ask)), FOptions(std::move(Options)) {}

TTCPServer::~TTCPServer() {
  // Resetting FServer runs its dispatcher's Close(-1), which waits for its connections; the
  // dispatchers left in FClosing then go the same way.
  FServer.reset();
  FClosing.clear();
}

int TTCPServer::LocalPort() const {
  return FServer ? FServer->LocalPort() : 0;
}

int TTCPServer::ActiveConnections() const {
  return FServer ? FServer->ActiveConnections() : 0;
}

bool TTCPServer::Update() {
  // Enabled and already running on the wanted port: nothing changes, and an earlier error is
  // forgotten.
  if (FServer && FEnabled && FServer->Port() == FPort) {
    FLastError.clear();
    return true;
  }
  if (FServer) {
    // With clients connected, stopping needs the user's yes; without an FAsk it is refused.
    if (FServer->ActiveConnections() > 0 && !(FAsk && FAsk(_(S_CLIENTSCONNECTED)))) return false;
    try {
      // A close that timed out leaves the old dispatcher in FClosing and FServer empty; the error
      // is kept, no new listener starts in this call, and the call still counts as done.
      Stop();
    } catch (const ETCPServerError& e) {
      FLastError = e.what();
      return true;
    }
  }
  FLastError.clear();
  // Start keeps its failure in FLastError, so this returns true even when nothing is listening.
  if (FEnabled) Start();
  return true;
}

// Example: running on 211 and asked for 212 while the user keeps the clients, Update() refuses,
// and FEnabled and FPort go back to true and 211 with the dispatcher untouched.
bool TTCPServer::Update(bool AEnabled, int APort) {
  const bool oldEnabled = FEnabled;
  const int oldPort = FPort;
  FEnabled = AEnabled;
  FPort = APort;
  if (Update()) return true;
  FEnabled = oldEnabled;
  FPort = oldPort;
  return false;
}

void TTCPServer::Start() {
  try {
    // make_unique throws before the assignment, so FServer stays empty on failure.
    FServer = std::make_unique<TSocketDispatcher>(FPort, FOptions);
  } catch (const std::exception& e) {
    FLastError = e.what();
  }
}

void TTCPServer::Stop() {
  // Listeners left over from an earlier stop go once their threads ended.
  std::erase_if(FClosing, [](const auto& s) { return s->ActiveConnections() == 0; });
  if (!FServer) return;
  // FServer is emptied first, so it stays empty even when Close throws; the unfinished dispatcher
  // waits in FClosing for a later Stop or the destructor.
  std::unique_ptr<TSocketDispatcher> server = std::move(FServer);
  try {
    server->Close();
  } catch (...) {
    FClosing.push_back(std::move(server));
    throw;
  }
}
