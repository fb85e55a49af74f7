// The pages against kktsim, the virtual KKT as a device of its own: the
// serial search finds it on its pseudo-terminal at the one rate it answers,
// the TCP page hears its announcement and reaches it, the link check reaches
// it over TCP and reports a port nobody listens on.

#include <gmock/gmock.h>

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QTreeWidget>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "halden_main/BusyPort.h"
#include "kestrel/framework/fmuCheckLAN.h"
#include "kestrel/framework/fmuSelectWorkType.h"
#include "kestrel/pages/fmuSearchDevice.h"
#include "kestrel/pages/fmuTCPParams.h"
#include "support/Kktsim.h"
#include "support/TempDir.h"
#include "tessel/Tessel.h"
#include "tests/kestrel/WizardFixture.h"

namespace {

const QString kDescription = QStringLiteral("ВИРТУАЛЬНАЯ ККТ-Ф");
const QString kSerial = QStringLiteral("0000000012345678");

// The window on the stand-in driver, with a port map of the test's own that
// this process and kktsim share.
class KestrelOnKktsim : public WizardFixture {
 protected:
  KestrelOnKktsim() : FMap((FDir.path() / "ports.ini").string()) {
    std::ofstream(FMap) << "[Ports]\n";
    setenv("VARKON_PORTS", FMap.c_str(), 1);
  }
  ~KestrelOnKktsim() override { setenv("VARKON_PORTS", "/nonexistent/varkon-test-ports.ini", 1); }
  void InstallDriver() override { RegisterTesselDriver(); }

  IDriver& Driver() { return *Controller().Driver; }

  // The search over the device Path alone, which the port map does not name
  // (it is COM1 for the search); the page's notes when it has ended.
  QString SearchNotes(const QString& Path) {
    auto* P = Page<TfmSearchDevice>("TfmSearchDevice");
    TPortSources Sources = TPortSources::System();
    Sources.SystemPorts = [Path] { return std::vector<TSystemPort>{{Path, QString(), -1, -1}}; };
    P->SetPortSources(Sources);
    Show("TfmSearchDevice");
    EXPECT_TRUE(WaitFor(
        [P] { return P->lblStatus->text() == QStringLiteral("Поиск завершен"); }, 120000));
    EXPECT_EQ(P->lvDevices->count(), 0);
    return P->lblPorts->text();
  }

  TempDir FDir;
  std::string FMap;
};

TEST_F(KestrelOnKktsim, TheSearchFindsTheKKTAtTheOneRateItAnswersAndConnectsIt) {
  TKktsim Sim({"--serial", "COM7", "--baud", "9600"}, FMap);
  ASSERT_TRUE(Sim.Ready()) << Sim.Process().Err();
  auto* P = Page<TfmSearchDevice>("TfmSearchDevice");
  TPortSources Sources = TPortSources::System();
  Sources.SystemPorts = {};  // the port map's devices only, never the machine's own ports
  P->SetPortSources(Sources);
  Show("TfmSearchDevice");
  // Seven rates pass in silence before 9600.
  ASSERT_TRUE(
      WaitFor([P] { return P->lblStatus->text() == QStringLiteral("Поиск завершен"); }, 120000));
  ASSERT_EQ(P->lvDevices->count(), 1);
  EXPECT_EQ(P->lvDevices->item(0)->text(),
            kDescription + QStringLiteral(", COM7, 9600, ЗН: ") + kSerial);
  ASSERT_EQ(P->Jobs().size(), 1u);
  EXPECT_EQ(P->Jobs()[0]->GetParams().Baudrate, 9600);
  EXPECT_EQ(P->Jobs()[0]->GetState().DeviceID, 47);

  P->lvDevices->setCurrentRow(0);
  FMain->btnNext->click();
  EXPECT_TRUE(FDialogs.Errors.isEmpty()) << FDialogs.Errors.join(' ').toStdString();
  EXPECT_EQ(CurrentClass(), QStringLiteral("TfmSelectWorkType"));
  EXPECT_EQ(Controller().KKTName, kDescription);
  EXPECT_EQ(Controller().KKTSN, kSerial);
  EXPECT_EQ(Driver().ComNumber(), 7);
  EXPECT_EQ(Driver().BaudRate(), 2);
  // The work-type page read the model's OFD table through the same link.
  EXPECT_EQ(Page<TfmSelectWorkType>("TfmSelectWorkType")->lbWorkType->count(), 6);
}

TEST_F(KestrelOnKktsim, TheTCPPageHearsTheAnnouncementAndReachesTheKKT) {
  auto* P = Page<TfmTCPParams>("TfmTCPParams");
  P->SetAnnouncementPort(0);
  Show("TfmTCPParams");
  const int UdpPort = P->Discovery().LocalPort();
  ASSERT_NE(UdpPort, 0);
  TKktsim Sim({"--tcp", "0", "--announce", "--announce-port", std::to_string(UdpPort)}, FMap);
  ASSERT_TRUE(Sim.Ready()) << Sim.Process().Err();
  ASSERT_TRUE(WaitFor([P] { return P->lvDevices->topLevelItemCount() > 0; }));
  QTreeWidgetItem* Row = P->lvDevices->topLevelItem(0);
  EXPECT_EQ(Row->text(0), kSerial);
  EXPECT_EQ(Row->text(1), QStringLiteral("127.0.0.1"));
  EXPECT_EQ(Row->text(2), QString::number(Sim.TcpPort()));

  P->lvDevices->setCurrentItem(Row);
  P->btnCheck->click();
  EXPECT_TRUE(FDialogs.Errors.isEmpty()) << FDialogs.Errors.join(' ').toStdString();
  EXPECT_EQ(P->lblInfo->text(), QStringLiteral("Найдено устройство ") + kDescription +
                                    QStringLiteral(", Зав. номер: ") + kSerial +
                                    QStringLiteral("\nДля продолжения нажмите \"Далее\""));
  ASSERT_TRUE(FMain->btnNext->isEnabled());
  FMain->btnNext->click();
  EXPECT_EQ(CurrentClass(), QStringLiteral("TfmSelectWorkType"));
  EXPECT_EQ(Controller().KKTSN, kSerial);
  EXPECT_EQ(P->Discovery().LocalPort(), 0);
}

TEST_F(KestrelOnKktsim, TheLinkCheckReachesTheKKTOverTCPAndReportsARefusedPort) {
  TKktsim Sim({"--tcp", "0"}, FMap);
  ASSERT_TRUE(Sim.Ready()) << Sim.Process().Err();
  // The shared driver reaches kktsim, whose network tables name its address.
  Driver().SetConnectionType(6);
  Driver().SetComputerName(QStringLiteral("127.0.0.1"));
  Driver().SetUseIPAddress(false);
  Driver().SetTCPPort(Sim.TcpPort());
  auto* Check = Show<TfmCheckLAN>("TfmCheckEthernet");
  ASSERT_TRUE(WaitFor([this] { return FMain->btnNext->isEnabled(); }));
  EXPECT_TRUE(Check->Task().GetState().Succeeded());
  EXPECT_EQ(Check->lblStatus->text(), QStringLiteral("Связь успешно установлена: 127.0.0.1:%1\n"
                                                     "Нажмите \"Далее\"")
                                          .arg(Sim.TcpPort()));

  // RNDIS: the address typed on its page, where nothing listens.
  const int Closed = FreePort();
  Controller().IsRNDIS = true;
  Controller().IP = QStringLiteral("127.0.0.1");
  Controller().TCPPort = Closed;
  Check->btnRepeat->click();
  ASSERT_TRUE(WaitFor([this] { return FMain->btnNext->isEnabled(); }));
  EXPECT_FALSE(Check->Task().GetState().Succeeded());
  const QString Text = Check->lblStatus->text();
  EXPECT_TRUE(Text.startsWith(QStringLiteral("Ошибка подключения к : 127.0.0.1:%1, ").arg(Closed)))
      << Text.toStdString();
  EXPECT_TRUE(Text.endsWith(QStringLiteral(" \nПроверьте настройки сети"))) << Text.toStdString();
}

// A pseudo-terminal's slave side: a serial device nobody answers on.
class TPty {
 public:
  TPty() {
    FMaster = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    grantpt(FMaster);
    unlockpt(FMaster);
    FSlave = QString::fromLocal8Bit(ptsname(FMaster));
  }
  ~TPty() { close(FMaster); }
  const QString& Slave() const { return FSlave; }

