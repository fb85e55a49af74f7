// The whole chain: the stand-in driver reaching a virtual KKT through every
// transport -- in process, kktsim on a pseudo-terminal with either protocol,
// kktsim over TCP, Halden in front of kktsim -- with the same answers; two
// programs sharing a port through Halden, one of them killed with a receipt
// open; a device that goes away and comes back; the search of serial ports.
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QThread>
#include <algorithm>
#include <fstream>

#include "common/config/PortMap.h"
#include "common/text/Hex.h"
#include "halden/client/TcpConnect.h"
#include "halden_main/BusyPort.h"
#include "support/ChildProcess.h"
#include "support/Kktsim.h"
#include "support/PtyDevice.h"
#include "support/RunProgram.h"
#include "support/TempDir.h"
#include "tessel/KktDevice.h"
#include "tessel/Tessel.h"

namespace {

// A port map and a settings folder of the test's own; this process reads the
// same map.
class Chain : public ::testing::Test {
 protected:
  Chain() : FMap((FDir.path() / "ports.ini").string()) {
    std::ofstream(FMap) << "[Ports]\n";
    setenv("VARKON_PORTS", FMap.c_str(), 1);
  }
  ~Chain() override { setenv("VARKON_PORTS", "/nonexistent/varkon-test-ports.ini", 1); }

  std::map<std::string, std::string> Env() const {
    return {{"VARKON_PORTS", FMap},
            {"LANGUAGE", "ru"},
            {"XDG_CONFIG_HOME", (FDir.path() / "config").string()},
            {"DISPLAY", ""},
            {"WAYLAND_DISPLAY", ""}};
  }

  // Halden headless with its TCP dispatcher on a free port, cancelling a
  // receipt that a vanished client left open.
  std::unique_ptr<TChildProcess> StartHalden() {
    FHaldenPort = FreePort();
    auto Halden = std::make_unique<TChildProcess>(
        "halden", std::vector<std::string>{"/t" + std::to_string(FHaldenPort), "/r", "/p60"},
        Env());
    EXPECT_TRUE(Halden->WaitForErr("TCP сервер слушает порт " + std::to_string(FHaldenPort)))
        << Halden->Err();
    return Halden;
  }
  std::string HaldenAddress() const { return "127.0.0.1:" + std::to_string(FHaldenPort); }

