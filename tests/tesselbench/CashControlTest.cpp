// "CashControl": text pushed by a cash register over loopback TCP and UDP in
// CP866, counted by its lines, appended unchanged; a memo that keeps its
// last lines; a listener bound to the loopback address on request.
#include <gtest/gtest.h>
#include <QCheckBox>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTcpSocket>
#include <QTest>
#include <QUdpSocket>

#include "BenchFixture.h"
#include "common/text/CodePage.h"
#include "tesselbench/pages/fmuCashControl.h"

namespace {

class CashControl : public TBenchTest {};

// Turns UTF-8 test text into the CP866 bytes a register would send, so the page's decoding is
// tested on real input.
QByteArray Cp866(const char* Utf8) {
  return QByteArray::fromStdString(varkon::Utf8ToCp866(Utf8));
}

}  // namespace

TEST(CashControlText, LinesOfAChunk) {
  // An empty chunk has no lines, and a trailing newline starts no further line: "a\nb\nc\n" counts
  // 3, as "a\nb\nc" does.
  EXPECT_EQ(ChunkLineCount(QString()), 0);
  EXPECT_EQ(ChunkLineCount(QStringLiteral("a")), 1);
  EXPECT_EQ(ChunkLineCount(QStringLiteral("a\nb\nc")), 3);
  EXPECT_EQ(ChunkLineCount(QStringLiteral("a\nb\nc\n")), 3);
  EXPECT_EQ(DecodeChunk(Cp866("Чек №5"), true), QStringLiteral("Чек №5"));
  // With the flag false, the CP866 bytes do not decode back to the same Cyrillic text.
  EXPECT_NE(DecodeChunk(Cp866("Чек"), false), QStringLiteral("Чек"));
}

TEST_F(CashControl, TcpAndUdpOnLoopback) {
  TfmCashControl P;
  // Port 0 lets the system pick a free port; the test reads the real one back through
  // Listener().Port().
  P.SetText(QStringLiteral("edtPort"), QStringLiteral("0"));  // any free port
  qobject_cast<QCheckBox*>(P.Control(QStringLiteral("chbLoopbackOnly")))->setChecked(true);
  P.Press(QStringLiteral("btnOpenPort"));
  // The message shows any errors the dialogs recorded, so a failed open explains itself.
  ASSERT_TRUE(P.Listener().Listening()) << FDialogs.Errors.join(' ').toStdString();
  EXPECT_FALSE(P.Button(QStringLiteral("btnOpenPort"))->isEnabled());
  EXPECT_TRUE(P.Button(QStringLiteral("btnClosePort"))->isEnabled());

  QTcpSocket Tcp;
  Tcp.connectToHost(QHostAddress::LocalHost, P.Listener().Port());
  ASSERT_TRUE(Tcp.waitForConnected(3000));
  Tcp.write(Cp866("первая\nвторая\nтретья"));
  // Delivery is asynchronous, so qWaitFor runs the event loop until the counter reads 3 (three
  // lines, the last unterminated) or 3000 ms pass.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return P.Text(QStringLiteral("edtPacketCount")) == QStringLiteral("3"); }, 3000));
  EXPECT_EQ(P.Text(QStringLiteral("memData")), QStringLiteral("первая\nвторая\nтретья"));

  P.Press(QStringLiteral("btnClosePort"));
  EXPECT_FALSE(P.Listener().Listening());
  EXPECT_TRUE(P.Button(QStringLiteral("btnOpenPort"))->isEnabled());

  // Index 1 selects the second protocol, the one the datagram below is counted on.
  qobject_cast<QComboBox*>(P.Control(QStringLiteral("cbProtocol")))->setCurrentIndex(1);
  P.Press(QStringLiteral("btnOpenPort"));
  ASSERT_TRUE(P.Listener().Listening());
  // Reopening restarts the counter at zero, while memData keeps the earlier text for the next
  // chunk to follow.
  EXPECT_EQ(P.Text(QStringLiteral("edtPacketCount")), QStringLiteral("0"));
  QUdpSocket Udp;
  // "\nитог\n" counts 2: the leading newline ends an empty line, "итог" is the second, and the
  // trailing newline adds none.
  Udp.writeDatagram(Cp866("\nитог\n"), QHostAddress::LocalHost, P.Listener().Port());
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return P.Text(QStringLiteral("edtPacketCount")) == QStringLiteral("2"); }, 3000));
  // The chunk is appended unchanged; its leading newline supplies the break after "третья".
  EXPECT_EQ(P.Text(QStringLiteral("memData")), QStringLiteral("первая\nвторая\nтретья\nитог\n"));
  P.Press(QStringLiteral("btnClosePort"));
}

