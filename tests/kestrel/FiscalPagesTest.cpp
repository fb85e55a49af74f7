// The fiscal pages offscreen in the wizard's window on the virtual KKT: the
// status check's blocked paths and its skip button, the FN closing job from
// the check to the work-type page (the archive closed once, the closing
// file written), the settlement report, the OFD exchange and final pages.

#include <gmock/gmock.h>

#include <QFile>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <algorithm>
#include <map>
#include <set>

#include "common/text/Crc.h"
#include "kestrel/framework/DriverHelpers.h"
#include "kestrel/framework/fmuSelectWorkType.h"
#include "kestrel/pages/RegRules.h"
#include "kestrel/pages/X5Files.h"
#include "kestrel/pages/fmuOFDParams.h"
#include "kestrel/pages/fmuRegParams.h"
#include "kestrel/pages/fmuFiscalization.h"
#include "kestrel/pages/fmuX5.h"
#include "tessel/FfdTags.h"
#include "tessel/KktDevice.h"
#include "tessel/Tessel.h"
#include "tests/kestrel/VkktWizardFixture.h"
#include "tests/support/TestKkt.h"

namespace {


class FiscalPagesTest : public VkktWizardFixture {};

TEST_F(FiscalPagesTest, TheStatusCheckKeepsNextUntilTheKKTIsReady) {
  Register();
  // The KKT's clock 125 s behind the computer's (and after its last
  // document), a receipt open.
  FNow = Device().Now().addSecs(600);
  Device().SetClock(FNow.addSecs(-125));
  vkkt::TItem Item;
  Item.Price = 100;
  ASSERT_EQ(Device().Register(1, vkkt::TReceiptType::Sale, Item), 0);
  auto* P = ShowCheck<TfmCheckStatus>("TFmCheckStatusBeforeRegistration");
  EXPECT_EQ(P->lblTimeDiff->text(), QStringLiteral("2 мин. 5 сек."));
  EXPECT_EQ(P->lblOFDStatus->text(), QStringLiteral("Внимание! Смена не закрыта.\nПродолжение невозможно"));
  EXPECT_FALSE(FMain->NextEnabled());
  EXPECT_TRUE(P->btnCloseShift->isEnabled());
  EXPECT_TRUE(P->btnSkip->isHidden());

  P->btnCloseShift->click();  // cancels the receipt, prints the closing report
  EXPECT_EQ(Device().ECRMode(), vkkt::kModeShiftClosed);
  EXPECT_TRUE(FMain->NextEnabled()) << P->lblOFDStatus->text().toStdString();
  EXPECT_FALSE(P->btnCloseShift->isEnabled());
  P->btnSync->click();
  EXPECT_EQ(P->lblTimeDiff->text(), QStringLiteral("время совпадает"));
  EXPECT_EQ(Device().Now(), FNow);
  EXPECT_TRUE(FDialogs.Errors.isEmpty()) << FDialogs.Errors.join(' ').toStdString();
}

TEST_F(FiscalPagesTest, MessagesForTheOFDOfferTheSkipButton) {
  Register();
  Device().SetOfdBacklog(3);
  WriteTableInt(Driver(), 19, 1, 7, 1);  // the OFD out of reach: they stay
  auto* P = ShowCheck<TfmCheckStatus>("TFmCheckStatusBeforeCloseFN");
  EXPECT_EQ(P->lblOFDStatus->text(),
            QStringLiteral("Внимание! Есть неотправленные сообщения для ОФД (3 шт.)\nПродолжение невозможно"));
  EXPECT_FALSE(FMain->NextEnabled());
  EXPECT_FALSE(P->btnSkip->isHidden());
  EXPECT_FALSE(Driver().OFDExchangeSuspended());  // the driver sends meanwhile
  P->btnSkip->click();
  EXPECT_EQ(CurrentClass(), QStringLiteral("TfmBeforeCloseFN"));
  EXPECT_TRUE(Driver().OFDExchangeSuspended());  // suspended again on leaving
}

TEST_F(FiscalPagesTest, AFailingCheckLeavesNextDisabledAndSaysWhy) {
  Controller().Driver = std::make_unique<TRecordingDriver>();
  auto* Rec = static_cast<TRecordingDriver*>(Controller().Driver.get());
  Rec->Script(TMethodId::FNGetInfoExchangeStatus,
              TRecordingDriver::TAnswer(-1, {}, QStringLiteral("Нет связи")));
  auto* P = ShowCheck<TfmCheckStatus>("TFmCheckStatusBeforeReRegistration");
  EXPECT_FALSE(FMain->NextEnabled());
  EXPECT_EQ(P->lblOFDStatus->text(), QStringLiteral("Ошибка -1, Нет связи"));
  EXPECT_THAT(FDialogs.Errors, ::testing::ElementsAre(QStringLiteral("Ошибка -1, Нет связи")));
  EXPECT_EQ(Rec->MethodNames().back(), "Disconnect");
}

TEST_F(FiscalPagesTest, ClosingTheArchiveFromTheCheckToTheWorkType) {
  Register();
  Controller().X5Mode = true;
  ShowCheck<TfmCheckStatus>("TFmCheckStatusBeforeCloseFN");
  ASSERT_TRUE(FMain->NextEnabled());
  FMain->Next();
  ASSERT_EQ(CurrentClass(), QStringLiteral("TfmBeforeCloseFN"));
  auto* Before = Page<TfmBeforeCloseFN>("TfmBeforeCloseFN");
  FMain->Next();  // no cashier
  EXPECT_THAT(FDialogs.Errors, ::testing::ElementsAre(QStringLiteral("Введите имя и должность кассира")));
  EXPECT_EQ(CurrentClass(), QStringLiteral("TfmBeforeCloseFN"));
  Before->edtCashier->setText(QStringLiteral("Старший кассир Петров"));
  FMain->Next();
  ASSERT_EQ(CurrentClass(), QStringLiteral("TfmCloseFN"));
  auto* Close = Page<TfmCloseFN>("TfmCloseFN");
  EXPECT_EQ(Close->lblStatus->text(), QStringLiteral("Архив ФН успешно закрыт "));
  EXPECT_EQ(Device().FN().Phase(), TPhase::Closed);
  EXPECT_FALSE(Close->btnSaveX5->isHidden());
  EXPECT_EQ(ReadTableStr(Driver(), 2, 30, 2), QStringLiteral("Старший кассир Петров"));

  // The closing file: the factory code typed, the serial read for it.
  QTemporaryDir Dir;
  Close->edtFactoryCode->setText(QStringLiteral("../up"));
  EXPECT_FALSE(Close->SaveX5(Dir.path()));
  Close->edtFactoryCode->setText(QStringLiteral("F9"));
  ASSERT_TRUE(Close->SaveX5(Dir.path()));
  QFile File(Dir.filePath(QStringLiteral("20260115_03_F9_%1.txt").arg(Device().Identity().SerialNumber)));
  ASSERT_TRUE(File.open(QIODevice::ReadOnly));
  EXPECT_EQ(File.readAll(), X5FileBytes(X5CloseFNLines(Close->Closer().X5Params())));

  // To the work type; the closing page shown again does not close again.
  const auto Documents = Device().FN().Documents().size();
  FMain->Next();
  EXPECT_EQ(CurrentClass(), QStringLiteral("TfmSelectWorkType"));
  Show("TfmCloseFN");
  EXPECT_EQ(Device().FN().Documents().size(), Documents);
  EXPECT_EQ(Close->lblStatus->text(), QStringLiteral("Архив ФН успешно закрыт "));
}

TEST_F(FiscalPagesTest, SettlementReportOFDStateAndTheEnd) {
  Register();
  Show("TfmCalculationStateReport");
  FMain->Next();
  EXPECT_THAT(FDialogs.Messages, ::testing::ElementsAre(QStringLiteral("Отчет успешно распечатан")));
  EXPECT_EQ(CurrentClass(), QStringLiteral("TfmSelectWorkType"));
  EXPECT_EQ(Device().FN().Last()->Type, tessel::ffd::doc::kCalculationReport);

  Device().SetOfdBacklog(2);
  WriteTableInt(Driver(), 19, 1, 7, 1);
  auto* Ofd = Show<TfmOFDExchangeState>("TfmOFDExchangeState");
  EXPECT_EQ(Ofd->lblInfo->text(), QStringLiteral("Кол-во неотправленных документов в ОФД: 2\n"
                                                 "Проверьте настройки соединения с Интернет"));
  WriteTableInt(Driver(), 19, 1, 7, 0);
  Device().AdvanceClock(120);
  Ofd->btnUpdate->click();
  EXPECT_EQ(Ofd->lblInfo->text(), QStringLiteral("Все документы успешно отправлены в ОФД\nНажмите \"Далее\""));
  FMain->Next();
  EXPECT_EQ(CurrentClass(), QStringLiteral("TfmFinalMessage"));
  FMain->Next();
  EXPECT_EQ(CurrentClass(), QStringLiteral("TfmConnectDevice"));
  EXPECT_TRUE(FDialogs.Errors.isEmpty()) << FDialogs.Errors.join(' ').toStdString();
}

}  // namespace