 private:
  int FMaster = -1;
  QString FSlave;
};

// Whether another open file holds the lock the link takes on a device.
bool Held(const QString& Path) {
  const int Fd = open(Path.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (Fd < 0) return false;
  const bool Locked = flock(Fd, LOCK_EX | LOCK_NB) != 0;
  close(Fd);
  return Locked;
}

std::string ReadFile(const std::string& Path) {
  std::ifstream In(Path, std::ios::binary);
  return {std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>()};
}

TEST_F(KestrelOnKktsim, TheSearchNamesAPortHeldByAnotherProgram) {
  TPty Pty;
  ASSERT_FALSE(Pty.Slave().isEmpty());
  QProcess Holder;  // another program holds the device as the link does
  Holder.start(QStringLiteral("flock"), {Pty.Slave(), QStringLiteral("sleep"), QStringLiteral("60")});
  ASSERT_TRUE(Holder.waitForStarted());
  ASSERT_TRUE(WaitFor([&Pty] { return Held(Pty.Slave()); }));
  EXPECT_EQ(SearchNotes(Pty.Slave()),
            QStringLiteral("COM1 (%1): занят другой программой\n"
                           "ККТ, которая используется через Halden, при поиске не видна")
                .arg(Pty.Slave()));
  // Nothing found: the device got no number in the map.
  EXPECT_EQ(ReadFile(FMap), "[Ports]\n");
  Holder.kill();
  Holder.waitForFinished();
}

TEST_F(KestrelOnKktsim, TheSearchNamesADeviceWithoutAccess) {
  if (geteuid() == 0) GTEST_SKIP() << "root has access to every device";
  const QString Locked = QString::fromStdString((FDir.path() / "ttyLocked").string());
  std::ofstream(Locked.toStdString()) << "";
  chmod(Locked.toLocal8Bit().constData(), 0);
  EXPECT_EQ(SearchNotes(Locked),
            QStringLiteral("COM1 (%1): нет доступа\n"
                           "ККТ, которая используется через Halden, при поиске не видна")
                .arg(Locked));
}

TEST_F(KestrelOnKktsim, TheTCPPageNamesTheAddressItCouldNotReach) {
  const int Closed = FreePort();
  auto* P = Show<TfmTCPParams>("TfmTCPParams");
  P->edtAddress->setText(QStringLiteral("127.0.0.1"));
  P->edtPort->setText(QString::number(Closed));
  P->btnCheck->click();
  const QString Info = P->lblInfo->text();
  EXPECT_TRUE(Info.startsWith(
      QStringLiteral("Нет связи с устройством 127.0.0.1:%1\n-").arg(Closed)))
      << Info.toStdString();
  EXPECT_FALSE(FMain->btnNext->isEnabled());
}

}  // namespace
