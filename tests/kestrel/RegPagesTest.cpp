// The registration parameter pages and the OFD settings page: the walk of the
// registration job against the virtual KKT, and the rules of each page
// against the recording driver.

#include <gmock/gmock.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QListWidget>
#include <QPushButton>

#include "common/text/CodePage.h"
#include "kestrel/framework/DriverHelpers.h"
#include "kestrel/pages/RegReport.h"
#include "kestrel/pages/RegRules.h"
#include "kestrel/framework/fmuSelectWorkType.h"
#include "kestrel/pages/fmuFiscalization.h"
#include "kestrel/pages/fmuOFDParams.h"
#include "kestrel/pages/fmuRegParams.h"
#include "tessel/KktDevice.h"
#include "tessel/Tessel.h"
#include "tests/kestrel/WizardFixture.h"
#include "tests/support/KktWithoutSerial.h"
#include "tests/support/TempDir.h"

using TAnswer = TRecordingDriver::TAnswer;
using ::testing::ElementsAre;

namespace {

// The user's data folder of the test: the OFD templates live under it.
class TDataHome {
 public:
  // Saves the caller's XDG_DATA_HOME and points it at a fresh temporary folder, so the OFD
  // templates a test reads or writes never touch the real user's data. FDir is declared before
  // FSaved, so it already exists when its path is used here.
  TDataHome() : FSaved(qgetenv("XDG_DATA_HOME")) {
    qputenv("XDG_DATA_HOME", QByteArray::fromStdString(FDir.path().string()));
  }
  // Runs before the members are destroyed, so the variable is restored, or removed if it was unset
  // or empty, while the temporary folder still exists.
  ~TDataHome() {
    if (FSaved.isEmpty())
      qunsetenv("XDG_DATA_HOME");
    else
      qputenv("XDG_DATA_HOME", FSaved);
  }
  // Creates the template folder under the temporary data home if it is missing, so SaveOFDTemplate
  // can write into it, and returns its path.
  QString Templates() const {
    QDir().mkpath(OFDTemplateFolder());
    return OFDTemplateFolder();
  }

