// A fiscal document of a job run is made once: Back after the registration
// or the closing of the archive makes nothing new; a registration whose
// outcome a killed program never read back is found on the device at the
// next start and told, not made again; the window lives while the device
// works on a document.

#include <gmock/gmock.h>

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <algorithm>

#include "kestrel/framework/FiscalGuard.h"
#include "kestrel/framework/FiscalStep.h"
#include "kestrel/framework/fmuSelectWorkType.h"
#include "kestrel/pages/fmuFiscalization.h"
#include "kestrel/pages/fmuRegParams.h"
#include "tests/kestrel/VkktWizardFixture.h"

using ::testing::HasSubstr;

namespace {

class FiscalOnceTest : public VkktWizardFixture {
 protected:
  // The program ends (killed: nothing more runs) and starts again on the
  // same KKT; the records on the disk stay.
  void Restart() {
    FMain.reset();
    ResetController();
    FMain = std::make_unique<TfmMain>(ProgramDir());
    FMain->RegisterPages();
    FMain->show();
    FMain->Start();
    Controller().Driver = std::make_unique<TTessel>();
    Controller().Driver->SetOFDExchangeSuspended(true);
  }
  // The registration data with the serial numbers the confirmation page reads.
  TRegParams WithSerials() {
    TRegParams R = Registration();
    ReadSerials(Driver(), R);
    return R;
  }
  std::size_t Documents() { return Device().FN().Documents().size(); }
};

TEST_F(FiscalOnceTest, BackAfterTheRegistrationMakesNothingNew) {
  Controller().BeginJobRun();
  Controller().RegParams = Registration();
  Show("TfmFiscalizationBefore");
  FMain->Next();
  ASSERT_EQ(CurrentClass(), QStringLiteral("TfmFiscalizationInfo")) << FDialogs.Errors.join(' ').toStdString();
  const std::size_t Made = Documents();
  EXPECT_EQ(Device().FN().RegistrationCount(), 1);

  // Back leads to the choice of a job, not to the confirmation.
  ASSERT_TRUE(FMain->PrevEnabled());
  FMain->Prev();
  EXPECT_EQ(CurrentClass(), QStringLiteral("TfmSelectWorkType"));

  // The confirmation page reached again in the same run shows the outcome,
  // and Next shows the result without registering.
  auto* Before = Show<TfmFiscalizationBefore>("TfmFiscalizationBefore");
  EXPECT_EQ(Before->lblInfo->text(),
            QStringLiteral("Регистрация ККТ уже выполнена. Нажмите \"Далее\", чтобы увидеть ее результат."));
  FMain->Next();
  EXPECT_EQ(CurrentClass(), QStringLiteral("TfmFiscalizationInfo"));
  EXPECT_EQ(Documents(), Made);
  EXPECT_TRUE(FDialogs.Errors.isEmpty()) << FDialogs.Errors.join(' ').toStdString();
  // The outcome was read back: no record of an unknown step remains.
  EXPECT_TRUE(FiscalGuard().All().empty());
}

TEST_F(FiscalOnceTest, BackAfterClosingTheArchiveMakesNothingNew) {
  Register();
  Controller().X5Mode = true;
  Controller().BeginJobRun();
  auto* Cashier = Show<TfmBeforeCloseFN>("TfmBeforeCloseFN");
  // Blanks alone name nobody.
  Cashier->edtCashier->setText(QStringLiteral("   "));
  FMain->Next();
  EXPECT_THAT(FDialogs.Errors, ::testing::ElementsAre(QStringLiteral("Введите имя и должность кассира")));
  Cashier->edtCashier->setText(QStringLiteral("  Старший кассир Петров "));
  FMain->Next();
  ASSERT_EQ(CurrentClass(), QStringLiteral("TfmCloseFN"));
  EXPECT_EQ(ReadTableStr(Driver(), 2, 30, 2), QStringLiteral("Старший кассир Петров"));
  auto* Close = Page<TfmCloseFN>("TfmCloseFN");
  ASSERT_EQ(Close->lblStatus->text(), QStringLiteral("Архив ФН успешно закрыт "));
  const TX5CloseFNRec Closing = Close->Closer().X5Params();
  ASSERT_NE(Closing.DocNumber, 0);
  const std::size_t Made = Documents();

  FMain->Prev();
  EXPECT_EQ(CurrentClass(), QStringLiteral("TfmSelectWorkType"));
  // Walked again in the same run: the outcome reached, the closing data kept.
  Show("TfmBeforeCloseFN");
  FMain->Next();
  ASSERT_EQ(CurrentClass(), QStringLiteral("TfmCloseFN"));
  EXPECT_EQ(Close->lblStatus->text(), QStringLiteral("Архив ФН успешно закрыт "));
  EXPECT_EQ(Close->Closer().X5Params().DocNumber, Closing.DocNumber);
  EXPECT_EQ(Close->Closer().X5Params().FiscalSign, Closing.FiscalSign);
  EXPECT_FALSE(Close->btnSaveX5->isHidden());
  EXPECT_EQ(Documents(), Made);
  EXPECT_EQ(FDialogs.Errors.size(), 1);
}

// Killed after the device registered and before the result was read back:
// the record stays on the disk; the next start on this KKT asks the device
// and tells the operator, and nothing is registered again.
TEST_F(FiscalOnceTest, AKillBeforeTheReadBackIsToldAtTheNextStart) {
  const TRegParams R = WithSerials();
  {
    TKKTRegistration Registration(Driver(), R);
    Registration.SetGuard(&FiscalGuard(), QStringLiteral("run-of-the-killed-program"));
    ASSERT_EQ(Registration.RegisterKKT(), TRegistrationOutcome::Registered);
  }
  ASSERT_TRUE(FiscalGuard().Find(R.KKTSerial, R.FNSerial).has_value());
  const int Number = static_cast<int>(Device().FN().Registration(1)->Number);
  const std::size_t Made = Documents();

  Restart();
  Show("TfmSelectWorkType");
  ASSERT_EQ(FDialogs.Told.size(), 1u);
  EXPECT_THAT(FDialogs.Told[0].Text.toStdString(),
              HasSubstr(QStringLiteral("была выполнена: отчет о регистрации № %1").arg(Number).toStdString()));
  EXPECT_FALSE(FiscalGuard().Find(R.KKTSerial, R.FNSerial).has_value());

  // Shown again, the page has nothing more to tell.
  Show("TfmFinalMessage");
  Show("TfmSelectWorkType");
  EXPECT_EQ(FDialogs.Told.size(), 1u);
  EXPECT_EQ(Device().FN().RegistrationCount(), 1);
  EXPECT_EQ(Documents(), Made);
}

// Killed before the device made the report: the next start says so.
TEST_F(FiscalOnceTest, AKillBeforeTheReportIsToldAsNotRegistered) {
  const TRegParams R = WithSerials();
  TPendingFiscalStep Step;
  Step.KKTSerial = R.KKTSerial;
  Step.FNSerial = R.FNSerial;
  Step.JobRunId = QStringLiteral("run-of-the-killed-program");
  Step.Started = QDateTime(QDate(2026, 1, 15), QTime(9, 59, 0));
  FiscalGuard().Write(Step);
  Restart();
  Show("TfmSelectWorkType");
  ASSERT_EQ(FDialogs.Told.size(), 1u);
  EXPECT_EQ(FDialogs.Told[0].Text,
            QStringLiteral("Регистрация ККТ, начатая 15.01.2026 09:59:00, не была выполнена: ККТ не "
                           "сформировала отчет."));
  EXPECT_TRUE(FiscalGuard().All().empty());
}

// A record of an earlier run reaches the confirmation page (that run was
// killed after the device registered, and the job choice was not shown
// since): the registration found is told, not taken for this run's outcome
// and not repeated; Next pressed again is the operator's own decision.
TEST_F(FiscalOnceTest, AnEarlierRunsRegistrationIsNotTakenForThisOne) {
  Register();
  const TRegParams Done = WithSerials();
  TPendingFiscalStep Step;
  Step.KKTSerial = Done.KKTSerial;
  Step.FNSerial = Done.FNSerial;
  Step.JobRunId = QStringLiteral("an-earlier-run");
  Step.ReportType = 2;
  Step.Started = QDateTime(QDate(2026, 1, 15), QTime(9, 0, 0));
  FiscalGuard().Write(Step);  // before the registration that Register() made

  Controller().BeginJobRun();
  TRegParams& R = Controller().RegParams;
  R = Registration();
  R.FirstTime = false;
  R.ReasonCode = 3;
  Show("TfmFiscalizationBefore");
  const std::size_t Made = Documents();
  FMain->Next();
  EXPECT_EQ(CurrentClass(), QStringLiteral("TfmFiscalizationBefore"));
  ASSERT_EQ(FDialogs.Errors.size(), 1);
  EXPECT_THAT(FDialogs.Errors[0].toStdString(),
              HasSubstr("Перерегистрация ККТ, начатая 15.01.2026 09:00:00, была выполнена"));
  EXPECT_EQ(Documents(), Made);
  EXPECT_TRUE(FiscalGuard().All().empty());
}

// The window processes its events while the device is busy printing; the
// navigation is off, the page shows the step and that it cannot be
// stopped; a second Next and closing the window do nothing.
TEST_F(FiscalOnceTest, TheWindowLivesWhileTheDeviceWorks) {
  Controller().Driver = std::make_unique<TRecordingDriver>();
  auto* Rec = static_cast<TRecordingDriver*>(Controller().Driver.get());
  for (int I = 0; I < 6; ++I) Rec->Script(TMethodId::FNBuildRegistrationReport, 80);
  Controller().BeginJobRun();
  Controller().RegParams = Registration();
  auto* Before = Show<TfmFiscalizationBefore>("TfmFiscalizationBefore");
  Rec->ForgetCalls();

  int Ticks = 0;
  bool NavigationOff = true;
  bool CloseRefused = false;
  QString Progress;
  QTimer Timer;
  Timer.setInterval(20);
  QObject::connect(&Timer, &QTimer::timeout, [&] {
    if (!Controller().FiscalStepRunning) return;
    ++Ticks;
    NavigationOff = NavigationOff && !FMain->btnNext->isEnabled() && !FMain->btnPrev->isEnabled() &&
                    !FMain->btnHome->isEnabled() && !FMain->btnMenu->isEnabled();
    Progress = Before->lblProgress->text();
    FMain->Next();
    if (Ticks == 3) CloseRefused = !FMain->close();
  });
  Timer.start();
  FMain->Next();
  Timer.stop();

  EXPECT_GE(Ticks, 5);
  EXPECT_TRUE(NavigationOff);
  EXPECT_TRUE(CloseRefused);
  EXPECT_TRUE(FMain->isVisible());
  EXPECT_EQ(Progress, QStringLiteral("Формирование отчета о регистрации...\n") + FiscalStepNote());
  ASSERT_EQ(CurrentClass(), QStringLiteral("TfmFiscalizationInfo")) << FDialogs.Errors.join(' ').toStdString();
  EXPECT_THAT(FDialogs.Errors, ::testing::ElementsAre(FiscalStepNote()));
  const std::vector<std::string> Calls = Rec->MethodNames();
  EXPECT_EQ(std::count(Calls.begin(), Calls.end(), "FNBeginRegistrationReport"), 1);
  EXPECT_EQ(std::count(Calls.begin(), Calls.end(), "FNBuildRegistrationReport"), 7);
  EXPECT_TRUE(FMain->btnNext->isEnabled());
  EXPECT_TRUE(Before->lblProgress->text().isEmpty());
}

// A 12-digit INN read from the KKT on a re-registration proposes an
// individual entrepreneur and is never cut, whatever type is chosen; the
// re-registration keeps it.
TEST_F(FiscalOnceTest, ATwelveDigitINNSurvivesAReRegistration) {
  Register();
  const QString INN = Registration().INN;
  ASSERT_EQ(INN.size(), 12);
  Controller().BeginJobRun();
  TRegParams& R = Controller().RegParams;
  R.FirstTime = false;
  R.NewFN = false;
  auto* Client = Show<TfmSelectClientType>("TfmSelectClientType");
  EXPECT_EQ(Client->lbClientType->currentRow(), 1);  // "Индивидуальный предприниматель"
  Client->lbClientType->setCurrentRow(0);  // a legal entity chosen all the same
  FMain->Next();
  EXPECT_TRUE(Controller().Yur);
  auto* Inn = Show<TfmINN>("TfmINN");
  EXPECT_EQ(Inn->edtINN->text(), INN);
  R.FFD = 2;
  FMain->Next();
  ASSERT_EQ(CurrentClass(), QStringLiteral("TfmWorkMode")) << FDialogs.Errors.join(' ').toStdString();
  EXPECT_EQ(R.INN, INN);

  const TRegParams Reg = Registration();
  R.User = Reg.User;
  R.Cashier = Reg.Cashier;
  R.Address = Reg.Address;
  R.PayPlace = Reg.PayPlace;
  R.OFDName = Reg.OFDName;
  R.OFDINN = Reg.OFDINN;
  R.RNM = Reg.RNM;
  R.TaxSystem = 1;
  R.WorkMode = 0;
  R.WorkModeEx = 0;
  R.ReasonCode = 3;
  Show("TfmFiscalizationBefore");
  FMain->Next();
  ASSERT_EQ(CurrentClass(), QStringLiteral("TfmFiscalizationInfo")) << FDialogs.Errors.join(' ').toStdString();
  EXPECT_EQ(ReadTableStr(Driver(), 18, 1, 2).trimmed(), INN);
  EXPECT_EQ(Controller().RegParams.INN, INN);
}

}  // namespace