  TempDir FDir;
  std::string FMap;
  int FHaldenPort = 0;
};

std::string Describe(TTessel& Driver) {
  return Driver.ResultCodeDescription().toStdString();
}

// The scenario of a working day: status, a shift opened, a receipt with
// change, the shift closed, status again. Each step as a line of the method,
// its code and the device's answer.
std::vector<std::string> WorkingDay(TTessel& D) {
  std::vector<std::string> Lines;
  const auto Note = [&](const char* Method, int Code) {
    Lines.push_back(std::string(Method) + " " + std::to_string(Code) + " " +
                    D.ECROutput().toStdString());
    EXPECT_EQ(Code, 0) << Method << ": " << Describe(D);
  };
  D.SetPassword(30);
  Note("GetECRStatus", D.GetECRStatus());
  Note("OpenSession", D.OpenSession());
  D.SetQuantity(2);
  D.SetPrice(TMoney::FromUnits(125000));  // 12.50
  D.SetDepartment(1);
  D.SetStringForPrinting(QStringLiteral("Хлеб"));
  Note("Sale", D.Sale());
  D.SetSumm1(TMoney::FromUnits(300000));
  Note("CloseCheck", D.CloseCheck());
  Lines.push_back("Change " + D.Change().ToText().toStdString());
  Note("PrintReportWithCleaning", D.PrintReportWithCleaning());
  Note("GetECRStatus", D.GetECRStatus());
  Lines.push_back("ECRMode " + std::to_string(D.ECRMode()) + " SessionNumber " +
                  std::to_string(D.SessionNumber()));
  D.Disconnect();
  return Lines;
}

TEST_F(Chain, TheSameWorkingDayThroughEveryTransport) {
  // In process, on a device of its own.
  // Its clock stands, as kktsim's does with --fixed-clock.
  tessel::SetInProcessDeviceFactory([] { return tessel::CreateVirtualKkt(std::string(), false); });
  TTessel InProcess;
  InProcess.SetConnectionType(7);
  const auto Expected = WorkingDay(InProcess);
  tessel::SetInProcessDeviceFactory({});
  EXPECT_EQ(Expected[4], "Change 5.0000");
  EXPECT_EQ(Expected.back(), "ECRMode 4 SessionNumber 1");

  for (const int Protocol : {0, 1}) {
    SCOPED_TRACE("pseudo-terminal, protocol " + std::to_string(Protocol));
    TKktsim Sim({"--serial", "COM11", "--protocol", std::to_string(Protocol)}, FMap);
    ASSERT_TRUE(Sim.Ready()) << Sim.Process().Err();
    TTessel Serial;
    Serial.SetConnectionType(0);
    Serial.SetComNumber(11);
    Serial.SetBaudRate(6);
    Serial.SetProtocolType(Protocol);
    EXPECT_EQ(WorkingDay(Serial), Expected);
    EXPECT_TRUE(Sim.Process().WaitForOut("ПРОДАЖА")) << Sim.Process().Out();
  }
  {
    SCOPED_TRACE("TCP");
    TKktsim Sim({"--tcp", "0"}, FMap);
    ASSERT_TRUE(Sim.Ready()) << Sim.Process().Err();
    TTessel Tcp;
    Tcp.SetConnectionType(6);
    Tcp.SetComputerName("localhost");
    Tcp.SetTCPPort(Sim.TcpPort());
    EXPECT_EQ(WorkingDay(Tcp), Expected);
  }
  for (const int Type : {1, 2}) {
    SCOPED_TRACE("Halden, connection type " + std::to_string(Type));
    TKktsim Sim({"--serial", "COM13"}, FMap);
    ASSERT_TRUE(Sim.Ready()) << Sim.Process().Err();
    const auto Halden = StartHalden();
    TTessel Remote;
    Remote.SetConnectionType(Type);
    Remote.SetComputerName(QString::fromStdString(HaldenAddress()));
    Remote.SetComNumber(13);
    Remote.SetBaudRate(6);
    EXPECT_EQ(WorkingDay(Remote), Expected);
    Halden->Signal(SIGTERM);
    EXPECT_EQ(Halden->Wait(), 0) << Halden->Err();
  }
}

TEST_F(Chain, ThroughHaldenALockedPortAndAKilledClientsReceipt) {
  TKktsim Sim({"--serial", "COM14"}, FMap);
  ASSERT_TRUE(Sim.Ready()) << Sim.Process().Err();
  const auto Halden = StartHalden();

  // The first program locks the port, opens a receipt and stays.
  TChildProcess First(
      "kktctl", {"driver",   "--type", "1",    "--server", HaldenAddress(), "--port",   "14", "set",
                 "Password", "30",     "call", "LockPort", "set",           "Quantity", "1",  "set",
                 "Price",    "10.00",  "call", "Sale",     "sleep",         "60000"},
      Env());
  ASSERT_TRUE(First.WaitForOut("Sale: 0 ")) << First.Out() << First.Err();

  TTessel Second;
  Second.SetConnectionType(1);
  Second.SetComputerName(QString::fromStdString(HaldenAddress()));
  Second.SetComNumber(14);
  Second.SetPassword(30);
  EXPECT_EQ(Second.LockPort(), -18);
  EXPECT_EQ(Describe(Second), "Порт заблокирован " + LocalComputerName() + "." +
                                  std::to_string(First.Pid()) + ".'kktctl'");
  // Halden does not hold back the commands of a client that has not locked.
  ASSERT_EQ(Second.GetECRStatus(), 0) << Describe(Second);
  EXPECT_EQ(Second.ECRMode(), 8);

  // Killed: Halden releases its object, cancels the receipt and unlocks.
  First.Signal(SIGKILL);
  First.Wait();
  QDeadlineTimer Deadline(20000);
  int Code = -18;
  while ((Code = Second.LockPort()) == -18 && !Deadline.hasExpired()) QThread::msleep(50);
  EXPECT_EQ(Code, 0) << Describe(Second);
  ASSERT_EQ(Second.GetECRStatus(), 0) << Describe(Second);
  EXPECT_NE(Second.ECRMode(), 8);
  // Another time-out keeps the server object, and with it the lock.
  Second.SetTimeout(2000);
  ASSERT_EQ(Second.GetECRStatus(), 0) << Describe(Second);
  auto Status =
      RunProgram("kktctl", {"status", "--server", HaldenAddress(), "--port", "14"}, Env());
  EXPECT_EQ(Status.Status, 1);
  EXPECT_EQ(Status.Err.rfind("error -18: Порт заблокирован ", 0), 0u) << Status.Err;
  EXPECT_EQ(Second.UnlockPort(), 0);
  Status = RunProgram("kktctl", {"status", "--server", HaldenAddress(), "--port", "14"}, Env());
  EXPECT_EQ(Status.Status, 0) << Status.Err;
  EXPECT_EQ(Status.Out.rfind("mode: 2 Смена открыта\n", 0), 0u) << Status.Out;
  Second.Disconnect();
  Halden->Signal(SIGTERM);
  EXPECT_EQ(Halden->Wait(), 0) << Halden->Err();
}

TEST_F(Chain, ADeviceThatGoesAwayAndComesBack) {
  const std::string Gone = (FDir.path() / "no-such-dir" / "tty").string();
  std::ofstream(FMap) << "[Ports]\n15=" << Gone << "\n";
  TTessel Driver;
  Driver.SetConnectionType(0);
  Driver.SetComNumber(15);
  Driver.SetPassword(30);
  EXPECT_EQ(Driver.GetShortECRStatus(), -2);
  {
    TKktsim Sim({"--serial", "COM15"}, FMap);
    ASSERT_TRUE(Sim.Ready()) << Sim.Process().Err();
    ASSERT_EQ(Driver.GetShortECRStatus(), 0) << Describe(Driver);
    EXPECT_TRUE(Driver.Connected());
    EXPECT_EQ(Sim.Stop(SIGTERM), 0);
  }
  EXPECT_EQ(PortMapEntry(15), Gone);
  // The command in flight finds the device gone; the next finds no device.
  EXPECT_EQ(Driver.GetShortECRStatus(), -1) << Describe(Driver);
  EXPECT_FALSE(Driver.Connected());
  EXPECT_EQ(Driver.GetShortECRStatus(), -2) << Describe(Driver);
  // Back under the same number, on another device file.
  TKktsim Again({"--serial", "COM15"}, FMap);
  ASSERT_TRUE(Again.Ready()) << Again.Process().Err();
  EXPECT_EQ(Driver.GetShortECRStatus(), 0) << Describe(Driver);
}

int CountOf(const std::string& Bytes, char C) {
  return static_cast<int>(std::count(Bytes.begin(), Bytes.end(), C));
}

TEST(Search, ASilentPortCostsOneEnqWithTheSearchSettings) {
  TPtyDevice Silent(16);
  Silent.Run({pty::Silence(30000)});
  TTessel Driver;
  Driver.SetConnectionType(0);
  Driver.SetComNumber(16);
  Driver.SetTimeout(1000);
  Driver.SetSearchTimeout(300);
  Driver.SetMaxCommandSendCount(1);
  Driver.SetMaxAnswerReadCount(1);
  Driver.SetPassword(30);
  QElapsedTimer Clock;
  Clock.start();
  EXPECT_EQ(Driver.GetDeviceMetrics(), -1);
  // At least the one byte time-out of the search; a busy machine only adds.
  EXPECT_GE(Clock.elapsed(), 300);
  EXPECT_EQ(varkon::HexSpaced(Silent.Received()), "05");

  // Without them the link's own counts: five ENQs.
  Driver.SetSearchTimeout(0);
  Driver.SetMaxCommandSendCount(0);
  Driver.SetMaxAnswerReadCount(0);
  Driver.SetTimeout(50);
  Silent.Run({pty::Silence(30000)});
  EXPECT_EQ(Driver.GetDeviceMetrics(), -1);
  EXPECT_EQ(varkon::HexSpaced(Silent.Received()), "05 05 05 05 05");
}

TEST(Search, FindDeviceTriesEveryMappedPortAtEveryRate) {
  TPtyDevice Silent(17);
  Silent.Run({pty::Silence(60000)});
  TKktsim Sim({"--serial", "COM18", "--baud", "9600"}, TPtyDevice::MapFile());
  ASSERT_TRUE(Sim.Ready()) << Sim.Process().Err();
  TTessel Driver;
  Driver.SetConnectionType(0);
  Driver.SetComNumber(1);
  Driver.SetBaudRate(6);
  // Long enough for a device on a busy machine; the silent port pays it ten times.
  Driver.SetSearchTimeout(300);
  ASSERT_EQ(Driver.FindDevice(), 0) << Describe(Driver);
  EXPECT_EQ(Driver.ComNumber(), 18);
  EXPECT_EQ(Driver.BaudRate(), 2);  // 9600
  EXPECT_TRUE(Driver.Connected());
  EXPECT_EQ(Driver.UModel(), 47) << Describe(Driver);
  // The silent port heard one ENQ at each of the ten rates.
  EXPECT_EQ(CountOf(Silent.Received(), '\x05'), 10);

  // Nothing that answers: not found, and the settings as they were.
  Sim.Stop(SIGTERM);
  Driver.SetComNumber(3);
  Driver.SetBaudRate(1);
  EXPECT_EQ(Driver.FindDevice(), kResultDeviceNotFound);
  EXPECT_EQ(Describe(Driver), "Устройство не найдено");
  EXPECT_EQ(Driver.ComNumber(), 3);
  EXPECT_EQ(Driver.BaudRate(), 1);
  EXPECT_FALSE(Driver.Connected());
}

}  // namespace