 private:
  TempDir FDir;
  QByteArray FSaved;
};

// Runs the wizard against the virtual KKT through the real TTessel driver instead of the recording
// driver, so the data the pages collect really reaches the device's tables and fiscal storage.
class RegWalkTest : public WizardFixture {
 protected:
  void SetUp() override {
    // The factory copies the shared_ptr and hands out that same device on every call, so whatever
    // the driver does is visible afterwards through FKkt.
    tessel::SetInProcessDeviceFactory([K = FKkt] { return K; });
    WizardFixture::SetUp();
    // Replaces the driver that the base fixture set up; the recording driver's FShared is cleared
    // because its calls are no longer routed here.
    Controller().Driver = std::make_unique<TTessel>();
    FShared = nullptr;
  }
  void TearDown() override {
    WizardFixture::TearDown();
    // Restores the empty factory after the base teardown, so later tests cannot reach this
    // fixture's device once it is destroyed.
    tessel::SetInProcessDeviceFactory({});
  }
  std::shared_ptr<TKktWithoutSerial> FKkt = std::make_shared<TKktWithoutSerial>();
  TDataHome FHome;
};

// Walks a whole first registration page by page, from the work type to the final message, checking
// what each page stores and at the end what the device holds.
TEST_F(RegWalkTest, RegistrationFromTheWorkTypeToTheFinalMessage) {
  TController& C = Controller();
  auto* Work0 = Show<TfmSelectWorkType>("TfmSelectWorkType");
  Work0->lbWorkType->setCurrentRow(0);  // "Регистрация новой ККТ"
  FMain->Next();
  // On failure the streamed text prints every error dialog shown so far, which tells why the
  // wizard stayed on its page.
  ASSERT_EQ(CurrentClass(), QStringLiteral("TFmCheckStatusBeforeRegistration"))
      << FDialogs.Errors.join(' ').toStdString();
  EXPECT_TRUE(C.RegParams.FirstTime);
  EXPECT_TRUE(C.RegParams.OFDEnabled);
  ASSERT_TRUE(FMain->NextEnabled());  // shift closed, nothing waits for the OFD
  FMain->Next();
  ASSERT_EQ(CurrentClass(), QStringLiteral("TfmEnterSerial"));
  auto* Serial = Page<TfmEnterSerial>("TfmEnterSerial");
  EXPECT_TRUE(Serial->lblEntered->isHidden());
  ASSERT_TRUE(Serial->edtSerial->isEnabled());
  // A scanned label: its third field is the number.
  Serial->edtSerial->setText(QStringLiteral("KKT;VIRTUAL-F;00106700001234;2026-12-13;X1Y2Z3"));
  FMain->Next();
  // Exactly one message is shown, and the device's serial is the third field of the label,
  // 00106700001234.
  EXPECT_THAT(FDialogs.Messages,
              ElementsAre(QStringLiteral("Заводской номер успешно введен!\nПерезагрузите устройство")));
  EXPECT_EQ(FKkt->Device->Identity().SerialNumber, QStringLiteral("00106700001234"));
  ASSERT_EQ(CurrentClass(), QStringLiteral("TfmSelectClientType"));

  FMain->Next();  // legal entity, the first item
  EXPECT_TRUE(C.Yur);
  ASSERT_EQ(CurrentClass(), QStringLiteral("TfmFFD"));
  auto* FFD = Page<TfmFFD>("TfmFFD");
  EXPECT_EQ(FFD->cbFFD->currentText(), QStringLiteral("ФФД 1.2"));  // table 17 of the device
  FMain->Next();
  // The "ФФД 1.2" choice is stored as FFD 4; the other tests use 4 for FFD 1.2 and 2 for FFD 1.05.
  EXPECT_EQ(C.RegParams.FFD, 4);
  EXPECT_TRUE(FDialogs.Questions.isEmpty());  // firmware D.1 knows FFD 1.2
  ASSERT_EQ(CurrentClass(), QStringLiteral("TfmOFDParams"));

  auto* OFD = Page<TfmOFDParams>("TfmOFDParams");
  EXPECT_EQ(OFD->edtTaxOfficeURL->text(), QStringLiteral("www.nalog.gov.ru"));
  EXPECT_TRUE(OFD->edtServerKM->isEnabled());
  OFD->edtOFDServer->setText(QStringLiteral("ofd.example.ru"));
  OFD->edtOFDPort->setText(QStringLiteral("7777"));
  OFD->edtOFDName->setText(QStringLiteral("ООО \"ОФД\""));
  OFD->edtOFDUrl->setText(QStringLiteral("www.ofd.example.ru"));
  // The padded INN of the OFD is stored trimmed.
  OFD->edtINNOFD->setText(QStringLiteral(" 7707083893 "));
  OFD->edtServerKM->setText(QStringLiteral("km.example.ru"));
  OFD->edtPortKM->setText(QStringLiteral("8888"));
  OFD->edtSenderEmail->setText(QStringLiteral("kassa@example.ru"));
  FMain->Next();
  ASSERT_EQ(CurrentClass(), QStringLiteral("TfmUserParams")) << FDialogs.Errors.join(' ').toStdString();
  EXPECT_EQ(C.RegParams.OFDINN, QStringLiteral("7707083893"));

  auto* User = Page<TfmUserParams>("TfmUserParams");
  // The sender e-mail entered on the OFD page is carried over to this page.
  EXPECT_EQ(User->edtSenderEmail->text(), QStringLiteral("kassa@example.ru"));
  User->edtUser->setText(QStringLiteral("ООО Ромашка"));
  User->edtOperator->setText(QStringLiteral("Иванов"));
  User->edtAddress->setText(QStringLiteral("Москва, ул. Тверская, 1"));
  User->edtPaymentPlace->setText(QStringLiteral("Магазин"));
  User->edtCashierINN->setText(QStringLiteral("500100732259"));
  FMain->Next();
  ASSERT_EQ(CurrentClass(), QStringLiteral("TfmINN")) << FDialogs.Errors.join(' ').toStdString();

  auto* INN = Page<TfmINN>("TfmINN");
  // For a legal entity (Yur true) the INN field takes 10 characters; the INN test shows 12 when
  // Yur is false.
  EXPECT_EQ(INN->edtINN->maxLength(), 10);
  EXPECT_TRUE(INN->lblWarning->isHidden());
  INN->edtINN->setText(QStringLiteral("7707083893"));
  // MakeRNM builds the RNM from the given number, the user's INN and the device serial, so it fits
  // this KKT and the RNM question must not appear.
  const QString RNM = MakeRNM(QStringLiteral("0000000001"), QStringLiteral("7707083893"),
                              QStringLiteral("00106700001234"));
  INN->edtRNM->setText(RNM);
  FMain->Next();
  EXPECT_TRUE(FDialogs.Questions.isEmpty());  // the RNM fits this KKT
  ASSERT_EQ(CurrentClass(), QStringLiteral("TfmWorkMode"));

  auto* Work = Page<TfmWorkMode>("TfmWorkMode");
  EXPECT_FALSE(Work->cbReasonCode->isVisible());  // registration: no reason
  EXPECT_FALSE(Work->edtReasonCodes->isEnabled());
  EXPECT_FALSE(Work->chkAgent[0]->isEnabled());   // FFD 1.2: no agent boxes
  EXPECT_TRUE(Work->chkWorkModeEx[7]->isEnabled());
  // Tax box 0, work-mode box 2 and extended box 4 give TaxSystem 1 (bit 0), WorkMode 4 (1<<2) and
  // WorkModeEx 0x10 (1<<4), as checked below.
  Work->chkTax[0]->setChecked(true);
  Work->chkWorkMode[2]->setChecked(true);
  // The automat number field is checked as enabled only after work-mode box 2 has been ticked.
  EXPECT_TRUE(Work->edtAutomatNumber->isEnabled());
  Work->edtAutomatNumber->setText(QStringLiteral("17"));
  Work->chkWorkModeEx[4]->setChecked(true);
  // Cleared so that a failure message lists only the errors from this step.
  FDialogs.Errors.clear();
  FMain->Next();
  ASSERT_EQ(CurrentClass(), QStringLiteral("TfmFiscalizationBefore"))
      << FDialogs.Errors.join(' ').toStdString();

  const TRegParams& R = C.RegParams;
  EXPECT_EQ(R.TaxSystem, 1);
  EXPECT_EQ(R.WorkMode, 4);
  EXPECT_EQ(R.WorkModeEx, 0x10);
  EXPECT_EQ(R.Agent, 0);
  EXPECT_EQ(R.AutomatNumber, QStringLiteral("17"));
  EXPECT_EQ(R.INN, QStringLiteral("7707083893"));
  EXPECT_EQ(R.RNM, RNM);
  EXPECT_EQ(R.User, QStringLiteral("ООО Ромашка"));
  EXPECT_EQ(R.CashierINN, QStringLiteral("500100732259"));
  EXPECT_EQ(R.OFDServer, QStringLiteral("ofd.example.ru"));
  EXPECT_EQ(R.OFDPort, 7777);
  EXPECT_EQ(R.ServerKM, QStringLiteral("km.example.ru"));
  EXPECT_EQ(R.PortKM, 8888);
  EXPECT_EQ(R.ReasonCodesEx, 0u);
  // The confirmation page lists the data with the serial numbers read from
  // the device, 80 wide, labels in 24 columns.
  auto* Before = Page<TfmFiscalizationBefore>("TfmFiscalizationBefore");
  EXPECT_EQ(Before->lblInfo->text(), QStringLiteral("Будет произведена регистрация ККТ со следующими параметрами:"));
  const QStringList Listed = Before->memParams->toPlainText().split(u'\n');
  // Labels are padded to 24 columns before ": ". "РНМ ККТ:" has 8 characters plus 16 spaces, and
  // "ЗН ККТ:" has 7 plus 17.
  EXPECT_EQ(Listed.first(), QStringLiteral("РНМ ККТ:") + QString(16, ' ') + QStringLiteral(": ") + RNM);
  EXPECT_TRUE(Listed.contains(QStringLiteral("ЗН ККТ:") + QString(17, ' ') + QStringLiteral(": 00106700001234")));
  // The FN serial comes from the device, not from anything typed. Before Next the FN is still
  // unregistered.
  EXPECT_EQ(R.FNSerial, FKkt->Device->FN().Serial());
  EXPECT_EQ(FKkt->Device->FN().Phase(), vkkt::TFiscalStorage::TPhase::Ready);

  // Next registers: the tables hold the data, the FN is fiscal.
  FKkt->Device->TakeTape();
  FMain->Next();
  ASSERT_EQ(CurrentClass(), QStringLiteral("TfmFiscalizationInfo")) << FDialogs.Errors.join(' ').toStdString();
  EXPECT_EQ(FKkt->Device->FN().Phase(), vkkt::TFiscalStorage::TPhase::Fiscal);
  ASSERT_EQ(FKkt->Device->FN().RegistrationCount(), 1);
  IDriver& D = *C.Driver;
  // The values typed on the pages must now sit in these cells of tables 18, 19 and 24, read back
  // through the driver.
  EXPECT_EQ(ReadTableStr(D, 18, 1, 7), QStringLiteral("ООО Ромашка"));
  EXPECT_EQ(ReadTableStr(D, 18, 1, 9), QStringLiteral("Москва, ул. Тверская, 1"));
  EXPECT_EQ(ReadTableStr(D, 18, 1, 12), QStringLiteral("7707083893"));
  EXPECT_EQ(ReadTableStr(D, 18, 1, 15), QStringLiteral("kassa@example.ru"));
  // The WorkModeEx of 0x10 lands in field 21 of table 18.
  EXPECT_EQ(ReadTableInt(D, 18, 1, 21), 0x10);
  EXPECT_EQ(ReadTableStr(D, 19, 1, 1), QStringLiteral("ofd.example.ru"));
  EXPECT_EQ(ReadTableInt(D, 19, 1, 2), 7777);
  EXPECT_EQ(ReadTableStr(D, 19, 1, 5), QStringLiteral("km.example.ru"));
  EXPECT_EQ(ReadTableStr(D, 24, 1, 1), QStringLiteral("17"));
  // Draining the tape also leaves it empty for the print-button check below.
  EXPECT_TRUE(FKkt->Device->TakeTape().join(u'\n').contains(QStringLiteral("ОТЧЕТ О РЕГИСТРАЦИИ")));

  // The result page: what the device registered, printed and saved.
  auto* Info = Page<TfmFiscalizationInfo>("TfmFiscalizationInfo");
  EXPECT_EQ(Info->lblInfo->text(), QStringLiteral("Произведена фискализация ККТ со следующими параметрами:"));
  EXPECT_TRUE(Info->btnPrint->isEnabled());
  EXPECT_TRUE(Info->btnSaveX5->isHidden());  // not in X5 mode
  EXPECT_TRUE(Info->btnReadAgain->isHidden());
  const QStringList Report = Info->ReportLines();
  ASSERT_FALSE(Report.isEmpty());
  // ReportLines is exactly the text that the report memo shows.
  EXPECT_EQ(Report.join(u'\n'), Info->memReport->toPlainText());
  EXPECT_TRUE(Report.join(u'\n').contains(QStringLiteral("ОТЧЕТ О РЕГИСТРАЦИИ")));
  // The document number kept in RegParams is the FN's number for registration 1, and the report
  // carries that registration's fiscal sign.
  EXPECT_EQ(C.RegParams.DocNumber, static_cast<int>(FKkt->Device->FN().Registration(1)->Number));
  EXPECT_TRUE(Report.join(u'\n').contains(QString::number(FKkt->Device->FN().Registration(1)->FiscalSign)));
  Info->btnPrint->click();
  const QStringList Tape = FKkt->Device->TakeTape();
  // Every non-blank report line, without its outer spaces, must appear on the tape printed by
  // btnPrint.
  for (const QString& Line : Report) {
    if (!Line.trimmed().isEmpty()) {
      EXPECT_TRUE(Tape.join(u'\n').contains(Line.trimmed())) << Line.toStdString();
    }
  }

  TempDir Dir;
  const QString Saved = QString::fromStdString((Dir.path() / "Fiscalization.txt").string());
  // SaveName answers the save dialog; FileRequests records what the page proposed to it.
  FDialogs.SaveName = Saved;
  FDialogs.FileRequests.clear();
  Info->btnSave->click();
  ASSERT_EQ(FDialogs.FileRequests.size(), 1u);
  EXPECT_EQ(FDialogs.FileRequests[0].ProposedName, QStringLiteral("Fiscalization.txt"));
  EXPECT_EQ(FDialogs.FileRequests[0].Filter, QStringLiteral("*.txt"));
  QFile File(Saved);
  ASSERT_TRUE(File.open(QIODevice::ReadOnly));
  // The expected file holds each report line converted to CP1251 and ended by CRLF, the last line
  // included.
  QByteArray Expected;
  for (const QString& Line : Report)
    Expected += QByteArray::fromStdString(varkon::Utf8ToCp1251(Line.toStdString())) + "\r\n";
  EXPECT_EQ(File.readAll(), Expected);

  FMain->Next();
  EXPECT_EQ(CurrentClass(), QStringLiteral("TfmFinalMessage"));
  EXPECT_TRUE(FDialogs.Errors.isEmpty()) << FDialogs.Errors.join(' ').toStdString();
}

// A serial already present in the device shows as entered and read-only, and Next goes on without
// writing it again or showing any message.
TEST_F(RegWalkTest, AnEnteredSerialNumberIsShownAndKept) {
  // The factory's number of a device counts as entered.
  ASSERT_EQ(FKkt->Device->EnterSerialNumber(30, QStringLiteral("0000000012345678")), 0);
  auto* Serial = Show<TfmEnterSerial>("TfmEnterSerial");
  EXPECT_FALSE(Serial->lblEntered->isHidden());
  EXPECT_FALSE(Serial->edtSerial->isEnabled());
  EXPECT_EQ(Serial->edtSerial->text(), QStringLiteral("0000000012345678"));
  FMain->Next();
  EXPECT_EQ(CurrentClass(), QStringLiteral("TfmSelectClientType"));
  EXPECT_TRUE(FDialogs.Messages.isEmpty());
  EXPECT_TRUE(FDialogs.Errors.isEmpty());
}

// ---- The pages' rules against the recording driver ---------------------------

using RegPagesTest = WizardFixture;

TEST_F(RegPagesTest, SerialNumberInputIsCheckedBeforeTheDevice) {
  // Every ReadSerialNumber call gets the same answer, whichever step makes it.
  FShared->ScriptDefault(TMethodId::ReadSerialNumber,
                         TAnswer(0, {{TPropertyId::SerialNumber, QStringLiteral("0000000000")}}));
  auto* Serial = Show<TfmEnterSerial>("TfmEnterSerial");
  struct TCase {
    const char* Input;
    const char* Error;
  };
  // Empty and blank input ask for a value. "12AB" has letters. In the label, the third field has
  // 21 digits, one more than the 20 allowed.
  const TCase Cases[] = {
      {"", "Введите значение \"Заводской номер\"!"},
      {"   ", "Введите значение \"Заводской номер\"!"},
      {"12AB", "Заводской номер должен состоять из цифр (от 1 до 20)"},
      {"a;b;123456789012345678901", "Заводской номер должен состоять из цифр (от 1 до 20)"},
  };
  for (const TCase& C : Cases) {
    FDialogs.Errors.clear();
    // Forgetting earlier calls lets the empty MethodNames prove that the rejected input never
    // reached the device.
    FShared->ForgetCalls();
    Serial->edtSerial->setText(QString::fromUtf8(C.Input));
    FMain->Next();
    EXPECT_THAT(FDialogs.Errors, ElementsAre(QString::fromUtf8(C.Error))) << C.Input;
    EXPECT_TRUE(FShared->MethodNames().empty()) << C.Input;
    EXPECT_EQ(CurrentClass(), QStringLiteral("TfmEnterSerial"));
  }
}

// The serial is written meanwhile by someone else. The first scripted answer serves the read when
// the page is shown and reports no serial; the second, on Next, reports 0000000777.
TEST_F(RegPagesTest, ASerialEnteredMeanwhileIsShownAsTheDeviceHasIt) {
  Controller().RegParams.FirstTime = true;  // the serial page belongs to a registration
  FShared->Script(TMethodId::ReadSerialNumber,
                  TAnswer(0, {{TPropertyId::SerialNumber, QStringLiteral("0000000000")}}));
  auto* Serial = Show<TfmEnterSerial>("TfmEnterSerial");
  FShared->Script(TMethodId::ReadSerialNumber,
                  TAnswer(0, {{TPropertyId::SerialNumber, QStringLiteral("0000000777")}}));
  // A misleading table value, so that the number shown can only come from ReadSerialNumber.
  FShared->Preset(TPropertyId::ValueOfFieldString, QStringLiteral("stale table value"));
  FShared->ForgetCalls();
  Serial->edtSerial->setText(QStringLiteral("123"));
  FMain->Next();
  ASSERT_EQ(FDialogs.Told.size(), 1u);
  EXPECT_EQ(FDialogs.Told[0].Title, QStringLiteral("Внимание"));
  EXPECT_EQ(FDialogs.Told[0].Text, QStringLiteral("Заводской номер уже введен!\n0000000777"));
  EXPECT_EQ(FDialogs.Told[0].Icon, TBoxIcon::Error);
  // The page only reads the serial and disconnects; nothing is written over the number the device
  // has.
  EXPECT_THAT(FShared->MethodNames(), ElementsAre("ReadSerialNumber", "Disconnect"));
  EXPECT_EQ(CurrentClass(), QStringLiteral("TfmSelectClientType"));
}

// For each firmware version, checks whether choosing the second FFD item asks for confirmation. An
// empty version and "A.4" ask; C.3, D.2 and E.3 go straight on.
TEST_F(RegPagesTest, FirmwareDoubtfulForFfd12AsksWithCancelPreselected) {
  struct TCase {
    const char* Version;
    bool Asks;
  };
  for (const TCase C : {TCase{"", true}, TCase{"A.4", true}, TCase{"C.3", false}, TCase{"D.2", false},
                        TCase{"E.3", false}}) {
    auto* FFD = Show<TfmFFD>("TfmFFD");
    FFD->cbFFD->setCurrentIndex(1);
    FShared->Script(TMethodId::GetECRStatus,
                    TAnswer(0, {{TPropertyId::ECRSoftVersion, QString::fromUtf8(C.Version)}}));
    FDialogs.Asked.clear();
    // The scripted answer declines, so a case that asks must leave the wizard on TfmFFD without
    // any error.
    FDialogs.Answers = {false};
    // Set on each pass because a case that does not ask has moved the wizard on to the OFD page.
    Controller().CurrentPage = FFD;
    FMain->Next();
    ASSERT_EQ(FDialogs.Asked.size(), C.Asks ? 1u : 0u) << C.Version;
    if (C.Asks) {
      EXPECT_EQ(FDialogs.Asked[0].Title, QStringLiteral("Внимание!"));
      EXPECT_TRUE(FDialogs.Asked[0].CancelDefault);
      EXPECT_EQ(FDialogs.Asked[0].Icon, TBoxIcon::Warning);
      EXPECT_EQ(CurrentClass(), QStringLiteral("TfmFFD"));  // cancelled silently
    } else {
      EXPECT_EQ(CurrentClass(), QStringLiteral("TfmOFDParams"));
    }
    EXPECT_TRUE(FDialogs.Errors.isEmpty()) << FDialogs.Errors.join(' ').toStdString();
    FDialogs.Answers.clear();
  }
}

// Each case fills the user page and expects either an error or the step to TfmINN.
TEST_F(RegPagesTest, PlaceOfInstallationRules) {
  struct TCase {
    const char* User;
    const char* Operator;
    const char* Address;
    const char* Place;
    const char* Email;
    const char* CashierINN;
    bool AnswerPlace;
    const char* Error;  // "" goes on
  };
  const TCase Cases[] = {
      {"ООО Ромашка", "Иванов", "", "", "a@b.ru", "", true, ""},  // both empty: no address needed
      {"  ", "Иванов", "", "", "a@b.ru", "", true, "Введите значение \"Наименование организации\"!"},
      {"ООО", " ", "", "", "a@b.ru", "", true, "Введите значение \"Имя оператора\"!"},
      {"ООО", "Иванов", " ", "Магазин", "a@b.ru", "", true, "Введите значение \"Адрес организации\"!"},
      {"ООО", "Иванов", "Москва", "", "a@b.ru", "", false, "Введите значение \"Место расчетов\"!"},
      {"ООО", "Иванов", "Москва", "", "a@b.ru", "", true, ""},
      {"ООО", "Иванов", "Москва", "Магазин", " ", "", true, "Введите значение \"E-mail отправителя\"!"},
      {"ООО", "Иванов", "Москва", "Магазин", "@b.ru", "", true, "Введен некорректный E-mail отправителя"},
      {"ООО", "Иванов", "Москва", "Магазин", "a@b.ru", "50010073225A", true,
       "Введен невалидный \"ИНН кассира\" !"},
      {"ООО", "Иванов", "Москва", "Магазин", "a@b.ru", "500100732258", true,
       "Введен невалидный \"ИНН кассира\" !"},
      {" ООО ", " Иванов ", " Москва ", " Магазин ", " a@b.ru ", " 500100732259 ", true, ""},
  };
  // One page object serves every case; Show only shows it again.
  auto* User = Page<TfmUserParams>("TfmUserParams");
  for (const TCase& C : Cases) {
    Controller().RegParams.FFD = 4;
    Show<TfmUserParams>("TfmUserParams");
    User->edtUser->setText(QString::fromUtf8(C.User));
    User->edtOperator->setText(QString::fromUtf8(C.Operator));
    User->edtAddress->setText(QString::fromUtf8(C.Address));
    User->edtPaymentPlace->setText(QString::fromUtf8(C.Place));
    User->edtSenderEmail->setText(QString::fromUtf8(C.Email));
    User->edtCashierINN->setText(QString::fromUtf8(C.CashierINN));
    FDialogs.Errors.clear();
    FDialogs.Answers = {C.AnswerPlace};
    FMain->Next();
    const QString Error = QString::fromUtf8(C.Error);
    if (Error.isEmpty()) {
      EXPECT_TRUE(FDialogs.Errors.isEmpty()) << C.User << " " << FDialogs.Errors.join(' ').toStdString();
      EXPECT_EQ(CurrentClass(), QStringLiteral("TfmINN"));
    } else {
      EXPECT_THAT(FDialogs.Errors, ElementsAre(Error)) << C.User << C.Place << C.Email;
      EXPECT_EQ(CurrentClass(), QStringLiteral("TfmUserParams"));
    }
    FDialogs.Answers.clear();
  }
  // Stored trimmed.
  const TRegParams& R = Controller().RegParams;
  // The last case, fully padded, is the last to pass, so its trimmed values are what remain
  // stored.
  EXPECT_EQ(R.User, QStringLiteral("ООО"));
  EXPECT_EQ(R.Address, QStringLiteral("Москва"));
  EXPECT_EQ(R.PayPlace, QStringLiteral("Магазин"));
  EXPECT_EQ(R.SenderEmail, QStringLiteral("a@b.ru"));
  EXPECT_EQ(R.CashierINN, QStringLiteral("500100732259"));
}

// Covers a person's INN and RNM checks on a first registration with device serial "1", then the
// read-only re-registration case.
TEST_F(RegPagesTest, INNAndRNMRules) {
  Controller().RegParams.FirstTime = true;
  Controller().Yur = false;
  FShared->ScriptDefault(TMethodId::ReadSerialNumber,
                         TAnswer(0, {{TPropertyId::SerialNumber, QStringLiteral("1")}}));
  auto* INN = Show<TfmINN>("TfmINN");
  // With Yur false the INN may have 12 characters.
  EXPECT_EQ(INN->edtINN->maxLength(), 12);
  struct TCase {
    const char* INN;
    const char* RNM;
    const char* Error;
    bool Asks;
  };
  const TCase Cases[] = {
      {"12345678a4", "0000000001020223", "Введен некорректный ИНН!", false},
      {"1234567895", "0000000001020223", "Введен некорректный ИНН!", false},
      {"1234567894", "  ", "Введите РНМ!", false},
      {"1234567894", "0000000001020224", "", true},
      {"1234567894", "0000000001020223", "", false},
  };
  for (const TCase& C : Cases) {
    Show<TfmINN>("TfmINN");
    INN->edtINN->setText(QString::fromUtf8(C.INN));
    INN->edtRNM->setText(QString::fromUtf8(C.RNM));
    FDialogs.Errors.clear();
    FDialogs.Asked.clear();
    FDialogs.Answers = {false};
    FMain->Next();
    if (*C.Error)
      EXPECT_THAT(FDialogs.Errors, ElementsAre(QString::fromUtf8(C.Error))) << C.INN;
    else
      EXPECT_TRUE(FDialogs.Errors.isEmpty()) << C.INN;
    ASSERT_EQ(FDialogs.Asked.size(), C.Asks ? 1u : 0u) << C.RNM;
    if (C.Asks) {
      EXPECT_EQ(FDialogs.Asked[0].Text, QStringLiteral("Введен некорректный РНМ для данной ККТ\nВсе равно продолжить?"));
      EXPECT_TRUE(FDialogs.Asked[0].CancelDefault);
    }
    FDialogs.Answers.clear();
  }
  EXPECT_EQ(CurrentClass(), QStringLiteral("TfmWorkMode"));
  EXPECT_EQ(Controller().RegParams.RNM, QStringLiteral("0000000001020223"));

  // Re-registration without a new FN: the KKT's INN and RNM, unchangeable.
  Controller().RegParams.FirstTime = false;
  Controller().RegParams.NewFN = false;
  FShared->Script(TMethodId::ReadTable, TAnswer(0, {{TPropertyId::ValueOfFieldString, QStringLiteral(" 7707083893 ")}}));
  FShared->Script(TMethodId::ReadTable, TAnswer(0, {{TPropertyId::ValueOfFieldString, QStringLiteral("0000000001020223 ")}}));
  Show<TfmINN>("TfmINN");
  EXPECT_FALSE(INN->lblWarning->isHidden());
  EXPECT_FALSE(INN->edtINN->isEnabled());
  EXPECT_EQ(INN->edtINN->text(), QStringLiteral("7707083893"));
  EXPECT_EQ(INN->edtRNM->text(), QStringLiteral("0000000001020223"));
}

// Boxes that belong only to FFD 1.2 must be disabled, unticked and left out of the stored masks
// when the page is shown again for FFD 1.05.
TEST_F(RegPagesTest, BoxesOfAnotherFfdAreUntickedAndNotStored) {
  TRegParams& R = Controller().RegParams;
  R.FirstTime = true;
  R.FFD = 4;
  auto* Work = Show<TfmWorkMode>("TfmWorkMode");
  Work->chkTax[0]->setChecked(true);
  Work->chkWorkMode[6]->setChecked(true);
  Work->chkWorkModeEx[4]->setChecked(true);
  // Now the FFD 1.05 registration: the FFD 1.2 boxes are disabled and empty,
  // the agent boxes enabled.
  R.FFD = 2;
  // 0xC1 sets work-mode bits 0, 6 and 7. 0xF1 sets extended bits 0, 4, 5, 6 and 7. 0x05 sets agent
  // bits 0 and 2, which is why agent box 2 shows ticked.
  R.WorkMode = 0xC1;
  R.WorkModeEx = 0xF1;
  R.Agent = 0x05;
  R.TaxSystem = 0x01;
  Work->Activate();  // shown again
  for (int Bit : {6, 7}) {
    EXPECT_FALSE(Work->chkWorkMode[Bit]->isEnabled());
    EXPECT_FALSE(Work->chkWorkMode[Bit]->isChecked());
  }
  for (int Bit : {4, 5, 6, 7}) {
    EXPECT_FALSE(Work->chkWorkModeEx[Bit]->isEnabled());
    EXPECT_FALSE(Work->chkWorkModeEx[Bit]->isChecked());
  }
  EXPECT_TRUE(Work->chkAgent[0]->isEnabled());
  EXPECT_TRUE(Work->chkAgent[2]->isChecked());
  FMain->Next();
  // Only bit 0 survives in both masks, 0xC1 to 0x01 and 0xF1 to 0x01, while the agent mask stays
  // 0x05. With FFD 1.05 no OSU status is read.
  EXPECT_EQ(R.WorkMode, 0x01);
  EXPECT_EQ(R.WorkModeEx, 0x01);
  EXPECT_EQ(R.Agent, 0x05);
  EXPECT_THAT(FShared->MethodNames(), ::testing::Not(::testing::Contains("FNGetOSUSupportStatus")));
  // Back to FFD 1.2: the agent boxes go empty.
  R.FFD = 4;
  Work->Activate();
  EXPECT_FALSE(Work->chkAgent[0]->isChecked());
  EXPECT_FALSE(Work->chkAgent[0]->isEnabled());
}

// On an FFD 1.2 re-registration, checks the extended reason codes: the empty mask is refused, the
// dialog round-trips the field's value, and a value past 32 bits is refused.
TEST_F(RegPagesTest, ReasonsDialogRoundTripAndTheReRegistrationRules) {
  TRegParams& R = Controller().RegParams;
  R.FirstTime = false;
  R.NewFN = false;
  R.FFD = 4;
  R.TaxSystem = 1;
  auto* Work = Show<TfmWorkMode>("TfmWorkMode");
  EXPECT_EQ(Work->cbReasonCode->currentIndex(), 0);  // a reason from the start
  EXPECT_TRUE(Work->edtReasonCodes->isEnabled());
  // No extended reason for an FFD 1.2 re-registration is refused.
  Work->edtReasonCodes->setText(QStringLiteral("0"));
  FMain->Next();
  ASSERT_EQ(FDialogs.Errors.size(), 1);
  EXPECT_TRUE(FDialogs.Errors[0].startsWith(QStringLiteral("Внимание!\nНе выбрана ни один")));
  // "32. Иные причины" alone.
  FDialogs.OnExec = [](QDialog* D) {
    auto* Reasons = dynamic_cast<TfmReasonCodes*>(D);
    EXPECT_NE(Reasons, nullptr);
    EXPECT_EQ(Reasons->GetCode(), 0u);
    Reasons->BoxOfBit(31)->setChecked(true);
    return int(QDialog::Accepted);
  };
  Work->btnReasonCodes->click();
  EXPECT_EQ(Work->edtReasonCodes->text(), QStringLiteral("2147483648"));
  // The dialog shows what the field holds; Cancel leaves the field.
  FDialogs.OnExec = [](QDialog* D) {
    auto* Reasons = dynamic_cast<TfmReasonCodes*>(D);
    EXPECT_EQ(Reasons->GetCode(), 0x80000000u);
    EXPECT_TRUE(Reasons->BoxOfBit(31)->isChecked());
    EXPECT_FALSE(Reasons->BoxOfBit(0)->isChecked());
    Reasons->BoxOfBit(0)->setChecked(true);
    return int(QDialog::Rejected);
  };
  Work->btnReasonCodes->click();
  EXPECT_EQ(Work->edtReasonCodes->text(), QStringLiteral("2147483648"));
  Work->cbReasonCode->setCurrentIndex(1);
  FDialogs.Errors.clear();
  FMain->Next();
  // Stored; on to the confirmation page.
  EXPECT_TRUE(FDialogs.Errors.isEmpty()) << FDialogs.Errors.join(' ').toStdString();
  EXPECT_EQ(CurrentClass(), QStringLiteral("TfmFiscalizationBefore"));
  EXPECT_EQ(R.ReasonCodesEx, 0x80000000u);
  // Combo index 1 is stored as reason code 3.
  EXPECT_EQ(R.ReasonCode, 3);
  // A value past 32 bits is refused, not wrapped.
  Show<TfmWorkMode>("TfmWorkMode");
  // 4294967296 is 2^32, one past the largest 32-bit value, so the field is refused rather than
  // wrapped to 0.
  Work->edtReasonCodes->setText(QStringLiteral("4294967296"));
  FDialogs.Errors.clear();
  FMain->Next();
  EXPECT_THAT(FDialogs.Errors,
              ElementsAre(QStringLiteral(
                  "Введите значение \"Расширенн. коды причин изменения сведений о ККТ (ФФД 1.2)\"!")));
}

// Ticking extended box 7 makes Next read the FN's OSU support, and the result decides whether a
// question or an error appears.
TEST_F(RegPagesTest, OSUQuestionsAndAFailedStatusRead) {
  TRegParams& R = Controller().RegParams;
  R.FirstTime = true;
  R.FFD = 4;
  R.TaxSystem = 1;
  struct TCase {
    int Code;
    int Status;
    const char* Starts;  // the question's start, or the error
    bool IsError;
  };
  const TCase Cases[] = {
      {55, 0, "Текущая прошивка ККТ", false},
      {51, 0, "Текущая прошивка ККТ", false},
      {0, 255, "ФН не поддерживает ОСУ.", false},
      {0, 1, "", false},
      {-1, 255, "Ошибка -1, Нет связи", true},
  };
  auto* Work = Page<TfmWorkMode>("TfmWorkMode");
  for (const TCase& C : Cases) {
    Show<TfmWorkMode>("TfmWorkMode");
    Work->chkWorkModeEx[7]->setChecked(true);
    FShared->Script(TMethodId::FNGetOSUSupportStatus,
                    TAnswer(C.Code, {{TPropertyId::FNOSUSupportStatus, C.Status}}, QStringLiteral("Нет связи")));
    FDialogs.Errors.clear();
    FDialogs.Asked.clear();
    FDialogs.Answers = {false};
    FMain->Next();
    if (C.IsError) {
      EXPECT_THAT(FDialogs.Errors, ElementsAre(QString::fromUtf8(C.Starts)));
      EXPECT_TRUE(FDialogs.Asked.empty());
    } else if (*C.Starts) {
      ASSERT_EQ(FDialogs.Asked.size(), 1u) << C.Code;
      EXPECT_TRUE(FDialogs.Asked[0].Text.startsWith(QString::fromUtf8(C.Starts)));
      EXPECT_EQ(FDialogs.Asked[0].Title, QStringLiteral("Внимание"));
      EXPECT_TRUE(FDialogs.Asked[0].CancelDefault);
      EXPECT_TRUE(FDialogs.Errors.isEmpty());
    } else {
      EXPECT_TRUE(FDialogs.Asked.empty());
    }
    // Every case, the failed read included, ends the device session with Disconnect.
    EXPECT_EQ(FShared->MethodNames().back(), "Disconnect");
    FDialogs.Answers.clear();
  }
}

// ---- OFD settings page ---------------------------------------------------------

class OFDPageTest : public WizardFixture {
 protected:
  // The OFD flag and FFD are set before the page is shown, because they decide which of its fields
  // are enabled.
  TfmOFDParams* Open(bool OFDEnabled, int FFD) {
    TRegParams& R = Controller().RegParams;
    R.OFDEnabled = OFDEnabled;
    R.FFD = FFD;
    return Show<TfmOFDParams>("TfmOFDParams");
  }
  // A complete valid set; each validation case then spoils one field.
  void Fill(TfmOFDParams* P) {
    P->edtOFDServer->setText(QStringLiteral("ofd.example.ru"));
    P->edtOFDPort->setText(QStringLiteral("7777"));
    P->edtOFDName->setText(QStringLiteral("ОФД"));
    P->edtOFDUrl->setText(QStringLiteral("www.ofd.example.ru"));
    P->edtINNOFD->setText(QStringLiteral("7707083893"));
    P->edtTaxOfficeURL->setText(QStringLiteral("www.nalog.gov.ru"));
    P->edtServerKM->setText(QStringLiteral("km.example.ru"));
    P->edtPortKM->setText(QStringLiteral("8888"));
    P->edtSenderEmail->setText(QStringLiteral("a@b.ru"));
  }
  TDataHome FHome;
};

TEST_F(OFDPageTest, ValidationOrderAndMessages) {
  struct TCase {
    // A member pointer, so that one loop can spoil any of the page's line edits.
    QLineEdit* TfmOFDParams::*Field;
    const char* Value;
    const char* Error;
  };
  const TCase Cases[] = {
      {&TfmOFDParams::edtOFDServer, " ", "Введите значение \"Сервер ОФД\"!"},
      {&TfmOFDParams::edtOFDPort, "", "Введите значение \"Порт сервера ОФД\"!"},
      {&TfmOFDParams::edtOFDPort, "70000", "Порт должен быть от 1 до 65535: 70000"},
      {&TfmOFDParams::edtOFDName, "", "Введите значение \"Имя ОФД\"!"},
      {&TfmOFDParams::edtOFDUrl, "", "Введите значение \"URL ОФД\"!"},
      {&TfmOFDParams::edtINNOFD, "", "Введите значение \"ИНН ОФД\"!"},
      {&TfmOFDParams::edtTaxOfficeURL, "", "Введите значение \"URL налог. органа\"!"},
      {&TfmOFDParams::edtTaxOfficeURL, "nalog.example", "Исправьте URL налогового органа"},
      {&TfmOFDParams::edtServerKM, "", "Введите значение \"Сервер KM\"!"},
      {&TfmOFDParams::edtPortKM, "", "Введите значение \"Порт сервера KM\"!"},
      {&TfmOFDParams::edtSenderEmail, "", "Введите значение \"E-mail отправителя\"!"},
      {&TfmOFDParams::edtSenderEmail, "a@", "Введен некорректный E-mail отправителя"},
      {&TfmOFDParams::edtINNOFD, "7707083894", "ИНН ОФД не валидный!"},
      {&TfmOFDParams::edtINNOFD, "77070838A3", "Ошибка в ИНН ОФД"},
  };
  for (const TCase& C : Cases) {
    TfmOFDParams* P = Open(true, 4);
    Fill(P);
    (P->*C.Field)->setText(QString::fromUtf8(C.Value));
    FDialogs.Errors.clear();
    // The declined answer turns the tax-office URL question into the "Исправьте" error.
    FDialogs.Answers = {false};
    FMain->Next();
    EXPECT_THAT(FDialogs.Errors, ElementsAre(QString::fromUtf8(C.Error))) << C.Value;
    EXPECT_EQ(CurrentClass(), QStringLiteral("TfmOFDParams"));
    FDialogs.Answers.clear();
  }
  // The tax authority's question: its title, icon and Cancel preselected.
  TfmOFDParams* P = Open(true, 4);
  Fill(P);
  P->edtTaxOfficeURL->setText(QStringLiteral("nalog.example"));
  FDialogs.Asked.clear();
  FDialogs.Errors.clear();
  FMain->Next();
  ASSERT_EQ(FDialogs.Asked.size(), 1u);
  EXPECT_EQ(FDialogs.Asked[0].Title, QStringLiteral("Внимание!"));
  EXPECT_EQ(FDialogs.Asked[0].Text,
            QStringLiteral("URL налогового органа отличается от \n\"www.nalog.gov.ru\"\nПродолжить?"));
  EXPECT_TRUE(FDialogs.Asked[0].CancelDefault);
  EXPECT_EQ(CurrentClass(), QStringLiteral("TfmUserParams"));
}

// Without the OFD, and for FFD 1.05, the server and KM fields are disabled and emptied. Earlier
// server values are not kept, and the empty fields pass.
TEST_F(OFDPageTest, WithoutTheOFDTableNoServerIsStoredAndFfd105NeedsNoKM) {
  Controller().RegParams.OFDServer = QStringLiteral("previous.example");
  Controller().RegParams.OFDPort = 1234;
  TfmOFDParams* P = Open(false, 2);
  EXPECT_FALSE(P->edtOFDServer->isEnabled());
  EXPECT_TRUE(P->edtOFDServer->text().isEmpty());
  EXPECT_TRUE(P->edtOFDPort->text().isEmpty());
  EXPECT_FALSE(P->edtServerKM->isEnabled());
  EXPECT_FALSE(P->lblPortKM->isEnabled());
  Fill(P);
  P->edtOFDServer->clear();
  P->edtOFDPort->clear();
  P->edtServerKM->clear();
  P->edtPortKM->clear();
  Controller().IsOFDSettingMode = true;
  FMain->Next();
  EXPECT_TRUE(FDialogs.Errors.isEmpty()) << FDialogs.Errors.join(' ').toStdString();
  // In OFD-setting mode the next page is the network type choice.
  EXPECT_EQ(Controller().NextPageClass, QStringLiteral("TfmSelectNetType"));
  EXPECT_TRUE(Controller().RegParams.OFDServer.isEmpty());
  EXPECT_EQ(Controller().RegParams.OFDPort, 0);
}

TEST_F(OFDPageTest, ReadFromTheKKTWithTheKMFallback) {
  // Server, port, name, url, INN from the tables; the KM server field the
  // model lacks (93) reads as empty; the KM port from the table.
  const auto Str = [](const char* V) { return TAnswer(0, {{TPropertyId::ValueOfFieldString, QString::fromUtf8(V)}}); };
  FShared->ScriptDefault(TMethodId::ReadModelParamValue, TAnswer(0, {{TPropertyId::ModelParamValue, 19}}));
  FShared->Script(TMethodId::ReadTable, Str("ofd.table.ru"));
  FShared->Script(TMethodId::ReadTable, TAnswer(0, {{TPropertyId::ValueOfFieldInteger, 21101}}));
  FShared->Script(TMethodId::ReadTable, Str("ОФД из таблицы"));
  FShared->Script(TMethodId::ReadTable, Str("www.table.ru"));
  FShared->Script(TMethodId::ReadTable, Str("7707083893"));
  FShared->Script(TMethodId::ReadTable, TAnswer(93));
  FShared->Script(TMethodId::ReadTable, TAnswer(0, {{TPropertyId::ValueOfFieldInteger, 2222}}));
  FShared->Script(TMethodId::ReadTable, Str("mail@table.ru"));
  TfmOFDParams* P = Open(true, 4);
  EXPECT_TRUE(FDialogs.Errors.isEmpty()) << FDialogs.Errors.join(' ').toStdString();
  TOFDTemplate Expected;
  Expected.OFDServer = QStringLiteral("ofd.table.ru");
  Expected.OFDPort = QStringLiteral("21101");
  Expected.OFDName = QStringLiteral("ОФД из таблицы");
  Expected.OFDUrl = QStringLiteral("www.table.ru");
  Expected.INNOFD = QStringLiteral("7707083893");
  Expected.TaxOfficeURL = QStringLiteral("www.nalog.gov.ru");
  Expected.PortKM = QStringLiteral("2222");
  Expected.SenderEmail = QStringLiteral("mail@table.ru");
  EXPECT_EQ(P->Fields(), Expected);
  // Reading the tables ends with a disconnect.
  EXPECT_EQ(FShared->MethodNames().back(), "Disconnect");
}

// The combo lists the placeholder and then each template file without ".xml". Choosing one loads
// it; a malformed file leaves the fields alone; index 0 brings back the fields as they were at
// opening.
TEST_F(OFDPageTest, TemplatesListedLoadedRestoredAndSaved) {
  const QString Folder = FHome.Templates();
  TOFDTemplate Yarus;
  Yarus.OFDName = QStringLiteral("ЯРУС");
  Yarus.OFDServer = QStringLiteral("ofd.yarus.example");
  QString Error;
  // a.xml holds an empty template, the second file holds a partial one, and b.xml is not
  // well-formed XML.
  ASSERT_TRUE(SaveOFDTemplate(Folder + QStringLiteral("/a.xml"), TOFDTemplate{}, &Error));
  ASSERT_TRUE(SaveOFDTemplate(Folder + QStringLiteral("/ЯРУС (ОФД-Я).xml"), Yarus, &Error));
  {
    QFile Bad(Folder + QStringLiteral("/b.xml"));
    ASSERT_TRUE(Bad.open(QIODevice::WriteOnly));
    Bad.write("<OFDParams><OFDName>x</OFDParams>");
  }
  TfmOFDParams* P = Open(true, 4);
  QStringList Items;
  for (int I = 0; I < P->cbTemplate->count(); ++I) Items << P->cbTemplate->itemText(I);
  EXPECT_THAT(Items, ElementsAre(QStringLiteral("--Выбрать шаблон--"), QStringLiteral("ЯРУС (ОФД-Я)"),
                                 QStringLiteral("a"), QStringLiteral("b")));
  Fill(P);  // as if read from the KKT
  P->cbTemplate->setCurrentIndex(0);
  const TOFDTemplate Shown = P->Fields();
  P->cbTemplate->setCurrentIndex(1);
  EXPECT_EQ(P->edtOFDServer->text(), QStringLiteral("ofd.yarus.example"));
  // Fields missing from the template are cleared, not kept from before.
  EXPECT_TRUE(P->edtServerKM->text().isEmpty());  // a template without it empties it
  const TOFDTemplate Loaded = P->Fields();
  P->cbTemplate->setCurrentIndex(3);  // malformed: an error, no field changes
  ASSERT_EQ(FDialogs.Errors.size(), 1);
  EXPECT_EQ(P->Fields(), Loaded);
  P->cbTemplate->setCurrentIndex(0);  // what the page showed when it opened
  // The page recorded its fields when it opened, before Fill, so index 0 gives back empty fields
  // rather than the filled ones.
  EXPECT_NE(P->Fields(), Shown);      // Fill came after the page opened
  EXPECT_TRUE(P->edtOFDName->text().isEmpty());

  // Save: the folder, the proposed name and the filter; the file written.
  Fill(P);
  // Answered without an extension, yet the file is found as new.xml; the proposed name is the OFD
  // name plus ".xml".
  FDialogs.SaveName = Folder + QStringLiteral("/new");
  P->btnSaveTemplate->click();
  ASSERT_EQ(FDialogs.FileRequests.size(), 1u);
  EXPECT_EQ(FDialogs.FileRequests[0].Folder, Folder);
  EXPECT_EQ(FDialogs.FileRequests[0].ProposedName, QStringLiteral("ОФД.xml"));
  EXPECT_EQ(FDialogs.FileRequests[0].Filter, QStringLiteral("Шаблоны ОФД (*.xml)"));
  TOFDTemplate Saved;
  ASSERT_TRUE(LoadOFDTemplate(Folder + QStringLiteral("/new.xml"), Saved, &Error));
  EXPECT_EQ(Saved, P->Fields());
  // Open: the chosen file goes into the fields.
  FDialogs.OpenName = Folder + QStringLiteral("/ЯРУС (ОФД-Я).xml");
  P->btnOpenTemplate->click();
  EXPECT_EQ(P->edtOFDName->text(), QStringLiteral("ЯРУС"));
}

}  // namespace

