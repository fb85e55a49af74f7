// The TCP page in the window: announcements heard on a UDP port of the test,
// the connection test on the shared driver, the port field's range, and a
// UDP port that cannot be bound.

#include <gmock/gmock.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QUdpSocket>

#include "kestrel/pages/fmuTCPParams.h"
#include "tests/kestrel/WizardFixture.h"

using ::testing::ElementsAre;
using TAnswer = TRecordingDriver::TAnswer;

namespace {

// Port 0 lets the system choose a free UDP port for announcements. The shared driver is preset to
// connection type 6 with an address and port, and the page shows these on activation.
class TCPPageTest : public WizardFixture {
 protected:
  void SetUp() override {
    WizardFixture::SetUp();
    FPage = Page<TfmTCPParams>("TfmTCPParams");
    ASSERT_NE(FPage, nullptr);
    FPage->SetAnnouncementPort(0);
    FShared->Preset(TPropertyId::ConnectionType, 6);
    FShared->Preset(TPropertyId::ComputerName, QStringLiteral("10.0.0.5"));
    FShared->Preset(TPropertyId::TCPPort, 7778);
  }

  // The datagram goes to localhost at the port the page's discovery is bound to.
  void Announce(const QByteArray& Datagram) {
    QUdpSocket Sender;
    Sender.writeDatagram(Datagram, QHostAddress::LocalHost,
                         static_cast<quint16>(FPage->Discovery().LocalPort()));
  }

