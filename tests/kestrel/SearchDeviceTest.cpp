// The search job of one serial port: the probe order and settings, the
// outcomes, and a stop.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QThread>
#include <condition_variable>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "common/config/Paths.h"
#include "kestrel/pages/SearchDevice.h"
#include "tests/support/TempDir.h"
#include "tests/kestrel/SerialBus.h"

using ::testing::ElementsAre;

namespace {

// The condition is polled once a millisecond and abandoned after 30 seconds, so a stuck job fails
// the test instead of hanging it. The result says whether the condition became true.
bool WaitUntil(const std::function<bool()>& Condition) {
  QElapsedTimer Timer;
  Timer.start();
  while (!Condition()) {
    if (Timer.elapsed() > 30000) return false;
    QThread::msleep(1);
  }
  return true;
}

// Every job's drivers talk to the one FBus. FDrivers keeps a raw pointer to each driver a job
// creates so its settings can be read later. The job owns those drivers, so the pointers are
// usable only while the job lives.
class SearchDeviceTest : public ::testing::Test {
 protected:
  // The job calls the factory whenever it needs a driver. In the params, the third value is the
  // Timeout that GetParams reports back.
  std::unique_ptr<TTesselSearchDevice> Job(int Port) {
    auto J = std::make_unique<TTesselSearchDevice>([this] {
      auto D = std::make_unique<TBusDriver>(FBus);
      FDrivers.push_back(D.get());
      return D;
    });
    J->SetParams({Port, 0, 300});
    return J;
  }
  // Search returns before the probing ends, so RunToEnd waits for Finished before reading the
  // final state.
  TSearchState RunToEnd(ISearchDevice& J) {
    J.Search();
    EXPECT_TRUE(WaitUntil([&J] { return J.GetState().Finished; }));
    return J.GetState();
  }