namespace {

// Sends only a key press of Return, carrying the text "\r", straight to the widget without going
// through focus.
void PressEnter(QWidget* Widget) {
  QKeyEvent Press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
  QCoreApplication::sendEvent(Widget, &Press);
}

// Enter on the client list, on the RNM field, and on the serial field with a scanned label each
// triggers the page's Enter action.
TEST_F(RegPagesTest, EnterInAFieldOrListPressesNext) {
  auto* Client = Show<TfmSelectClientType>("TfmSelectClientType");
  // Row 1 picks the non-legal client type, so Yur becomes false.
  Client->lbClientType->setCurrentRow(1);
  PressEnter(Client->lbClientType);
  EXPECT_EQ(CurrentClass(), QStringLiteral("TfmFFD"));
  EXPECT_FALSE(Controller().Yur);

  Controller().RegParams.FirstTime = true;
  FShared->ScriptDefault(TMethodId::ReadSerialNumber,
                         TAnswer(0, {{TPropertyId::SerialNumber, QStringLiteral("1")}}));
  auto* INN = Show<TfmINN>("TfmINN");
  INN->edtINN->setText(QStringLiteral("1234567894"));
  INN->edtRNM->setText(QStringLiteral("0000000001020223"));
  PressEnter(INN->edtRNM);
  EXPECT_EQ(CurrentClass(), QStringLiteral("TfmWorkMode"));

  // Enter after a scanned label takes its number and waits: the number is
  // written into the KKT for good only by "Далее >".
  FShared->ScriptDefault(TMethodId::ReadSerialNumber,
                         TAnswer(0, {{TPropertyId::SerialNumber, QStringLiteral("0000")}}));
  auto* Serial = Show<TfmEnterSerial>("TfmEnterSerial");
  Serial->edtSerial->setText(QStringLiteral("A;B;00106700001234;C"));
  PressEnter(Serial->edtSerial);
  // Enter cuts the label down to its third field and puts the cursor at its end, 14 characters,
  // without advancing or writing to the device.
  EXPECT_EQ(Serial->edtSerial->text(), QStringLiteral("00106700001234"));
  EXPECT_EQ(Serial->edtSerial->cursorPosition(), 14);
  EXPECT_EQ(CurrentClass(), QStringLiteral("TfmEnterSerial"));
}

}  // namespace

