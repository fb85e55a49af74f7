// The printing pages: the code-page tables without control characters and
// decoded through the device's code page, the Armenian table, the print
// speed without a division by zero, the black line checked against the
// device's width, the attributes stopping at the first failure, the locked
// print test; each page pressed on the virtual KKT.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <QCheckBox>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "BenchFixture.h"
#include "KktFixture.h"
#include "tesselbench/pages/PrintTexts.h"
#include "tesselbench/pages/fmuFont.h"
#include "tesselbench/pages/fmuPrintAttribute.h"
#include "tesselbench/pages/fmuPrintBuffer.h"
#include "tesselbench/pages/fmuPrintHeader.h"
#include "tesselbench/pages/fmuPrintLine.h"
#include "tesselbench/pages/fmuPrintOperations.h"
#include "tesselbench/pages/fmuPrintTest.h"
#include "tesselbench/pages/fmuPrintText.h"
#include "tesselbench/pages/fmuTestEncoding.h"

using ::testing::ElementsAre;

namespace {

class PrintPages : public TBenchTest {};

void SetChecked(TEnginePage& P, const char* Name, bool On) {
  qobject_cast<QCheckBox*>(P.Control(QString::fromLatin1(Name)))->setChecked(On);
}

bool HasControlCharacter(const QString& Text) {
  return std::any_of(Text.begin(), Text.end(), [](QChar C) { return C.unicode() < 0x20; });
}

}  // namespace

TEST(PrintTexts, MemoLines) {
  EXPECT_TRUE(MemoLines(QString()).isEmpty());
  EXPECT_EQ(MemoLines(QStringLiteral("a\n")), QStringList{QStringLiteral("a")});
  EXPECT_EQ(MemoLines(QStringLiteral("a\n\nb")),
            (QStringList{QStringLiteral("a"), QString(), QStringLiteral("b")}));
  EXPECT_EQ(MemoLines(DefaultPrintText()).size(), 14);
}

// Control characters stand as references, 80h-FFh as Windows-1251 letters.
TEST(PrintTexts, CodePageTables) {
  const QStringList Lines = CodePageLines();
  ASSERT_EQ(Lines.size(), 16);
  for (const QString& L : Lines) EXPECT_FALSE(HasControlCharacter(L)) << L.toStdString();
  EXPECT_TRUE(Lines[0].startsWith(QStringLiteral("0x00 &#0;&#1;")));
  EXPECT_TRUE(Lines[0].contains(QStringLiteral("&#10;&#11;&#12;&#13;")));
  EXPECT_EQ(Lines[4], QStringLiteral("0x40 @ABCDEFGHIJKLMNO"));
  EXPECT_TRUE(Lines[7].endsWith(QStringLiteral("~&#127;")));
  EXPECT_EQ(Lines[12], QStringLiteral("0xc0 АБВГДЕЖЗИЙКЛМНОП"));
  EXPECT_EQ(Lines[15], QStringLiteral("0xf0 рстуфхцчшщъыьэюя"));
  EXPECT_TRUE(Lines[9].contains(QStringLiteral("&#152;")));  // 98h: no character

  const QStringList Device = DeviceCodePageLines();
  ASSERT_EQ(Device.size(), 32);
  EXPECT_EQ(Device[1], QStringLiteral("0x08 &#8;&#9;&#10;&#11;&#12;&#13;&#14;&#15;"));
  EXPECT_TRUE(Device[31].endsWith(QStringLiteral("&#255;")));

  const QStringList Armenian = ArmenianLines();
  ASSERT_EQ(Armenian.size(), 12);
  EXPECT_TRUE(Armenian[0].startsWith(QStringLiteral("0x0530: ")));
  EXPECT_TRUE(Armenian[11].startsWith(QStringLiteral("0x0588: ")));
  EXPECT_EQ(Armenian[1], QStringLiteral("0x0538: ") + QString::fromUtf8("ԸԹԺԻԼԽԾԿ"));
}

