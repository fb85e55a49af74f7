// The network link check: the task against the recording driver (shared and
// private instances), and the link-check page in the window.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QThread>

#include "driver/DriverFactory.h"
#include "kestrel/framework/Controller.h"
#include "kestrel/framework/Dialogs.h"
#include "kestrel/framework/WorkThread.h"
#include "kestrel/framework/fmuCheckLAN.h"
#include "kestrel/framework/fmuMain.h"
#include "tests/kestrel/WizardFixture.h"
#include "tests/support/RecordingDriver.h"

using ::testing::Contains;
using ::testing::ElementsAre;
using TAnswer = TRecordingDriver::TAnswer;

namespace {

// The private instance keeps its calls where the test sees them after the
// task destroyed it.
class TLoggedDriver : public TRecordingDriver {
 public:
  // The log is shared with the fixture, so it outlives the driver that the task creates and later
  // destroys.
  explicit TLoggedDriver(std::shared_ptr<std::vector<std::string>> Log) : FLog(std::move(Log)) {}
  // The transcript is copied into the shared log only here. The test therefore sees a private
  // instance's calls only after the task has destroyed it, and an empty log means that no private
  // instance ever ended.
  ~TLoggedDriver() override { *FLog = Transcript(); }

 private:
  std::shared_ptr<std::vector<std::string>> FLog;
};

// A successful answer (code 0) that carries V as the integer field value, the form in which each
// scripted ReadTable answer is given.
TAnswer Value(qint64 V) {
  return TAnswer(0, {{TPropertyId::ValueOfFieldInteger, V}});
}

class LanCheckTest : public ::testing::Test {
 protected:
  // The shared driver's presets 30 and 4321 come back in the private instance's GetECRStatus
  // arguments in the static test, so they reach the private driver from there. The factory scripts
  // each new private driver with FStatusAnswer as it stands when the factory runs, so a test may
  // change that answer before RunToEnd.
  void SetUp() override {
    ResetController();
    auto Shared = std::make_unique<TRecordingDriver>();
    // A raw pointer is kept before ownership moves to the controller; it is used only until
    // TearDown resets the controller.
    FShared = Shared.get();
    FShared->Preset(TPropertyId::Password, 30);
    FShared->Preset(TPropertyId::SysAdminPassword, 4321);
    Controller().Driver = std::move(Shared);
    FTask.SetDriverFactory([this] {
      auto D = std::make_unique<TLoggedDriver>(FPrivateLog);
      D->Script(TMethodId::GetECRStatus, FStatusAnswer);
      return D;
    });
    FTask.SetOnCompleted([this](TWorkThread&) { ++FCompletions; });
  }
  // The task is stopped before the controller is reset, so no worker is still in its body when the
  // shared driver goes.
  void TearDown() override {
    FTask.Stop();
    ResetController();
  }

  // A KKT with a static address 192.168.1.50 and TCP port 7778.
  void ScriptStatic() {
    // Six ReadTable answers, taken in order: the first value 1, the four octets 192, 168, 1, 50,
    // then the port 7778. The sixth read is checked below as table 21, row 1, field 4.
    for (qint64 V : {1, 192, 168, 1, 50, 7778}) FShared->Script(TMethodId::ReadTable, Value(V));
  }

  // A failed ASSERT here ends only this helper; gtest still records the failure and the calling
  // test goes on.
  void RunToEnd() {
    FTask.Execute();
    ASSERT_TRUE(WaitFor([this] { return !FTask.GetStarted(); }));
  }