  TfmTCPParams* FPage = nullptr;
};

// Under connection types 0, 1 and 2 the preset address and port are not copied into the fields.
TEST_F(TCPPageTest, TheFieldsStayEmptyWhenTheDriverGoesThroughHalden) {
  for (int Type : {0, 1, 2}) {
    FShared->Preset(TPropertyId::ConnectionType, Type);
    FShared->Preset(TPropertyId::ComputerName, QStringLiteral("127.0.0.1"));
    FShared->Preset(TPropertyId::TCPPort, 2112);
    FPage->Activate();
    EXPECT_TRUE(FPage->edtAddress->text().isEmpty()) << Type;
    EXPECT_TRUE(FPage->edtPort->text().isEmpty()) << Type;
  }
}

TEST_F(TCPPageTest, AnnouncedDevicesAreListedAndFillTheFields) {
  Show("TfmTCPParams");
  EXPECT_EQ(FMain->pnlTop->text(), QStringLiteral("Параметры подключения по TCP"));
  EXPECT_FALSE(FMain->btnNext->isEnabled());
  EXPECT_EQ(FPage->edtAddress->text(), QStringLiteral("10.0.0.5"));
  EXPECT_EQ(FPage->edtPort->text(), QStringLiteral("7778"));
  EXPECT_THAT(FShared->MethodNames(), ElementsAre("Disconnect"));
  ASSERT_NE(FPage->Discovery().LocalPort(), 0);
  Announce("SN=0000000000012345;IP=192.168.1.50; port=7779");
  Announce("SN=0000000000012345;IP=192.168.1.51; port=7779");
  Announce("SN=77;IP=192.168.1.52; port=junk");
  Announce("SN=0042;IP=127.0.0.1; port=7778");
  ASSERT_TRUE(WaitFor([this] { return FPage->lvDevices->topLevelItemCount() == 2; }));
  const QTreeWidgetItem* Row = FPage->lvDevices->topLevelItem(0);
  EXPECT_EQ(Row->text(0), QStringLiteral("0000000000012345"));
  EXPECT_EQ(Row->text(1), QStringLiteral("192.168.1.50"));
  EXPECT_EQ(Row->text(2), QStringLiteral("7779"));
  FPage->lvDevices->setCurrentItem(FPage->lvDevices->topLevelItem(1));
  EXPECT_EQ(FPage->edtAddress->text(), QStringLiteral("127.0.0.1"));
  EXPECT_EQ(FPage->edtPort->text(), QStringLiteral("7778"));

  // Leaving the page stops listening and forgets the devices heard.
  FMain->Prev();
  // Prev unbinds the socket, so LocalPort is 0 again, and clears the devices heard.
  EXPECT_EQ(FPage->Discovery().LocalPort(), 0);
  EXPECT_TRUE(FPage->Discovery().Devices().Items().empty());
  EXPECT_TRUE(FMain->btnNext->isEnabled());
}

// A failed GetECRStatus shows the address and port with the code and text, leaves Next disabled
// and disconnects. A success goes on to read metrics and the serial, trims both and enables Next.
// The first call carries the TCP settings with a 2000 ms connection timeout.
TEST_F(TCPPageTest, ConnectionTest) {
  struct TCase {
    int StatusCode;
    const char* Label;
    bool NextEnabled;
    std::vector<std::string> Calls;
  };
  const TCase Cases[] = {
      {-1, "Нет связи с устройством 127.0.0.1:7778\n-1, Нет связи", false,
       {"GetECRStatus", "Disconnect"}},
      {0,
       "Найдено устройство ШТРИХ-М-01Ф, Зав. номер: 0042\nДля продолжения нажмите \"Далее\"",
       true,
       {"GetECRStatus", "GetDeviceMetrics", "ReadSerialNumber", "Disconnect"}},
  };
  Show("TfmTCPParams");
  for (const TCase& C : Cases) {
    // Calls are forgotten on each pass so that MethodNames holds only this click's calls.
    FShared->ForgetCalls();
    FShared->Script(TMethodId::GetECRStatus,
                    TAnswer(C.StatusCode, {}, QStringLiteral("Нет связи")));
    FShared->Script(TMethodId::GetDeviceMetrics,
                    TAnswer(0, {{TPropertyId::UDescription, QStringLiteral("ШТРИХ-М-01Ф  ")}}));
    FShared->Script(TMethodId::ReadSerialNumber,
                    TAnswer(0, {{TPropertyId::SerialNumber, QStringLiteral(" 0042 ")}}));
    FPage->edtAddress->setText(QStringLiteral("127.0.0.1"));
    FPage->edtPort->setText(QStringLiteral("7778"));
    FPage->btnCheck->click();
    EXPECT_EQ(FPage->lblInfo->text(), QString::fromUtf8(C.Label));
    EXPECT_EQ(FMain->btnNext->isEnabled(), C.NextEnabled);
    EXPECT_EQ(FShared->MethodNames(), C.Calls);
    EXPECT_EQ(FShared->Calls()[0].ToString(),
              "GetECRStatus(ConnectionType=6, ProtocolType=0, ComputerName=\"127.0.0.1\", "
              "UseIPAddress=false, TCPPort=7778, TCPConnectionTimeout=2000)");
  }
  // The controller keeps the trimmed name and serial from the last case, the successful one.
  EXPECT_EQ(Controller().KKTName, QStringLiteral("ШТРИХ-М-01Ф"));
  EXPECT_EQ(Controller().KKTSN, QStringLiteral("0042"));
  EXPECT_TRUE(FDialogs.Errors.isEmpty());

  // Next from this page disconnects first and stops listening.
  FShared->ForgetCalls();
  FMain->btnNext->click();
  EXPECT_EQ(CurrentClass(), QStringLiteral("TfmSelectWorkType"));
  EXPECT_EQ(FShared->MethodNames().front(), "Disconnect");
  EXPECT_EQ(FPage->Discovery().LocalPort(), 0);
}

// Each value outside 1–65535, or not a number, is refused with a message before any driver call.
TEST_F(TCPPageTest, PortsOutsideTheRangeAreRefused) {
  Show("TfmTCPParams");
  for (const char* Port : {"", "0", "65536", "-1", "abc"}) {
    FDialogs.Errors.clear();
    FShared->ForgetCalls();
    FPage->edtPort->setText(QString::fromLatin1(Port));
    FPage->btnCheck->click();
    EXPECT_EQ(FDialogs.Errors, QStringList(QStringLiteral("Порт должен быть числом от 1 до 65535")))
        << Port;
    EXPECT_TRUE(FShared->Calls().empty()) << Port;
  }
}

// Holder binds the port without sharing, so the page's own bind on it fails. The page then shows
// that network search is unavailable and keeps the fields usable. The check still runs, and with
// no scripted answers it reports a device whose name is empty.
TEST_F(TCPPageTest, AUDPPortInUseLeavesTheTypedAddressWorking) {
  QUdpSocket Holder;
  ASSERT_TRUE(Holder.bind(QHostAddress::AnyIPv4, 0, QUdpSocket::DontShareAddress));
  FPage->SetAnnouncementPort(Holder.localPort());
  Show("TfmTCPParams");
  EXPECT_FALSE(FPage->lblStatus->isHidden());
  EXPECT_TRUE(FPage->lblStatus->text().startsWith(QStringLiteral("Поиск по сети недоступен")));
  EXPECT_TRUE(FPage->edtAddress->isEnabled());
  FPage->btnCheck->click();
  EXPECT_EQ(FPage->lblInfo->text().left(20), QStringLiteral("Найдено устройство ,"));
}

}  // namespace
