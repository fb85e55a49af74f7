// Halden's COM port control listener over real loopback TCP, with a KKT on
// the standard protocol behind a pseudo-terminal: a telnet client on a
// thread of its own speaks RFC 2217 while the test's main thread serves the
// sessions' calls (as Halden's main thread does) and plays a JSON-RPC client
// through a server object of its own.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "PtyKkt.h"
#include "ServerFixture.h"
#include "Wait.h"
#include "common/text/Hex.h"
#include "halden/server/Halden.h"
#include "halden/server/Rfc2217Server.h"
#include "halden/server/Sockets.h"
#include "halden/server/Telnet.h"

namespace {

constexpr int kCom = 7;

std::string B(std::initializer_list<int> Bytes) {
  std::string s;
  for (int b : Bytes) s += static_cast<char>(b);
  return s;
}
std::string Sb(const std::string& Payload) { return B({255, 250, 44}) + Payload + B({255, 240}); }

// A standard-protocol frame.
std::string Frame(const std::string& Data) {
  std::string frame = "\x02" + std::string(1, static_cast<char>(Data.size())) + Data;
  char lrc = static_cast<char>(Data.size());
  for (char c : Data) lrc ^= c;
  return frame + lrc;
}

// The device answers with the command's code, error 0 and the rest of the
// command, so that the bytes of a command come back in its answer.
std::optional<std::string> EchoAnswer(const std::string& Command) {
  return Command.substr(0, 1) + std::string(1, '\0') + Command.substr(1);
}

// A telnet client: what the server sends is read into its data (IAC
// doubling undone) and the payloads of its COM port subnegotiations.
class TTelnetClient {
 public:
  explicit TTelnetClient(int Port) {
    FFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(Port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(FFd, reinterpret_cast<sockaddr*>(&a), sizeof(a)) != 0)
      throw std::runtime_error("connect failed");
  }
  ~TTelnetClient() { ::close(FFd); }

  void Send(const std::string& Raw) {
    ASSERT_EQ(::send(FFd, Raw.data(), Raw.size(), MSG_NOSIGNAL), static_cast<ssize_t>(Raw.size()));
  }
  // The client's side of the option: WILL COM-PORT-OPTION, answered by DO.
  void EnableComPort() {
    Send(B({255, 251, 44}));
    ASSERT_TRUE(ReadUntil([&] { return FNegotiations.find(B({253, 44})) != std::string::npos; }));
  }
  // Reads until Done holds (true) or the server closes or time runs out.
  bool ReadUntil(const std::function<bool()>& Done, int Ms = 5000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(Ms);
    while (!Done()) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                            end - std::chrono::steady_clock::now())
                            .count();
      if (left <= 0 || FClosed) return false;
      pollfd p{FFd, POLLIN, 0};
      if (::poll(&p, 1, static_cast<int>(left)) <= 0) continue;
      char buffer[4096];
      const ssize_t n = ::recv(FFd, buffer, sizeof(buffer), 0);
      if (n <= 0) {
        FClosed = true;
        continue;
      }
      std::vector<TTelnetEvent> events;
      FReader.Feed(std::string_view(buffer, static_cast<std::size_t>(n)), events);
      for (const TTelnetEvent& e : events) {
        if (e.Kind == TTelnetEvent::Data) Data += e.Bytes;
        if (e.Kind == TTelnetEvent::Subnegotiation && e.Option == 44) Answers.push_back(e.Bytes);
        if (e.Kind == TTelnetEvent::Negotiation)
          FNegotiations += std::string{static_cast<char>(e.Verb), static_cast<char>(e.Option)};
      }
    }
    return true;
  }
  // The server closed the connection within Ms.
  bool ClosedWithin(int Ms) {
    ReadUntil([] { return false; }, Ms);
    return FClosed;
  }
  // The answer to a COM port command (its payload), or nothing.
  bool Answered(const std::string& Payload) {
    return ReadUntil([&] { return std::find(Answers.begin(), Answers.end(), Payload) != Answers.end(); });
  }

  std::string Data;
  std::vector<std::string> Answers;

 private:
  int FFd = -1;
  bool FClosed = false;
  TTelnetReader FReader;
  std::string FNegotiations;
};

// Runs Body on a thread of its own (the telnet client) while this thread,
// the main one, serves the sessions' calls.
void WithClient(const std::function<void()>& Body) {
  std::atomic<bool> done{false};
  std::thread client([&] {
    try {
      Body();
    } catch (const std::exception& e) {
      ADD_FAILURE() << "client failed: " << e.what();
    }
    done = true;
  });
  const bool ended = WaitFor([&] { return done.load(); }, 60000);
  client.join();
  EXPECT_TRUE(ended);
}

class Rfc2217ServerTest : public ::testing::Test {
 protected:
  Rfc2217ServerTest() { FPorts->ApplySettings({false, false, 10000}); }
  ~Rfc2217ServerTest() override {
    FServer.reset();
    FPorts->ApplySettings({});
  }