  TRecordingDriver* FShared = nullptr;
  TCheckLANWorkTask FTask;
  // Code 0 with no properties: by default the private driver's status request succeeds.
  TAnswer FStatusAnswer{0};
  std::shared_ptr<std::vector<std::string>> FPrivateLog =
      std::make_shared<std::vector<std::string>>();
  int FCompletions = 0;
};

// The shared driver only reads the address and disconnects. The connection itself is made by a
// private instance, whose GetECRStatus carries the shared passwords and the address built from the
// scripted octets and port.
TEST_F(LanCheckTest, StaticAddressConnectsWithTheSharedPasswords) {
  ScriptStatic();
  RunToEnd();
  TTaskState& S = FTask.GetState();
  EXPECT_TRUE(S.Succeeded());
  EXPECT_EQ(S.GetText(),
            QStringLiteral("Связь успешно установлена: 192.168.1.50:7778\nНажмите \"Далее\""));
  EXPECT_EQ(S.GetPercents(), 100);
  EXPECT_EQ(FCompletions, 1);
  EXPECT_THAT(FShared->MethodNames(),
              ElementsAre("ReadTable", "ReadTable", "ReadTable", "ReadTable", "ReadTable",
                          "ReadTable", "Disconnect"));
  EXPECT_EQ(FShared->Calls()[5].ToString(),
            "ReadTable(TableNumber=21, RowNumber=1, FieldNumber=4)");
  EXPECT_THAT(
      *FPrivateLog,
      ElementsAre("GetECRStatus(Password=30, SysAdminPassword=4321, ConnectionType=6, "
                  "ComputerName=\"192.168.1.50\", TCPPort=7778, TCPConnectionTimeout=10000)",
                  "Disconnect()"));
}

// The driver's error text sits between ", " and " \n" in the message, after the address that was
// tried.
TEST_F(LanCheckTest, RefusedConnectionFailsWithTheDriversText) {
  ScriptStatic();
  FStatusAnswer = TAnswer(-1, {}, QStringLiteral("Нет связи"));
  RunToEnd();
  TTaskState& S = FTask.GetState();
  EXPECT_FALSE(S.Succeeded());
  EXPECT_TRUE(S.Completed());
  EXPECT_EQ(S.GetText(), QStringLiteral("Ошибка подключения к : 192.168.1.50:7778, Нет связи \n"
                                        "Проверьте настройки сети"));
  // Even on a refused connection, the private instance is disconnected before it is destroyed.
  EXPECT_THAT(*FPrivateLog, Contains("Disconnect()"));
}

// Each tick read advances the clock by 1000 ms and sleeping is a no-op, so the 60-second DHCP
// limit is reached at once. The 0 answer starts the wait; the default 3 keeps it going and ends up
// in the message.
TEST_F(LanCheckTest, DhcpStuckFailsAfterSixtySeconds) {
  qint64 Now = 0;
  FTask.SetTickSource([&Now] { return Now += 1000; });
  FTask.SetSleep([](int) {});
  FShared->Script(TMethodId::ReadTable, Value(0));
  FShared->ScriptDefault(TMethodId::ReadTable, Value(3));
  RunToEnd();
  EXPECT_EQ(FTask.GetState().GetText(), QStringLiteral("Не удается получить IP по DHCP 3"));
  EXPECT_FALSE(FTask.GetState().Succeeded());
  EXPECT_EQ(FShared->MethodNames().back(), "Disconnect");
  EXPECT_TRUE(FPrivateLog->empty());  // no private instance
  const auto Calls = FShared->Calls();
  // Between 50 and 70 shared calls shows that the wait polls about once per simulated second over
  // the 60 seconds, neither stopping early nor spinning.
  EXPECT_GT(Calls.size(), 50u);
  EXPECT_LT(Calls.size(), 70u);
}

// Trace: 0 starts the DHCP wait, 3 keeps it going, 10 ends it, then 10, 0, 0, 7 give the address
// and 7778 the port.
TEST_F(LanCheckTest, DhcpReadyReadsTheAddress) {
  FShared->Script(TMethodId::ReadTable, Value(0));
  FShared->Script(TMethodId::ReadTable, Value(3));
  FShared->Script(TMethodId::ReadTable, Value(10));
  for (qint64 V : {10, 0, 0, 7, 7778}) FShared->Script(TMethodId::ReadTable, Value(V));
  FTask.SetSleep([](int) {});
  RunToEnd();
  EXPECT_EQ(FTask.GetState().GetText(),
            QStringLiteral("Связь успешно установлена: 10.0.0.7:7778\nНажмите \"Далее\""));
}

// With RNDIS the shared driver is only disconnected and reads no table. The private instance
// connects to the address written in the controller.
TEST_F(LanCheckTest, RndisUsesTheWrittenAddress) {
  Controller().IsRNDIS = true;
  Controller().IP = QStringLiteral("192.168.137.111");
  Controller().TCPPort = 7778;
  RunToEnd();
  EXPECT_TRUE(FTask.GetState().Succeeded());
  EXPECT_THAT(FShared->MethodNames(), ElementsAre("Disconnect"));
  EXPECT_THAT(*FPrivateLog, Contains(::testing::HasSubstr("ComputerName=\"192.168.137.111\"")));
}

// No SetSleep here, so the wait runs in real time and goes on until Stop.
TEST_F(LanCheckTest, StopDuringTheDhcpWaitEndsUnsuccessfully) {
  FShared->Script(TMethodId::ReadTable, Value(0));
  FShared->ScriptDefault(TMethodId::ReadTable, Value(3));
  FTask.Execute();
  ASSERT_TRUE(WaitFor([this] {
    return FTask.GetState().GetText() == QStringLiteral("Ожидание получения IP адреса...");
  }));
  FTask.Stop();  // waits for the body
  TTaskState& S = FTask.GetState();
  EXPECT_FALSE(S.Succeeded());
  EXPECT_TRUE(S.Completed());
  EXPECT_EQ(S.GetText(), QStringLiteral("Операция отменена"));
  // The completion callback may arrive after Stop returns, so it is awaited rather than checked at
  // once.
  ASSERT_TRUE(WaitFor([this] { return FCompletions == 1; }));
  EXPECT_FALSE(FTask.GetStarted());
  EXPECT_EQ(FShared->MethodNames().back(), "Disconnect");
}

// Stopping a task that was never started sets no text and reports no completion.
TEST_F(LanCheckTest, StopOfAnIdleTaskDoesNothing) {
  FTask.Stop();
  EXPECT_EQ(FTask.GetState().GetText(), QString());
  EXPECT_EQ(FCompletions, 0);
}

class LanPageTest : public WizardFixture {
 protected:
  void SetUp() override {
    WizardFixture::SetUp();
    FPage = Page<TfmCheckLAN>("TfmCheckEthernet");
    // Each check on this page gets a plain recording driver as its private instance, so no device
    // is contacted.
    FPage->Task().SetDriverFactory([] { return std::make_unique<TRecordingDriver>(); });
  }