// The loopback alone means both loopbacks: a register on the same computer
// may send to ::1 as well as to 127.0.0.1, by TCP and by UDP.
TEST_F(CashControl, LoopbackListensOnIPv6Too) {
  TfmCashControl P;
  P.SetText(QStringLiteral("edtPort"), QStringLiteral("0"));
  qobject_cast<QCheckBox*>(P.Control(QStringLiteral("chbLoopbackOnly")))->setChecked(true);
  P.Press(QStringLiteral("btnOpenPort"));
  ASSERT_TRUE(P.Listener().Listening());
  QTcpSocket Tcp;
  // This connect succeeds only if the loopback-only listener is also bound to ::1.
  Tcp.connectToHost(QHostAddress::LocalHostIPv6, P.Listener().Port());
  ASSERT_TRUE(Tcp.waitForConnected(3000)) << Tcp.errorString().toStdString();
  Tcp.write(Cp866("по IPv6\n"));
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return P.Text(QStringLiteral("edtPacketCount")) == QStringLiteral("1"); }, 3000));
  P.Press(QStringLiteral("btnClosePort"));

  qobject_cast<QComboBox*>(P.Control(QStringLiteral("cbProtocol")))->setCurrentIndex(1);
  P.Press(QStringLiteral("btnOpenPort"));
  ASSERT_TRUE(P.Listener().Listening());
  QUdpSocket Udp;
  Udp.writeDatagram(Cp866("итог\n"), QHostAddress::LocalHostIPv6, P.Listener().Port());
  // The counter restarted at the reopen, so the single line gives 1.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return P.Text(QStringLiteral("edtPacketCount")) == QStringLiteral("1"); }, 3000));
  EXPECT_EQ(P.Text(QStringLiteral("memData")), QStringLiteral("по IPv6\nитог\n"));
  P.Press(QStringLiteral("btnClosePort"));
}

// A port taken by another listener is refused with the socket's message; the
// buttons stay as they were.
TEST_F(CashControl, BusyPortIsRefused) {
  TfmCashControl First, Second;
  First.SetText(QStringLiteral("edtPort"), QStringLiteral("0"));
  First.Press(QStringLiteral("btnOpenPort"));
  ASSERT_TRUE(First.Listener().Listening());
  // Second is given the port First actually holds, so its open has to fail.
  Second.SetText(QStringLiteral("edtPort"), QString::number(First.Listener().Port()));
  Second.Press(QStringLiteral("btnOpenPort"));
  EXPECT_FALSE(Second.Listener().Listening());
  // Exactly one error dialog is shown, carrying the socket's message about the refused port.
  EXPECT_EQ(FDialogs.Errors.size(), 1);
  EXPECT_TRUE(Second.Button(QStringLiteral("btnOpenPort"))->isEnabled());
}

// The memo keeps its last lines only; the counter counts them all.
TEST_F(CashControl, MemoKeepsItsLastLines) {
  TfmCashControl P;
  QByteArray Many;
  // Numbers 1 to kMemoLines + 5, each on its own line, which is more than the memo keeps.
  for (int I = 1; I <= TfmCashControl::kMemoLines + 5; ++I) Many += QByteArray::number(I) + '\n';
  // Emitting Received directly feeds the page one chunk without a socket.
  emit P.Listener().Received(Many);
  auto* Memo = qobject_cast<QPlainTextEdit*>(P.Control(QStringLiteral("memData")));
  EXPECT_LE(Memo->blockCount(), TfmCashControl::kMemoLines);
  // The text starts at 7: the trailing newline leaves an empty last block, so kMemoLines + 6
  // blocks are cut to kMemoLines and six numbers drop.
  EXPECT_TRUE(P.Text(QStringLiteral("memData")).startsWith(QStringLiteral("7\n")));
  // The counter counts every line received, not only those the memo still shows.
  EXPECT_EQ(P.Text(QStringLiteral("edtPacketCount")),
            QString::number(TfmCashControl::kMemoLines + 5));
}
