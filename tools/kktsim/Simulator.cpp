/*
 * Runs a simulated KKT device behind as many as three endpoints: a pseudo-terminal registered in
 * the port map under a COM number, a loopback TCP listener whose connections each get their own
 * standard-protocol link, and a UDP announcer that sends the device's serial number and TCP port.
 * Commands from every endpoint go through Execute, which calls the device and then writes the
 * printed tape lines and, if configured, tape images. Run is a single poll loop that serves each
 * source, forgets half-read frames after a second of silence, closes idle connections and returns
 * once StopFd signals. Cleanup releases the port map entry and closes the descriptors, from the
 * destructor or from a constructor that failed.
 */
#include "tools/kktsim/Simulator.h"
#include "tools/kktsim/TapeImages.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <QVariant>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "common/config/PortMap.h"
#include "common/text/Intl.h"
#include "tessel/Codec.h"
#include "tessel/CommandTable.h"

namespace {

using Clock = std::chrono::steady_clock;

// The device's administrator, who may write its tables.
constexpr std::uint32_t kAdministratorPassword = 30;
// A frame cut off for this long is forgotten.
constexpr auto kIdleAfter = std::chrono::milliseconds(1000);
// More TCP connections at once are refused (the device's own limit is lower).
constexpr std::size_t kMaxConnections = 16;
constexpr auto kAnnounceEvery = std::chrono::seconds(1);

// What failed, then the system's reason.
[[noreturn]] void Fail(const std::string& What, int Error) {
  throw ESimulatorError(What + ": " + std::strerror(Error));
}

std::string Format(const char* Format, const std::string& What) {
  char text[1024];
  // snprintf cuts the result to 1023 characters.
  std::snprintf(text, sizeof text, Format, What.c_str());
  return text;
}

// Loops until all of Data is written, or until an error or a zero-byte write abandons the rest
// without notice. send comes first so MSG_NOSIGNAL keeps a closed socket from raising SIGPIPE; a
// descriptor that is no socket fails with ENOTSOCK and is written with write instead, retried on
// each pass.
void WriteAll(int Fd, std::string_view Data) {
  while (!Data.empty()) {
    const ssize_t n = ::send(Fd, Data.data(), Data.size(), MSG_NOSIGNAL);
    if (n < 0 && errno == ENOTSOCK) {
      // A pseudo-terminal or a file.
      const ssize_t w = ::write(Fd, Data.data(), Data.size());
      if (w < 0 && errno == EINTR) continue;
      if (w < 0 && errno == EAGAIN) {
        // A full non-blocking descriptor gets up to a second to make room, then the write is tried
        // again, with no limit on retries.
        pollfd p{Fd, POLLOUT, 0};
        ::poll(&p, 1, 1000);
        continue;
      }
      if (w <= 0) return;
      Data.remove_prefix(static_cast<std::size_t>(w));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) {
      pollfd p{Fd, POLLOUT, 0};
      ::poll(&p, 1, 1000);
      continue;
    }
    if (n <= 0) return;  // the other end is gone; its reads will tell it
    Data.remove_prefix(static_cast<std::size_t>(n));
  }
}

// Rates not listed give B0, which matches only a line set to speed 0.
speed_t SpeedOf(int Rate) {
  switch (Rate) {
    case 2400:
      return B2400;
    case 4800:
      return B4800;
    case 9600:
      return B9600;
    case 19200:
      return B19200;
    case 38400:
      return B38400;
    case 57600:
      return B57600;
    case 115200:
      return B115200;
    case 230400:
      return B230400;
    case 460800:
      return B460800;
    case 921600:
      return B921600;
    default:
      return B0;
  }
}

}  // namespace

// ListenTcp runs first because it writes the device's tables, and OpenPty runs last so the port
// map entry is claimed only after the other endpoints opened.
TSimulator::TSimulator(const TSimOptions& Options, tessel::PKktDevice Device, int TapeFd)
    : FOptions(Options), FDevice(std::move(Device)), FTapeFd(TapeFd) {
  try {
    if (FOptions.TcpPort >= 0) ListenTcp();
    if (FOptions.Announce) OpenAnnouncer();
    if (FOptions.ComNumber > 0) OpenPty();
    if (!FOptions.TapeImages.empty()) FDevice->KeepDocuments(true);
  } catch (...) {
    // A constructor that throws never reaches the destructor, so whatever opened so far is closed
    // here.
    Cleanup();
    throw;
  }
  // Emits whatever the table writes in ListenTcp printed.
  FlushTape();
}