namespace {

// The X5 pages on the virtual KKT: the parameters file written, the
// customer's file read (a bad one refused on the page), the cashier's data.
TEST_F(FiscalPagesTest, TheX5PagesWriteAndReadTheExchangeFiles) {
  Controller().X5Mode = true;
  Controller().RegParams.FirstTime = false;
  Controller().RegParams.NewFN = false;
  QTemporaryDir Dir;
  const QString Serial = Device().Identity().SerialNumber;

  auto* Params = Show<TfmKKTParamsX5>("TfmKKTParamsX5");
  Params->edtFactoryCode->setText(QStringLiteral("F3"));
  Params->edtAutomatNumber->setText(QStringLiteral("12"));
  Params->cbbModelFN->setCurrentIndex(1);
  FDialogs.SaveName.clear();  // cancelled: the wizard stays, silently
  FMain->Next();
  EXPECT_EQ(CurrentClass(), QStringLiteral("TfmKKTParamsX5"));
  EXPECT_TRUE(FDialogs.Errors.isEmpty());
  ASSERT_EQ(FDialogs.FileRequests.size(), 1u);
  const QString Proposed = FDialogs.FileRequests[0].ProposedName;
  EXPECT_EQ(Proposed, QStringLiteral("%1_04_F3_%2.txt")
                          .arg(QDate::currentDate().toString(QStringLiteral("yyyyMMdd")), Serial));
  EXPECT_EQ(FDialogs.FileRequests[0].Filter, QStringLiteral("*.txt"));
  FDialogs.SaveName = Dir.filePath(Proposed);
  FMain->Next();
  ASSERT_EQ(CurrentClass(), QStringLiteral("TfmOpenRegParamsX5"));
  QFile Saved(Dir.filePath(Proposed));
  ASSERT_TRUE(Saved.open(QIODevice::ReadOnly));
  const QString SavedText = X5DecodeText(Saved.readAll());
  EXPECT_TRUE(SavedText.contains(QStringLiteral("зав. номер ККТ: %1\r\n").arg(Serial)));
  EXPECT_TRUE(SavedText.contains(QStringLiteral("ФН-1.05\r\nВерсия модели: ")));
  EXPECT_EQ(Controller().RegParams.X5FactoryCode, QStringLiteral("F3"));

  // A file without the port: refused on the page.
  const QString Bad = Dir.filePath(QStringLiteral("bad.txt"));
  {
    QFile F(Bad);
    ASSERT_TRUE(F.open(QIODevice::WriteOnly));
    F.write(QByteArray("\xc8\xcd\xcd \xce\xd4\xc4: 500100732259\r\n"));  // "ИНН ОФД" in Windows-1251
  }
  FDialogs.OpenName = Bad;
  FMain->Next();
  EXPECT_EQ(CurrentClass(), QStringLiteral("TfmOpenRegParamsX5"));
  EXPECT_THAT(FDialogs.Errors,
              ::testing::ElementsAre(QStringLiteral("Не найден атрибут файла: наименование пользователя")));
}

TEST_F(FiscalPagesTest, TheX5CashierPage) {
  Controller().X5Mode = true;
  TRegParams& R = Controller().RegParams;
  R.FirstTime = false;
  R.NewFN = false;
  auto* P = Show<TfmRegParamsX5>("TfmRegParamsX5");
  EXPECT_FALSE(P->cbbReasonCode->isHidden());
  EXPECT_EQ(P->edtFNSSite->text(), QStringLiteral("www.nalog.gov.ru"));
  // The versions the KKT supports (its FFD field takes up to 4), the highest first chosen.
  ASSERT_EQ(P->cbbFFD->count(), 3);
  EXPECT_EQ(P->cbbFFD->itemText(0), QStringLiteral("1.05"));
  EXPECT_EQ(P->cbbFFD->currentText(), QStringLiteral("1.2"));
  P->cbbFFD->setCurrentIndex(1);  // "1.1"
  P->edtCashierName->setText(QStringLiteral("Иванов И.И."));
  FMain->Next();
  EXPECT_THAT(FDialogs.Errors, ::testing::ElementsAre(QStringLiteral("Введите должность кассира!")));
  P->edtCashierPosition->setText(QStringLiteral("Кассир"));
  P->cbbReasonCode->setCurrentIndex(1);
  Controller().NextPageClass.clear();
  FMain->Next();
  EXPECT_EQ(Controller().NextPageClass, QStringLiteral("TfmFiscalizationBefore"));
  EXPECT_EQ(R.Cashier, QStringLiteral("Кассир Иванов И.И."));
  EXPECT_EQ(R.FFD, 3);  // "1.1"
  EXPECT_EQ(R.ReasonCode, 3);
  EXPECT_EQ(R.SenderEmail, QStringLiteral("noreply@x5.ru"));

  // Re-registration with a new FN: no reason to choose.
  R.NewFN = true;
  Show("TfmFinalMessage");
  Show("TfmRegParamsX5");
  EXPECT_TRUE(P->cbbReasonCode->isHidden());
}

}  // namespace