  TfmCheckLAN* FPage = nullptr;
};

// Showing the page starts the check. While it runs, only Stop is enabled; the window's navigation
// and settings come back once the check has ended.
TEST_F(LanPageTest, NavigationAndSettingsStayOffWhileTheCheckRuns) {
  FShared->Script(TMethodId::ReadTable, Value(0));
  FShared->ScriptDefault(TMethodId::ReadTable, Value(3));  // the DHCP wait goes on
  FMain->ShowPage(FMain->Pages().IndexOf(FPage));
  EXPECT_EQ(FMain->pnlTop->text(), QStringLiteral("Проверка связи по Ethernet"));
  EXPECT_FALSE(FMain->btnPrev->isEnabled());
  EXPECT_FALSE(FMain->btnNext->isEnabled());
  EXPECT_FALSE(FMain->btnHome->isEnabled());
  EXPECT_FALSE(FMain->btnMenu->isEnabled());
  EXPECT_TRUE(FPage->btnStop->isEnabled());
  ASSERT_TRUE(WaitFor([this] {
    return FPage->lblStatus->text() == QStringLiteral("Ожидание получения IP адреса...");
  }));
  FPage->btnStop->click();
  ASSERT_TRUE(WaitFor([this] { return FMain->btnNext->isEnabled(); }));
  EXPECT_TRUE(FMain->btnPrev->isEnabled());
  EXPECT_TRUE(FMain->btnHome->isEnabled());
  EXPECT_TRUE(FMain->btnMenu->isEnabled());
  EXPECT_TRUE(FPage->btnRepeat->isEnabled());
  EXPECT_FALSE(FPage->btnStop->isEnabled());
  EXPECT_EQ(FPage->lblStatus->text(), QStringLiteral("Операция отменена"));
}

TEST_F(LanPageTest, SuccessTextAndNextAfterTheCheck) {
  for (qint64 V : {1, 10, 0, 0, 9, 7778}) FShared->Script(TMethodId::ReadTable, Value(V));
  FMain->ShowPage(FMain->Pages().IndexOf(FPage));
  ASSERT_TRUE(WaitFor([this] { return FMain->btnNext->isEnabled(); }));
  EXPECT_EQ(FPage->lblStatus->text(),
            QStringLiteral("Связь успешно установлена: 10.0.0.9:7778\nНажмите \"Далее\""));
  Controller().CurrentPage = FPage;
  FMain->Next();
  EXPECT_EQ(Controller().NextPageClass, QStringLiteral("TfmOFDExchangeState"));
}

// close() returns only after the check has ended unsuccessfully. Destroying the window afterwards
// leaves the controller without a driver.
TEST_F(LanPageTest, ClosingTheWindowStopsTheCheckBeforeTheDriverGoes) {
  FShared->Script(TMethodId::ReadTable, Value(0));
  FShared->ScriptDefault(TMethodId::ReadTable, Value(3));
  FMain->ShowPage(FMain->Pages().IndexOf(FPage));
  ASSERT_TRUE(WaitFor([this] {
    return FPage->Task().GetState().GetText() == QStringLiteral("Ожидание получения IP адреса...");
  }));
  FMain->close();
  EXPECT_TRUE(FPage->Task().GetState().Completed());
  EXPECT_FALSE(FPage->Task().GetState().Succeeded());
  FMain.reset();  // the pages go before the shared driver; nothing runs any more
  EXPECT_EQ(Controller().Driver, nullptr);
}

}  // namespace