TSimulator::~TSimulator() {
  Cleanup();
}

void TSimulator::Cleanup() {
  // Only an entry that OpenPty actually claimed is released, restoring the entry it replaced.
  if (FRegistered) {
    FRegistered = false;
    try {
      ReleasePortMapEntry(FOptions.ComNumber, FOldEntry, FSlavePath);
    } catch (const EPortMapError& E) {
      std::fprintf(stderr, "kktsim: %s\n", E.what());
    }
  }
  for (TConnection& C : FConnections) ::close(C.Fd);
  FConnections.clear();
  // Each descriptor is reset to -1, so running Cleanup again closes nothing twice.
  for (int* Fd : {&FMaster, &FSlave, &FListener, &FUdp}) {
    if (*Fd >= 0) ::close(*Fd);
    *Fd = -1;
  }
}

// Every endpoint's commands come through here, so printed output reaches the tape right after each
// command.
std::string TSimulator::Execute(const std::string& Command) {
  std::string Answer = FDevice->Execute(Command);
  FlushTape();
  return Answer;
}

void TSimulator::FlushTape() {
  for (const std::string& Line : FDevice->TakePrinted()) WriteAll(FTapeFd, Line + "\n");
  if (FOptions.TapeImages.empty()) return;
  for (const tessel::TPrintedDocument& Document : FDevice->TakeDocuments()) {
    QString Why;
    // A failed image write is reported on stderr and does not stop the simulator.
    if (!WriteTapeImage(QString::fromStdString(FOptions.TapeImages), Document, Why))
      std::fprintf(stderr, "%s\n", Why.toLocal8Bit().constData());
  }
}

// Writes Value into row 1 of the given table and field with the administrator password. The second
// answer byte is the device's error code; a nonzero code or a too-short answer throws, reporting
// the code or -1.
void TSimulator::WriteTable(int Table, int Field, long long Value) {
  const tessel::TCommandDef& Def = *tessel::FindCommand(tessel::cmd::kWriteTable);
  tessel::TFieldValues Request(Def.Request);
  Request.Set("Table", QVariant::fromValue<qulonglong>(static_cast<qulonglong>(Table)));
  Request.Set("Row", QVariant::fromValue<qulonglong>(1));
  Request.Set("Field", QVariant::fromValue<qulonglong>(static_cast<qulonglong>(Field)));
  Request.Set("Integer", QVariant::fromValue<qulonglong>(static_cast<qulonglong>(Value)));
  const std::string Answer = Execute(tessel::EncodeRequest(Def, kAdministratorPassword, Request));
  if (Answer.size() < 2 || Answer[1] != 0) {
    char text[256];
    std::snprintf(text, sizeof text,
                  _("Не удается записать таблицу %d, поле %d устройства (ошибка %d)"), Table, Field,
                  Answer.size() < 2 ? -1 : static_cast<unsigned char>(Answer[1]));
    throw ESimulatorError(text);
  }
}

std::string TSimulator::Announcement() {
  const tessel::TCommandDef& Def = *tessel::FindCommand(tessel::cmd::kSerialNumber);
  const std::string Answer = Execute(
      tessel::EncodeRequest(Def, kAdministratorPassword, tessel::TFieldValues(Def.Request)));
  QString Serial;
  try {
    const tessel::TAnswer Decoded = tessel::DecodeAnswer(Def, Answer);
    if (Decoded.Error == 0) Serial = Decoded.Fields.Text("SerialNumber").trimmed();
  } catch (const tessel::ECodecError&) {
  }
  return "SN=" + Serial.toStdString() + ";IP=127.0.0.1; port=" + std::to_string(FTcpPort);
}