namespace {

// The confirmation and result pages on the virtual KKT: a re-registration
// with a new FN, a read-back that fails (no stale report to print or save,
// reading again offered), the X5 result file, the closing file under the
// name chosen in the save dialog, and the OFD link job writing table 19.
TEST_F(FiscalPagesTest, ReRegistrationWithANewFNThroughThePages) {
  Register();
  const QString OldFN = Device().FN().Serial();
  ASSERT_EQ(Device().ReplaceFN(30), 0);
  TRegParams& R = Controller().RegParams;
  R = Registration();
  R.FirstTime = false;
  R.NewFN = true;
  R.Address = QStringLiteral("г. Тверь, ул. Новая, 3");
  auto* Before = Show<TfmFiscalizationBefore>("TfmFiscalizationBefore");
  EXPECT_EQ(Before->lblInfo->text(),
            QStringLiteral("Будет произведена перерегистрация ККТ со следующими параметрами:"));
  EXPECT_EQ(R.FNSerial, Device().FN().Serial());
  EXPECT_NE(R.FNSerial, OldFN);
  FMain->Next();
  ASSERT_EQ(CurrentClass(), QStringLiteral("TfmFiscalizationInfo")) << FDialogs.Errors.join(' ').toStdString();
  EXPECT_EQ(Device().FN().Phase(), TPhase::Fiscal);
  ASSERT_EQ(Device().FN().RegistrationCount(), 1);
  auto* Info = Page<TfmFiscalizationInfo>("TfmFiscalizationInfo");
  EXPECT_EQ(Info->lblInfo->text(),
            QStringLiteral("Произведена перерегистрация ККТ со следующими параметрами:"));
  EXPECT_EQ(R.ReasonCode, 1);  // the replacement of the FN, as the device registered it
  EXPECT_EQ(R.Address, QStringLiteral("г. Тверь, ул. Новая, 3"));
  EXPECT_TRUE(Info->memReport->toPlainText().contains(QStringLiteral("г. Тверь, ул. Новая, 3")));
  EXPECT_TRUE(Info->memReport->toPlainText().contains(Device().FN().Serial()));
}

TEST_F(FiscalPagesTest, AFailedReadBackShowsNoOldReport) {
  Register();
  Controller().RegParams = Registration();
  auto* Info = Show<TfmFiscalizationInfo>("TfmFiscalizationInfo");
  ASSERT_FALSE(Info->ReportLines().isEmpty());
  ASSERT_TRUE(Info->btnSave->isEnabled());

  // The next job's read-back fails: nothing of the first one is left to
  // print or save, and reading again is offered.
  auto Tessel = std::move(Controller().Driver);
  Controller().Driver = std::make_unique<TRecordingDriver>();
  auto* Rec = static_cast<TRecordingDriver*>(Controller().Driver.get());
  Rec->Script(TMethodId::WaitForPrinting, TRecordingDriver::TAnswer(-1, {}, QStringLiteral("Нет связи")));
  FDialogs.Errors.clear();
  Show("TfmFinalMessage");
  Show("TfmFiscalizationInfo");
  EXPECT_THAT(FDialogs.Errors, ::testing::ElementsAre(QStringLiteral("Ошибка -1, Нет связи")));
  EXPECT_TRUE(Info->ReportLines().isEmpty());
  EXPECT_TRUE(Info->memReport->toPlainText().isEmpty());
  EXPECT_FALSE(Info->btnPrint->isEnabled());
  EXPECT_FALSE(Info->btnSave->isEnabled());
  EXPECT_FALSE(Info->btnReadAgain->isHidden());
  EXPECT_TRUE(Info->lblInfo->text().contains(QStringLiteral("Ошибка -1, Нет связи")));
  FDialogs.FileRequests.clear();
  Info->btnSave->click();  // disabled: no dialog
  EXPECT_TRUE(FDialogs.FileRequests.empty());

  // The link is back: reading again shows the registration.
  Controller().Driver = std::move(Tessel);
  Info->btnReadAgain->click();
  EXPECT_FALSE(Info->ReportLines().isEmpty());
  EXPECT_TRUE(Info->btnPrint->isEnabled());
  EXPECT_TRUE(Info->btnReadAgain->isHidden());
  EXPECT_EQ(Info->lblInfo->text(), QStringLiteral("Произведена фискализация ККТ со следующими параметрами:"));
}

TEST_F(FiscalPagesTest, TheX5ResultFileAndTheClosingFileGoWhereTheDialogSays) {
  Controller().X5Mode = true;
  Register();
  TRegParams& R = Controller().RegParams;
  R = Registration();
  R.X5FactoryCode = QStringLiteral("F7");
  auto* Info = Show<TfmFiscalizationInfo>("TfmFiscalizationInfo");
  ASSERT_FALSE(Info->btnSaveX5->isHidden());
  QTemporaryDir Dir;
  const QString Chosen = Dir.filePath(QStringLiteral("result.txt"));
  FDialogs.SaveName = Chosen;
  FDialogs.FileRequests.clear();
  Info->btnSaveX5->click();
  ASSERT_EQ(FDialogs.FileRequests.size(), 1u);
  EXPECT_EQ(FDialogs.FileRequests[0].ProposedName,
            X5FileName(R.DateTime.date(), kX5Registration, QStringLiteral("F7"), Device().Identity().SerialNumber));
  QFile Result(Chosen);
  ASSERT_TRUE(Result.open(QIODevice::ReadOnly));
  EXPECT_EQ(Result.readAll(), X5FileBytes(X5RegistrationLines(R)));

  // The closing file: the name chosen in the dialog is the one written.
  Controller().BeginJobRun();  // the closing job
  WriteTableStr(Driver(), 2, 30, 2, QStringLiteral("Кассир"));
  auto* Close = Show<TfmCloseFN>("TfmCloseFN");
  ASSERT_FALSE(Close->btnSaveX5->isHidden()) << Close->lblStatus->text().toStdString();
  Close->edtFactoryCode->setText(QStringLiteral("a/b"));
  FDialogs.FileRequests.clear();
  FDialogs.Errors.clear();
  Close->btnSaveX5->click();  // refused before any dialog
  EXPECT_TRUE(FDialogs.FileRequests.empty());
  EXPECT_EQ(FDialogs.Errors.size(), 1);
  Close->edtFactoryCode->setText(QStringLiteral("F7"));
  const QString Closing = Dir.filePath(QStringLiteral("closing.txt"));
  FDialogs.SaveName = Closing;
  Close->btnSaveX5->click();
  ASSERT_EQ(FDialogs.FileRequests.size(), 1u);
  EXPECT_EQ(FDialogs.FileRequests[0].ProposedName,
            X5FileName(Close->Closer().X5Params().DateTime.date(), kX5CloseFN, QStringLiteral("F7"),
                       Device().Identity().SerialNumber));
  QFile ClosingFile(Closing);
  ASSERT_TRUE(ClosingFile.open(QIODevice::ReadOnly));
  EXPECT_EQ(ClosingFile.readAll(), X5FileBytes(X5CloseFNLines(Close->Closer().X5Params())));
}

TEST_F(FiscalPagesTest, TheOFDLinkJobWritesTable19) {
  Register();
  auto* Work = Show<TfmSelectWorkType>("TfmSelectWorkType");
  ASSERT_EQ(Work->lbWorkType->count(), 6);
  Work->lbWorkType->setCurrentRow(5);  // "Настройка связи с ОФД"
  FMain->Next();
  ASSERT_EQ(CurrentClass(), QStringLiteral("TfmOFDParams"));
  auto* OFD = Page<TfmOFDParams>("TfmOFDParams");
  OFD->edtOFDServer->setText(QStringLiteral("new-ofd.example.ru"));
  OFD->edtOFDPort->setText(QStringLiteral("21101"));
  OFD->edtOFDName->setText(QStringLiteral("ОФД Два"));
  OFD->edtOFDUrl->setText(QStringLiteral("www.ofd2.example.ru"));
  OFD->edtINNOFD->setText(QStringLiteral("7707083893"));
  OFD->edtSenderEmail->setText(QStringLiteral("kassa@example.ru"));
  const auto Documents = Device().FN().Documents().size();
  FMain->Next();
  ASSERT_EQ(CurrentClass(), QStringLiteral("TfmSelectNetType")) << FDialogs.Errors.join(' ').toStdString();
  EXPECT_EQ(ReadTableStr(Driver(), 19, 1, 1), QStringLiteral("new-ofd.example.ru"));
  EXPECT_EQ(ReadTableInt(Driver(), 19, 1, 2), 21101);
  // The link only: the registered OFD data stay, no document is made.
  EXPECT_EQ(ReadTableStr(Driver(), 18, 1, 10), QStringLiteral("ОФД Один"));
  EXPECT_EQ(Device().FN().Documents().size(), Documents);
}

}  // namespace

