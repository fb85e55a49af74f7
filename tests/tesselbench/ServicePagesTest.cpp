// The dump, firmware, SD card, ware and fiscal-memory pages on the stand-in
// driver with the virtual KKT: every button answered by the device, the
// dump read by the worker (its stop only asks; the buttons come back when
// the worker has ended), the firmware update's checks, the SD card's upload
// that the device checks, a ware's price kept through a read and an update.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <condition_variable>
#include <QThread>
#include <mutex>

#include "KktFixture.h"
#include "tessel/ServiceCommandCodes.h"
#include "tessel/vkkt/ServiceMemory.h"
#include "tesselbench/pages/fmuReadDump.h"

using ::testing::HasSubstr;

namespace {

// A device whose dump blocks wait until the test lets them through.
class TGatedKkt : public TTestKkt {
 public:
  std::string Execute(const std::string& Command) override {
    if (!Command.empty() && static_cast<std::uint8_t>(Command[0]) == tessel::cmd::kDumpData) {
      std::unique_lock<std::mutex> Lock(FMutex);
      ++Waiting;
      FOpened.wait(Lock, [this] { return FOpen; });
    }
    return TTestKkt::Execute(Command);
  }
  void Open() {
    {
      std::lock_guard<std::mutex> Lock(FMutex);
      FOpen = true;
    }
    FOpened.notify_all();
  }
  std::atomic<int> Waiting{0};

