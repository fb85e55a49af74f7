// "Проверка связи", "Поиск устройства" and "Сервер печати": the search's
// texts, the status loop on its worker stopping at the first error, its
// figures without divisions by zero, the print test reporting a failed line,
// the server buttons' calls; and each page against the virtual KKT.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <QPlainTextEdit>
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include "BenchFixture.h"
#include "KktFixture.h"
#include "tesselbench/pages/fmuCashCore.h"
#include "tesselbench/pages/fmuConnectionTest.h"
#include "tesselbench/pages/fmuFindDevice.h"
#include "tesselbench/pages/fmuPrintServer.h"
#include "tesselbench/shell/TextValues.h"

using ::testing::ElementsAre;

namespace {

class ConnectionPages : public TBenchTest {};

QString Memo(TEnginePage& P, const char* Name) {
  return qobject_cast<QPlainTextEdit*>(P.Control(QString::fromLatin1(Name)))->toPlainText();
}

}  // namespace

TEST(TcpPortCode, BothWays) {
  EXPECT_EQ(TcpPortOfCode(0), 48);
  EXPECT_EQ(TcpPortOfCode(0xFF), 0xF03F);
  EXPECT_EQ(CodeOfTcpPort(7778), 0x12);
  EXPECT_EQ(TcpPortOfCode(0x12), 0x1032);
}

TEST(LoopFigures, NoDivisionByZero) {
  struct TCase {
    qint64 Repetitions, Errors, Elapsed, Speed;
    double Rate;
    qint64 Seconds, CommandMs;
  };
  const TCase Cases[] = {
      {0, 0, 0, 0, 0.0, 0, 0},           // nothing yet
      {1, 1, 0, 0, 100.0, 0, 0},         // a first failure within the first millisecond
      {10, 5, 2000, 5, 50.0, 2, 200},    //
      {3, 0, 999, 3, 0.0, 0, 333},       //
  };
  for (const TCase& C : Cases) {
    const TLoopFigures F = LoopFigures(C.Repetitions, C.Errors, C.Elapsed);
    EXPECT_EQ(F.Speed, C.Speed);
    EXPECT_DOUBLE_EQ(F.ErrorRate, C.Rate);
    EXPECT_EQ(F.Seconds, C.Seconds);
    EXPECT_EQ(F.CommandMs, C.CommandMs);
  }
}

TEST_F(ConnectionPages, FindDeviceTexts) {
  TfmFindDevice P;
  Recorder().Script(TMethodId::FindDevice, -1);
  P.Press(QStringLiteral("btnFindDevice"));
  EXPECT_EQ(Memo(P, "memResult"), QStringLiteral("Устройство не найдено."));
  Recorder().Script(TMethodId::FindDevice,
                    {0, {{TPropertyId::ComNumber, 3}, {TPropertyId::BaudRate, 1}}});
  P.Press(QStringLiteral("btnFindDevice"));
  EXPECT_EQ(Memo(P, "memResult"),
            QStringLiteral("Устройство найдено.\nПорт: COM3, Скорость: 4800"));
}

// A device that fails every status: with "Остановка при ошибке" the loop ends
// at its first error whatever the time, the figures show it, the end
// disconnects on the UI thread and puts the buttons back.
TEST_F(ConnectionPages, StatusLoopStopsAtTheFirstError) {
  TfmConnectionTest P;
  Recorder().ScriptDefault(TMethodId::GetShortECRStatus, -1);
  qobject_cast<QCheckBox*>(P.Control(QStringLiteral("chbStopOnError")))->setChecked(true);
  qobject_cast<QCheckBox*>(P.Control(QStringLiteral("chbShortRequest")))->setChecked(true);
  P.Press(QStringLiteral("btnStart"));
  ASSERT_TRUE(P.WaitForJob());
  EXPECT_THAT(Recorder().Transcript(),
              ElementsAre("GetShortECRStatus(CheckFMConnection=false, StatusCommand=1)",
                          "Disconnect()"));
  EXPECT_EQ(P.Text(QStringLiteral("edtRepeatCount")), QStringLiteral("1"));
  EXPECT_EQ(P.Text(QStringLiteral("edtErrorCount")), QStringLiteral("1"));
  EXPECT_EQ(P.Text(QStringLiteral("edtErrorRate")), QStringLiteral("100.00"));
  EXPECT_TRUE(P.Button(QStringLiteral("btnStart"))->isEnabled());
  EXPECT_FALSE(P.Button(QStringLiteral("btnStop"))->isEnabled());
  EXPECT_TRUE(P.Control(QStringLiteral("chbStopOnError"))->isEnabled());

  // Without it the loop runs on until "Прервать"; the options wait meanwhile.
  Recorder().ForgetCalls();
  qobject_cast<QCheckBox*>(P.Control(QStringLiteral("chbStopOnError")))->setChecked(false);
  P.Press(QStringLiteral("btnStart"));
  EXPECT_FALSE(P.Control(QStringLiteral("chbFNConnection"))->isEnabled());
  EXPECT_TRUE(P.Button(QStringLiteral("btnStop"))->isEnabled());
  QTest::qWait(30);
  P.Press(QStringLiteral("btnStop"));
  ASSERT_TRUE(P.WaitForJob());
  EXPECT_GT(P.Text(QStringLiteral("edtRepeatCount")).toInt(), 1);
  EXPECT_EQ(P.Text(QStringLiteral("edtErrorRate")), QStringLiteral("100.00"));
  EXPECT_EQ(Recorder().MethodNames().back(), "Disconnect");
}