namespace {

// The stand-in driver whose answers to chosen calls are lost after the
// device carried them out.

// The link fails during the build after the device registered, and the
// device cannot be asked at once: the wizard stays on the confirmation page;
// shown again and Next pressed, the device is asked first and the
// registration it made is shown, not made a second time.
TEST_F(FiscalPagesTest, ALostBuildAnswerOnTheConfirmationPageRegistersOnce) {
  Controller().Driver = std::make_unique<TLosingDriver>();
  auto* Losing = static_cast<TLosingDriver*>(Controller().Driver.get());
  Losing->Inner.SetOFDExchangeSuspended(true);
  Losing->Lose[TMethodId::FNBuildRegistrationReport] = {1};
  Losing->Lose[TMethodId::FNGetFiscalizationResult] = {2};
  Controller().RegParams = Registration();
  Show("TfmFiscalizationBefore");
  FMain->Next();
  EXPECT_THAT(FDialogs.Errors, ::testing::ElementsAre(QStringLiteral("Ошибка -1, Нет связи")));
  EXPECT_EQ(CurrentClass(), QStringLiteral("TfmFiscalizationBefore"));
  ASSERT_EQ(Device().FN().RegistrationCount(), 1);  // the device did register

  Show("TfmFinalMessage");
  Show("TfmFiscalizationBefore");
  FDialogs.Errors.clear();
  FMain->Next();
  ASSERT_EQ(CurrentClass(), QStringLiteral("TfmFiscalizationInfo")) << FDialogs.Errors.join(' ').toStdString();
  EXPECT_EQ(Device().FN().RegistrationCount(), 1);
  EXPECT_EQ(Device().FN().Phase(), TPhase::Fiscal);
  auto* Info = Page<TfmFiscalizationInfo>("TfmFiscalizationInfo");
  EXPECT_EQ(Controller().RegParams.DocNumber, static_cast<int>(Device().FN().Registration(1)->Number));
  EXPECT_FALSE(Info->ReportLines().isEmpty());
}

// A build the device refuses (2) cancels the begun report once; the wizard
// stays on the confirmation page with the reason, and Next may be pressed again.
TEST_F(FiscalPagesTest, ARefusedBuildCancelsOnceAndTheWizardStays) {
  Controller().Driver = std::make_unique<TRecordingDriver>();
  auto* Rec = static_cast<TRecordingDriver*>(Controller().Driver.get());
  Rec->Script(TMethodId::FNBuildRegistrationReport,
              TRecordingDriver::TAnswer(2, {}, QStringLiteral("Неверное состояние ФН")));
  Controller().RegParams = Registration();
  Show("TfmFiscalizationBefore");
  Rec->ForgetCalls();
  FMain->Next();
  EXPECT_THAT(FDialogs.Errors, ::testing::ElementsAre(QStringLiteral("Ошибка 2, Неверное состояние ФН")));
  EXPECT_EQ(CurrentClass(), QStringLiteral("TfmFiscalizationBefore"));
  const std::vector<std::string> Calls = Rec->MethodNames();
  EXPECT_EQ(std::count(Calls.begin(), Calls.end(), "FNCancelDocument"), 1);
  EXPECT_EQ(Calls.back(), "Disconnect");
  // Pressed again, the device registers (the next answer is the default one).
  FDialogs.Errors.clear();
  FMain->Next();
  EXPECT_TRUE(FDialogs.Errors.isEmpty()) << FDialogs.Errors.join(' ').toStdString();
  EXPECT_EQ(CurrentClass(), QStringLiteral("TfmFiscalizationInfo"));
}

// The settlement report and the closing of the archive as the operator
// reaches them: from the work-type list back to it.
TEST_F(FiscalPagesTest, SettlementAndClosingJobsFromTheWorkTypeList) {
  Register();
  auto* Work = Show<TfmSelectWorkType>("TfmSelectWorkType");
  Work->lbWorkType->setCurrentRow(3);  // "Отчет о текущем состоянии расчетов"
  FMain->Next();
  ASSERT_EQ(CurrentClass(), QStringLiteral("TfmCalculationStateReport"));
  Device().TakeTape();
  FMain->Next();
  EXPECT_THAT(FDialogs.Messages, ::testing::ElementsAre(QStringLiteral("Отчет успешно распечатан")));
  ASSERT_EQ(CurrentClass(), QStringLiteral("TfmSelectWorkType"));
  EXPECT_EQ(Device().FN().Last()->Type, tessel::ffd::doc::kCalculationReport);
  EXPECT_FALSE(Device().TakeTape().isEmpty());

  Work->lbWorkType->setCurrentRow(4);  // "Закрытие архива ФН"
  FMain->Next();
  ASSERT_EQ(CurrentClass(), QStringLiteral("TFmCheckStatusBeforeCloseFN"));
  ASSERT_TRUE(FMain->NextEnabled());
  FMain->Next();
  ASSERT_EQ(CurrentClass(), QStringLiteral("TfmBeforeCloseFN"));
  Page<TfmBeforeCloseFN>("TfmBeforeCloseFN")->edtCashier->setText(QStringLiteral("Кассир Петров"));
  FMain->Next();
  ASSERT_EQ(CurrentClass(), QStringLiteral("TfmCloseFN"));
  EXPECT_EQ(Device().FN().Phase(), TPhase::Closed);
  const auto Documents = Device().FN().Documents().size();
  FMain->Next();
  EXPECT_EQ(CurrentClass(), QStringLiteral("TfmSelectWorkType"));
  // Back to the closing page of the same job: not closed again.
  Show("TfmCloseFN");
  EXPECT_EQ(Device().FN().Documents().size(), Documents);
  EXPECT_TRUE(FDialogs.Errors.isEmpty()) << FDialogs.Errors.join(' ').toStdString();
}

}  // namespace

