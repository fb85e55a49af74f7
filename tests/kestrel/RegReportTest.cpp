// The registration report: the line buffer's layouts, the composed lines,
// printing on the KKT and the saved file.

#include "kestrel/pages/RegReport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>

#include "kestrel/framework/Controller.h"
#include "kestrel/framework/KestrelError.h"
#include "tests/support/RecordingDriver.h"
#include "tests/support/TempDir.h"

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using TAnswer = TRecordingDriver::TAnswer;

namespace {

// Padding helper for building expected lines, for example Spaces(19).
QString Spaces(int N) {
  return QString(N, QLatin1Char(' '));
}

TEST(SlipTest, PairsCentringAndSplitting) {
  // At width 32 "Кассир:" (7) and "Иванов" (6) leave 32-7-6 = 19 spaces between them. The longer
  // value cannot fit, so label and value join with one space and split every 32 characters:
  // "Кассир: " plus 24 characters, then the rest.
  TSlip Slip(32);
  Slip.AddPair(QStringLiteral("Кассир:"), QStringLiteral("Иванов"));
  Slip.AddPair(QStringLiteral("Кассир:"), QStringLiteral("Иванов Иван Иванович, старший кассир"));
  // Centring uses the integer half of the spare width: (32-19)/2 gives 6 leading spaces here and
  // (40-19)/2 gives 10 below.
  Slip.AddStr(QStringLiteral("ОТЧЕТ О РЕГИСТРАЦИИ"), true);
  // An empty string adds no line at all.
  Slip.AddStr(QString());
  // A centred line of 41 characters is wider than the slip; it gets no indent and stays whole,
  // unlike the plain lines above.
  Slip.AddStr(QString(40, QLatin1Char('x')) + QStringLiteral("x"), true);  // too wide: not indented, not split
  EXPECT_THAT(Slip.Lines(),
              ElementsAre(QStringLiteral("Кассир:") + Spaces(19) + QStringLiteral("Иванов"),
                          QStringLiteral("Кассир: Иванов Иван Иванович, ст"),
                          QStringLiteral("арший кассир"), Spaces(6) + QStringLiteral("ОТЧЕТ О РЕГИСТРАЦИИ"),
                          QString(41, QLatin1Char('x'))));
  TSlip Wide(40);
  Wide.AddStr(QStringLiteral("ОТЧЕТ О РЕГИСТРАЦИИ"), true);
  EXPECT_EQ(Wide.Lines().at(0), Spaces(10) + QStringLiteral("ОТЧЕТ О РЕГИСТРАЦИИ"));
}

TEST(SlipTest, LeftAlignedPairsUseTheLabelColumn) {
  // Left-aligned pairs pad the label to a 24-character column ("ЗН ФН:" is 6 characters, so 18
  // spaces) and then add ": " and the value. A label of 32 characters is longer than the column,
  // so nothing is padded, and the 100-character value stays on a single line.
  TSlip Slip(80);
  Slip.RightAligned = false;
  Slip.AddPair(QStringLiteral("ЗН ФН:"), QStringLiteral("9999078900012345"));
  Slip.AddPair(QStringLiteral("Очень длинная метка поля отчета:"), QString(100, QLatin1Char('v')));
  EXPECT_THAT(Slip.Lines(),
              ElementsAre(QStringLiteral("ЗН ФН:") + Spaces(18) + QStringLiteral(": 9999078900012345"),
                          QStringLiteral("Очень длинная метка поля отчета:: ") + QString(100, QLatin1Char('v'))));
}

TEST(SlipTest, WidthsBelowOneBecomeForty) {
  for (int Width : {0, -5}) {
    // A width of zero or below is replaced by 40, so 90 characters split into 40, 40 and 10.
    TSlip Slip(Width);
    EXPECT_EQ(Slip.Width(), 40);
    Slip.AddStr(QString(90, QLatin1Char('a')));
    EXPECT_EQ(Slip.Lines().size(), 3);
  }
}

// A complete first registration at FFD 2 that each report test starts from; tax system, work mode
// and extended mode each set a single bit.
TRegParams Registration() {
  TRegParams P;
  P.FirstTime = true;
  P.DateTime = QDateTime(QDate(2026, 12, 13), QTime(9, 5));
  P.DocNumber = 1;
  P.FiscalSign = QStringLiteral("1234567890");
  P.RNM = QStringLiteral("0000000001020223");
  P.KKTSerial = QStringLiteral("1");
  P.FNSerial = QStringLiteral("9999078900012345");
  P.User = QStringLiteral("ООО Ромашка");
  P.INN = QStringLiteral("7707083893");
  P.Cashier = QStringLiteral("Иванов");
  P.Address = QStringLiteral("Москва");
  P.PayPlace = QStringLiteral("Магазин");
  P.SenderEmail = QStringLiteral("a@b.ru");
  P.TaxOfficeURL = QStringLiteral("www.nalog.gov.ru");
  P.FFD = 2;
  P.OFDName = QStringLiteral("ОФД");
  P.OFDINN = QStringLiteral("500100732259");
  P.OFDServer = QStringLiteral("ofd.example");
  P.OFDPort = 7777;
  P.TaxSystem = 0x01;
  P.WorkMode = 0x04;
  P.AutomatNumber = QStringLiteral("17");
  P.WorkModeEx = 0x01;
  P.Agent = 0;
  return P;
}

// Composes into a fresh slip of the given width and returns its lines.
QStringList Compose(const TRegParams& P, bool WithHeader, int Width = 40) {
  TSlip Slip(Width);
  ComposeReport(Slip, P, WithHeader);
  return Slip.Lines();
}

TEST(ComposeReportTest, RegistrationAtWidth40) {
  const auto Pair = [](const QString& L, const QString& V) {
    // At width 40 every pair is right aligned: the label, the spaces left over, then the value.
    return L + Spaces(40 - L.size() - V.size()) + V;
  };
  EXPECT_THAT(
      Compose(Registration(), true),
      ElementsAre(Spaces(10) + QStringLiteral("ОТЧЕТ О РЕГИСТРАЦИИ"),
                  Pair(QStringLiteral("Дата, Время:"), QStringLiteral("13.12.2026 09:05")),
                  Pair(QStringLiteral("Номер ФД:"), QStringLiteral("1")),
                  Pair(QStringLiteral("ФПД:"), QStringLiteral("1234567890")),
                  Pair(QStringLiteral("РНМ ККТ:"), QStringLiteral("0000000001020223")),
                  Pair(QStringLiteral("ЗН ККТ:"), QStringLiteral("1")),
                  Pair(QStringLiteral("ЗН ФН:"), QStringLiteral("9999078900012345")),
                  Pair(QStringLiteral("Пользователь:"), QStringLiteral("ООО Ромашка")),
                  Pair(QStringLiteral("ИНН пользователя:"), QStringLiteral("7707083893")),
                  Pair(QStringLiteral("Кассир:"), QStringLiteral("Иванов")),
                  Pair(QStringLiteral("Адрес расчета:"), QStringLiteral("Москва")),
                  Pair(QStringLiteral("Место расчета:"), QStringLiteral("Магазин")),
                  Pair(QStringLiteral("E-mail отправит.:"), QStringLiteral("a@b.ru")),
                  Pair(QStringLiteral("Сайт налог. органа:"), QStringLiteral("www.nalog.gov.ru")),
                  Pair(QStringLiteral("Версия ФФД:"), QStringLiteral("ФФД 1.05")),
                  Pair(QStringLiteral("Имя ОФД:"), QStringLiteral("ОФД")),
                  Pair(QStringLiteral("ИНН ОФД:"), QStringLiteral("500100732259")),
                  Pair(QStringLiteral("Сервер ОФД:"), QStringLiteral("ofd.example")),
                  Pair(QStringLiteral("Порт ОФД:"), QStringLiteral("7777")),
                  QStringLiteral("Системы налогообложения"), QStringLiteral(" [ОСН]"),
                  QStringLiteral("Режим работы"), QStringLiteral(" [Автоматический режим]"),
                  Pair(QStringLiteral(" Номер автомата"), QStringLiteral("17")),
                  QStringLiteral(" [Продажа подакцизного товара]"), QStringLiteral("Признак агента"),
                  QStringLiteral(" Нет")));
}

TEST(ComposeReportTest, ReRegistrationLinesAndConditionalPairs) {
  TRegParams P = Registration();
  P.FirstTime = false;
  P.NewFN = false;
  P.FFD = 4;
  P.ReasonCode = 2;
  // Extended reason bits 0 and 31 are set, so both ends of the 32-bit mask are exercised.
  P.ReasonCodesEx = 0x80000001u;
  P.CashierINN = QStringLiteral("500100732259");
  P.OFDUrl = QStringLiteral("www.ofd.example");
  P.ServerKM = QStringLiteral("km.example");
  P.PortKM = 8888;
  P.Agent = 0x05;
  P.TaxSystem = 0x09;
  // Without the header and at width 32, long lines split at 32 characters.
  const QStringList Lines = Compose(P, false, 32);
  EXPECT_FALSE(Lines.join('\n').contains(QStringLiteral("ОТЧЕТ О РЕГИСТРАЦИИ")));
  const auto Has = [&Lines](const QString& Line) { return Lines.contains(Line); };
  const auto Pair = [](const QString& L, const QString& V) {
    // At width 32 some label and value pairs are too wide to pad, so the expected line keeps at
    // least one space between them.
    return L + Spaces(std::max<int>(32 - L.size() - V.size(), 1)) + V;
  };
  EXPECT_TRUE(Has(Pair(QStringLiteral("ИНН кассира:"), QStringLiteral("500100732259"))));
  EXPECT_TRUE(Has(Pair(QStringLiteral("Причина перерегистр.:"), QStringLiteral("Замена ОФД"))));
  EXPECT_TRUE(Has(Pair(QStringLiteral("Сайт ОФД:"), QStringLiteral("www.ofd.example"))));
  EXPECT_TRUE(Has(Pair(QStringLiteral("Сервер КМ:"), QStringLiteral("km.example"))));
  EXPECT_TRUE(Has(Pair(QStringLiteral("Порт КМ:"), QStringLiteral("8888"))));
  EXPECT_TRUE(Has(QStringLiteral(" [ЕНВД]")));
  EXPECT_TRUE(Has(QStringLiteral(" [Плат. агент]")));
  EXPECT_FALSE(Has(QStringLiteral(" Нет")));
  // The extended reasons: a heading split at the width, then bits 0 and 31.
  const qsizetype Heading = Lines.indexOf(QStringLiteral("Расширенные коды причин изменени"));
  ASSERT_GE(Heading, 0);
  EXPECT_EQ(Lines.at(Heading + 1), QStringLiteral("я сведений о ККТ:"));
  EXPECT_EQ(Lines.at(Heading + 2), QStringLiteral("  0 [Замена фискального накопите"));
  EXPECT_EQ(Lines.at(Heading + 3), QStringLiteral("ля]"));
  EXPECT_EQ(Lines.at(Heading + 4), QStringLiteral("  31 [Иные причины]"));

  // With the FN replaced there is no reason pair; the FFD 1.05 report has no
  // extended reasons and no KM lines.
  P.NewFN = true;
  P.FFD = 2;
  const QString Other = Compose(P, false).join('\n');
  EXPECT_FALSE(Other.contains(QStringLiteral("Причина")));
  EXPECT_FALSE(Other.contains(QStringLiteral("Расширенные")));
  EXPECT_FALSE(Other.contains(QStringLiteral("КМ:")));
  // Registration prints no reason line whatever the codes say.
  TRegParams R = Registration();
  R.FFD = 4;
  R.ReasonCodesEx = 1;
  R.ReasonCode = 2;
  const QString First = Compose(R, true).join('\n');
  EXPECT_FALSE(First.contains(QStringLiteral("Причина")));
  EXPECT_FALSE(First.contains(QStringLiteral("Расширенные")));
}

TEST(PrinterLineWidthTest, FontMetricsGiveTheWidth) {
  struct TCase {
    int PrintWidth, CharWidth, Expected;
  };
  // Expected width is print width divided by character width, so 384/12 = 32 and 576/12 = 48. A
  // zero character width, or a quotient of zero as with 10/12, gives 40 instead.
  for (const TCase C : {TCase{384, 12, 32}, TCase{576, 12, 48}, TCase{384, 0, 40}, TCase{10, 12, 40}}) {
    TRecordingDriver D;
    D.Script(TMethodId::GetFontMetrics,
             TAnswer(0, {{TPropertyId::PrintWidth, C.PrintWidth}, {TPropertyId::CharWidth, C.CharWidth}}));
    EXPECT_EQ(PrinterLineWidth(D), C.Expected) << C.PrintWidth << "/" << C.CharWidth;
    ASSERT_EQ(D.Calls().size(), 1u);
    // The metrics are read in a single call, with font type 1 selected.
    EXPECT_EQ(D.Calls()[0].Setting(TPropertyId::FontType).toInt(), 1);
  }
}

TEST(PrintReportTest, LinesFeedWaitAndCutOnlyWithACutter) {
  for (bool Cutter : {true, false}) {
    TRecordingDriver D;
    // The scripted model parameter says whether the printer has a cutter; a cut is sent only when
    // it does.
    D.Script(TMethodId::ReadModelParamValue, TAnswer(0, {{TPropertyId::ModelParamValue, Cutter}}));
    PrintReport(D, {QStringLiteral("A"), QStringLiteral("B")});
    std::vector<std::string> Expected = {"PrintString",         "PrintString", "FeedDocument",
                                         "WaitForPrinting",     "ReadModelParamValue"};
    if (Cutter) Expected.push_back("CutCheck");
    Expected.push_back("Disconnect");
    EXPECT_THAT(D.MethodNames(), ElementsAreArray(Expected)) << Cutter;
    const auto Calls = D.Calls();
    EXPECT_EQ(Calls[0].Setting(TPropertyId::StringForPrinting).toString(), QStringLiteral("A"));
    EXPECT_EQ(Calls[1].Setting(TPropertyId::StringForPrinting).toString(), QStringLiteral("B"));
    // After the lines the paper is fed by 8 lines, then printing is awaited before model parameter
    // 35 is read.
    EXPECT_EQ(Calls[2].Setting(TPropertyId::StringQuantity).toInt(), 8);
    EXPECT_EQ(Calls[4].Setting(TPropertyId::ModelParamNumber).toInt(), 35);
    EXPECT_TRUE(Calls[4].Setting(TPropertyId::CutType).toBool());
  }
}

TEST(PrintReportTest, BusyLinesGetFiveTriesAndFailedLinesAreReportedAfterTheFeed) {
  TRecordingDriver D;
  // The first line is answered busy five times, which spends all of its tries, so it is reported
  // with the last code and message.
  for (int I = 0; I < 5; ++I) D.Script(TMethodId::PrintString, TAnswer(80, {}, QStringLiteral("Идет печать")));
  // Code 75 is retried too: the second line succeeds on its next try, at call 6.
  D.Script(TMethodId::PrintString, TAnswer(75));
  D.Script(TMethodId::PrintString, TAnswer(0));
  // Code 107 is not retried; the third line fails on its first try and printing goes on.
  D.Script(TMethodId::PrintString, TAnswer(107, {}, QStringLiteral("Ошибка бумаги")));
  QElapsedTimer Timer;
  Timer.start();
  QString Error;
  try {
    PrintReport(D, {QStringLiteral("first"), QStringLiteral("second"), QStringLiteral("third")});
  } catch (const EKestrelError& E) {
    Error = E.Message();
  }
  // At least 50 ms pass before each retry: four between the first line's five tries and one for
  // the second line, so at least 250 ms.
  EXPECT_GE(Timer.elapsed(), 4 * 50 + 50);
  EXPECT_THAT(D.MethodNames(),
              ElementsAre("PrintString", "PrintString", "PrintString", "PrintString", "PrintString",
                          "PrintString", "PrintString", "PrintString", "FeedDocument", "WaitForPrinting",
                          "ReadModelParamValue", "Disconnect"));
  EXPECT_EQ(D.Calls()[5].Setting(TPropertyId::StringForPrinting).toString(), QStringLiteral("second"));
  EXPECT_EQ(D.Calls()[7].Setting(TPropertyId::StringForPrinting).toString(), QStringLiteral("third"));
  // The error lists each failed line by its one-based number, with the last code and message, one
  // line per failure.
  EXPECT_EQ(Error, QStringLiteral("Не напечатаны строки отчета:\nстрока 1 (ошибка 80, Идет печать)\n"
                                  "строка 3 (ошибка 107, Ошибка бумаги)"));
}

TEST(PrintReportTest, AFailedFeedStopsAndDisconnects) {
  TRecordingDriver D;
  // A failed feed throws at once with the code and message; the wait, the cutter read and any cut
  // are skipped, but the driver is still disconnected.
  D.Script(TMethodId::FeedDocument, TAnswer(107, {}, QStringLiteral("Нет бумаги")));
  try {
    PrintReport(D, {QStringLiteral("A")});
    ADD_FAILURE();
  } catch (const EKestrelError& E) {
    EXPECT_EQ(E.Message(), QStringLiteral("Ошибка 107, Нет бумаги"));
  }
  EXPECT_THAT(D.MethodNames(), ElementsAre("PrintString", "FeedDocument", "Disconnect"));
}

TEST(SaveReportTest, Windows1251WithCrLf) {
  TempDir Dir;
  const QString Base = QString::fromStdString(Dir.path().string());
  const QString Name = Base + QStringLiteral("/report.txt");
  QString Error;
  // Every line, the empty one included, ends in CR LF, and the text is written with the
  // single-byte encoding named by the test.
  ASSERT_TRUE(SaveReport(Name, {QStringLiteral("ОТЧЕТ"), QString(), QStringLiteral("ИНН: 1")}, &Error));
  QFile F(Name);
  ASSERT_TRUE(F.open(QIODevice::ReadOnly));
  EXPECT_EQ(F.readAll(), QByteArray("\xCE\xD2\xD7\xC5\xD2\r\n\r\n\xC8\xCD\xCD: 1\r\n"));
  // A path whose directory does not exist makes the save return false and leaves a message in
  // Error.
  EXPECT_FALSE(SaveReport(Base + QStringLiteral("/missing/report.txt"), {QStringLiteral("x")}, &Error));
  EXPECT_FALSE(Error.isEmpty());
}

}  // namespace