 private:
  std::mutex FMutex;
  std::condition_variable FOpened;
  bool FOpen = false;
};

class ServicePages : public TKktBenchTest {
 protected:
  void Press(TEnginePage& Page, const char* Button, int Code = 0) {
    Page.Press(QString::fromLatin1(Button));
    EXPECT_EQ(Driver()->ResultCode(), Code)
        << Button << ": " << Driver()->ResultCodeDescription().toStdString();
  }
  QString TempFile(const QString& Name, const QByteArray& Bytes = {}) {
    QDir().mkpath(ConfigDir());
    const QString Path = ConfigDir() + QLatin1Char('/') + Name;
    QFile F(Path);
    EXPECT_TRUE(F.open(QIODevice::WriteOnly));
    F.write(Bytes);
    return Path;
  }
  static QByteArray ReadFile(const QString& Path) {
    QFile F(Path);
    return F.open(QIODevice::ReadOnly) ? F.readAll() : QByteArray();
  }
};

TEST_F(ServicePages, DumpButtonsAnswerOnTheDevice) {
  TfmReadDump Page;
  PressAll(Page, {QStringLiteral("btnSaveDump")});
  // The fiscal memory's check is a memory this FN model lacks: the device's 55.
  Page.Press(QStringLiteral("btnDampRequest"));
  EXPECT_EQ(Driver()->ResultCode(), 55);
  EXPECT_EQ(Page.Text("edtBlockCount"), "");
  Page.SetText("cbDeviceCode", QString());
  qobject_cast<QComboBox*>(Page.Control("cbDeviceCode"))->setCurrentIndex(3);  // the clock
  Press(Page, "btnDampRequest");
  EXPECT_EQ(Page.Text("edtBlockCount"), "1");
  Press(Page, "btnGetData");
  EXPECT_EQ(Page.Text("edtBlockNumber"), "1");
  // Seven BCD bytes of the clock, as one memo line.
  const QString Line = Page.Text("memData");
  EXPECT_EQ(Line.size(), 7 * 3) << Line.toStdString();
  EXPECT_TRUE(Line.endsWith(QLatin1Char(' ')));
  Page.Press(QStringLiteral("btnGetData"));  // past the end
  EXPECT_EQ(Driver()->ResultCode(), 8);
  EXPECT_EQ(Page.Text("edtBlockNumber"), "");
  Page.Press(QStringLiteral("btnInterruptDataStream"));  // no stream left
  EXPECT_EQ(Driver()->ResultCode(), 4);
}

TEST_F(ServicePages, WorkerReadsTheProgramMemoryWhole) {
  TfmReadDump Page;
  qobject_cast<QComboBox*>(Page.Control("cbDeviceCode"))->setCurrentIndex(6);
  Page.Press(QStringLiteral("btnLoadData"));
  ASSERT_TRUE(Page.WaitForJob());
  EXPECT_EQ(Page.Text("edtBlockCount"), "256");
  EXPECT_EQ(Page.Dump(), vkkt::FactoryFirmware());
  EXPECT_FALSE(Page.Control("pbLoad")->isVisibleTo(&Page));
  EXPECT_TRUE(FDialogs.Messages.isEmpty());
  // The stream was ended after the last block.
  EXPECT_FALSE(Device().ServiceMemory().Dump.has_value());

  Page.Press(QStringLiteral("btnShowDump"));
  EXPECT_EQ(FDialogs.Modals, QStringList{"fmDump"});
  FDialogs.FileName = TempFile(QStringLiteral("dump.bin"));
  Page.Press(QStringLiteral("btnSaveDump"));
  EXPECT_EQ(ReadFile(FDialogs.FileName), vkkt::FactoryFirmware());

  // The viewer compares the dump with a reference file.
  TfmDump Viewer(Page.Dump(), QString());
  EXPECT_EQ(Viewer.Grid()->rowCount(), 512);
  FDialogs.FileName = TempFile(QStringLiteral("same.bin"), vkkt::FactoryFirmware());
  Viewer.Compare();
  FDialogs.FileName = TempFile(QStringLiteral("other.bin"), QByteArray("other"));
  Viewer.Compare();
  ASSERT_EQ(FDialogs.Messages.size(), 2);
  EXPECT_THAT(FDialogs.Messages[0].toStdString(), HasSubstr("|Прошивка совпадает с эталонной."));
  EXPECT_THAT(FDialogs.Messages[1].toStdString(), HasSubstr("|Прошивка не совпадает с эталонной."));
}

TEST(DumpViewer, SeventeenBytesMakeTwoRows) {
  TfmDump Viewer(QByteArray(17, '\x5A'), QString());
  QTableWidget* Grid = Viewer.Grid();
  ASSERT_EQ(Grid->rowCount(), 2);
  EXPECT_EQ(Grid->verticalHeaderItem(0)->text(), "000000");
  EXPECT_EQ(Grid->verticalHeaderItem(1)->text(), "000010");
  EXPECT_EQ(Grid->horizontalHeaderItem(15)->text(), "0F");
  EXPECT_EQ(Grid->item(1, 0)->text(), "5A");
  EXPECT_EQ(Grid->item(1, 1)->text(), "");
}

// "Прервать" only asks the worker to stop: while the worker is still inside a
// device call, the start button stays off; the buttons come back once the
// worker has ended, and the stream is ended on the device.
TEST_F(ServicePages, StopLeavesTheButtonsOffUntilTheWorkerHasEnded) {
  const auto Gated = std::make_shared<TGatedKkt>();
  tessel::SetInProcessDeviceFactory([Gated] { return Gated; });
  InstallDriver(std::make_unique<TTessel>());
  TfmReadDump Page;
  qobject_cast<QComboBox*>(Page.Control("cbDeviceCode"))->setCurrentIndex(6);
  Page.Press(QStringLiteral("btnLoadData"));
  ASSERT_TRUE(Page.JobRunning());
  while (Gated->Waiting.load() == 0) QThread::msleep(5);  // the worker is inside GetData
  Page.Press(QStringLiteral("btnStop"));
  WaitProcessingEvents(100);
  EXPECT_TRUE(Page.JobRunning());
  EXPECT_FALSE(Page.Button("btnLoadData")->isEnabled());
  EXPECT_FALSE(Page.Button("btnShowDump")->isEnabled());
  EXPECT_TRUE(Page.Control("pbLoad")->isVisibleTo(&Page));
  Gated->Open();
  ASSERT_TRUE(Page.WaitForJob());
  EXPECT_TRUE(Page.Button("btnLoadData")->isEnabled());
  EXPECT_TRUE(Page.Button("btnShowDump")->isEnabled());
  EXPECT_FALSE(Page.Button("btnStop")->isEnabled());
  EXPECT_FALSE(Page.Control("pbLoad")->isVisibleTo(&Page));
  // The block in progress was kept, nothing after it was asked, and the
  // stream was ended.
  EXPECT_EQ(Page.Dump(), vkkt::FactoryFirmware().left(32));
  EXPECT_EQ(Gated->Waiting.load(), 1);
  EXPECT_FALSE(Gated->Device.ServiceMemory().Dump.has_value());
  FreeDriver();
}

}  // namespace
