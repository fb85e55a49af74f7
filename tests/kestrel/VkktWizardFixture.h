#pragma once
// The wizard's window offscreen on the virtual KKT: the stand-in driver
// reaches a device the test holds (its FN, tape and clock), with a
// registration whose RNM fits the device.

#include <QDateTime>
#include <memory>

#include "common/text/Crc.h"
#include "kestrel/pages/FiscalFlow.h"
#include "tessel/KktDevice.h"
#include "tessel/Tessel.h"
#include "tests/kestrel/WizardFixture.h"
#include "tests/support/TestKkt.h"

using TPhase = vkkt::TFiscalStorage::TPhase;

class VkktWizardFixture : public WizardFixture {
 protected:
  void SetUp() override {
    tessel::SetInProcessDeviceFactory([K = FKkt] { return K; });
    FKkt->Device.SetClock(QDateTime(QDate(2026, 1, 15), QTime(10, 0, 0)));
    WizardFixture::SetUp();
    Controller().Driver = std::make_unique<TTessel>();
    Controller().Driver->SetOFDExchangeSuspended(true);
    FShared = nullptr;
  }
  void TearDown() override {
    WizardFixture::TearDown();
    tessel::SetInProcessDeviceFactory({});
  }

  IDriver& Driver() { return *Controller().Driver; }
  vkkt::TDevice& Device() { return FKkt->Device; }

  // The KKT registered (by the registration sequence of the pages).
  void Register() {
    const TRegParams R = Registration();
    ASSERT_EQ(TKKTRegistration(Driver(), R).RegisterKKT(), TRegistrationOutcome::Registered);
  }
  // A registration's data, its RNM fitting the device.
  TRegParams Registration() {
    TRegParams R;
    R.FirstTime = true;
    R.INN = QStringLiteral("500100732259");
    const QString Serial = Device().Identity().SerialNumber;
    const QByteArray Data =
        (QStringLiteral("0000000001") + R.INN.rightJustified(12, u'0') + Serial.rightJustified(20, u'0'))
            .toLatin1();
    R.RNM = QStringLiteral("0000000001") +
            QStringLiteral("%1").arg(varkon::Crc16Ccitt(std::string_view(
                                         Data.constData(), static_cast<std::size_t>(Data.size()))),
                                     6, 10, QLatin1Char('0'));
    R.User = QStringLiteral("ИП Петров");
    R.Cashier = QStringLiteral("Кассир");
    R.Address = QStringLiteral("г. Тверь");
    R.PayPlace = QStringLiteral("Киоск");
    R.OFDName = QStringLiteral("ОФД Один");  // required without the autonomous mode
    R.OFDINN = QStringLiteral("7707083893");
    R.TaxSystem = 1;
    R.WorkMode = 0;
    R.WorkModeEx = 0;
    R.FFD = 2;
    return R;
  }

  template <typename T>
  T* ShowCheck(const char* Class) {
    auto* P = Page<T>(Class);
    P->SetClock([this] { return FNow; });
    return Show<T>(Class);
  }

  std::shared_ptr<TTestKkt> FKkt = std::make_shared<TTestKkt>();
  QDateTime FNow{QDate(2026, 1, 15), QTime(10, 0, 0)};
};


// A driver on the virtual KKT whose chosen calls lose their answer after the
// device carried them out (the link fails): they answer -1.
class TLosingDriver : public IDriver {
 public:
  TTessel Inner;
  std::map<TMethodId, std::set<int>> Lose;  // calls counted from 1

 private:
  QVariant DoGetValue(TPropertyId Id) const override { return Inner.GetValue(Id); }
  void DoSetValue(TPropertyId Id, const QVariant& Value) override { Inner.SetValue(Id, Value); }
  int DoCall(TMethodId Id) override {
    const int Code = Inner.Call(Id);
    if (!Lose[Id].count(++FCalls[Id])) return Code;
    Inner.SetValue(TPropertyId::ResultCodeDescription, QStringLiteral("Нет связи"));
    return -1;
  }
  std::map<TMethodId, int> FCalls;
};