namespace {

// The factory blocks for up to 10 seconds until the stop flag is set. Stop called right after
// Execute must therefore still end the task completed and unsuccessful, and report exactly one
// completion.
TEST_F(LanCheckTest, AStopRightAfterTheStartEndsTheTask) {
  ScriptStatic();
  // The check cannot finish before the stop, however the threads are run.
  FTask.SetDriverFactory([this] {
    // 10000 iterations of 1 ms bound the wait, so the factory returns even if the stop never
    // comes.
    for (int I = 0; I < 10000 && !FTask.GetState().StopFlag(); ++I) QThread::msleep(1);
    return std::make_unique<TRecordingDriver>();
  });
  FTask.Execute();
  FTask.Stop();
  TTaskState& S = FTask.GetState();
  EXPECT_TRUE(S.Completed());
  EXPECT_FALSE(S.Succeeded());
  ASSERT_TRUE(WaitFor([this] { return FCompletions == 1; }));
  EXPECT_FALSE(FTask.GetStarted());
}

TEST_F(LanCheckTest, AStopWhileConnectingWinsOverTheAnswer) {
  ScriptStatic();
  // The private driver comes only once the stop was requested; the device
  // then answers, and the stop still ends the task.
  FTask.SetDriverFactory([this] {
    for (int I = 0; I < 10000 && !FTask.GetState().StopFlag(); ++I) QThread::msleep(1);
    return std::make_unique<TRecordingDriver>();
  });
  FTask.Execute();
  // "Подключение по сети" shows that the task has reached the factory call, which is then blocked
  // on the stop flag.
  ASSERT_TRUE(WaitFor([this] {
    return FTask.GetState().GetText().startsWith(QStringLiteral("Подключение по сети"));
  }));
  FTask.Stop();
  TTaskState& S = FTask.GetState();
  EXPECT_TRUE(S.Completed());
  EXPECT_FALSE(S.Succeeded());
  // The cancellation text replaces any success text, although the private driver would answer with
  // its default success.
  EXPECT_EQ(S.GetText(), QStringLiteral("Операция отменена"));
}

}  // namespace