TEST(PrintTexts, SpeedAndDigits) {
  EXPECT_EQ(PrintSpeedText(5, 0), QString());
  EXPECT_EQ(PrintSpeedText(10, 2'000'000'000), QStringLiteral("5.000"));
  EXPECT_EQ(FontTestDigits(12), QStringLiteral("012345678901"));
  EXPECT_EQ(FontTestDigits(500).size(), 110);
}

// An empty memo prints nothing, and the result panel is still refreshed.
// A text file for a memo: UTF-8 within the limit is taken as it stands (a
// byte-order mark dropped); other bytes or a larger file are refused.
TEST(PrintTexts, MemoTextOfAFile) {
  const struct {
    QByteArray Bytes;
    bool Taken;
  } Cases[] = {
      {QByteArray("\xD0\xA1\xD1\x82\xD1\x80\xD0\xBE\xD0\xBA\xD0\xB0\r\nline"), true},
      {QByteArray("\xEF\xBB\xBFtext"), true},
      {QByteArray(), true},
      {QByteArray(kMemoFileLimit, 'a'), true},
      {QByteArray(kMemoFileLimit + 1, 'a'), false},
      {QByteArray("ab\xFF\xFE"), false},
      {QByteArray("cut \xD0"), false},  // a character cut short at the end
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Bytes.left(16).toHex().toStdString());
    QString Why;
    const std::optional<QString> Text = MemoTextOfFile(C.Bytes, Why);
    EXPECT_EQ(Text.has_value(), C.Taken);
    EXPECT_EQ(Why.isEmpty(), C.Taken);
  }
  QString Why;
  EXPECT_EQ(MemoTextOfFile(QByteArray("\xEF\xBB\xBFtext"), Why), QStringLiteral("text"));
}

// A refused file leaves the memo as it was and says why.
TEST_F(PrintPages, AFileThatIsNotTextLeavesTheMemo) {
  QTemporaryDir Dir;
  const QString Name = Dir.filePath(QStringLiteral("picture.bin"));
  QFile F(Name);
  ASSERT_TRUE(F.open(QIODevice::WriteOnly));
  F.write("\x89PNG\r\n\x1A\n\xFF\x00\xFE");
  F.close();
  TfmPrintText Page;
  Page.SetText(QStringLiteral("memText"), QStringLiteral("kept"));
  FDialogs.FileName = Name;
  Page.Press(QStringLiteral("btnOpenFile"));
  EXPECT_EQ(Page.Text(QStringLiteral("memText")), QStringLiteral("kept"));
  ASSERT_EQ(FDialogs.Errors.size(), 1);
  EXPECT_TRUE(FDialogs.Errors[0].contains(QStringLiteral("UTF-8")));
}

TEST_F(PrintPages, EmptyMemoPrintsNothing) {
  TfmPrintText P;
  EXPECT_EQ(P.Text(QStringLiteral("edtLineCount")), QStringLiteral("14"));
  P.SetText(QStringLiteral("memText"), QString());
  EXPECT_EQ(P.Text(QStringLiteral("edtLineCount")), QStringLiteral("0"));
  int Refreshed = 0;
  TPageNotifier::Instance().SetOnChange([&](QObject*, bool Enabled) { Refreshed += Enabled; });
  P.Press(QStringLiteral("btnPrint"));
  TPageNotifier::Instance().SetOnChange(nullptr);
  EXPECT_TRUE(Recorder().Calls().empty());
  EXPECT_EQ(Refreshed, 1);
  Recorder().ForgetCalls();

  P.SetText(QStringLiteral("memText"), QStringLiteral("один\nдва\n"));
  P.Press(QStringLiteral("btnPrint"));
  EXPECT_THAT(Recorder().Transcript(),
              ElementsAre("PrintStringWithFont(UseReceiptRibbon=true, UseJournalRibbon=true, "
                          "UseSlipDocument=true, CarryStrings=false, DelayedPrint=false, "
                          "FontType=1, StringForPrinting=\"один\")",
                          "PrintStringWithFont(StringForPrinting=\"два\")"));
}

TEST_F(PrintPages, BlackLineLength) {
  TfmPrintLine P;
  P.SetText(QStringLiteral("edtBlackLineLength"), QStringLiteral("49"));
  Recorder().ScriptDefault(TMethodId::ReadModelParamValue,
                           {0, {{TPropertyId::ModelParamValue, 48}}});
  P.Press(QStringLiteral("btnPrintBlackLine"));
  EXPECT_THAT(FDialogs.Errors, ElementsAre(QStringLiteral("Неверная длина линии")));
  EXPECT_THAT(Recorder().MethodNames(), ElementsAre("ReadModelParamValue"));

  // Without a model maximum the paper's width decides: 384 dots, 48 bytes.
  Recorder().ForgetCalls();
  Recorder().ScriptDefault(TMethodId::ReadModelParamValue,
                           {0, {{TPropertyId::ModelParamValue, 0}}});
  Recorder().Script(TMethodId::GetFontMetrics, {0, {{TPropertyId::PrintWidth, 384}}});
  P.SetText(QStringLiteral("edtBlackLineLength"), QStringLiteral("48"));
  P.Press(QStringLiteral("btnPrintBlackLine"));
  EXPECT_THAT(Recorder().MethodNames(),
              ElementsAre("ReadModelParamValue", "GetFontMetrics", "PrintLine"));
  const auto Print = Recorder().Calls().back();
  EXPECT_EQ(Print.Setting(TPropertyId::LineData).toByteArray(), QByteArray(48, '\xFF'));
  EXPECT_EQ(Print.Setting(TPropertyId::LineNumber), 20);
  EXPECT_EQ(FDialogs.Errors.size(), 1);
}

// Every attribute number is tried whatever the others answer; the first
// failure (its number and code) is shown at the end, not hidden by the
// last number's success.
TEST_F(PrintPages, AttributesAreAllTriedAndTheFirstFailureShown) {
  TfmPrintAttribute P;
  Recorder().Script(TMethodId::PrintAttribute, 0);
  Recorder().Script(TMethodId::PrintAttribute, 0);
  Recorder().Script(TMethodId::PrintAttribute, {0x33, {}, QStringLiteral("Некорректный параметр")});
  Recorder().Script(TMethodId::PrintAttribute, 0);
  Recorder().Script(TMethodId::PrintAttribute, 0x74);
  P.Press(QStringLiteral("btnPrintAttributes"));
  ASSERT_EQ(Recorder().Calls().size(), 256u);
  EXPECT_EQ(Recorder().Calls().back().Setting(TPropertyId::AttributeNumber), 255);
  EXPECT_EQ(Recorder().Calls().front().Setting(TPropertyId::AttributeValue), QStringLiteral(" "));
  EXPECT_EQ(FDialogs.Errors,
            QStringList{QStringLiteral("Реквизит 2 не напечатан: (51) Некорректный параметр")});
  // A run without failures shows nothing; the next run forgets the last.
  Recorder().ForgetCalls();
  P.Press(QStringLiteral("btnPrintAttributes"));
  EXPECT_EQ(Recorder().Calls().size(), 256u);
  EXPECT_EQ(FDialogs.Errors.size(), 1);
}

// "Пробная печать" sends each code of the device's code page as the byte
// itself: control codes, 127 and the undefined 152 included, never their
// "&#N;" display form; the driver passes them to the device unchanged.
TEST_F(PrintPages, FontTestPrintSendsTheBytesThemselves) {
  TfmFont P;
  P.Press(QStringLiteral("btnTestPrint"));
  std::vector<QString> Lines;
  for (const auto& Call : Recorder().Calls())
    if (Call.Method == TMethodId::PrintStringWithFont)
      Lines.push_back(Call.Setting(TPropertyId::StringForPrinting).toString());
  ASSERT_EQ(Lines.size(), 17u);
  for (const QString& Line : Lines) EXPECT_FALSE(Line.contains(QStringLiteral("&#"))) << Line.toStdString();
  EXPECT_EQ(Lines[2], QStringLiteral("0x10 ") + [] {
    QString Codes;
    for (char16_t C = 0x10; C < 0x20; ++C) Codes += QChar(C);
    return Codes;
  }());
  EXPECT_EQ(Lines[8].right(1), QString(QChar(0x7F)));
  EXPECT_EQ(Lines[10].mid(5 + 8, 1), QString(QChar(0x98)));
  EXPECT_EQ(Lines[10].mid(5 + 9, 1), QStringLiteral("™"));
}

// A port held by another copy counts repetitions, never errors; a failed
// line is an error and, when asked, ends the test; the end disconnects.
TEST_F(PrintPages, LockedPrintTest) {
  TfmPrintTest P;
  Recorder().ScriptDefault(TMethodId::LockPort, -1);
  QTimer::singleShot(250, &P, [&P] { P.Press(QStringLiteral("btnStopLocked")); });
  P.Press(QStringLiteral("btnStartLocked"));  // runs until stopped
  EXPECT_FALSE(P.JobRunning());
  EXPECT_GE(P.Text(QStringLiteral("edtRepeatCount")).toInt(), 1);
  EXPECT_EQ(P.Text(QStringLiteral("edtErrorCount")), QStringLiteral("0"));
  EXPECT_EQ(Recorder().MethodNames().back(), "Disconnect");
  for (const auto& Name : Recorder().MethodNames()) EXPECT_NE(Name, "PrintString");

  Recorder().ForgetCalls();
  Recorder().ScriptDefault(TMethodId::LockPort, 0);
  Recorder().Script(TMethodId::PrintString, 0);
  Recorder().Script(TMethodId::PrintString, 0x6B);
  SetChecked(P, "chbStopOnError", true);
  P.Press(QStringLiteral("btnStartLocked"));
  EXPECT_THAT(
      Recorder().MethodNames(),
      ElementsAre("LockPort", "PrintString", "WaitForPrinting", "PrintString", "WaitForPrinting",
                  "FeedDocument", "CutCheck", "UnlockPort", "Disconnect"));
  EXPECT_EQ(P.Text(QStringLiteral("edtRepeatCount")), QStringLiteral("1"));
  EXPECT_EQ(P.Text(QStringLiteral("edtErrorCount")), QStringLiteral("1"));
  EXPECT_EQ(P.Text(QStringLiteral("edtErrorRate")), QStringLiteral("100.00"));
  EXPECT_TRUE(P.Button(QStringLiteral("btnStartLocked"))->isEnabled());
  EXPECT_FALSE(P.Button(QStringLiteral("btnStopLocked"))->isEnabled());
}

TEST_F(PrintPages, PrintSpeed) {
  TfmPrintTest P;
  P.SetText(QStringLiteral("edtSpeedLines"), QStringLiteral("3"));
  P.Press(QStringLiteral("btnPrintSpeed"));
  EXPECT_THAT(Recorder().Transcript(),
              ElementsAre("PrintString(FontType=1, UseReceiptRibbon=true, "
                          "UseJournalRibbon=false, StringForPrinting=\"Строка  1\")",
                          "PrintString(StringForPrinting=\"Строка  2\")",
                          "PrintString(StringForPrinting=\"Строка  3\")"));
  EXPECT_FALSE(P.Text(QStringLiteral("edtPrintSpeed")).isEmpty());
}

// Every page of the printing lines on the virtual KKT: no button answered by
// the driver's "not supported", and what they print on the tape.
TEST_F(TKktBenchTest, PrintingPagesOnTheVirtualKkt) {
  TfmPrintText Text;
  PressAll(Text);
  EXPECT_TRUE(Device().Tape().contains(QStringLiteral("Строка для печати")));
  EXPECT_TRUE(Device().Tape().contains(QStringLiteral("Мороз и солнце; день чудесный!")));

  TfmPrintHeader Header;
  PressAll(Header);
  Header.Press(QStringLiteral("btnPrintDocumentTitle"));
  EXPECT_EQ(Driver()->ResultCode(), 0);
  EXPECT_FALSE(Header.Text(QStringLiteral("edtOpenDocumentNumber")).isEmpty());
  const QStringList Tape = Device().Tape();
  EXPECT_TRUE(std::any_of(Tape.begin(), Tape.end(), [](const QString& L) {
    return L.trimmed() == QStringLiteral("ВИРТУАЛЬНАЯ ККТ");  // the cliche, table 4
  }));

  TfmPrintAttribute Attribute;
  Device().TakeTape();
  PressAll(Attribute);
  EXPECT_EQ(Driver()->ResultCode(), 0);
  EXPECT_TRUE(Device().Tape().contains(QStringLiteral("255:  ")));

  TfmPrintBuffer Buffer;
  PressAll(Buffer);
  Buffer.Press(QStringLiteral("btnReadPrintBuffer"));  // after the clear: nothing
  EXPECT_EQ(Buffer.Text(QStringLiteral("memBuffer")), QString());
  Text.Press(QStringLiteral("btnPrintString"));
  Buffer.Press(QStringLiteral("btnReadPrintBuffer"));
  EXPECT_EQ(Buffer.Text(QStringLiteral("memBuffer")), QStringLiteral("000: Строка для печати"));

  TfmPrintOperations Operations;
  PressAll(Operations);
  TfmPrintTest Tests;
  PressAll(Tests);
  // The locked print: the in-process port locks, the lines print, no errors.
  QTimer::singleShot(300, &Tests, [&Tests] { Tests.Press(QStringLiteral("btnStopLocked")); });
  Tests.Press(QStringLiteral("btnStartLocked"));
  EXPECT_GE(Tests.Text(QStringLiteral("edtRepeatCount")).toInt(), 1);
  EXPECT_EQ(Tests.Text(QStringLiteral("edtErrorCount")), QStringLiteral("0"));
  EXPECT_FALSE(Device().Tape().filter(QStringLiteral("10: Строка для печати(ID:")).isEmpty());
  EXPECT_FALSE(Tests.Text(QStringLiteral("edtPrintSpeed")).isEmpty());
  EXPECT_TRUE(Device().Tape().contains(QStringLiteral("Шрифт 7")));

  TfmTestEncoding Encoding;
  Encoding.Press(QStringLiteral("btnCodePage"));
  EXPECT_EQ(Encoding.Text(QStringLiteral("edtLineCount")), QStringLiteral("16"));
  Device().TakeTape();
  PressAll(Encoding);
  EXPECT_EQ(Device().Tape().size(), 16);

  TfmPrintLine Line;
  PressAll(Line);
  Line.SetText(QStringLiteral("edtBlackLineLength"), QStringLiteral("73"));
  Line.Press(QStringLiteral("btnPrintBlackLine"));
  EXPECT_THAT(FDialogs.Errors, ElementsAre(QStringLiteral("Неверная длина линии")));

  TfmFont Font;
  const QString FontFile =
      QString::fromStdString(FTemp.path().string()) + QStringLiteral("/font.spf");
  QFile F(FontFile);
  ASSERT_TRUE(F.open(QIODevice::WriteOnly));
  F.write("font");
  F.close();
  FDialogs.FileName = FontFile;
  PressAll(Font);
  Font.Press(QStringLiteral("btnGetFontsMetrics"));
  EXPECT_TRUE(Font.Text(QStringLiteral("memFont")).contains(QStringLiteral("Символов в строке")));
  Font.Press(QStringLiteral("btnLoadFont"));
  EXPECT_EQ(Driver()->ResultCode(), 55);  // this model keeps no user font
  EXPECT_TRUE(
      Font.Text(QStringLiteral("memFont")).contains(QStringLiteral("Ошибка загрузки шрифта")));
}