  void Start(TRfc2217Options Options = {}) {
    Options.Ports = {{kCom, 0}};
    Options.AnyFreePort = true;
    Options.Signature = "Halden test";
    FServer = std::make_unique<TRfc2217Server>(std::move(Options));
    ASSERT_TRUE(FServer->Problems().empty());
    FPort = FServer->LocalPort(kCom);
    ASSERT_GT(FPort, 0);
  }

  // A JSON-RPC client's object, made and used on the main thread.
  std::unique_ptr<THalden> Other() {
    std::unique_ptr<THalden> other;
    InvokeOnMain([&] {
      other = std::make_unique<THalden>();
      other->Connect(4120, "cash.exe", "POS1");
    });
    return other;
  }
  void OnMain(const std::function<void()>& Call) { InvokeOnMain(Call); }

  speed_t LineSpeed() {
    termios tio{};
    EXPECT_EQ(tcgetattr(FKkt.Device().SlaveFd(), &tio), 0);
    return cfgetospeed(&tio);
  }

  TPtyKkt FKkt{kCom, EchoAnswer};
  TPrinterPortsLink FPorts;
  std::unique_ptr<TRfc2217Server> FServer;
  int FPort = 0;
};

// The whole road: the session locks the port, sets the line, relays the
// standard protocol with 0xFF bytes both ways; meanwhile a JSON-RPC client is
// refused the lock and the line; after the close it gets both, on the
// link's own line settings again.
TEST_F(Rfc2217ServerTest, ASessionHoldsThePortAndRelaysTheDevice) {
  Start();
  std::unique_ptr<THalden> other = Other();
  OnMain([&] { ASSERT_EQ(other->OpenPort(kCom, 6, 1000), 0) << other->ResultDescription(); });
  WithClient([&] {
    TTelnetClient client(FPort);
    client.EnableComPort();
    client.Send(Sb(B({0})));
    EXPECT_TRUE(client.Answered(B({100}) + "Halden test"));
    client.Send(Sb(B({1, 0, 0, 0x25, 0x80})));  // 9600
    EXPECT_TRUE(client.Answered(B({101, 0, 0, 0x25, 0x80})));
    client.Send(Sb(B({5, 8})));  // DTR on: a pty keeps it as asked
    EXPECT_TRUE(client.Answered(B({105, 8})));
    EXPECT_EQ(LineSpeed(), static_cast<speed_t>(B9600));

    // ENQ, then a command whose bytes hold 0xFF, sent with IAC doubled.
    client.Send(B({0x05}));
    ASSERT_TRUE(client.ReadUntil([&] { return client.Data == B({0x15}); }));
    const std::string command = B({0xfc, 0xff, 0x01, 0xff});
    client.Send(telnet::Escape(Frame(command)));
    const std::string answer = B({0xfc, 0x00, 0xff, 0x01, 0xff});
    ASSERT_TRUE(client.ReadUntil([&] { return client.Data.size() >= 2 + Frame(answer).size(); }));
    EXPECT_EQ(varkon::HexSpaced(client.Data), varkon::HexSpaced(B({0x15, 0x06}) + Frame(answer)));
    client.Send(B({0x06}));
    EXPECT_EQ(FKkt.Commands().back(), command);

    OnMain([&] {
      EXPECT_EQ(other->LockPort(kCom), -18);
      EXPECT_EQ(other->ResultDescription(), "Порт заблокирован 127.0.0.1.0.'RFC 2217'");
      int code = 0;
      EXPECT_EQ(other->SendData(1000, "11", code), "");
      EXPECT_EQ(code, -18);
      EXPECT_EQ(other->ClosePort(), -18);
      // The session is a client of its own, with its address.
      TClientsLink clients;
      bool listed = false;
      for (int i = 0; i < clients->Count(); ++i)
        if (THalden* c = clients->Items(i); c && c->AppName() == "RFC 2217")
          listed = c->CompName() == "127.0.0.1";
      EXPECT_TRUE(listed);
    });
  });
  // Closing the connection releases the lock at once.
  ASSERT_TRUE(WaitFor([&] { return FServer->ActiveSessions() == 0; }));
  ASSERT_EQ(other->LockPort(kCom), 0) << other->ResultDescription();
  int code = -1;
  EXPECT_EQ(other->SendData(1000, "11", code), "1100");
  EXPECT_EQ(code, 0);
  EXPECT_EQ(LineSpeed(), static_cast<speed_t>(B115200));
}

TEST_F(Rfc2217ServerTest, ASecondSessionOrALockedPortIsRefusedAtOnce) {
  Start();
  WithClient([&] {
    TTelnetClient first(FPort);
    first.EnableComPort();
    TTelnetClient second(FPort);
    EXPECT_TRUE(second.ClosedWithin(5000));
    // The first goes on undisturbed.
    first.Send(B({0x05}));
    EXPECT_TRUE(first.ReadUntil([&] { return first.Data == B({0x15}); }));
  });
  ASSERT_TRUE(WaitFor([&] { return FServer->ActiveSessions() == 0; }));
  std::unique_ptr<THalden> other = Other();
  ASSERT_EQ(other->LockPort(kCom), 0);
  WithClient([&] {
    TTelnetClient client(FPort);
    EXPECT_TRUE(client.ClosedWithin(5000));
  });
  EXPECT_TRUE(other->Port()->Locked());
  EXPECT_EQ(other->Port()->LockerID(), other->ID());
}