namespace {

// A re-registration job walked through every page from the work-type list
// on a KKT registered before: with a new FN (registered for the first time,
// the replacement as its reason) and without (the same FN's second
// registration, the reason chosen on the work-mode page).
struct TReRegCase {
  const char* Name;
  int WorkTypeRow;   // 1 without, 2 with the replacement of the FN
  bool NewFN;
  int Registrations;  // of the FN in the device afterwards
  int ReasonCode;
};

void PrintTo(const TReRegCase& Case, std::ostream* Out) { *Out << Case.Name; }

class ReRegWalkTest : public FiscalPagesTest, public ::testing::WithParamInterface<TReRegCase> {};

TEST_P(ReRegWalkTest, FromTheWorkTypeToTheFinalMessage) {
  const TReRegCase& Case = GetParam();
  Register();
  const TRegParams First = Registration();
  if (Case.NewFN) {
    ASSERT_EQ(Device().ReplaceFN(30), 0);
  }
  TController& C = Controller();
  Page<TfmCheckStatus>("TFmCheckStatusBeforeReRegistration")->SetClock([this] { return Device().Now(); });

  auto* Work = Show<TfmSelectWorkType>("TfmSelectWorkType");
  Work->lbWorkType->setCurrentRow(Case.WorkTypeRow);
  FMain->Next();
  ASSERT_EQ(CurrentClass(), QStringLiteral("TFmCheckStatusBeforeReRegistration"))
      << FDialogs.Errors.join(' ').toStdString();
  EXPECT_FALSE(C.RegParams.FirstTime);
  EXPECT_EQ(C.RegParams.NewFN, Case.NewFN);
  ASSERT_TRUE(FMain->NextEnabled()) << Page<TfmCheckStatus>("TFmCheckStatusBeforeReRegistration")
                                           ->lblOFDStatus->text()
                                           .toStdString();
  FMain->Next();
  ASSERT_EQ(CurrentClass(), QStringLiteral("TfmSelectClientType"));
  Page<TfmSelectClientType>("TfmSelectClientType")->lbClientType->setCurrentRow(1);  // the entrepreneur
  FMain->Next();
  EXPECT_FALSE(C.Yur);
  ASSERT_EQ(CurrentClass(), QStringLiteral("TfmFFD"));
  FMain->Next();
  ASSERT_EQ(CurrentClass(), QStringLiteral("TfmOFDParams")) << FDialogs.Errors.join(' ').toStdString();

  // The OFD data as registered, read from the KKT.
  auto* OFD = Page<TfmOFDParams>("TfmOFDParams");
  EXPECT_EQ(OFD->edtOFDName->text(), First.OFDName);
  EXPECT_EQ(OFD->edtINNOFD->text().trimmed(), First.OFDINN);
  if (OFD->edtOFDServer->text().trimmed().isEmpty()) OFD->edtOFDServer->setText(QStringLiteral("ofd.example.ru"));
  if (OFD->edtOFDPort->text().trimmed().isEmpty()) OFD->edtOFDPort->setText(QStringLiteral("7777"));
  if (OFD->edtOFDUrl->text().trimmed().isEmpty()) OFD->edtOFDUrl->setText(QStringLiteral("www.ofd.example.ru"));
  if (OFD->edtSenderEmail->text().trimmed().isEmpty())
    OFD->edtSenderEmail->setText(QStringLiteral("kassa@example.ru"));
  FMain->Next();
  ASSERT_EQ(CurrentClass(), QStringLiteral("TfmUserParams")) << FDialogs.Errors.join(' ').toStdString();

  auto* User = Page<TfmUserParams>("TfmUserParams");
  EXPECT_EQ(User->edtUser->text().trimmed(), First.User);
  User->edtAddress->setText(QStringLiteral("г. Тверь, ул. Новая, 3"));
  FMain->Next();
  ASSERT_EQ(CurrentClass(), QStringLiteral("TfmINN")) << FDialogs.Errors.join(' ').toStdString();

  // The INN and RNM as registered; locked unless the FN is replaced.
  auto* INN = Page<TfmINN>("TfmINN");
  EXPECT_EQ(INN->edtINN->text(), First.INN);
  EXPECT_EQ(INN->edtRNM->text(), First.RNM);
  EXPECT_EQ(INN->edtINN->isEnabled(), Case.NewFN);
  EXPECT_EQ(INN->lblWarning->isHidden(), Case.NewFN);
  FMain->Next();
  EXPECT_TRUE(FDialogs.Questions.isEmpty()) << FDialogs.Questions.join(' ').toStdString();
  ASSERT_EQ(CurrentClass(), QStringLiteral("TfmWorkMode")) << FDialogs.Errors.join(' ').toStdString();

  auto* Mode = Page<TfmWorkMode>("TfmWorkMode");
  EXPECT_EQ(Mode->cbReasonCode->isHidden(), Case.NewFN);
  // The tax system as the FN registered it; a new FN knows none yet.
  EXPECT_EQ(Mode->chkTax[0]->isChecked(), !Case.NewFN);
  Mode->chkTax[0]->setChecked(true);
  if (!Case.NewFN) {
    Mode->cbReasonCode->setCurrentIndex(1);  // "3. Изменение реквизитов"
  }
  if (C.RegParams.FFD == 4) {
    Mode->edtReasonCodes->setText(QStringLiteral("1"));
  }
  FMain->Next();
  ASSERT_EQ(CurrentClass(), QStringLiteral("TfmFiscalizationBefore")) << FDialogs.Errors.join(' ').toStdString();

  auto* Before = Page<TfmFiscalizationBefore>("TfmFiscalizationBefore");
  EXPECT_EQ(Before->lblInfo->text(),
            QStringLiteral("Будет произведена перерегистрация ККТ со следующими параметрами:"));
  EXPECT_EQ(C.RegParams.FNSerial, Device().FN().Serial());
  const QString FNSerial = Device().FN().Serial();
  Device().TakeTape();
  FMain->Next();
  ASSERT_EQ(CurrentClass(), QStringLiteral("TfmFiscalizationInfo")) << FDialogs.Errors.join(' ').toStdString();

  // The device's FN holds the report: a re-registration, with its reason.
  EXPECT_EQ(Device().FN().Serial(), FNSerial);
  EXPECT_EQ(Device().FN().Phase(), TPhase::Fiscal);
  EXPECT_EQ(Device().FN().RegistrationCount(), Case.Registrations);
  ASSERT_NE(Device().FN().Last(), nullptr);
  EXPECT_EQ(Device().FN().Last()->Type, tessel::ffd::doc::kReregistration);
  EXPECT_EQ(C.RegParams.ReasonCode, Case.ReasonCode);
  EXPECT_EQ(C.RegParams.DocNumber, static_cast<int>(Device().FN().Last()->Number));
  EXPECT_EQ(ReadTableStr(Driver(), 18, 1, 9), QStringLiteral("г. Тверь, ул. Новая, 3"));
  EXPECT_TRUE(Device().TakeTape().join(u'\n').contains(QStringLiteral("ОТЧЕТ ОБ ИЗМ. ПАРАМЕТРОВ РЕГИСТРАЦИИ")));

  // The result page: what the device registered.
  auto* Info = Page<TfmFiscalizationInfo>("TfmFiscalizationInfo");
  EXPECT_EQ(Info->lblInfo->text(), QStringLiteral("Произведена перерегистрация ККТ со следующими параметрами:"));
  const QString Report = Info->memReport->toPlainText();
  EXPECT_TRUE(Report.contains(QStringLiteral("г. Тверь, ул. Новая, 3")));
  EXPECT_TRUE(Report.contains(FNSerial));
  EXPECT_TRUE(Report.contains(QString::number(Device().FN().Last()->FiscalSign)));
  EXPECT_TRUE(Info->btnPrint->isEnabled());
  EXPECT_TRUE(Info->btnReadAgain->isHidden());
  FMain->Next();
  EXPECT_EQ(CurrentClass(), QStringLiteral("TfmFinalMessage"));
  EXPECT_TRUE(FDialogs.Errors.isEmpty()) << FDialogs.Errors.join(' ').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Jobs, ReRegWalkTest,
                         ::testing::Values(TReRegCase{"SameFN", 1, false, 2, 3},
                                           TReRegCase{"NewFN", 2, true, 1, 1}),
                         [](const auto& Info) { return std::string(Info.param.Name); });

}  // namespace

