// Both link protocols over the real serial port on a pseudo-terminal, with a
// scripted device on the master side: the exchanges as they happen on a line,
// with its time-outs, reopening and removal.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

#include "common/text/Hex.h"
#include "halden/link/ComPort.h"
#include "halden/link/PrinterProtocol.h"
#include "halden/link/PrinterProtocol2.h"
#include "link/PrinterProtocolTestSupport.h"
#include "support/PtyDevice.h"

namespace {

using pty::Bytes;

// Every byte check in this file compares against spaced hex text such as "41 00 01 02", so that a
// failing expectation prints readable bytes.
std::string Spaced(const std::string& Bytes) {
  return varkon::HexSpaced(Bytes);
}

// Members are built in declaration order (dev, then params, then port) and only then does the
// constructor body run. So the device's port number is known before the port opens, and every test
// starts on an opened port.
class LinkOverPty : public ::testing::Test {
 protected:
  LinkOverPty() {
    params->ComNumber = dev.ComNumber();
    params->BaudRate = 6;
    params->Timeout = 100;
    port->Open();
  }

  // The command's own time-out goes in rec.Timeout, 1000 by default. It is kept apart from
  // params->Timeout, which tests change before they build the protocol on the same params object.
  TCommandRec Command(const std::string& Hex, int Timeout = 1000) {
    TCommandRec rec;
    rec.Command = Bytes(Hex);
    rec.Timeout = Timeout;
    return rec;
  }
  // Gives 0 when Send returns normally and the driver error's code when it throws EDriverError.
  // Any other exception escapes and fails the test.
  int CodeOf(IPrinterProtocol& Protocol, TCommandRec& Rec) {
    try {
      Protocol.Send(Rec);
    } catch (const EDriverError& E) {
      return E.ErrorCode();
    }
    return 0;
  }