namespace {

// The object names of the page's named controls in the order Tab visits them.
QStringList TabOrder(QWidget* Page, QWidget* First) {
  // Follows the focus chain from First until it comes back around, keeping named widgets of Page
  // that accept Tab focus. First must be on the chain for the loop to end.
  QStringList Names;
  QWidget* W = First;
  do {
    if (W->focusPolicy() & Qt::TabFocus && !W->objectName().isEmpty() && Page->isAncestorOf(W))
      Names << W->objectName();
    W = W->nextInFocusChain();
  } while (W != First);
  return Names;
}

// The Tab order must follow the layout from the template combo to the two template buttons, and
// every line edit must be some label's buddy.
TEST_F(OFDPageTest, TabFollowsTheLayoutAndLabelsNameTheirFields) {
  TfmOFDParams* P = Open(true, 4);
  EXPECT_EQ(TabOrder(P, P->cbTemplate).join(' '),
            QStringLiteral("cbTemplate edtOFDServer edtOFDPort edtOFDName edtOFDUrl edtINNOFD "
                           "edtTaxOfficeURL edtServerKM edtPortKM edtSenderEmail btnOpenTemplate "
                           "btnSaveTemplate"));
  for (QLineEdit* Edit : P->findChildren<QLineEdit*>()) {
    bool Named = false;
    for (QLabel* Label : P->findChildren<QLabel*>()) Named = Named || Label->buddy() == Edit;
    EXPECT_TRUE(Named) << Edit->objectName().toStdString();
  }
}

}  // namespace