namespace {

// The wizard started from a folder holding "X5.ini": the X5 exchange mode.
class X5WalkTest : public FiscalPagesTest {
 protected:
  X5WalkTest() {
    QFile Ini(FProgram.filePath(QStringLiteral("X5.ini")));
    EXPECT_TRUE(Ini.open(QIODevice::WriteOnly));
  }
  QString ProgramDir() const override { return FProgram.path(); }
  QTemporaryDir FProgram, FFiles;
};

// The registration job in X5 mode walked page by page: the KKT parameters
// file saved, the customer's registration parameters read from their file,
// the cashier entered, the KKT registered with the file's data and the
// result file written.
TEST_F(X5WalkTest, RegistrationFromTheWorkTypeThroughTheParameterFile) {
  TController& C = Controller();
  ASSERT_TRUE(C.X5Mode);
  const QString Serial = Device().Identity().SerialNumber;
  const QString INN = QStringLiteral("7707083893");
  const QString RNM = MakeRNM(QStringLiteral("0000000001"), INN, Serial);
  Page<TfmCheckStatus>("TFmCheckStatusBeforeRegistration")->SetClock([this] { return Device().Now(); });

  auto* Work = Show<TfmSelectWorkType>("TfmSelectWorkType");
  Work->lbWorkType->setCurrentRow(0);  // "Регистрация новой ККТ"
  FMain->Next();
  ASSERT_EQ(CurrentClass(), QStringLiteral("TFmCheckStatusBeforeRegistration"))
      << FDialogs.Errors.join(' ').toStdString();
  ASSERT_TRUE(FMain->NextEnabled());
  FMain->Next();
  ASSERT_EQ(CurrentClass(), QStringLiteral("TfmEnterSerial"));
  EXPECT_FALSE(Page<TfmEnterSerial>("TfmEnterSerial")->lblEntered->isHidden());  // the device has its number
  FMain->Next();
  ASSERT_EQ(CurrentClass(), QStringLiteral("TfmKKTParamsX5")) << FDialogs.Errors.join(' ').toStdString();

  // The KKT parameters file, saved where the dialog says.
  auto* Params = Page<TfmKKTParamsX5>("TfmKKTParamsX5");
  Params->edtFactoryCode->setText(QStringLiteral("F5"));
  Params->edtAutomatNumber->setText(QStringLiteral("7"));
  const QString ParamsFile = FFiles.filePath(QStringLiteral("params.txt"));
  FDialogs.SaveName = ParamsFile;
  FMain->Next();
  ASSERT_EQ(CurrentClass(), QStringLiteral("TfmOpenRegParamsX5")) << FDialogs.Errors.join(' ').toStdString();
  EXPECT_TRUE(QFile::exists(ParamsFile));

  // The customer's file: UTF-8, LF line ends.
  const QString RegFile = FFiles.filePath(QStringLiteral("reg.txt"));
  {
    const char* const Lines[][2] = {
        {"наименование пользователя", "ООО \"Ромашка\""},
        {"Адрес", "г. Москва, ул. Ленина, 1"},
        {"ИНН пользователя", "7707083893"},
        {"рег. номер ККТ", ""},
        {"системы налогообложения", "0"},
        {"Признак банковского агента", "0"},
        {"Признак банковского субагента", "0"},
        {"признак платежного агента", "0"},
        {"Признак платежного субагента", "0"},
        {"автономный режим", "0"},
        {"признак АС БСО", "0"},
        {"признак шифрования", "0"},
        {"автоматический режим", "0"},
        {"признак услуги", "0"},
        {"признак расчетов в интернете", "0"},
        {"признак лотереи", "0"},
        {"признак развозной торговли", "0"},
        {"признак продажи подакцизных товаров", "0"},
        {"признак проведения игр", "0"},
        {"признак платежный терминал", "0"},
        {"признак установки принтера в автомате", "0"},
        {"место расчетов", "Торговый зал"},
        {"наименование ОФД", "ОФД Один"},
        {"ИНН ОФД", "500100732259"},
        {"Сервер ОФД", "ofd.example.ru"},
        {"Порт", "7777"},
    };
    QString Text = QStringLiteral("Параметры регистрации\n");
    for (const auto& L : Lines) {
      const QString Value = QString::fromUtf8(L[1]).isEmpty() ? RNM : QString::fromUtf8(L[1]);
      Text += QString::fromUtf8(L[0]) + QStringLiteral(": ") + Value + u'\n';
    }
    QFile F(RegFile);
    ASSERT_TRUE(F.open(QIODevice::WriteOnly));
    F.write(Text.toUtf8());
  }
  FDialogs.OpenName = RegFile;
  FMain->Next();
  ASSERT_EQ(CurrentClass(), QStringLiteral("TfmRegParamsX5")) << FDialogs.Errors.join(' ').toStdString();
  EXPECT_EQ(C.RegParams.INN, INN);
  EXPECT_EQ(C.RegParams.KKTSerial, Serial);

  auto* Cashier = Page<TfmRegParamsX5>("TfmRegParamsX5");
  EXPECT_TRUE(Cashier->cbbReasonCode->isHidden());  // a first registration
  Cashier->edtCashierName->setText(QStringLiteral("Иванов И.И."));
  Cashier->edtCashierPosition->setText(QStringLiteral("Кассир"));
  Cashier->cbbFFD->setCurrentIndex(0);  // "1.05"
  FMain->Next();
  ASSERT_EQ(CurrentClass(), QStringLiteral("TfmFiscalizationBefore")) << FDialogs.Errors.join(' ').toStdString();
  EXPECT_EQ(Page<TfmFiscalizationBefore>("TfmFiscalizationBefore")->lblInfo->text(),
            QStringLiteral("Будет произведена регистрация ККТ со следующими параметрами:"));
  FMain->Next();
  ASSERT_EQ(CurrentClass(), QStringLiteral("TfmFiscalizationInfo")) << FDialogs.Errors.join(' ').toStdString();

  // Registered with the file's INN.
  EXPECT_EQ(Device().FN().Phase(), TPhase::Fiscal);
  ASSERT_EQ(Device().FN().RegistrationCount(), 1);
  EXPECT_EQ(Device().FN().Last()->Type, tessel::ffd::doc::kRegistration);
  EXPECT_EQ(ReadTableStr(Driver(), 18, 1, 2).trimmed(), INN);
  EXPECT_EQ(ReadTableStr(Driver(), 18, 1, 3).trimmed(), RNM);

  // The result file: its name proposed, its lines what the device registered.
  auto* Info = Page<TfmFiscalizationInfo>("TfmFiscalizationInfo");
  ASSERT_FALSE(Info->btnSaveX5->isHidden());
  const QString ResultFile = FFiles.filePath(QStringLiteral("result.txt"));
  FDialogs.SaveName = ResultFile;
  FDialogs.FileRequests.clear();
  Info->btnSaveX5->click();
  ASSERT_EQ(FDialogs.FileRequests.size(), 1u);
  EXPECT_EQ(FDialogs.FileRequests[0].ProposedName,
            X5FileName(C.RegParams.DateTime.date(), kX5Registration, QStringLiteral("F5"), Serial));
  QFile Result(ResultFile);
  ASSERT_TRUE(Result.open(QIODevice::ReadOnly));
  const QByteArray Bytes = Result.readAll();
  EXPECT_EQ(Bytes.count("\n"), Bytes.count("\r\n"));
  EXPECT_TRUE(Bytes.startsWith("\xCE\xF2\xF7\xB8\xF2"));  // "Отчёт" in Windows-1251
  const vkkt::TFNDocument Report = *Device().FN().Registration(1);  // FN() is a copy
  QStringList Lines = X5DecodeText(Bytes).split(QStringLiteral("\r\n"));
  EXPECT_EQ(Lines.takeLast(), QString());
  const std::vector<QString> Got(Lines.begin(), Lines.end());
  EXPECT_THAT(Got, ::testing::IsSupersetOf(std::vector<QString>{
                       QStringLiteral("Отчёт о регистрации"),
                       QStringLiteral("наименование пользователя: ООО \"Ромашка\""),
                       QStringLiteral("адрес: г. Москва, ул. Ленина, 1"),
                       QStringLiteral("ИНН пользователя: 7707083893"),
                       QStringLiteral("рег. номер ККТ: ") + RNM,
                       QStringLiteral("зав. номер ККТ: ") + Serial,
                       QStringLiteral("системы налогообложения: 0"),
                       QStringLiteral("Тип документа: 1"),
                       QStringLiteral("ИНН ОФД: 500100732259"),
                       QStringLiteral("место расчетов: Торговый зал"),
                       QStringLiteral("адрес сайта ФНС: www.nalog.gov.ru"),
                       QStringLiteral("адрес электронной почты отправителя чека: noreply@x5.ru"),
                       QStringLiteral("наименование ОФД: ОФД Один"),
                       QStringLiteral("версия ФФД: 2"),
                       QStringLiteral("зав. номер ФН: ") + Device().FN().Serial(),
                       QStringLiteral("порядковый номер ФД: ") + QString::number(Report.Number),
                       QStringLiteral("ФП документа: ") + QString::number(Report.FiscalSign),
                       QStringLiteral("кассир: Кассир Иванов И.И."),
                   }));
  EXPECT_TRUE(std::none_of(Got.begin(), Got.end(), [](const QString& L) {
    return L.startsWith(QStringLiteral("Код причины перерегистрации"));  // for a re-registration only
  }));

  FMain->Next();
  EXPECT_EQ(CurrentClass(), QStringLiteral("TfmFinalMessage"));
  EXPECT_TRUE(FDialogs.Errors.isEmpty()) << FDialogs.Errors.join(' ').toStdString();
}

}  // namespace