  TPtyDevice dev{7};
  PConnectionParams params = std::make_shared<TConnectionParams>();
  std::shared_ptr<TComPort> port = std::make_shared<TComPort>(params);
};

TEST_F(LinkOverPty, StandardExchangeByteForByte) {
  TPrinterProtocol protocol(port, params);
  // The script is played in order. After(20) holds the answer back 20 ms after the frame arrives,
  // so the host has to wait past the ACK for it.
  dev.Run({
      pty::Exchange(Bytes("05"), Bytes("15")),
      pty::Exchange(Bytes("02 03 41 42 43 43"), Bytes("06")),
      pty::Reply(AnswerFrame("41 00 01 02")).After(20).Gap(2),  // the command runs 20 ms
      pty::Expect(Bytes("06")),
  });
  TCommandRec rec = Command("41 42 43");
  protocol.Send(rec);
  EXPECT_TRUE(dev.Finish());
  EXPECT_EQ(Spaced(rec.Answer), "41 00 01 02");
  EXPECT_EQ(Spaced(rec.TxData), "02 03 41 42 43 43");
  EXPECT_EQ(rec.RxData, AnswerFrame("41 00 01 02"));
  // The whole line, seen from the device: one ENQ, the frame, and 06 after the answer. No second
  // ENQ and no stray bytes are allowed.
  EXPECT_EQ(Spaced(dev.Received()), "05 02 03 41 42 43 43 06");
}

TEST_F(LinkOverPty, StandardRetransmissionAndDamagedAnswer) {
  TPrinterProtocol protocol(port, params);
  const std::string frame = Bytes("02 01 41 40");
  // The frame rejected with 15 must come again byte for byte. After the damaged answer is refused,
  // the host starts over with a fresh ENQ rather than resending the frame.
  dev.Run({
      pty::Exchange(Bytes("05"), Bytes("15")),
      pty::Exchange(frame, Bytes("15")),  // rejected: sent again
      pty::Exchange(frame, "\x06" + AnswerFrame("41 00 09", true)),
      pty::Expect(Bytes("15")),  // the damaged answer refused
      pty::Exchange(Bytes("05"), "\x06" + AnswerFrame("41 00 09")),
      pty::Expect(Bytes("06")),
  });
  TCommandRec rec = Command("41");
  protocol.Send(rec);
  EXPECT_TRUE(dev.Finish());
  EXPECT_EQ(Spaced(rec.Answer), "41 00 09");
}

TEST_F(LinkOverPty, StandardDrainsTheLineAfterTheDevicesOwnEnq) {
  params->Timeout = 500;  // the drain must end on its own 100 ms, not on this
  TPrinterProtocol protocol(port, params);
  // The device answers the ENQ with its own 05 and three stray bytes. The received line "05 05
  // ..." shows the host drains these without echoing anything, then sends a second ENQ.
  dev.Run({
      pty::Exchange(Bytes("05"), Bytes("05 33 44 55")).Gap(5),
      pty::Exchange(Bytes("05"), Bytes("15")),
      pty::Exchange(Bytes("02 01 41 40"), "\x06" + AnswerFrame("41 00")),
      pty::Expect(Bytes("06")),
  });
  TCommandRec rec = Command("41");
  protocol.Send(rec);
  EXPECT_TRUE(dev.Finish());
  EXPECT_EQ(Spaced(rec.Answer), "41 00");
  EXPECT_EQ(Spaced(dev.Received()), "05 05 02 01 41 40 06");
}

TEST_F(LinkOverPty, StandardSilentDeviceGetsFiveEnqsWithAReopenEach) {
  // A short byte time-out keeps five unanswered ENQs brief. The 3000 ms silence outlasts all of
  // them, so Stop ends the script instead of Finish.
  params->Timeout = 30;
  TPrinterProtocol protocol(port, params);
  dev.Run({pty::Silence(3000)});
  TCommandRec rec = Command("41");
  EXPECT_EQ(CodeOf(protocol, rec), E_NOCONNECTION);
  EXPECT_EQ(Spaced(dev.Received()), "05 05 05 05 05");
  EXPECT_TRUE(port->GetOpened());  // reopened after each ENQ
  dev.Stop();
}

// However long the byte time-out a client chose, a silent device holds the
// port for the handshake bound only (here 300 ms of a 300 s time-out).
TEST_F(LinkOverPty, StandardExchangeWithASilentDeviceIsBoundedByTheHandshakeLimit) {
  params->Timeout = 300000;
  params->MaxHandshake = 300;
  TPrinterProtocol protocol(port, params);
  dev.Run({pty::Silence(20000)});
  TCommandRec rec = Command("41", 200);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(CodeOf(protocol, rec), E_NOCONNECTION);
  // Far below one byte time-out; generous for a busy machine.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
  // A single ENQ within the 300 ms bound shows the bound also cuts short the repeated ENQs, not
  // only the wait for one byte.
  EXPECT_EQ(Spaced(dev.Received()), "05");
  dev.Stop();
}

// Protocol 2 too: its synchronisation and its repetitions of the command
// share the same bound.
TEST_F(LinkOverPty, Protocol2ExchangeWithASilentDeviceIsBoundedByTheHandshakeLimit) {
  params->Timeout = 300000;
  params->MaxHandshake = 300;
  TPrinterProtocol2 protocol(port, params);
  dev.Run({pty::Silence(20000)});
  TCommandRec rec = Command("41", 200);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(CodeOf(protocol, rec), E_NOCONNECTION);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
  dev.Stop();
}

// The command's own time-out is kept after a slow handshake: the device that
// takes most of the handshake limit to say it is ready still has the whole
// command time-out for its answer.
TEST_F(LinkOverPty, StandardAnswerKeepsTheCommandTimeoutAfterASlowHandshake) {
  params->Timeout = 2000;
  params->MaxHandshake = 1000;
  TPrinterProtocol protocol(port, params);
  // Ready comes at 600 ms of the 1000 ms handshake bound, and the answer 700 ms after the ACK. Had
  // the answer wait been cut to the 400 ms left of the bound, it would miss. The pass shows the
  // 1500 ms command time-out counts on its own.
  dev.Run({
      pty::Expect(Bytes("05")),
      pty::Reply(Bytes("15")).After(600),
      pty::Exchange(Bytes("02 01 41 40"), Bytes("06")),
      pty::Reply(AnswerFrame("41 00")).After(700),
      pty::Expect(Bytes("06")),
  });
  TCommandRec rec = Command("41", 1500);
  EXPECT_EQ(CodeOf(protocol, rec), 0);
  EXPECT_EQ(Spaced(rec.Answer), "41 00");
  EXPECT_TRUE(dev.Finish());
}

TEST_F(LinkOverPty, Protocol2SynchronisesThenSendsCommands) {
  TPrinterProtocol2 protocol(port, params);
  // The host numbers its commands from the number in the device's synchronisation reply: 0x0120,
  // then 0x0121, then 0x0122. FrameNumber then reports 0x0123, the next one to use.
  dev.Run({
      pty::Exchange(Bytes("8F 00 00 0F 1D"), DeviceFrame(0x0120, "")),
      pty::Exchange(DeviceFrame(0x0121, "41 8F"), DeviceFrame(0x0121, "41 00 9F 8F")).After(10),
      pty::Exchange(DeviceFrame(0x0122, "42"), DeviceFrame(0x0122, "42 00")).Gap(2),
  });
  TCommandRec first = Command("41 8F");
  protocol.Send(first);
  EXPECT_EQ(Spaced(first.Answer), "41 00 9F 8F");
  // RxData of the first command holds the synchronisation reply as well as the answer, since both
  // came in while it was sent.
  EXPECT_EQ(first.RxData, DeviceFrame(0x0120, "") + DeviceFrame(0x0121, "41 00 9F 8F"));
  TCommandRec second = Command("42");
  protocol.Send(second);
  EXPECT_EQ(Spaced(second.Answer), "42 00");
  EXPECT_TRUE(dev.Finish());
  EXPECT_EQ(protocol.FrameNumber(), 0x0123);
}

TEST_F(LinkOverPty, Protocol2SendsAgainAfterACrcErrorAndResynchronisesOnAForeignNumber) {
  TPrinterProtocol2 protocol(port, params);
  // The answer with 0x1111 as its last argument is sent again under the same number 5. The answer
  // numbered 3 makes the host synchronise anew, and it goes on at 9 after the device's 8.
  dev.Run({
      pty::Exchange(Bytes("8F 00 00 0F 1D"), DeviceFrame(4, "")),
      pty::Exchange(DeviceFrame(5, "41"), DeviceFrame(5, "41 00", 0x1111)),
      pty::Exchange(DeviceFrame(5, "41"), DeviceFrame(3, "41 00")),  // an old answer
      pty::Exchange(Bytes("8F 00 00 0F 1D"), DeviceFrame(8, "")),
      pty::Exchange(DeviceFrame(9, "41"), DeviceFrame(9, "41 00 05")),
  });
  TCommandRec rec = Command("41");
  protocol.Send(rec);
  EXPECT_TRUE(dev.Finish());
  EXPECT_EQ(Spaced(rec.Answer), "41 00 05");
}

TEST_F(LinkOverPty, RemovalMidCommandFailsItAndTheNextCommandWorksOnceTheDeviceIsBack) {
  {
    TPrinterProtocol protocol(port, params);
    dev.Run({pty::Exchange(Bytes("05"), Bytes("15")), pty::Expect(Bytes("02 01 41 40")),
             pty::Remove()});
    TCommandRec rec = Command("41");
    rec.Answer = "old";
    EXPECT_EQ(CodeOf(protocol, rec), E_NOCONNECTION);
    // A failed send leaves the record's previous Answer untouched.
    EXPECT_EQ(rec.Answer, "old");
    EXPECT_FALSE(port->GetOpened());
    EXPECT_TRUE(dev.Finish());

    dev.Restore();
    // The port is not reopened by itself after removal, so the test opens it before the same
    // protocol object is used again.
    port->Open();
    dev.Run({pty::Exchange(Bytes("05"), Bytes("15")),
             pty::Exchange(Bytes("02 01 41 40"), "\x06" + AnswerFrame("41 00")),
             pty::Expect(Bytes("06"))});
    protocol.Send(rec);
    EXPECT_TRUE(dev.Finish());
    EXPECT_EQ(Spaced(rec.Answer), "41 00");
  }
  {
    // Removed while the answer comes in: still the link's error, no reopening.
    TPrinterProtocol protocol(port, params);
    dev.Run({pty::Exchange(Bytes("05"), Bytes("15")),
             pty::Exchange(Bytes("02 01 41 40"), Bytes("06 02 05 41")), pty::Remove()});
    TCommandRec rec = Command("41");
    EXPECT_EQ(CodeOf(protocol, rec), E_NOCONNECTION);
    EXPECT_FALSE(port->GetOpened());
    EXPECT_TRUE(dev.Finish());
    dev.Restore();
    port->Open();
  }
  {
    TPrinterProtocol2 protocol(port, params);
    dev.Run({pty::Exchange(Bytes("8F 00 00 0F 1D"), DeviceFrame(0, "")),
             pty::Expect(DeviceFrame(1, "41")), pty::Remove()});
    TCommandRec rec = Command("41");
    EXPECT_EQ(CodeOf(protocol, rec), E_NOCONNECTION);
    EXPECT_FALSE(port->GetOpened());
    EXPECT_TRUE(dev.Finish());

    dev.Restore();
    port->Open();
    // After reopening, protocol 2 goes on at frame number 1 with no new synchronisation frame.
    dev.Run({pty::Exchange(DeviceFrame(1, "41"), DeviceFrame(1, "41 00"))});
    protocol.Send(rec);
    EXPECT_TRUE(dev.Finish());
    EXPECT_EQ(Spaced(rec.Answer), "41 00");
  }
}

}  // namespace
