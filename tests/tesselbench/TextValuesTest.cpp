// Conversions of typed values: amounts, rounding, hexadecimal text, print
// splitting, TCP port codes, cycle values.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QDateTime>
#include <QLocale>

#include "tesselbench/shell/TextValues.h"

using ::testing::ElementsAre;

// Units are ten-thousandths, yet every accepted text lands on whole hundredths: "12.345" gives
// 123500 and "0.005" gives 100, so reading rounds to two decimals with halves going up. Blanks
// between digit groups, a comma as the decimal point, a sign and a missing whole part are all
// accepted.
TEST(GetSumm, ReadsDecimalAmountsStrictly) {
  struct {
    const char* Text;
    qint64 Units;  // 1/10000
  } Cases[] = {
      {"12", 120000},         {"12,5", 125000},
      {"1 234.56", 12345600}, {"12.345", 123500},
      {"0.004", 0},           {"0.005", 100},
      {"+7.5", 75000},        {"-3.21", -32100},
      {".5", 5000},           {"10995116277", 109951162770000},
  };
  for (const auto& Case : Cases) {
    EXPECT_EQ(GetSumm(QString::fromUtf8(Case.Text), QStringLiteral("Summ1")).Units(), Case.Units)
        << Case.Text;
  }
}

// Anything but plain decimal digits is refused: exponents, hexadecimal, a second point, a lone
// point and the empty text. The largest whole part accepted above is 10995116277, and one more is
// refused here; the message puts a line break before the quoted field name.
TEST(GetSumm, RefusesAnythingButADecimalNumber) {
  for (const char* Text : {"", "nan", "inf", "-inf", "0x10", "1e3", "1.5e2", "12.3.4", "abc",
                           "10995116278", "12$", "."}) {
    try {
      GetSumm(QString::fromUtf8(Text), QStringLiteral("Summ1"));
      ADD_FAILURE() << "accepted: " << Text;
    } catch (const EUserError& E) {
      EXPECT_EQ(E.Message(), QString::fromUtf8("Некорректное значение в поле\n\"Summ1\"")) << Text;
    }
  }
}

// 1.005 and 2.675 sit just below their halves as doubles, so these two cases show the rounding
// still goes up; 99.999 carries into the next whole number.
TEST(ExRound, RoundsHalvesAwayFromZero) {
  struct {
    double Value, Expected;
  } Cases[] = {{12.345, 12.35}, {12.344, 12.34}, {-12.345, -12.35}, {0.0, 0.0},
               {1.005, 1.01},   {2.675, 2.68},   {99.999, 100.0}};
  for (const auto& Case : Cases) {
    EXPECT_NEAR(ExRound(0.01, Case.Value), Case.Expected, 1e-9) << Case.Value;
  }
}

// The length limit of 1024 characters is inclusive. This message, unlike GetSumm's, joins the
// field name with a blank rather than a line break.
TEST(CheckIntStr, RefusesTextsLongerThan1024) {
  EXPECT_NO_THROW(CheckIntStr(QString(1024, QLatin1Char('1')), QStringLiteral("Цена")));
  try {
    CheckIntStr(QString(1025, QLatin1Char('1')), QString::fromUtf8("Цена"));
    ADD_FAILURE();
  } catch (const EUserError& E) {
    EXPECT_EQ(E.Message(), QString::fromUtf8("Некорректное значение в поле \"Цена\""));
  }
}

// Without decimals the fraction is dropped, not rounded: 12.99 shows as "12", and the sign is kept
// for amounts below one.
TEST(AmountToStr, TwoDecimalsOrTheWholePart) {
  const TMoney A = TMoney::FromUnits(129900);  // 12.99
  EXPECT_EQ(AmountToStr(A, true), QStringLiteral("12.99"));
  EXPECT_EQ(AmountToStr(A, false), QStringLiteral("12"));
  EXPECT_EQ(AmountToStr(TMoney::FromUnits(-5000), true), QStringLiteral("-0.50"));
  EXPECT_EQ(AmountToStr(TMoney::FromUnits(0), false), QStringLiteral("0"));
}

TEST(HexText, WritesUpperCasePairsSeparatedByBlanks) {
  EXPECT_EQ(BytesToHexText(QByteArray("\x01\x0a\xff", 3)), QStringLiteral("01 0A FF"));
  EXPECT_EQ(BytesToHexText(QByteArray()), QString());
}

// Whitespace of any kind separates groups. A group longer than two digits is read in pairs from
// the left, and a last lone digit makes a byte of its own, so "01A" gives 01 0A.
TEST(HexText, ReadsGroupsSeparatedByAnyWhiteSpace) {
  struct {
    const char* Text;
    QByteArray Bytes;
  } Cases[] = {
      {"01 0A FF", QByteArray("\x01\x0a\xff", 3)},
      {"  01\t0a\n\nff  ", QByteArray("\x01\x0a\xff", 3)},
      {"010AFF", QByteArray("\x01\x0a\xff", 3)},
      {"1 A", QByteArray("\x01\x0a", 2)},
      {"01A", QByteArray("\x01\x0a", 2)},
      {"", QByteArray()},
  };
  for (const auto& Case : Cases) {
    EXPECT_EQ(HexTextToBytes(QString::fromUtf8(Case.Text)), Case.Bytes) << Case.Text;
  }
}

