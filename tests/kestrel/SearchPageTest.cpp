// The serial search page in the window: the jobs over a bus of fake ports,
// the list of KKTs found, stop, close, and Next with its firmware check.

#include <gmock/gmock.h>

#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <condition_variable>
#include <fstream>
#include <iterator>

#include "common/config/Paths.h"
#include "common/config/PortMap.h"

#include "kestrel/pages/fmuSearchDevice.h"
#include "tests/kestrel/SerialBus.h"
#include "tests/kestrel/WizardFixture.h"
#include "tests/support/TempDir.h"

using ::testing::ElementsAre;
using TAnswer = TRecordingDriver::TAnswer;

namespace {

// The whole file is read as raw bytes so that comparisons are byte for byte.
std::string ReadFile(const std::string& Path) {
  std::ifstream In(Path, std::ios::binary);
  return {std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>()};
}

class SearchPageTest : public WizardFixture {
 protected:
  // The page's ports come from FPorts instead of the system. Each job it makes drives a TBusDriver
  // on FBus, so the test decides which COM numbers and rates answer.
  void SetUp() override {
    WizardFixture::SetUp();
    FPage = Page<TfmSearchDevice>("TfmSearchDevice");
    ASSERT_NE(FPage, nullptr);
    TPortSources Sources;
    Sources.SystemPorts = [this] { return FPorts; };
    FPage->SetPortSources(Sources);
    FPage->SetJobFactory([this] {
      return std::make_shared<TTesselSearchDevice>(
          [this] { return std::make_unique<TBusDriver>(FBus); });
    });
  }
  // Probes are released first so that no job thread is still blocked in OnProbe while the fixture
  // is taken down.
  void TearDown() override {
    ReleaseProbes();
    WizardFixture::TearDown();
  }

  // Every probe waits until ReleaseProbes.
  void HoldProbes() {
    // Each probing thread waits here on the gate. The wait ends only once FOpen is true and FGate
    // is notified.
    FBus->OnProbe = [this](int) {
      std::unique_lock<std::mutex> L(FGateLock);
      FGate.wait(L, [this] { return FOpen; });
    };
  }
  void ReleaseProbes() {
    {
      std::lock_guard<std::mutex> L(FGateLock);
      FOpen = true;
    }
    FGate.notify_all();
  }

  // Show activates the page, and activation starts the search. The wait ends on the status text
  // that marks completion.
  void SearchToTheEnd() {
    Show("TfmSearchDevice");
    ASSERT_TRUE(
        WaitFor([this] { return FPage->lblStatus->text() == QStringLiteral("Поиск завершен"); }));
  }
  std::vector<std::string> Rows() const {
    std::vector<std::string> Texts;
    for (int I = 0; I < FPage->lvDevices->count(); ++I)
      Texts.push_back(FPage->lvDevices->item(I)->text().toStdString());
    return Texts;
  }