// The status loop says how it goes in its own read-outs: it neither clears
// nor fills the result panel, at its start, while it runs or at its end.
TEST_F(ConnectionPages, StatusLoopLeavesTheResultPanelAlone) {
  TfmConnectionTest P;
  int Notices = 0;
  TPageNotifier::Instance().SetOnChange([&](QObject*, bool) { ++Notices; });
  TPageNotifier::Instance().SetOnResult([&](QObject*, const TPageNotifier::TCallResult&) { ++Notices; });
  Recorder().ScriptDefault(TMethodId::GetShortECRStatus, -1);
  qobject_cast<QCheckBox*>(P.Control(QStringLiteral("chbStopOnError")))->setChecked(true);
  qobject_cast<QCheckBox*>(P.Control(QStringLiteral("chbShortRequest")))->setChecked(true);
  P.Press(QStringLiteral("btnStart"));
  ASSERT_TRUE(P.WaitForJob());
  TPageNotifier::Instance().SetOnChange(nullptr);
  TPageNotifier::Instance().SetOnResult(nullptr);
  EXPECT_EQ(Notices, 0);
  EXPECT_EQ(P.Text(QStringLiteral("edtErrorCount")), QStringLiteral("1"));
}

// A failed line ends the print test with its code: no cut, no time.
TEST_F(ConnectionPages, PrintTestReportsTheFailedLine) {
  TfmConnectionTest P;
  Recorder().Script(TMethodId::PrintString, 0);
  Recorder().Script(TMethodId::PrintString, 0x6B);
  P.Press(QStringLiteral("btnPrintTest"));
  EXPECT_THAT(Recorder().MethodNames(), ElementsAre("PrintString", "PrintString"));
  EXPECT_EQ(Driver()->ResultCode(), 0x6B);
  EXPECT_EQ(P.Text(QStringLiteral("edtPrintTestTime")), QString());
  Recorder().ForgetCalls();
  P.Press(QStringLiteral("btnPrintTest"));
  EXPECT_EQ(Recorder().Calls().size(), 101u);
  EXPECT_EQ(Recorder().Transcript().back(), "CutCheck(CutType=true)");
  EXPECT_FALSE(P.Text(QStringLiteral("edtPrintTestTime")).isEmpty());
}

TEST_F(ConnectionPages, PrintServerButtons) {
  TfmPrintServer P;
  P.SetText(QStringLiteral("edtComputerName"), QStringLiteral("kassa-2"));
  qobject_cast<QComboBox*>(P.Control(QStringLiteral("cbComNumber")))->setCurrentIndex(2);
  for (const char* B : {"btnServerConnect", "btnServerDisconnect", "btnLockPort", "btnUnlockPort",
                        "btnAdminUnlockPort", "btnAdminUnlockPorts"}) {
    P.Press(QString::fromLatin1(B));
  }
  EXPECT_THAT(Recorder().Transcript(),
              ElementsAre("ServerConnect(ComputerName=\"kassa-2\")", "ServerDisconnect()",
                          "LockPort(ComNumber=3)", "UnlockPort()", "AdminUnlockPort()",
                          "AdminUnlockPorts()"));
  P.Press(QStringLiteral("btnFreeDriver"));
  EXPECT_FALSE(DriverExists());
}

TEST_F(TKktBenchTest, ConnectionPagesOnTheVirtualKkt) {
  TfmFindDevice Find;
  PressAll(Find);
  EXPECT_TRUE(Memo(Find, "memResult").startsWith(QStringLiteral("Устройство найдено.")));
  TfmConnectionTest Test;
  PressAll(Test);
  EXPECT_FALSE(Test.Text(QStringLiteral("edtPrintTestTime")).isEmpty())
      << Driver()->ResultCode() << " " << Driver()->ResultCodeDescription().toStdString();
  EXPECT_TRUE(Device().Tape().contains(QStringLiteral("Строка для печати")));
  Test.Press(QStringLiteral("btnStart"));
  QTest::qWait(50);
  Test.Press(QStringLiteral("btnStop"));
  ASSERT_TRUE(Test.WaitForJob());
  EXPECT_GT(Test.Text(QStringLiteral("edtRepeatCount")).toInt(), 0);
  EXPECT_EQ(Test.Text(QStringLiteral("edtErrorCount")), QStringLiteral("0"));
  TfmPrintServer Server;
  // The server buttons need a Halden server; locking the in-process port works.
  Codes.clear();
  Server.Press(QStringLiteral("btnLockPort"));
  Server.Press(QStringLiteral("btnUnlockPort"));
  EXPECT_THAT(Codes, ElementsAre(0, 0));
}

// A running job keeps its tab: the tab bar refuses a switch until it ends.
TEST_F(ConnectionPages, ARunningJobKeepsItsTab) {
  TfmTabbedPage Tabs;
  auto* Test = new TfmConnectionTest();
  Tabs.AddPage(Test);
  Tabs.AddPage(new TfmFindDevice());
  Recorder().ScriptDefault(TMethodId::GetDeviceMetrics, 0);
  Test->Press(QStringLiteral("btnStart"));
  Tabs.Tabs()->setCurrentIndex(1);
  EXPECT_EQ(Tabs.TabIndex(), 0);
  Test->Press(QStringLiteral("btnStop"));
  ASSERT_TRUE(Test->WaitForJob());
  Tabs.Tabs()->setCurrentIndex(1);
  EXPECT_EQ(Tabs.TabIndex(), 1);
}

// "CashCore": the device's text of an error code, shown on success.
TEST_F(TKktBenchTest, CashCoreReadsTheDevicesErrorText) {
  TfmCashCore P;
  P.SetText(QStringLiteral("edtErrorCode"), QStringLiteral("3"));
  PressAll(P);
  EXPECT_EQ(Driver()->ResultCode(), 0);
  EXPECT_FALSE(P.Text(QStringLiteral("edtErrorDescription")).isEmpty());
}