// One bad character anywhere makes the whole text fail, so a partly valid line is never turned
// into fewer bytes.
TEST(HexText, RefusesMalformedInputInsteadOfSendingItCut) {
  for (const char* Text : {"01 0G FF", "01,02", "zz", "01 ё"}) {
    EXPECT_THROW(HexTextToBytes(QString::fromUtf8(Text)), EUserError) << Text;
  }
}

// Each source line is cut on its own into pieces of at most the width. An empty line between lines
// stays as an empty piece, "\r\n" counts as one break, and a final break adds no piece.
TEST(SplitPrintText, CutsEveryLineIntoPiecesOfTheWidth) {
  EXPECT_THAT(
      SplitPrintText(QStringLiteral("abcdef\n\nxy"), 4),
      ElementsAre(QStringLiteral("abcd"), QStringLiteral("ef"), QString(), QStringLiteral("xy")));
  EXPECT_THAT(SplitPrintText(QStringLiteral("ab\r\ncd\n"), 10),
              ElementsAre(QStringLiteral("ab"), QStringLiteral("cd")));
  EXPECT_TRUE(SplitPrintText(QString(), 10).isEmpty());
}

// At the fallback width of 40, a line of 100 characters makes pieces of 40, 40 and 20.
TEST(SplitPrintText, AWidthBelowOneCountsAsForty) {
  const QString Line(100, QLatin1Char('x'));
  for (int Width : {0, -5}) {
    const QStringList Pieces = SplitPrintText(Line, Width);
    ASSERT_EQ(Pieces.size(), 3) << Width;
    EXPECT_EQ(Pieces[0].size(), 40);
    EXPECT_EQ(Pieces[2].size(), 20);
  }
}

// The code does not survive a round trip: port 7778 gives code 0x12, and code 0x12 gives back port
// 0x1032.
TEST(TcpPortCode, IsLossyOneByteCode) {
  EXPECT_EQ(TcpPortOfCode(0), 48);
  EXPECT_EQ(TcpPortOfCode(0xFF), 0xF03F);
  EXPECT_EQ(CodeOfTcpPort(7778), 0x12);
  EXPECT_EQ(TcpPortOfCode(0x12), 0x1032);
}

// Codes 0 to 9 each name a rate; code 10, past them, yields 4800 like code 1.
TEST(BaudRateOfCode, MapsCodesAndFallsBackTo4800) {
  EXPECT_EQ(BaudRateOfCode(0), 2400);
  EXPECT_EQ(BaudRateOfCode(1), 4800);
  EXPECT_EQ(BaudRateOfCode(6), 115200);
  EXPECT_EQ(BaudRateOfCode(9), 921600);
  EXPECT_EQ(BaudRateOfCode(10), 4800);
}

// For a maximum of 3, the counts 1 to 5 run 1, 2, 3, 1, 2. A maximum of 0 yields 0 instead of
// dividing, and a maximum of 1 yields 1.
TEST(GetCycleValue, CyclesAndNeverDividesByZero) {
  std::vector<int> Values;
  for (int N = 1; N <= 5; ++N) Values.push_back(GetCycleValue(N, 3));
  EXPECT_THAT(Values, ElementsAre(1, 2, 3, 1, 2));
  EXPECT_EQ(GetCycleValue(4, 0), 0);
  EXPECT_EQ(GetCycleValue(4, 1), 1);
}

// "Текущие дата и время": the short date, two blanks, the time with seconds,
// and no time zone in any locale.
TEST(ClockText, ShowsDateAndTimeWithoutTheZone) {
  // A fixed UTC moment. Each locale must give its own short date, two blanks, then the time with
  // its seconds, and no zone name or offset.
  const QDateTime Now(QDate(2026, 12, 13), QTime(17, 5, 9), Qt::UTC);
  for (const QLocale& Locale : {QLocale(QLocale::Russian, QLocale::Russia),
                                QLocale(QLocale::English, QLocale::UnitedStates), QLocale::c()}) {
    SCOPED_TRACE(Locale.name().toStdString());
    const QString Text = ClockText(Now, Locale);
    EXPECT_TRUE(Text.startsWith(Locale.toString(Now.date(), QLocale::ShortFormat) +
                                QStringLiteral("  ")))
        << Text.toStdString();
    EXPECT_TRUE(Text.contains(QStringLiteral(":05:09"))) << Text.toStdString();
    for (const char* Zone : {"UTC", "GMT", "+00", "MSK", "Coordinated"})
      EXPECT_FALSE(Text.contains(QLatin1String(Zone))) << Text.toStdString();
    // No blanks may lead or trail the text.
    EXPECT_EQ(Text, Text.trimmed());
  }
}
