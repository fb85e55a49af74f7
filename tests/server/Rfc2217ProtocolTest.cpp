// The RFC 2217 server side without sockets: option negotiation, the COM port
// commands applied to a line and answered with what the line has, and the
// notifications the masks ask for.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "halden/server/Rfc2217Protocol.h"

namespace {

std::string B(std::initializer_list<int> Bytes) {
  std::string s;
  for (int b : Bytes) s += static_cast<char>(b);
  return s;
}

std::string Sb(std::string Payload) { return B({255, 250, 44}) + Payload + B({255, 240}); }

// A line that takes only the rates and settings a real UART would, and
// records the purges.
class TFakeLine : public IComLine {
 public:
  uint32_t BaudRate() override { return Rate; }
  uint32_t SetBaudRate(uint32_t V) override {
    if (V == 9600 || V == 115200 || V == 4800) Rate = V;
    return Rate;
  }
  int DataSize() override { return Size; }
  int SetDataSize(int V) override {
    if (V >= 5 && V <= 8) Size = V;
    return Size;
  }
  int Parity() override { return Par; }
  int SetParity(int V) override {
    if (V >= 1 && V <= 5) Par = V;
    return Par;
  }
  int StopSize() override { return Stop; }
  int SetStopSize(int V) override {
    if (V == 1 || V == 2) Stop = V;
    return Stop;
  }
  int FlowControl() override { return Flow; }
  int SetFlowControl(int V) override { return Flow = V; }
  int InboundFlowControl() override { return Inbound; }
  int SetInboundFlowControl(int V) override { return Inbound = V; }
  bool Dtr() override { return DtrOn; }
  bool SetDtr(bool On) override { return DtrOn = On; }
  bool Rts() override { return RtsOn; }
  bool SetRts(bool On) override { return RtsOn = On; }
  bool Break() override { return BreakOn; }
  bool SetBreak(bool On) override { return BreakOn = On; }
  void Purge(bool R, bool T) override { Purges.push_back((R ? 1 : 0) | (T ? 2 : 0)); }
  uint8_t ModemState() override { return Modem; }
  bool HasModemLines() override { return true; }
  uint8_t LineErrors() override {
    const uint8_t e = Errors;
    Errors = 0;
    return e;
  }

  uint32_t Rate = 9600;
  int Size = 8, Par = 1, Stop = 1, Flow = 1, Inbound = 14;
  bool DtrOn = false, RtsOn = false, BreakOn = false;
  std::vector<int> Purges;
  uint8_t Modem = 0, Errors = 0;
};

class Rfc2217ProtocolTest : public ::testing::Test {
 protected:
  Rfc2217ProtocolTest() : FProtocol(FLine, "Halden 1.0") {
    FProtocol.Greeting();
    // The client agrees to the offers and enables the COM port option.
    Client(B({255, 253, 0, 255, 251, 0, 255, 253, 3, 255, 251, 3}));
    EXPECT_EQ(FProtocol.TakeOutput(), "");
    Client(B({255, 251, 44}));
    EXPECT_EQ(FProtocol.TakeOutput(), B({255, 253, 44}));
  }

  // Feeds the client's bytes; returns the data for the port.
  std::string Client(const std::string& Bytes) {
    std::string toPort;
    EXPECT_TRUE(FProtocol.FromClient(Bytes, toPort)) << FProtocol.Error();
    return toPort;
  }

