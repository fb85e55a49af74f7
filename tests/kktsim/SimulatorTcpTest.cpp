// kktsim's TCP side under hosts that misbehave: one that never reads its
// answers, one that falls silent, and more hosts than it serves. The
// simulator runs in this process on a thread of its own, on loopback.

#include "tools/kktsim/Simulator.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tessel/KktDevice.h"

namespace {

// The simulator on a free loopback port, served until the object ends.
class TRunningSimulator {
 public:
  explicit TRunningSimulator(TSimOptions Options) {
    Options.TcpPort = 0;
    FTape = open("/dev/null", O_WRONLY | O_CLOEXEC);
    FSim = std::make_unique<TSimulator>(Options, tessel::CreateVirtualKkt("", false), FTape);
    if (pipe2(FStop, O_CLOEXEC) != 0) return;
    FThread = std::thread([this] { FSim->Run(FStop[0]); });
  }
  ~TRunningSimulator() {
    const char c = 1;
    [[maybe_unused]] const ssize_t n = write(FStop[1], &c, 1);
    if (FThread.joinable()) FThread.join();
    FSim.reset();
    for (int fd : {FStop[0], FStop[1], FTape}) close(fd);
  }
  int Port() const { return FSim->TcpPort(); }

 private:
  int FTape = -1;
  int FStop[2] = {-1, -1};
  std::unique_ptr<TSimulator> FSim;
  std::thread FThread;
};

int Connect(int Port) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(Port));
  inet_pton(AF_INET, "127.0.0.1", &a.sin_addr);
  if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

// ENQ answered with NAK: the device is there and ready.
bool Answers(int Fd) {
  if (send(Fd, "\x05", 1, MSG_NOSIGNAL) != 1) return false;
  pollfd p{Fd, POLLIN, 0};
  if (poll(&p, 1, 10000) <= 0) return false;
  char c = 0;
  return recv(Fd, &c, 1, 0) == 1 && c == 0x15;
}

// Waits until the simulator has closed the connection (or 20 s passed).
bool ClosedByTheSimulator(int Fd) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  char buffer[4096];
  while (std::chrono::steady_clock::now() < end) {
    pollfd p{Fd, POLLIN, 0};
    if (poll(&p, 1, 200) <= 0) continue;
    const ssize_t n = recv(Fd, buffer, sizeof buffer, 0);
    if (n == 0 || (n < 0 && errno == ECONNRESET)) return true;
  }
  return false;
}

// A host that floods ENQs without reading a single answer fills its own
// connection and is no longer read; another host is served meanwhile.
TEST(SimulatorTcp, AHostThatNeverReadsHoldsBackOnlyItself) {
  TSimOptions options;
  options.TcpMaxPending = 4096;
  TRunningSimulator sim(options);
  const int flooder = Connect(sim.Port());
  ASSERT_GE(flooder, 0);
  fcntl(flooder, F_SETFL, O_NONBLOCK);
  const std::string enqs(64 * 1024, '\x05');
  std::size_t sent = 0;
  // Until the connection takes nothing more (the simulator stopped reading).
  for (int idle = 0; idle < 20 && sent < 64 * 1024 * 1024;) {
    const ssize_t n = send(flooder, enqs.data(), enqs.size(), MSG_NOSIGNAL);
    if (n > 0) {
      sent += static_cast<std::size_t>(n);
      idle = 0;
    } else {
      ++idle;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
  EXPECT_LT(sent, 64u * 1024 * 1024);  // it stopped taking bytes
  const int other = Connect(sim.Port());
  ASSERT_GE(other, 0);
  EXPECT_TRUE(Answers(other));
  close(other);
  close(flooder);
}

// A host that says nothing for the idle time-out is disconnected.
TEST(SimulatorTcp, AnIdleHostIsDisconnected) {
  TSimOptions options;
  options.TcpIdleTimeout = std::chrono::milliseconds(300);
  TRunningSimulator sim(options);
  const int host = Connect(sim.Port());
  ASSERT_GE(host, 0);
  EXPECT_TRUE(Answers(host));
  EXPECT_TRUE(ClosedByTheSimulator(host));
  close(host);
}

// Beyond the connections it serves, a host is closed at once; the hosts
// already served go on.
TEST(SimulatorTcp, ConnectionsBeyondTheCapAreClosed) {
  TRunningSimulator sim(TSimOptions{});
  std::vector<int> hosts;
  for (int i = 0; i < 16; ++i) {
    hosts.push_back(Connect(sim.Port()));
    ASSERT_GE(hosts.back(), 0);
    ASSERT_TRUE(Answers(hosts.back())) << i;
  }
  const int extra = Connect(sim.Port());
  ASSERT_GE(extra, 0);
  EXPECT_TRUE(ClosedByTheSimulator(extra));
  close(extra);
  EXPECT_TRUE(Answers(hosts.front()));
  for (int fd : hosts) close(fd);
}

}  // namespace