TEST_F(Rfc2217ServerTest, AnIdleSessionEndsAtTheLockTimeOutAndABusyOneDoesNot) {
  FPorts->ApplySettings({true, false, 400});
  Start();
  WithClient([&] {
    TTelnetClient client(FPort);
    client.EnableComPort();
    // Bytes every 150 ms keep it for well over the time-out.
    for (int i = 0; i < 6; ++i) {
      client.Send(B({0x05}));
      ASSERT_TRUE(client.ReadUntil([&] { return client.Data.size() == static_cast<std::size_t>(i + 1); }));
      std::this_thread::sleep_for(std::chrono::milliseconds(150));
    }
    EXPECT_TRUE(client.ClosedWithin(5000));
  });
  ASSERT_TRUE(WaitFor([&] { return FServer->ActiveSessions() == 0; }));
  PPrinterPort port = FPorts->ItemByPortNumber(kCom);
  EXPECT_TRUE(!port || !port->Locked());
}

TEST_F(Rfc2217ServerTest, TheAdministratorsUnlockEndsTheSession) {
  Start();
  WithClient([&] {
    TTelnetClient client(FPort);
    client.EnableComPort();
    OnMain([&] {
      std::unique_ptr<THalden> admin = Other();
      EXPECT_EQ(admin->AdminUnlockPort(kCom), 0);
    });
    EXPECT_TRUE(client.ClosedWithin(5000));
  });
}

TEST_F(Rfc2217ServerTest, MalformedTelnetEndsTheSessionWithoutReachingTheDevice) {
  Start();
  WithClient([&] {
    TTelnetClient client(FPort);
    client.EnableComPort();
    client.Send(B({255, 250, 44, 1}) + std::string(80, '\x05'));
    EXPECT_TRUE(client.ClosedWithin(5000));
  });
  ASSERT_TRUE(WaitFor([&] { return FServer->ActiveSessions() == 0; }));
  EXPECT_EQ(FKkt.Device().Received(), "");
}

TEST_F(Rfc2217ServerTest, AnUnpluggedDeviceEndsTheSession) {
  Start();
  WithClient([&] {
    TTelnetClient client(FPort);
    client.EnableComPort();
    FKkt.Unplug();
    EXPECT_TRUE(client.ClosedWithin(5000));
  });
  ASSERT_TRUE(WaitFor([&] { return FServer->ActiveSessions() == 0; }));
  FKkt.Plug();
}

TEST_F(Rfc2217ServerTest, AClientOutsideTheAllowListIsClosedAtOnce) {
  TRfc2217Options options;
  options.Access.AllowList = *ParseNetworks("10.0.0.0/8");
  Start(options);
  WithClient([&] {
    TTelnetClient client(FPort);
    EXPECT_TRUE(client.ClosedWithin(5000));
  });
  EXPECT_FALSE(FPorts->ItemByPortNumber(kCom));
}

sockaddr_storage Address(const char* Text) {
  sockaddr_storage a{};
  auto* in = reinterpret_cast<sockaddr_in*>(&a);
  in->sin_family = AF_INET;
  inet_pton(AF_INET, Text, &in->sin_addr);
  return a;
}

TEST(Rfc2217Refusal, AllowListSecretRuleAndCaps) {
  TAccessSettings open;
  TAccessSettings secret;
  secret.Secret = "s";
  TAccessSettings listed;
  listed.AllowList = *ParseNetworks("192.168.1.0/24");
  TAccessSettings capped;
  capped.Limits.MaxConnections = 2;
  capped.Limits.MaxConnectionsPerAddress = 1;
  struct Case {
    const char* Name;
    const char* Peer;
    const TAccessSettings& Access;
    bool AllowWithSecret;
    int Total, FromHost;
    bool Refused;
  };
  const Case cases[] = {
      {"open", "192.168.1.5", open, false, 0, 0, false},
      {"secret, another computer", "192.168.1.5", secret, false, 0, 0, true},
      {"secret, this computer", "127.0.0.1", secret, false, 0, 0, false},
      {"secret, allowed anyway", "192.168.1.5", secret, true, 0, 0, false},
      {"in the allow-list", "192.168.1.5", listed, false, 0, 0, false},
      {"outside the allow-list", "192.168.2.5", listed, false, 0, 0, true},
      {"under the caps", "10.0.0.1", capped, false, 1, 0, false},
      {"total cap", "10.0.0.1", capped, false, 2, 0, true},
      {"cap per address", "10.0.0.1", capped, false, 1, 1, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(!Rfc2217Refusal(Address(c.Peer), c.Peer, c.Access, c.AllowWithSecret, c.Total,
                              c.FromHost)
                   .empty(),
              c.Refused)
        << c.Name;
}

}  // namespace