void TSimulator::OpenPty() {
  FMaster = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (FMaster < 0) Fail(_("Не удается создать псевдотерминал"), errno);
  char name[128] = {};
  if (grantpt(FMaster) != 0 || unlockpt(FMaster) != 0 || ptsname_r(FMaster, name, sizeof name) != 0)
    Fail(_("Не удается создать псевдотерминал"), errno);
  FSlavePath = name;
  FSlave = ::open(name, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (FSlave < 0) {
    const int error = errno;
    Fail(Format(_("Не удается открыть %s"), FSlavePath), error);
  }
  // Raw until a host sets the line up itself.
  termios t{};
  if (tcgetattr(FSlave, &t) == 0) {
    cfmakeraw(&t);
    // CLOCAL makes the line ignore modem control signals.
    t.c_cflag |= CLOCAL;
    tcsetattr(FSlave, TCSANOW, &t);
  }
  // Non-blocking so the read loop in ServePty ends with EAGAIN instead of waiting.
  fcntl(FMaster, F_SETFL, fcntl(FMaster, F_GETFL) | O_NONBLOCK);
  // Unlike TCP connections, the pty link uses the configured protocol type.
  FPtyLink = std::make_unique<TDeviceLink>(FOptions.ProtocolType,
                                           [this](const std::string& C) { return Execute(C); });
  try {
    // FRegistered is set only after this succeeds, so Cleanup releases only a claimed entry;
    // FOldEntry keeps the entry it replaced.
    FOldEntry = ClaimPortMapEntry(FOptions.ComNumber, FSlavePath, static_cast<int>(getpid()));
  } catch (const EPortMapError& E) {
    throw ESimulatorError(E.what());
  }
  FRegistered = true;
}

void TSimulator::ListenTcp() {
  FListener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  // One message serves socket, bind and listen failures alike.
  const std::string port =
      Format(_("Не удается открыть порт TCP %s"), std::to_string(FOptions.TcpPort));
  if (FListener < 0) Fail(port, errno);
  const int on = 1;
  setsockopt(FListener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  // Bound to loopback only, so only programs on this machine can connect.
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(static_cast<std::uint16_t>(FOptions.TcpPort));
  if (::bind(FListener, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
      ::listen(FListener, 8) != 0)
    Fail(port, errno);
  socklen_t size = sizeof a;
  // With TcpPort 0 the system picks a free port; getsockname reads back the one chosen, which
  // FTcpPort then carries into the tables and the announcement.
  getsockname(FListener, reinterpret_cast<sockaddr*>(&a), &size);
  FTcpPort = ntohs(a.sin_port);
  // The device's network tables name the address and port it is reached at:
  // a static address 127.0.0.1 and the TCP port.
  WriteTable(16, 1, 1);
  WriteTable(16, 3, 127);
  WriteTable(16, 4, 0);
  WriteTable(16, 5, 0);
  WriteTable(16, 6, 1);
  WriteTable(21, 4, FTcpPort);
}

void TSimulator::OpenAnnouncer() {
  FUdp = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (FUdp < 0) Fail(_("Не удается открыть сокет UDP"), errno);
  if (FOptions.Broadcast) {
    const int on = 1;
    setsockopt(FUdp, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
  }
  // Set to now, so the first announcement goes out on Run's first pass.
  FNextAnnouncement = Clock::now();
}

void TSimulator::SendAnnouncement() {
  const std::string Text = Announcement();
  const auto SendTo = [&](in_addr_t Address) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(Address);
    a.sin_port = htons(static_cast<std::uint16_t>(FOptions.AnnouncePort));
    // A datagram nobody takes is simply lost, as on a real network.
    ::sendto(FUdp, Text.data(), Text.size(), 0, reinterpret_cast<sockaddr*>(&a), sizeof a);
  };
  // Always sent to loopback; broadcast is added only when SO_BROADCAST was enabled in
  // OpenAnnouncer.
  SendTo(INADDR_LOOPBACK);
  if (FOptions.Broadcast) SendTo(INADDR_BROADCAST);
}

bool TSimulator::SpeedMatches() const {
  // A BaudRate of 0 turns the speed check off.
  if (FOptions.BaudRate == 0) return true;
  termios t{};
  if (tcgetattr(FMaster, &t) != 0) return false;
  // Only the input speed is compared.
  return cfgetispeed(&t) == SpeedOf(FOptions.BaudRate);
}

void TSimulator::ServePty() {
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(FMaster, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // nothing more now (EAGAIN), or no host at all (EIO): idle
    // Updated even for bytes dropped below, so noise at the wrong speed still counts as host
    // activity for the idle check in Run.
    FPtyInput = Clock::now();
    // At a speed other than its own the device hears only noise.
    if (!SpeedMatches()) continue;
    const std::string Reply = FPtyLink->Feed(std::string_view(buffer, static_cast<std::size_t>(n)));
    if (!Reply.empty()) WriteAll(FMaster, Reply);
  }
}

void TSimulator::AcceptTcp() {
  for (;;) {
    const int fd = ::accept4(FListener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd < 0) return;
    // Over the limit, the connection is accepted and closed at once, and the loop goes on draining
    // the backlog.
    if (FConnections.size() >= kMaxConnections) {
      ::close(fd);
      continue;
    }
    TConnection C;
    C.Fd = fd;
    // TCP connections always speak the standard protocol, whatever ProtocolType says.
    C.Link = std::make_unique<TDeviceLink>(0, [this](const std::string& B) { return Execute(B); });
    C.LastInput = Clock::now();
    FConnections.push_back(std::move(C));
  }
}

void TSimulator::ServeTcp(TConnection& C) {
  char buffer[4096];
  // Reading stops once TcpMaxPending unsent bytes have queued; Run then polls this connection only
  // for POLLOUT until FlushTcp drains it.
  while (C.Fd >= 0 && C.Out.size() < FOptions.TcpMaxPending) {
    const ssize_t n = ::recv(C.Fd, buffer, sizeof buffer, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) return;
    if (n <= 0) {  // the host closed the connection
      ::close(C.Fd);
      C.Fd = -1;
      return;
    }
    C.LastInput = Clock::now();
    C.Out += C.Link->Feed(std::string_view(buffer, static_cast<std::size_t>(n)));
    FlushTcp(C);
  }
}

void TSimulator::FlushTcp(TConnection& C) {
  // Bytes the socket will not take now stay in C.Out for the next POLLOUT.
  while (C.Fd >= 0 && !C.Out.empty()) {
    const ssize_t n = ::send(C.Fd, C.Out.data(), C.Out.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
    if (n <= 0) {  // the host is gone
      ::close(C.Fd);
      C.Fd = -1;
      return;
    }
    C.Out.erase(0, static_cast<std::size_t>(n));
  }
}

void TSimulator::Run(int StopFd) {
  for (;;) {
    std::vector<pollfd> fds;
    fds.push_back({StopFd, POLLIN, 0});
    if (FMaster >= 0) fds.push_back({FMaster, POLLIN, 0});
    if (FListener >= 0) fds.push_back({FListener, POLLIN, 0});
    const std::size_t firstConnection = fds.size();
    for (const TConnection& C : FConnections) {
      short events = C.Out.size() < FOptions.TcpMaxPending ? POLLIN : 0;
      if (!C.Out.empty()) events |= POLLOUT;
      fds.push_back({C.Fd, events, 0});
    }

    // Without the announcer the poll waits at most a second; with it, no longer than until the
    // next announcement, still capped at a second, so idle checks run at least about once a
    // second.
    int wait = 1000;
    if (FUdp >= 0) {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(FNextAnnouncement - Clock::now());
      wait = static_cast<int>(std::clamp<long long>(left.count(), 0, 1000));
    }
    const int ready = ::poll(fds.data(), fds.size(), wait);
    if (ready < 0 && errno != EINTR) return;
    // Any event on StopFd, including a hang-up or an error, ends the loop.
    if (fds[0].revents != 0) return;

    const auto now = Clock::now();
    if (FUdp >= 0 && now >= FNextAnnouncement) {
      SendAnnouncement();
      FNextAnnouncement = now + kAnnounceEvery;
    }
    // i walks fds in the order entries were pushed, skipping the pty and listener slots when they
    // were not added.
    std::size_t i = 1;
    if (FMaster >= 0) {
      if (fds[i].revents & POLLIN) ServePty();
      // now was taken before ServePty ran, so a frame is forgotten only after more than a second
      // with no input before this pass.
      if (FPtyLink->InFrame() && now - FPtyInput > kIdleAfter) FPtyLink->Idle();
      ++i;
    }
    if (FListener >= 0) {
      if (fds[i].revents & POLLIN) AcceptTcp();
      ++i;
    }
    // Bounded by fds rather than FConnections: connections accepted during this pass have no poll
    // entry yet and are served from the next pass on.
    for (std::size_t c = 0; c + firstConnection < fds.size(); ++c) {
      TConnection& C = FConnections[c];
      const short revents = fds[c + firstConnection].revents;
      if (revents & POLLOUT) FlushTcp(C);
      // Any event besides POLLOUT, including POLLHUP or POLLERR, leads to a read, which finds out
      // whether the socket closed or failed.
      if (C.Fd >= 0 && (revents & ~POLLOUT) != 0) ServeTcp(C);
      if (C.Fd >= 0 && C.Link->InFrame() && now - C.LastInput > kIdleAfter) C.Link->Idle();
      // Closes a connection silent for TcpIdleTimeout, even with a frame half-read or answers
      // still unsent.
      if (C.Fd >= 0 && now - C.LastInput > FOptions.TcpIdleTimeout) {
        ::close(C.Fd);
        C.Fd = -1;
      }
    }
    // Closed connections are removed only after the loop, keeping each index into fds matched to
    // FConnections while it runs.
    std::erase_if(FConnections, [](const TConnection& C) { return C.Fd < 0; });
  }
}