  std::shared_ptr<TSerialBus> FBus = std::make_shared<TSerialBus>();
  std::vector<TBusDriver*> FDrivers;
};

// Codes 0–9 map both ways. An unknown rate gives code 6 and an out-of-range code gives 115200, so
// code 6 is the fallback in both directions.
TEST_F(SearchDeviceTest, RatesAndCodes) {
  const int Table[][2] = {{2400, 0},  {4800, 1},   {9600, 2},   {19200, 3},  {38400, 4},
                          {57600, 5}, {115200, 6}, {230400, 7}, {460800, 8}, {921600, 9}};
  for (const auto& [Rate, Code] : Table) {
    EXPECT_EQ(BaudrateToCode(Rate), Code);
    EXPECT_EQ(CodeToBaudrate(Code), Rate);
  }
  EXPECT_EQ(BaudrateToCode(1200), 6);
  EXPECT_EQ(CodeToBaudrate(10), 115200);
  EXPECT_EQ(CodeToBaudrate(-1), 115200);
}

// The device listens at code 2. Probing starts at 115200 (code 6), and 9600 is the eighth rate
// tried; probing stops there. The found text takes the device's description and serial without the
// trailing spaces they carry. DeviceID is the device's Model, and Added stays false until Added()
// is called.
TEST_F(SearchDeviceTest, AKKTAt9600IsFoundAtTheEighthRate) {
  FBus->Devices[3] = TBusDevice{2};
  auto J = Job(3);
  EXPECT_EQ(J->GetParams().Timeout, 300);
  const TSearchState S = RunToEnd(*J);
  EXPECT_THAT(FBus->Probes(3), ElementsAre(6, 1, 7, 8, 9, 5, 3, 2));
  EXPECT_TRUE(S.Succeded);
  EXPECT_FALSE(S.Added);
  EXPECT_EQ(S.DeviceID, 19);
  EXPECT_EQ(S.Text, QStringLiteral("ШТРИХ-М-01Ф, COM3, 9600, ЗН: 0012345678"));
  EXPECT_EQ(J->GetName(), QStringLiteral("ШТРИХ-М-01Ф"));
  EXPECT_EQ(J->GetSerial(), QStringLiteral("0012345678"));
  EXPECT_EQ(J->GetParams().Baudrate, 9600);
  EXPECT_EQ(J->GetParams().PortNumber, 3);
  // The probe's settings on the job's own driver.
  IDriver& D = *FDrivers.at(0);
  EXPECT_EQ(D.ConnectionType(), 0);
  EXPECT_EQ(D.ProtocolType(), 0);
  EXPECT_EQ(D.Timeout(), 1000);
  EXPECT_EQ(D.SearchTimeout(), 600);
  EXPECT_EQ(D.MaxCommandSendCount(), 1);
  EXPECT_EQ(D.MaxAnswerReadCount(), 1);
  EXPECT_EQ(D.PortNumber(), 3);
  EXPECT_TRUE(D.OFDExchangeSuspended());
  J->Added();
  EXPECT_TRUE(J->GetState().Added);
}

// Cases, in order: a lock code of -3 gives a text naming the COM number and device path; -2 reads
// the same as an empty port. A metrics error still counts as found, with the code and error text
// after the serial. A failed serial read leaves the serial empty and puts the error text where the
// serial would be. Baudrate is 115200 only on success.
TEST_F(SearchDeviceTest, Outcomes) {
  struct TCase {
    const char* Name;
    bool Present;
    TBusDevice Device;
    int LockCode;
    bool Succeeded;
    const char* Text;
    const char* Serial;
  };
  const TCase Cases[] = {
      {"nothing on the port", false, {}, 0, false, "Не найдено", ""},
      {"the port is held by another program", true, {}, -3, false,
       "COM5 (/dev/ttyS4): занят другой программой", ""},
      {"the port cannot be opened", true, {}, -2, false, "Не найдено", ""},
      {"an error answer still finds the KKT",
       true,
       {6, "ККТ", 19, "77", 55},
       0,
       true,
       "ККТ, COM5, 115200, ЗН: 77: 55, Неизвестная команда",
       "77"},
      {"the serial number cannot be read",
       true,
       {6, "ККТ", 19, "77", 0, 55},
       0,
       true,
       "ККТ, COM5, 115200, ЗН: Неизвестная команда",
       ""},
  };
  for (const TCase& C : Cases) {
    // FBus is shared by every case, so the devices and the lock code are reset before each case
    // builds a new job.
    FBus->Devices.clear();
    if (C.Present) FBus->Devices[5] = C.Device;
    FBus->LockCode = C.LockCode;
    auto J = Job(5);
    const TSearchState S = RunToEnd(*J);
    EXPECT_EQ(S.Succeded, C.Succeeded) << C.Name;
    EXPECT_EQ(S.Text, QString::fromUtf8(C.Text)) << C.Name;
    EXPECT_EQ(J->GetSerial(), QString::fromUtf8(C.Serial)) << C.Name;
    EXPECT_EQ(J->GetParams().Baudrate, C.Succeeded ? 115200 : 0) << C.Name;
  }
}

// OnProbe blocks inside GetDeviceMetrics until Go is set, which lets Stop arrive while a probe is
// under way. The blocked probe then completes, and no further rate is tried.
TEST_F(SearchDeviceTest, StopEndsTheProbeAfterTheStepUnderWay) {
  std::mutex M;
  std::condition_variable Released;
  bool Go = false;
  FBus->OnProbe = [&](int) {
    std::unique_lock<std::mutex> L(M);
    Released.wait(L, [&] { return Go; });
  };
  auto J = Job(4);
  J->Search();
  // Note runs before OnProbe, so the count reaches 1 while the first probe is still blocked.
  ASSERT_TRUE(WaitUntil([this] { return FBus->Probes(4).size() == 1; }));
  EXPECT_EQ(J->GetState().Text, QStringLiteral("Поиск: 115200"));
  J->Stop();
  {
    std::lock_guard<std::mutex> L(M);
    Go = true;
  }
  Released.notify_all();
  ASSERT_TRUE(WaitUntil([&J] { return J->GetState().Finished; }));
  EXPECT_FALSE(J->GetState().Succeded);
  EXPECT_EQ(J->GetState().Text, QStringLiteral("Поиск отменен"));
  EXPECT_EQ(FBus->Probes(4).size(), 1u);

  // A stop right after Search is kept, whatever the probe thread has done by then.
  FBus->Devices[4] = TBusDevice{2};
  Go = false;
  // Stopping straight after Search allows at most one more probe: the total is at most 2.
  J->Search();
  J->Stop();
  {
    std::lock_guard<std::mutex> L(M);
    Go = true;
  }
  Released.notify_all();
  ASSERT_TRUE(WaitUntil([&J] { return J->GetState().Finished; }));
  EXPECT_EQ(J->GetState().Text, QStringLiteral("Поиск отменен"));
  EXPECT_LE(FBus->Probes(4).size(), 2u);

  // A new search starts from the first rate and goes on to the KKT.
  const std::size_t Before = FBus->Probes(4).size();
  // The gate is open by now, so nothing blocks. Eight probes reach the KKT at 9600, and the first
  // new probe is code 6, which shows the search restarted from the first rate.
  const TSearchState S = RunToEnd(*J);
  EXPECT_TRUE(S.Succeded);
  EXPECT_EQ(FBus->Probes(4).size(), Before + 8);
  EXPECT_EQ(FBus->Probes(4)[Before], 6);
}

// Mode 0 on a file denies non-root access to it. With COM4 mapped to that file and LockPort
// failing with -2, the job reports the reason as PortError and puts it in the text after the path.
TEST_F(SearchDeviceTest, ADeviceWithoutAccessIsNamedWithTheReason) {
  if (geteuid() == 0) GTEST_SKIP() << "root has access to every device";
  TempDir Dir;
  const std::string Denied = (Dir.path() / "ttyDenied").string();
  std::ofstream(Denied) << "";
  chmod(Denied.c_str(), 0);
  SetTemporaryPortPaths({{4, Denied}});
  FBus->LockCode = -2;
  auto J = Job(4);
  const TSearchState S = RunToEnd(*J);
  // The port paths are reset before the checks so that later tests see the default paths.
  SetTemporaryPortPaths({});
  EXPECT_FALSE(S.Succeded);
  EXPECT_EQ(S.PortError, QStringLiteral("нет доступа"));
  EXPECT_EQ(S.Text, QStringLiteral("COM4 (%1): нет доступа").arg(QString::fromStdString(Denied)));
}

// With no driver, Search finishes before it returns, so the state is checked with no wait.
TEST_F(SearchDeviceTest, NoDriverInstalled) {
  TTesselSearchDevice J([] { return std::unique_ptr<IDriver>(); });
  J.SetParams({1, 0, 300});
  J.Search();
  EXPECT_TRUE(J.GetState().Finished);
  EXPECT_FALSE(J.GetState().Succeded);
  EXPECT_EQ(J.GetState().Text, QStringLiteral("Драйвер ФР не установлен"));
}

}  // namespace