  TFakeLine FLine;
  TRfc2217Protocol FProtocol;
};

TEST(Rfc2217Negotiation, OffersAndAnswersWithoutLoops) {
  TFakeLine line;
  TRfc2217Protocol p(line, "x");
  EXPECT_EQ(p.Greeting(), B({255, 251, 0, 255, 253, 0, 255, 251, 3, 255, 253, 3}));
  struct Case {
    std::string In, Out;
  };
  const Case cases[] = {
      {B({255, 253, 0}), ""},               // DO BINARY answers our WILL: nothing more
      {B({255, 253, 0}), ""},               // again: already on, no answer
      {B({255, 253, 1}), B({255, 252, 1})},  // DO ECHO: WONT
      {B({255, 251, 24}), B({255, 254, 24})},  // WILL TERMINAL-TYPE: DONT
      {B({255, 252, 24}), ""},               // WONT of a refused option: nothing
      {B({255, 253, 44}), B({255, 251, 44})},  // DO COM-PORT: WILL
      {B({255, 251, 44}), B({255, 253, 44})},  // WILL COM-PORT: DO
      {B({255, 254, 44}), B({255, 252, 44})},  // DONT COM-PORT: WONT
      {B({255, 254, 44}), ""},
  };
  for (const Case& c : cases) {
    std::string toPort;
    ASSERT_TRUE(p.FromClient(c.In, toPort));
    EXPECT_EQ(p.TakeOutput(), c.Out);
    EXPECT_EQ(toPort, "");
  }
}

TEST(Rfc2217Negotiation, ComPortCommandsAreIgnoredUntilTheOptionIsOn) {
  TFakeLine line;
  TRfc2217Protocol p(line, "x");
  std::string toPort;
  ASSERT_TRUE(p.FromClient(Sb(B({1, 0, 0, 0x4b, 0})), toPort));
  EXPECT_EQ(p.TakeOutput(), "");
  EXPECT_EQ(line.Rate, 9600u);
}

TEST_F(Rfc2217ProtocolTest, CommandsAreAppliedAndAnsweredWithWhatThePortHas) {
  struct Case {
    const char* Name;
    std::string In, Out;
  };
  const Case cases[] = {
      {"baud rate set", Sb(B({1, 0, 1, 0xc2, 0})), Sb(B({101, 0, 1, 0xc2, 0}))},
      {"baud rate the port cannot take", Sb(B({1, 0, 0, 0x30, 0x39})), Sb(B({101, 0, 1, 0xc2, 0}))},
      {"baud rate query", Sb(B({1, 0, 0, 0, 0})), Sb(B({101, 0, 1, 0xc2, 0}))},
      {"baud rate of a wrong length", Sb(B({1, 0x25})), Sb(B({101, 0, 1, 0xc2, 0}))},
      {"data size 7", Sb(B({2, 7})), Sb(B({102, 7}))},
      {"data size 9", Sb(B({2, 9})), Sb(B({102, 7}))},
      {"parity even", Sb(B({3, 3})), Sb(B({103, 3}))},
      {"parity query", Sb(B({3, 0})), Sb(B({103, 3}))},
      {"stop size 1.5", Sb(B({4, 3})), Sb(B({104, 1}))},
      {"stop size 2", Sb(B({4, 2})), Sb(B({104, 2}))},
      {"hardware flow control", Sb(B({5, 3})), Sb(B({105, 3}))},
      {"flow control query", Sb(B({5, 0})), Sb(B({105, 3}))},
      {"DTR on", Sb(B({5, 8})), Sb(B({105, 8}))},
      {"DTR query", Sb(B({5, 7})), Sb(B({105, 8}))},
      {"RTS off", Sb(B({5, 12})), Sb(B({105, 12}))},
      {"BREAK on", Sb(B({5, 5})), Sb(B({105, 5}))},
      {"BREAK query", Sb(B({5, 4})), Sb(B({105, 5}))},
      {"inbound XON/XOFF", Sb(B({5, 15})), Sb(B({105, 15}))},
      {"DCD flow control: what the port has", Sb(B({5, 17})), Sb(B({105, 3}))},
      {"set-control without a value", Sb(B({5})), Sb(B({105, 3}))},
      {"purge both", Sb(B({12, 3})), Sb(B({112, 3}))},
      {"purge 7: ignored", Sb(B({12, 7})), ""},
      {"line state mask", Sb(B({10, 0x1e})), Sb(B({110, 0x1e}))},
      {"modem state mask", Sb(B({11, 0x30})), Sb(B({111, 0x30}))},
      {"signature", Sb(B({0})), Sb(B({100}) + "Halden 1.0")},
      {"client's signature: not answered", Sb(B({0}) + "pyserial"), ""},
      {"suspend: not answered", Sb(B({8})), ""},
      {"unknown command", Sb(B({77, 1})), ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Client(c.In), "") << c.Name;
    EXPECT_EQ(FProtocol.TakeOutput(), c.Out) << c.Name;
  }
  EXPECT_EQ(FLine.Rate, 115200u);
  EXPECT_EQ(FLine.Size, 7);
  EXPECT_EQ(FLine.Par, 3);
  EXPECT_EQ(FLine.Stop, 2);
  EXPECT_TRUE(FLine.DtrOn);
  EXPECT_FALSE(FLine.RtsOn);
  EXPECT_EQ(FLine.Purges, std::vector<int>{3});
  EXPECT_TRUE(FProtocol.Suspended());
  Client(Sb(B({9})));
  EXPECT_FALSE(FProtocol.Suspended());
}

TEST_F(Rfc2217ProtocolTest, DataPassesWithIacDoubledBothWays) {
  // From the client: doubled IACs become single bytes for the port,
  // commands between the data go out of it.
  EXPECT_EQ(Client(B({1, 255, 255, 2}) + B({255, 241}) + B({255, 255, 255, 255})),
            B({1, 255, 2, 255, 255}));
  // From the port: every 0xFF doubled.
  FProtocol.FromPort(B({0xff, 0x00, 0xff, 0xff}));
  EXPECT_EQ(FProtocol.TakeOutput(), B({255, 255, 0, 255, 255, 255, 255}));
  // A baud rate with 0xFF in it is escaped inside the answer.
  FLine.Rate = 0x0001ff00;
  Client(Sb(B({1, 0, 0, 0, 0})));
  EXPECT_EQ(FProtocol.TakeOutput(), Sb(B({101, 0, 1, 255, 255, 0})));
}

TEST_F(Rfc2217ProtocolTest, NotifiesWhatTheMasksAskFor) {
  FProtocol.CheckLineState();  // the first look only learns the state
  EXPECT_EQ(FProtocol.TakeOutput(), "");
  FLine.Modem = 0x10;  // CTS rises
  FProtocol.CheckLineState();
  EXPECT_EQ(FProtocol.TakeOutput(), Sb(B({107, 0x11})));
  FProtocol.CheckLineState();  // no change: nothing
  EXPECT_EQ(FProtocol.TakeOutput(), "");
  Client(Sb(B({11, 0x22})));  // only DSR and its delta
  FProtocol.TakeOutput();
  FLine.Modem = 0x00;  // CTS falls: masked out
  FProtocol.CheckLineState();
  EXPECT_EQ(FProtocol.TakeOutput(), "");
  // Line errors: none are sent with the default mask 0.
  FLine.Errors = 0x08;
  FProtocol.CheckLineState();
  EXPECT_EQ(FProtocol.TakeOutput(), "");
  Client(Sb(B({10, 0x0c})));
  FProtocol.TakeOutput();
  FLine.Errors = 0x0a;
  FProtocol.CheckLineState();
  EXPECT_EQ(FProtocol.TakeOutput(), Sb(B({106, 0x08})));
}

TEST_F(Rfc2217ProtocolTest, AMalformedSequenceEndsTheSessionWithoutReachingThePort) {
  std::string toPort;
  EXPECT_FALSE(FProtocol.FromClient(B({255, 250, 44, 1}) + std::string(70, 'x'), toPort));
  EXPECT_EQ(toPort, "");
  EXPECT_NE(FProtocol.Error(), "");
  EXPECT_FALSE(FProtocol.FromClient("more", toPort));
  EXPECT_EQ(toPort, "");
}

}  // namespace
