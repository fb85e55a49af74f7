// The command page: the raw command's text, the scan of unsupported
// commands, and the modem's "Прочитать все".
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/RecordingDriver.h"
#include "tesselbench/pages/RawCommands.h"
#include "tesselbench/shell/TextValues.h"

using P = TPropertyId;
using M = TMethodId;

TEST(RawCommand, ABadGroupRefusesTheWholeCommand) {
  // Groups are hex bytes of either case, separated by spaces; the length 5 keeps the zero bytes in
  // the expected array.
  EXPECT_EQ(ParseRawCommand(QStringLiteral("13 1e 00 00 00")), QByteArray("\x13\x1E\0\0\0", 5));
  // A bad digit, an empty or blank text and a group that is not hex each throw EUserError, and the
  // message must name the bad group.
  for (const char* Bad : {"0A 0G 01", "", "   ", "0A ZZ"}) {
    EXPECT_THROW(ParseRawCommand(QString::fromUtf8(Bad)), EUserError) << Bad;
  }
  try {
    ParseRawCommand(QStringLiteral("0A 0G 01"));
  } catch (const EUserError& E) {
    EXPECT_TRUE(E.Message().contains(QStringLiteral("0G"))) << E.Message().toStdString();
  }
}

TEST(CommandScan, SkipsCommand16AndListsUnsupportedCodes) {
  TRecordingDriver Driver;
  // Every exchange answers 0 unless queued: codes 00 and 02 answer 55 and code 01 answers 1. Only
  // the 55s put a code on the list, and the other error does not end the scan.
  Driver.ScriptDefault(M::ExchangeBytes, 0);
  Driver.Script(M::ExchangeBytes, 55);  // 00
  Driver.Script(M::ExchangeBytes, 1);   // 01: another error goes on
  Driver.Script(M::ExchangeBytes, 55);  // 02
  TCommandScan Scan;
  int Steps = 0;
  while (Scan.Step(Driver)) ++Steps;
  EXPECT_TRUE(Scan.Finished());
  // 255 commands are sent because 0x16 is skipped. From call 0x16 on, the call index runs one
  // behind the code, so call 0x16 carries "17" and call 0xFE carries "ff".
  EXPECT_EQ(Scan.Sent().size(), 255u);
  EXPECT_EQ(std::count(Scan.Sent().begin(), Scan.Sent().end(), 0x16), 0);
  EXPECT_EQ(Driver.Calls()[0x15].Setting(P::TransferBytes).toString(), QStringLiteral("15"));
  EXPECT_EQ(Driver.Calls()[0x16].Setting(P::TransferBytes).toString(), QStringLiteral("17"));
  EXPECT_EQ(Driver.Calls()[0xFE].Setting(P::TransferBytes).toString(), QStringLiteral("ff"));
  EXPECT_EQ(Driver.Calls()[0].Setting(P::BinaryConversion).toInt(), 1);
  EXPECT_EQ(Scan.Lines(), (QStringList{QString::fromUtf8("Неподдерживаемые команды"),
                                       QStringLiteral("00"), QStringLiteral("02")}));
}

TEST(CommandScan, ANegativeCodeEndsTheScanWithItsSignedValue) {
  TRecordingDriver Driver;
  Driver.Script(M::ExchangeBytes, 55);
  // A -1 after a first 55 ends the scan after two calls, and the last line shows the code signed.
  Driver.Script(M::ExchangeBytes, -1);
  TCommandScan Scan;
  while (Scan.Step(Driver)) {
  }
  EXPECT_EQ(Driver.Calls().size(), 2u);
  EXPECT_EQ(Scan.Lines().back(), QStringLiteral("Error: -1"));
  // A stop ends it before the next command.
  TRecordingDriver Other;
  TCommandScan Stopped;
  // The first Step sends one command; after Stop the next Step returns false without another call.
  EXPECT_TRUE(Stopped.Step(Other));
  Stopped.Stop();
  EXPECT_FALSE(Stopped.Step(Other));
  EXPECT_EQ(Other.Calls().size(), 1u);
  EXPECT_FALSE(TCommandScan::ConfirmationText().isEmpty());
}

TEST(Modem, ReadAllStopsAtTheFirstUnreadableParameterAndKeepsItsLines) {
  TRecordingDriver Driver;
  Driver.Script(M::ReadModemParameter, {0, {{P::ParameterValue, QStringLiteral("1.2")}}});
  Driver.Script(M::ReadModemParameter, {0, {{P::ParameterValue, QStringLiteral("0000")}}});
  // The third read fails with 5. The function returns 5 and keeps the two lines already passed to
  // the callback, and the failed read asked for parameter number 2.
  Driver.Script(M::ReadModemParameter, 5);
  QStringList Lines;
  EXPECT_EQ(ReadAllModemParameters(Driver, [&](const QString& L) { Lines.append(L); }), 5);
  EXPECT_EQ(Lines, (QStringList{QString::fromUtf8("0 [R] версия ПО: 1.2"),
                                QString::fromUtf8("1 [RW] пин-код  сим карты: 0000")}));
  EXPECT_EQ(Driver.Calls()[2].Setting(P::ParameterNumber).toInt(), 2);

  // Only readable parameters are read: 214 and 221 are write-only.
  TRecordingDriver All;
  EXPECT_EQ(ReadAllModemParameters(All, [](const QString&) {}), 0);
  // Unscripted reads succeed, so the call count is the parameter table's size less its two
  // write-only entries.
  EXPECT_EQ(All.Calls().size(), ModemParams().size() - 2);
  // The limit that comes back never cuts what was read.
  EXPECT_EQ(ModemValueLimit(12), 200);
  EXPECT_EQ(ModemValueLimit(3000), 3000);
}
