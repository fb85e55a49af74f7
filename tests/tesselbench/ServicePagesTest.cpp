// The dump, firmware, SD card, ware and fiscal-memory pages, and the table
// page's file and editor buttons, on the stand-in driver with the virtual
// KKT: every button answered by the device, the dump read by the worker (its
// stop only asks; the buttons come back when the worker has ended), the
// firmware update's checks, the SD card's upload that the device checks, a
// ware's price kept through a read and an update, the tables through a file
// and the editor.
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
#include "tesselbench/pages/fmuFirmwareUpdate.h"
#include "tesselbench/pages/fmuReadDump.h"
#include "tesselbench/pages/fmuTable.h"
#include "tesselbench/pages/fmuTotalizers.h"
#include "tesselbench/pages/fmuWares.h"
#include "tessel/Crc32.h"
#include <QCoreApplication>
#include <QLocale>
#include <QTimer>

using ::testing::HasSubstr;

namespace {

// A device that holds one command, from its GateAt-th call on, until the
// test lets it through.
class TCommandGate : public TTestKkt {
 public:
  TCommandGate(std::uint8_t Code, int GateAt) : FCode(Code), FGateAt(GateAt) {}
  std::string Execute(const std::string& Command) override {
    if (!Command.empty() && static_cast<std::uint8_t>(Command[0]) == FCode && ++FCalls >= FGateAt) {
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
  std::uint8_t FCode;
  int FGateAt;
  int FCalls = 0;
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
  EXPECT_EQ(FDialogs.OpenTitles,
            QStringList({QStringLiteral("Выбрать эталонный файл"), QStringLiteral("Выбрать эталонный файл")}));
}

// A block the device refuses ends the read: a warning titled with the
// program's title names the code.
class DumpOnRecorder : public TBenchTest {};

TEST_F(DumpOnRecorder, AFailedBlockEndsTheReadWithAWarning) {
  Recorder().Script(TMethodId::DampRequest, {0, {{TPropertyId::DataBlockNumber, 3}}});
  Recorder().Script(TMethodId::GetData, {0, {}});
  Recorder().ScriptDefault(TMethodId::GetData, {-3, {}});
  TfmReadDump Page;
  Page.Press(QStringLiteral("btnLoadData"));
  ASSERT_TRUE(Page.WaitForJob());
  QCoreApplication::processEvents();
  EXPECT_TRUE(FDialogs.Messages.isEmpty());
  ASSERT_EQ(FDialogs.Warnings.size(), 1);
  EXPECT_THAT(FDialogs.Warnings[0].toStdString(), HasSubstr("|Ошибка -3: "));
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
  const auto Gated = std::make_shared<TCommandGate>(tessel::cmd::kDumpData, 1);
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

// The firmware goes to the device only after the warnings that apply: the
// DFU link warning not for XMODEM, the status polled only after a
// successful start, never the last update's.
TEST_F(ServicePages, FirmwareUpdateChecksItsStartAndPollsOnlyAfterSuccess) {
  TfmFirmwareUpdate Page;
  QByteArray Image(5000, '\0');
  for (int I = 0; I < Image.size(); ++I) Image[I] = static_cast<char>(I * 7);
  Page.SetText("edtFileName", TempFile(QStringLiteral("fw.bin"), Image));
  // XMODEM over the virtual KKT's RS-232 link: no DFU warning; the FN is of
  // the FFD 1.2 generation and the shift is closed: no question at all.
  qobject_cast<QComboBox*>(Page.Control("cbMethod"))->setCurrentIndex(1);
  Press(Page, "btnStartUpdate");
  ASSERT_TRUE(Page.WaitForJob());  // the upload runs on the page's worker
  EXPECT_TRUE(FDialogs.Questions.isEmpty()) << FDialogs.Questions.join('\n').toStdString();
  EXPECT_EQ(Device().ServiceMemory().Firmware, Image);
  ASSERT_TRUE(Page.StatusTimer()->isActive());
  WaitProcessingEvents(400);
  EXPECT_EQ(Page.Text("edtStatus"), "2, Прошивка обновлена");
  EXPECT_FALSE(Page.StatusTimer()->isActive());

  // DFU on RS-232 warns; Cancel ends the handler before the update.
  qobject_cast<QComboBox*>(Page.Control("cbMethod"))->setCurrentIndex(0);
  FDialogs.AskAnswer = false;
  Page.SetText("edtFileName", TempFile(QStringLiteral("fw2.bin"), QByteArray(300, 'x')));
  Page.Press(QStringLiteral("btnStartUpdate"));
  ASSERT_EQ(FDialogs.Questions.size(), 1);
  EXPECT_THAT(FDialogs.Questions[0].toStdString(),
              HasSubstr("Внимание!|Данный тип подключения не поддерживает прошивку по dfu."));
  EXPECT_EQ(Device().ServiceMemory().Firmware, Image);

  // An open shift is asked about; a file that cannot be read fails the
  // update: no polling, and the last update's status is not shown.
  FDialogs.AskAnswer = true;
  FDialogs.Questions.clear();
  ASSERT_EQ(Device().OpenSession(30), 0);
  Page.SetText("edtFileName", ConfigDir() + QStringLiteral("/missing.bin"));
  Page.Press(QStringLiteral("btnStartUpdate"));
  ASSERT_TRUE(Page.WaitForJob());
  EXPECT_THAT(FDialogs.Questions.join('\n').toStdString(), HasSubstr("Смена не закрыта. Продолжить?"));
  EXPECT_EQ(Driver()->ResultCode(), kResultFileNotRead);
  EXPECT_FALSE(Page.StatusTimer()->isActive());
  EXPECT_EQ(Page.Text("edtStatus"), "");
  // Nothing to cancel: the device's own "wrong mode".
  Page.Press(QStringLiteral("btnCancelUpdate"));
  EXPECT_EQ(Driver()->ResultCode(), 4);
}

// The upload runs on the page's worker: while the device still takes the
// image the window goes on (the progress moves), "Прервать обновление
// прошивки" is live and stops the upload before its next block; the device
// is told, keeps its firmware, and the code says the update was stopped.
TEST_F(ServicePages, FirmwareUploadRunsOnTheWorkerAndStops) {
  const auto Gate = std::make_shared<TCommandGate>(tessel::cmd::kFirmwareBlock, 3);
  tessel::SetInProcessDeviceFactory([Gate] { return Gate; });
  InstallDriver(std::make_unique<TTessel>());
  const QByteArray Before = Gate->Device.ServiceMemory().Firmware;
  TfmFirmwareUpdate Page;
  Page.SetText("edtFileName", TempFile(QStringLiteral("big.bin"), QByteArray(24000, 'Z')));
  qobject_cast<QComboBox*>(Page.Control("cbMethod"))->setCurrentIndex(1);
  Page.Press(QStringLiteral("btnStartUpdate"));
  ASSERT_TRUE(Page.JobRunning());
  while (Gate->Waiting.load() == 0) QThread::msleep(5);  // the third block is held
  WaitProcessingEvents(250);                              // the UI thread goes on
  auto* Progress = qobject_cast<QProgressBar*>(Page.Control("pbUpdate"));
  EXPECT_GT(Progress->value(), 0);
  EXPECT_LT(Progress->value(), 100);
  EXPECT_TRUE(Page.Button("btnCancelUpdate")->isEnabled());
  EXPECT_FALSE(Page.Button("btnStartUpdate")->isEnabled());
  Page.Press(QStringLiteral("btnCancelUpdate"));
  Gate->Open();
  ASSERT_TRUE(Page.WaitForJob());
  EXPECT_EQ(Driver()->ResultCode(), kResultInterrupted);
  EXPECT_EQ(Driver()->UpdateFirmwareStatus(), vkkt::kFirmwareCancelled);
  EXPECT_EQ(Gate->Device.ServiceMemory().FirmwareStatus, vkkt::kFirmwareCancelled);
  EXPECT_EQ(Gate->Device.ServiceMemory().Firmware, Before);
  EXPECT_FALSE(Page.StatusTimer()->isActive());
  EXPECT_TRUE(Page.Button("btnStartUpdate")->isEnabled());
  FreeDriver();
}

TEST_F(ServicePages, SDCardTakesTheFileBlockByBlock) {
  TfmSDCard Page;
  QByteArray Loader(0x7000, '\0');
  for (int I = 0; I < Loader.size(); ++I) Loader[I] = static_cast<char>(I % 251);
  FDialogs.FileName = TempFile(QStringLiteral("loader.bin"), Loader);
  Press(Page, "btnLoadLoader");
  const auto& Card = Device().ServiceMemory();
  EXPECT_EQ(Card.SDFiles.at(0), Loader);
  EXPECT_TRUE(Card.SDWrite.has_value());  // the minimum size: no closing empty block
  EXPECT_EQ(Page.Text("lblResult"), "Запись прошла успешно");
  EXPECT_EQ(Page.Label("pbUpload")->text().remove(u'&'), "Загрузка: 100%");
  // Shown (again), the page keeps the count its label shows.
  Page.show();
  EXPECT_EQ(Page.Label("pbUpload")->text().remove(u'&'), "Загрузка: 100%");

  // Firmware one byte over the minimum: 3841 blocks, the last of one byte,
  // then the empty block that closes the file.
  QByteArray Firmware(0x78001, 'F');
  FDialogs.FileName = TempFile(QStringLiteral("firmware.bin"), Firmware);
  Press(Page, "btnLoadFirmware");
  EXPECT_EQ(Card.SDFiles.at(1), Firmware);
  EXPECT_FALSE(Card.SDWrite.has_value());

  // Too short: refused before any block.
  FDialogs.FileName = TempFile(QStringLiteral("short.bin"), QByteArray(0x6FFF, 'L'));
  Page.Press(QStringLiteral("btnLoadLoader"));
  EXPECT_EQ(FDialogs.Errors.value(0), "Invalid file size");
  EXPECT_EQ(Card.SDFiles.at(0), Loader);

  // The stop, pressed while the blocks go: "Операция отменена" after the first.
  FDialogs.FileName = TempFile(QStringLiteral("loader2.bin"), QByteArray(0x7000, 'M'));
  QTimer::singleShot(0, &Page, [&Page] { Page.Press(QStringLiteral("btnStop")); });
  Page.Press(QStringLiteral("btnLoadLoader"));
  EXPECT_EQ(FDialogs.Errors.value(1), "Операция отменена");
  EXPECT_EQ(Card.SDFiles.at(0), Loader);  // the stopped file replaced nothing
  EXPECT_TRUE(Page.Button("btnLoadLoader")->isEnabled());
  EXPECT_FALSE(Page.Button("btnStop")->isEnabled());

  // Formatting is asked first; No formats nothing.
  FDialogs.AskAnswer = false;
  Page.Press(QStringLiteral("btnFormat"));
  ASSERT_EQ(FDialogs.Questions.size(), 1);
  EXPECT_THAT(FDialogs.Questions[0].toStdString(), HasSubstr("SD-карта|Отформатировать SD-карту?"));
  EXPECT_EQ(FDialogs.OkCancelQuestions, 1);  // a warning, Cancel preselected
  EXPECT_EQ(Card.SDFormats, 0);
  FDialogs.AskAnswer = true;
  Press(Page, "btnFormat");
  EXPECT_EQ(Card.SDFormats, 1);
  EXPECT_TRUE(Card.SDFiles.empty());
}

// A ware's price read and written back under a Russian locale stays the
// same; every button of the page answers.
TEST_F(ServicePages, WarePriceSurvivesAReadAndAnUpdate) {
  const QLocale Before;
  QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
  // The driver knows the device's two decimals from a status read, as after
  // the status page.
  ASSERT_EQ(Driver()->GetShortECRStatus(), 0);
  ASSERT_TRUE(Driver()->PointPosition());
  TfmWares Page;
  Page.SetText("edtWareCode", "17");
  Page.SetText("edtPrice", "1234.56");
  Page.SetText("edtText", "Хлеб");
  Page.SetText("edtDepartment", "3");
  qobject_cast<QComboBox*>(Page.Control("cbTax2"))->setCurrentIndex(2);
  Press(Page, "btnUpdateWare");
  Page.SetText("edtPrice", "");
  Page.SetText("edtText", "");
  Press(Page, "btnReadWare");
  EXPECT_EQ(Page.Text("edtText"), "Хлеб");
  EXPECT_EQ(Page.IntValue("cbTax2"), 2);
  Press(Page, "btnUpdateWare");
  Press(Page, "btnReadWare");
  EXPECT_EQ(Device().ServiceMemory().Wares.at(17).Price, 123456);
  EXPECT_EQ(Device().ServiceMemory().Wares.at(17).Department, 3);
  Device().TakeTape();
  ASSERT_EQ(Driver()->PrintWareReport(), 0);
  EXPECT_THAT(Device().TakeTape().join('\n').toStdString(), HasSubstr("  17 Хлеб: 1234.56"));
  Press(Page, "btnGetWareRegs");
  EXPECT_THAT(Page.Text("memResult").toStdString(),
              HasSubstr("Регистр продаж по данному товару в чеке: 0.00"));
  PressAll(Page);
  EXPECT_FALSE(Device().ServiceMemory().Wares.count(17));  // removed by PressAll
  Page.Press(QStringLiteral("btnReadWare"));
  EXPECT_EQ(Driver()->ResultCode(), 2);  // no such ware
  QLocale::setDefault(Before);
}

TEST_F(ServicePages, FiscalMemoryPageAnswersFromTheFN) {
  TfmFiscalMemory Page;
  PressAll(Page);
  EXPECT_TRUE(FDialogs.Errors.isEmpty()) << FDialogs.Errors.join('\n').toStdString();
  Press(Page, "btnGetFMRecordsSum");
  EXPECT_EQ(Page.Text("edtSale"), Driver().AmountToStr(TMoney()));
  // A new FN holds no shift report nor registration yet.
  Page.Press(QStringLiteral("btnGetLastFMRecordDate"));
  EXPECT_NE(Driver()->ResultCode(), 0);
  EXPECT_EQ(Page.Text("edtLastType"), "");
  for (const char* Button : {"btnInitFM", "btnCheckFM"}) {
    Page.Press(QString::fromLatin1(Button));
    EXPECT_EQ(Driver()->ResultCode(), 55) << Button;
  }
}

// The tables as a whole: exported to a file, imported back with one value
// changed (the device's read-only fields written as they were do not stop
// it), a damaged file writing nothing, and the editor's changed values
// written to the device.
TEST_F(ServicePages, TablesGoToAFileAndComeBack) {
  TfmTable Page;
  const auto Name = [this] {
    vkkt::TFieldValue V;
    EXPECT_EQ(Device().ReadTable(30, 2, 1, 2, V), 0);
    return std::get<QString>(V);
  };
  const QString File = TempFile(QStringLiteral("tables.csv"));
  Page.SetText("edtFileName", File);
  Press(Page, "btnExportTables");
  QString Text = QString::fromUtf8(ReadFile(File));
  EXPECT_THAT(Text.toStdString(), HasSubstr("2;1;2;\"Кассир 1\"\n"));
  EXPECT_THAT(Text.toStdString(), HasSubstr("2;1;1;1\n"));
  Text.replace(QStringLiteral("2;1;2;\"Кассир 1\""), QStringLiteral("2;1;2;\"Иванов; \"\"старший\"\"\""));
  TempFile(QStringLiteral("tables.csv"), Text.toUtf8());
  Press(Page, "btnImportTables");
  EXPECT_EQ(Name(), "Иванов; \"старший\"");

  // A damaged line anywhere: nothing is written.
  TempFile(QStringLiteral("tables.csv"), "2;1;2;\"Петров\"\n2;x;2;1\n");
  Page.Press(QStringLiteral("btnImportTables"));
  EXPECT_EQ(Driver()->ResultCode(), kResultBadValue);
  EXPECT_THAT(Driver()->ResultCodeDescription().toStdString(), HasSubstr("2"));
  EXPECT_EQ(Name(), "Иванов; \"старший\"");

  // The editor gets every cell; what it changes is written.
  int Seen = 0;
  SetTablesDialog([&Seen](std::vector<TTableCell>& Cells) {
    Seen = static_cast<int>(Cells.size());
    for (TTableCell& C : Cells)
      if (C.Table == 2 && C.Row == 1 && C.Field == 2) C.Value = QStringLiteral("Сидоров");
    return true;
  });
  Press(Page, "btnShowTablesDlg");
  SetTablesDialog({});
  EXPECT_EQ(Seen, 267);
  EXPECT_EQ(Name(), "Сидоров");
  // Without a window to show, the driver says so (never "not supported").
  Page.Press(QStringLiteral("btnShowTablesDlg"));
  EXPECT_EQ(Driver()->ResultCode(), kResultNoTablesDialog);

  TfmCashTotalizer Cash;
  Press(Cash, "btnFNCountersSync");
}

}  // namespace
