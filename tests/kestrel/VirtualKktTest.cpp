// The network pages and the link check against the virtual KKT behind the
// stand-in driver: the writes land in the device's tables as its fields
// take them, and its DHCP state follows the device's clock.

#include <gmock/gmock.h>

#include <QCheckBox>
#include <QLineEdit>

#include "kestrel/framework/DriverHelpers.h"
#include "kestrel/framework/WorkThread.h"
#include "kestrel/pages/fmuNetParams.h"
#include "tessel/KktDevice.h"
#include "tessel/Tessel.h"
#include "tessel/vkkt/Device.h"
#include "tests/kestrel/WizardFixture.h"
#include "tests/support/TestKkt.h"

namespace {

class VirtualKktTest : public WizardFixture {
 protected:
  void SetUp() override {
    tessel::SetInProcessDeviceFactory([K = FKkt] { return K; });
    WizardFixture::SetUp();
    // The window's driver is the stand-in on the virtual KKT.
    Controller().Driver = std::make_unique<TTessel>();
    FShared = nullptr;
  }
  void TearDown() override {
    WizardFixture::TearDown();
    tessel::SetInProcessDeviceFactory({});
  }

  IDriver& Driver() { return *Controller().Driver; }

  // The in-process device, with its clock in the test's hands.
  std::shared_ptr<TTestKkt> FKkt = std::make_shared<TTestKkt>();
};

TEST_F(VirtualKktTest, NetworkSettingsLandInTheTables) {
  auto* Ethernet = Page<TfmEthernetParams>("TfmEthernetParams");
  Controller().CurrentPage = Ethernet;
  Ethernet->Activate();
  EXPECT_TRUE(Ethernet->chbDHCP->isChecked());  // the factory setting
  EXPECT_EQ(Ethernet->edtIP->text(), QStringLiteral("192.168.1.100"));
  Ethernet->chbDHCP->setChecked(false);
  Ethernet->edtIP->setText(QStringLiteral("10.20.30.40"));
  Ethernet->edtPort->setText(QStringLiteral("65535"));
  Ethernet->Next();
  EXPECT_EQ(ReadTableInt(Driver(), 16, 1, 1), 1);
  EXPECT_EQ(ReadTableInt(Driver(), 16, 1, 6), 40);
  EXPECT_EQ(ReadTableInt(Driver(), 21, 1, 4), 65535);

  auto* WiFi = Page<TfmWiFiParams>("TfmWiFiParams");
  WiFi->Activate();
  WiFi->edtSSID->setText(QStringLiteral("Касса №1"));
  WiFi->edtPassword->setText(QString(64, u'x'));
  WiFi->chbDHCP->setChecked(false);
  WiFi->edtMask->setText(QStringLiteral("255.255.255.0"));
  WiFi->edtGateway->setText(QStringLiteral("192.168.100.100"));
  WiFi->edtDNS->setText(QStringLiteral("192.168.100.101"));
  WiFi->Next();
  EXPECT_EQ(ReadTableStr(Driver(), 21, 1, 7), QStringLiteral("Касса №1"));
  EXPECT_EQ(ReadTableStr(Driver(), 21, 1, 8), QString(64, u'x'));
  EXPECT_EQ(ReadTableStr(Driver(), 22, 1, 4), QStringLiteral("192.168.100.100"));
  EXPECT_EQ(ReadTableInt(Driver(), 21, 1, 6), 1);
  EXPECT_TRUE(FDialogs.Errors.isEmpty()) << FDialogs.Errors.join(' ').toStdString();
}

TEST_F(VirtualKktTest, TheLinkCheckWaitsForTheDevicesDHCP) {
  WriteTableInt(Driver(), 16, 1, 1, 0);  // DHCP switched on: obtaining an address
  TCheckLANWorkTask Task;
  Task.SetDriverFactory([] { return std::make_unique<TRecordingDriver>(); });
  qint64 Now = 0;
  Task.SetTickSource([&Now] { return Now += 1000; });

  // The device's clock stands still: the state stays at 3.
  Task.SetSleep([](int) {});
  Task.Execute();
  ASSERT_TRUE(WaitFor([&Task] { return !Task.GetStarted(); }));
  EXPECT_EQ(Task.GetState().GetText(), QStringLiteral("Не удается получить IP по DHCP 3"));

  // As the device's clock moves the address comes.
  Now = 0;
  Task.SetSleep([this](int) { FKkt->Device.AdvanceClock(1); });
  Task.Execute();
  ASSERT_TRUE(WaitFor([&Task] { return !Task.GetStarted(); }));
  EXPECT_EQ(Task.GetState().GetText(),
            QStringLiteral("Связь успешно установлена: 192.168.1.100:7778\nНажмите \"Далее\""));
}

}  // namespace