  // As the row texts show, ttyS0, ttyS2 and ttyS4 are reported as COM1, COM3 and COM5. The ttyS6
  // entry gets no job: three jobs are made and COM7 is never probed.
  std::vector<TSystemPort> FPorts = {
      {QStringLiteral("/dev/ttyS0"), QString(), -1, -1},                           // nothing there
      {QStringLiteral("/dev/ttyS2"), QString(), -1, -1},                           // a KKT at 9600
      {QStringLiteral("/dev/ttyS6"), QStringLiteral("MediaTek"), 0x0E8D, 0x0003},  // not probed
      {QStringLiteral("/dev/ttyS4"), QString(), -1, -1},  // a KKT at 115200
  };
  std::shared_ptr<TSerialBus> FBus = std::make_shared<TSerialBus>();
  TfmSearchDevice* FPage = nullptr;
  std::mutex FGateLock;
  std::condition_variable FGate;
  bool FOpen = false;
};

// The KKT on COM3 answers at code 2 and the one on COM5 at code 6. While searching, the page makes
// only one Disconnect call on the shared driver.
TEST_F(SearchPageTest, ListsTheKKTsFoundAndConnectsTheChosenOne) {
  FBus->Devices[3] = TBusDevice{2, QStringLiteral("ШТРИХ-М-01Ф"), 19, QStringLiteral("0012345678")};
  FBus->Devices[5] = TBusDevice{6, QStringLiteral("ШТРИХ-ЛАЙТ-01Ф"), 20, QStringLiteral("0099")};
  SearchToTheEnd();
  EXPECT_EQ(FMain->pnlTop->text(), QStringLiteral("Поиск устройств"));
  EXPECT_THAT(FShared->MethodNames(), ElementsAre("Disconnect"));
  EXPECT_EQ(FPage->Jobs().size(), 3u);
  EXPECT_TRUE(FBus->Probes(7).empty());
  // Rows in the order of the ports; failed jobs are not listed.
  EXPECT_THAT(Rows(), ElementsAre("ШТРИХ-М-01Ф, COM3, 9600, ЗН: 0012345678",
                                  "ШТРИХ-ЛАЙТ-01Ф, COM5, 115200, ЗН: 0099"));
  EXPECT_TRUE(FPage->pbAnimation->isHidden());
  EXPECT_TRUE(FPage->btnRepeat->isEnabled());
  EXPECT_FALSE(FPage->btnStop->isEnabled());
  EXPECT_FALSE(FMain->btnNext->isEnabled());

  FPage->lvDevices->setCurrentRow(0);
  EXPECT_TRUE(FMain->btnNext->isEnabled());
  // 24 October 2018 is the earliest firmware date that passes, as FirmwareDateGate shows.
  FShared->Script(TMethodId::GetECRStatus,
                  TAnswer(0, {{TPropertyId::ECRSoftDate, QDate(2018, 10, 24)}}));
  FShared->ForgetCalls();
  FMain->btnNext->click();
  EXPECT_TRUE(FDialogs.Errors.isEmpty()) << FDialogs.Errors.join(' ').toStdString();
  EXPECT_EQ(CurrentClass(), QStringLiteral("TfmSelectWorkType"));
  EXPECT_EQ(Controller().KKTName, QStringLiteral("ШТРИХ-М-01Ф"));
  EXPECT_EQ(Controller().KKTSN, QStringLiteral("0012345678"));
  // Next disconnects, then asks GetECRStatus on the chosen COM number at the rate code found (2
  // for 9600), then disconnects again before moving on.
  const auto Calls = FShared->Transcript();
  ASSERT_GE(Calls.size(), 3u);
  EXPECT_EQ(Calls[0], "Disconnect()");
  EXPECT_EQ(
      Calls[1],
      "GetECRStatus(ConnectionType=0, ProtocolType=0, ComNumber=3, BaudRate=2, Timeout=1000)");
  EXPECT_EQ(Calls[2], "Disconnect()");  // the work-type page's calls follow
}

// 23 October 2018 is refused and 24 October passes. On a refusal the page stays put, the date is
// shown as dd.MM.yyyy, and the driver sees Disconnect, GetECRStatus, Disconnect. KKTSN is already
// set even though Next was refused.
TEST_F(SearchPageTest, FirmwareDateGate) {
  FBus->Devices[3] = TBusDevice{6};
  SearchToTheEnd();
  FPage->lvDevices->setCurrentRow(0);
  struct TCase {
    QDate Date;
    bool Passes;
  };
  for (const TCase& C : {TCase{QDate(2018, 10, 23), false}, TCase{QDate(2018, 10, 24), true}}) {
    FDialogs.Errors.clear();
    // CurrentPage is reset so that each Next starts from the search page, whatever the previous
    // case did.
    Controller().CurrentPage = FPage;
    FShared->Script(TMethodId::GetECRStatus, TAnswer(0, {{TPropertyId::ECRSoftDate, C.Date}}));
    FShared->ForgetCalls();
    FMain->Next();
    EXPECT_EQ(Controller().CurrentPage == FPage, !C.Passes);
    if (!C.Passes) {
      EXPECT_EQ(FDialogs.Errors,
                QStringList(QStringLiteral(
                    "Прошивка ККТ устарела (23.10.2018).\n Требуется обновить прошивку")));
      EXPECT_THAT(FShared->MethodNames(), ElementsAre("Disconnect", "GetECRStatus", "Disconnect"));
      EXPECT_EQ(Controller().KKTSN, QStringLiteral("0012345678"));
    }
  }
}

// With nothing found, Next is refused before any status call. The shared driver sees only the
// Disconnect made on showing the page and the one made on Next.
TEST_F(SearchPageTest, NextWithoutAFoundDeviceIsRefused) {
  SearchToTheEnd();
  EXPECT_EQ(FPage->lvDevices->count(), 0);
  FMain->Next();
  EXPECT_EQ(Controller().CurrentPage, FPage);
  EXPECT_EQ(FDialogs.Errors, QStringList(QStringLiteral("Выберите найденное устройство в списке")));
  EXPECT_THAT(FShared->MethodNames(), ElementsAre("Disconnect", "Disconnect"));
  // Said once, after the search.
  EXPECT_EQ(FPage->lblPorts->text(),
            QStringLiteral("ККТ, которая используется через Halden, при поиске не видна"));
}

// With no ports there are no jobs, so the search completes inside Show and no wait is needed.
TEST_F(SearchPageTest, NoPortsFinishesAtOnce) {
  FPorts.clear();
  Show("TfmSearchDevice");
  EXPECT_EQ(FPage->lblStatus->text(), QStringLiteral("Поиск завершен"));
  EXPECT_EQ(FPage->lvDevices->count(), 0);
  EXPECT_TRUE(FPage->btnRepeat->isEnabled());
}

TEST_F(SearchPageTest, StopTurnsEveryJobIntoACancelledOne) {
  FBus->Devices[3] = TBusDevice{2};
  HoldProbes();
  Show("TfmSearchDevice");
  EXPECT_EQ(FPage->lblStatus->text(), QStringLiteral("Поиск устройств.."));
  EXPECT_FALSE(FPage->btnRepeat->isEnabled());
  EXPECT_FALSE(FPage->pbAnimation->isHidden());
  // A sum of 3 means each of the three jobs is blocked in its first probe.
  ASSERT_TRUE(WaitFor([this] {
    return FBus->Probes(1).size() + FBus->Probes(3).size() + FBus->Probes(5).size() == 3;
  }));
  FPage->btnStop->click();
  ReleaseProbes();
  ASSERT_TRUE(
      WaitFor([this] { return FPage->lblStatus->text() == QStringLiteral("Поиск завершен"); }));
  for (const PSearchDevice& Job : FPage->Jobs())
    EXPECT_EQ(Job->GetState().Text, QStringLiteral("Поиск отменен"));
  EXPECT_EQ(FPage->lvDevices->count(), 0);
  // The KKT on COM3 answers only at the eighth rate, so the single probe before Stop could not
  // find it.
  EXPECT_EQ(FBus->Probes(3).size(), 1u);

  // "Повторить поиск" searches anew.
  FPage->btnRepeat->click();
  ASSERT_TRUE(
      WaitFor([this] { return FPage->lblStatus->text() == QStringLiteral("Поиск завершен"); }));
  EXPECT_EQ(FPage->lvDevices->count(), 1);
}

// Closing the window finishes every job and empties the page's job list.
TEST_F(SearchPageTest, ClosingTheWindowEndsEverySearch) {
  Show("TfmSearchDevice");
  FMain->close();
  for (const PSearchDevice& Job : FPage->Jobs()) EXPECT_TRUE(Job->GetState().Finished);
  EXPECT_TRUE(FPage->Jobs().empty());
}

// The port map named by VARKON_PORTS holds a comment and an entry of the user's own. Only a KKT
// the user goes on with via Next is written into it. The other lines and the [Other] section must
// survive the write.
TEST_F(SearchPageTest, OnlyTheDeviceTheUserGoesOnWithGetsANumberInThePortMap) {
  TempDir Dir;
  const std::string Map = (Dir.path() / "ports.ini").string();
  const std::string Before = "; the user's own\n[Ports]\n7=/dev/ttyACM9\n\n[Other]\nx=1\n";
  std::ofstream(Map) << Before;
  setenv("VARKON_PORTS", Map.c_str(), 1);
  FPorts = {{QStringLiteral("/dev/ttyUSB0"), QStringLiteral("FT232R"), 0x0403, 0x6001},
            {QStringLiteral("/dev/ttyUSB1"), QStringLiteral("CH340"), 0x1A86, 0x7523}};
  // System() supplies the real port sources, and only the system port list is then replaced.
  TPortSources Sources = TPortSources::System();
  Sources.SystemPorts = [this] { return FPorts; };
  FPage->SetPortSources(Sources);

  // Nothing found: the map stays as it was, byte for byte.
  SearchToTheEnd();
  EXPECT_EQ(ReadFile(Map), Before);
  // Nothing answers, so each port is tried at all ten rates.
  EXPECT_EQ(FBus->Probes(1).size(), 10u);
  EXPECT_EQ(FBus->Probes(2).size(), 10u);
  // The search's numbers reach the drivers of this process only.
  EXPECT_EQ(DevicePathOf(1), "/dev/ttyUSB0");
  EXPECT_EQ(DevicePathOf(2), "/dev/ttyUSB1");

  // Found on the second device: still nothing written until Next.
  FBus->Devices[2] = TBusDevice{6};
  FPage->btnRepeat->click();
  ASSERT_TRUE(WaitFor([this] { return FPage->lvDevices->count() == 1; }));
  ASSERT_TRUE(
      WaitFor([this] { return FPage->lblStatus->text() == QStringLiteral("Поиск завершен"); }));
  EXPECT_EQ(ReadFile(Map), Before);
  FPage->lvDevices->setCurrentRow(0);
  FShared->Script(TMethodId::GetECRStatus,
                  TAnswer(0, {{TPropertyId::ECRSoftDate, QDate(2020, 1, 1)}}));
  FShared->ForgetCalls();
  FMain->btnNext->click();
  EXPECT_TRUE(FDialogs.Errors.isEmpty()) << FDialogs.Errors.join(' ').toStdString();
  EXPECT_EQ(CurrentClass(), QStringLiteral("TfmSelectWorkType"));
  // Only number 2, the device chosen, is added. Number 7 stays as the user wrote it.
  EXPECT_EQ(ReadPortMap(), (std::map<int, std::string>{{2, "/dev/ttyUSB1"}, {7, "/dev/ttyACM9"}}));
  EXPECT_NE(ReadFile(Map).find("; the user's own"), std::string::npos);
  EXPECT_EQ(FShared->Transcript().at(1),
            "GetECRStatus(ConnectionType=0, ProtocolType=0, ComNumber=2, BaudRate=6, Timeout=1000)");

  // Closing the window ends the search's numbers.
  FMain->close();
  // After closing, number 1 falls back to its default path. Number 2 stays, because it is now in
  // the map file.
  EXPECT_EQ(DevicePathOf(1), "/dev/ttyS0");
  EXPECT_EQ(DevicePathOf(2), "/dev/ttyUSB1");
  // The variable is pointed at a path that does not exist so that later tests do not read this
  // temporary map.
  setenv("VARKON_PORTS", "/nonexistent/varkon-test-ports.ini", 1);
}

// With every lock failing with -3, no rate is probed. The label lists each probed port with its
// COM number and path, then the Halden note.
TEST_F(SearchPageTest, PortsThatCannotBeOpenedAreNamedWithTheReason) {
  FBus->LockCode = -3;  // every port held by another program or by Halden
  SearchToTheEnd();
  EXPECT_EQ(FPage->lvDevices->count(), 0);
  EXPECT_TRUE(FBus->Probes(1).empty());  // no rate is tried on a held port
  EXPECT_FALSE(FPage->lblPorts->isHidden());
  EXPECT_EQ(FPage->lblPorts->text(),
            QStringLiteral("COM1 (/dev/ttyS0): занят другой программой\n"
                           "COM3 (/dev/ttyS2): занят другой программой\n"
                           "COM5 (/dev/ttyS4): занят другой программой\n"
                           "ККТ, которая используется через Halden, при поиске не видна"));

  // A search that finds a KKT says nothing about Halden.
  FBus->LockCode = 0;
  FBus->Devices[3] = TBusDevice{6};
  FPage->btnRepeat->click();
  ASSERT_TRUE(WaitFor([this] { return FPage->lvDevices->count() == 1; }));
  ASSERT_TRUE(
      WaitFor([this] { return FPage->lblStatus->text() == QStringLiteral("Поиск завершен"); }));
  // The label is hidden again once a search finds a KKT.
  EXPECT_TRUE(FPage->lblPorts->isHidden());
}

}  // namespace

