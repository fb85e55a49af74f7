// The device side of both link protocols, byte for byte: what a KKT answers
// to each thing a host sends, and that a command is never executed twice
// because an answer was lost.
#include "tools/kktsim/DeviceLink.h"

#include <gtest/gtest.h>

#include <vector>

#include "common/text/Hex.h"
#include "support/PtyDevice.h"

namespace {

using pty::Bytes;

// Answers every command with its first byte and error 0, counting them.
struct TRecorder {
  std::vector<std::string> Commands;
  TDeviceLink::TExecute Execute() {
    return [this](const std::string& C) {
      Commands.push_back(C);
      return C.substr(0, 1) + std::string(1, '\0');
    };
  }
};

std::string Hex(const std::string& Data) {
  return varkon::HexSpaced(Data);
}

TEST(DeviceLink, StandardProtocolExchanges) {
  TRecorder R;
  TDeviceLink Link(0, R.Execute());
  // Ready; a command is acknowledged and answered at once.
  EXPECT_EQ(Hex(Link.Feed(Bytes("05"))), "15");
  EXPECT_EQ(Hex(Link.Feed(Bytes("02 03 41 42 43 43"))), "06 02 02 41 00 43");
  ASSERT_EQ(R.Commands.size(), 1u);
  EXPECT_EQ(Hex(R.Commands[0]), "41 42 43");
  // Not yet acknowledged: the next ENQ finds the answer waiting.
  EXPECT_EQ(Hex(Link.Feed(Bytes("05"))), "06 02 02 41 00 43");
  // The host's NAK keeps it; its ACK ends it.
  EXPECT_EQ(Hex(Link.Feed(Bytes("15"))), "");
  EXPECT_EQ(Hex(Link.Feed(Bytes("05"))), "06 02 02 41 00 43");
  EXPECT_EQ(Hex(Link.Feed(Bytes("06"))), "");
  EXPECT_EQ(Hex(Link.Feed(Bytes("05"))), "15");
  // A damaged frame is refused and not executed; noise is ignored.
  EXPECT_EQ(Hex(Link.Feed(Bytes("FF 02 01 11 00"))), "15");
  EXPECT_EQ(R.Commands.size(), 1u);
  // A frame in pieces; an empty block.
  EXPECT_EQ(Hex(Link.Feed(Bytes("02 01"))), "");
  EXPECT_TRUE(Link.InFrame());
  EXPECT_EQ(Hex(Link.Feed(Bytes("11 10"))), "06 02 02 11 00 13");
  EXPECT_EQ(Hex(Link.Feed(Bytes("06 02 00 00"))), "06 02 01 00 01");
}

TEST(DeviceLink, AFrameCutOffIsForgottenWhenTheHostFallsSilent) {
  TRecorder R;
  TDeviceLink Link(0, R.Execute());
  Link.Feed(Bytes("02 05 41"));
  Link.Idle();
  EXPECT_FALSE(Link.InFrame());
  EXPECT_EQ(Hex(Link.Feed(Bytes("05"))), "15");
  TDeviceLink Link2(1, R.Execute());
  Link2.Feed(Bytes("8F 05 00"));
  Link2.Idle();
  EXPECT_EQ(Link2.Feed(Bytes("8F 00 00 0F 1D")), TDeviceLink::Protocol2Frame(0, ""));
}

TEST(DeviceLink, Protocol2SynchronisesAndAnswersUnderTheCommandsNumber) {
  TRecorder R;
  TDeviceLink Link(1, R.Execute());
  // Synchronisation: an empty frame with the number of the last command.
  const std::string Sync = Link.Feed(Bytes("8F 00 00 0F 1D"));
  EXPECT_EQ(Sync, TDeviceLink::Protocol2Frame(0, ""));
  // The example of the link: 41 42 43 as frame 1.
  EXPECT_EQ(Hex(Link.Feed(Bytes("8F 05 00 01 00 41 42 43 AC 1B"))),
            Hex(TDeviceLink::Protocol2Frame(1, Bytes("41 00"))));
  // The same number again is a retransmission: the same answer, no second run.
  EXPECT_EQ(Link.Feed(Bytes("8F 05 00 01 00 41 42 43 AC 1B")),
            TDeviceLink::Protocol2Frame(1, Bytes("41 00")));
  EXPECT_EQ(R.Commands.size(), 1u);
  // A later synchronisation names that command.
  EXPECT_EQ(Link.Feed(Bytes("8F 00 00 0F 1D")), TDeviceLink::Protocol2Frame(1, ""));
  // A damaged CRC gets nothing; broken stuffing neither.
  EXPECT_EQ(Link.Feed(Bytes("8F 05 00 02 00 41 42 43 00 00")), "");
  EXPECT_EQ(Link.Feed(Bytes("8F 05 00 02 00 41 9F 00 43 00 00")), "");
  EXPECT_EQ(R.Commands.size(), 1u);
}

TEST(DeviceLink, Protocol2StuffsAndUnstuffsBothWays) {
  TRecorder R;
  TDeviceLink Link(1, [&](const std::string& C) {
    R.Commands.push_back(C);
    return Bytes("8F 9F 00");
  });
  // 8F and 9F inside the block, and in a frame number.
  const std::string Command = TDeviceLink::Protocol2Frame(0x9F8F, Bytes("8F 9F 01"));
  EXPECT_EQ(Command.find('\x8F', 1), std::string::npos);
  EXPECT_EQ(Link.Feed(Command), TDeviceLink::Protocol2Frame(0x9F8F, Bytes("8F 9F 00")));
  ASSERT_EQ(R.Commands.size(), 1u);
  EXPECT_EQ(Hex(R.Commands[0]), "8F 9F 01");
  EXPECT_NE(TDeviceLink::Protocol2Frame(0x9F8F, Bytes("8F 9F 00")).find(Bytes("9F 81 9F 83")),
            std::string::npos);
  // Split anywhere, even between a 9F and its partner.
  TDeviceLink Again(1, [](const std::string&) { return std::string("\x01\x00", 2); });
  std::string Out;
  for (char C : TDeviceLink::Protocol2Frame(7, Bytes("9F"))) Out += Again.Feed(std::string(1, C));
  EXPECT_EQ(Out, TDeviceLink::Protocol2Frame(7, std::string("\x01\x00", 2)));
}

}  // namespace
