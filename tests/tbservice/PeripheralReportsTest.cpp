// The peripheral pages' listings from the driver's properties.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/RecordingDriver.h"
#include "tesselbench/pages/PeripheralReports.h"

using P = TPropertyId;
using M = TMethodId;

TEST(PeripheralReports, PresenterAndIBMStatus) {
  TRecordingDriver Driver;
  // Only PresenterIn is set, so the second line must show "нет" for the output flag that was never
  // set.
  Driver.Preset(P::PresenterIn, true);
  EXPECT_EQ(PresenterLines(Driver),
            (QStringList{QString::fromUtf8("Бумага на входе в накопитель [да]"),
                         QString::fromUtf8("Бумага на выходе из накопителя [нет]")}));

  // 0x0B is binary 1011: bits 0, 1 and 3 are set and bit 2 is clear, which the "1.0 [x]" and "1.2
  // [ ]" lines below check. Its decimal 11 appears in the byte's heading.
  Driver.Preset(P::IBMStatusByte1, 0x0B);
  Driver.Preset(P::IBMStatusByte6, 42);
  Driver.Preset(P::IBMFlags, 0x0A);
  // Day 3, month 12 and year 26 must come out as the two-digit date 03.12.26.
  Driver.Preset(P::IBMSessionDay, 3);
  Driver.Preset(P::IBMSessionMonth, 12);
  Driver.Preset(P::IBMSessionYear, 26);
  Driver.Preset(P::OperatorNumber, 30);
  const QStringList Long = IBMLongStatusLines(Driver);
  EXPECT_EQ(Long[0], QString::fromUtf8("30         Номер оператора"));
  EXPECT_TRUE(Long.contains(QString::fromUtf8("03.12.26   Дата начала открытой смены")));
  EXPECT_TRUE(Long.contains(QString::fromUtf8("Байт состояния 1: 11 = 0xbh")));
  EXPECT_TRUE(Long.contains(QStringLiteral("1.0 [x] Command complete")));
  EXPECT_TRUE(Long.contains(QStringLiteral("1.2 [ ] Left home position")));
  EXPECT_TRUE(Long.contains(QString::fromUtf8("[x] Фискализирована")));
  EXPECT_TRUE(Long.contains(QString::fromUtf8("[ ] Сериализована")));
  EXPECT_TRUE(Long.contains(QStringLiteral("    Contains the current line count")));
  // A reserved bit is not listed, and the long listing ends with a rule of 37 dashes.
  EXPECT_FALSE(Long.contains(QStringLiteral("4.0 [ ] Reserved")));
  EXPECT_EQ(Long.back(), QString(37, QLatin1Char('-')));
  const QStringList Short = IBMShortStatusLines(Driver);
  EXPECT_EQ(Short[0], QString::fromUtf8("Номер оператора: 30"));
  EXPECT_TRUE(Short.contains(QString::fromUtf8("[ ] Буфер печати пуст")));
}

TEST(PeripheralReports, BillAcceptorListsEndAtAFailingRead) {
  TRecordingDriver Driver;
  Driver.Preset(P::CashAcceptorPollingMode, 1);
  Driver.Preset(P::PollDescription, QStringLiteral("ok"));
  const QStringList Status = CashAcceptorStatusLines(Driver);
  EXPECT_EQ(Status[4], QString::fromUtf8(" Режим опроса купюроприемника : ведется"));  // 29 wide
  EXPECT_EQ(Status[7], QString::fromUtf8(" Описание: ok"));

  // The first read gives 7 banknotes of type 00 and the second fails with code 2. The listing
  // stops there, returns that code and keeps the line already made.
  Driver.Script(M::ReadBanknoteCount, {0, {{P::BanknoteCount, 7}}});
  Driver.Script(M::ReadBanknoteCount, 2);
  QStringList Lines;
  EXPECT_EQ(CashAcceptorRegisterLines(Driver, Lines), 2);
  EXPECT_EQ(Lines.back(), QString::fromUtf8(" Количество купюр типа 00: 7"));
  // With nothing scripted every read answers code 0, so all 24 reads run and the list ends with a
  // space and a rule of 40 dashes.
  TRecordingDriver All;
  QStringList Full;
  EXPECT_EQ(CashAcceptorRegisterLines(All, Full), 0);
  EXPECT_EQ(All.Calls().size(), 24u);
  EXPECT_EQ(Full.back(), QStringLiteral(" ") + QString(40, QLatin1Char('-')));
}