namespace {

// A job whose state is read from a script, one state per look.
class TScriptedJob : public ISearchDevice {
 public:
  // GetState returns the next scripted state on each call and then keeps repeating the last one.
  // FLooks is mutable because GetState is const. The Added flag is laid over whatever state is
  // returned.
  explicit TScriptedJob(std::vector<TSearchState> States) : FStates(std::move(States)) {}
  void Search() override {}
  void Stop() override {}
  void Added() override { FAdded = true; }
  QString GetName() const override { return QStringLiteral("ККТ"); }
  QString GetSerial() const override { return QStringLiteral("1"); }
  TSearchState GetState() const override {
    // With two states the indices go 0, 1, 1, and so on. States must not be empty.
    TSearchState S = FStates[std::min(FLooks++, FStates.size() - 1)];
    S.Added = FAdded;
    return S;
  }
  TSearchParamsRec GetParams() const override { return FParams; }
  void SetParams(const TSearchParamsRec& Params) override { FParams = Params; }
  std::vector<int> GetBaudrates() const override { return {}; }

 private:
  std::vector<TSearchState> FStates;
  mutable std::size_t FLooks = 0;
  bool FAdded = false;
  TSearchParamsRec FParams;
};

// The first look shows a running job and the second shows it found. The row still appears, so the
// page does not judge a job by a single look.
TEST_F(SearchPageTest, AJobThatSucceedsBetweenTwoLooksIsListed) {
  TSearchState Running;
  TSearchState Found;
  Found.Finished = true;
  Found.Succeded = true;
  Found.Text = QStringLiteral("ККТ, COM1, 9600, ЗН: 1");
  FPorts = {{QStringLiteral("/dev/ttyS0"), QString(), -1, -1}};
  // The lambda holds Running and Found by reference. The factory runs during SearchToTheEnd, while
  // both are still alive.
  FPage->SetJobFactory([&] { return std::make_shared<TScriptedJob>(std::vector{Running, Found}); });
  SearchToTheEnd();
  EXPECT_THAT(Rows(), ElementsAre("ККТ, COM1, 9600, ЗН: 1"));
}

}  // namespace
