// The fiscal flow against the virtual KKT behind the stand-in driver: the
// registration really registers the FN, the read-back returns what was
// registered, a re-registration with a new FN, the settlement report, the
// closing of the archive, the blocked paths of the status check, a failing
// build and a build whose answer is lost after the device registered.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "common/text/Crc.h"
#include "tests/kestrel/ErrorOf.h"
#include "kestrel/pages/FiscalFlow.h"
#include "kestrel/pages/X5Files.h"
#include "tessel/FfdTags.h"
#include "tessel/KktDevice.h"
#include "tessel/Tessel.h"
#include "tests/support/TestKkt.h"

namespace {

using P = TPropertyId;
using M = TMethodId;
using TPhase = vkkt::TFiscalStorage::TPhase;

// The registration number of order 1 for the INN and the KKT's serial.
QString RnmFor(const QString& INN, const QString& Serial) {
  const QString Order = QStringLiteral("0000000001");
  const QByteArray Data = (Order + INN.rightJustified(12, u'0') + Serial.rightJustified(20, u'0')).toLatin1();
  const std::uint16_t Crc =
      varkon::Crc16Ccitt(std::string_view(Data.constData(), static_cast<std::size_t>(Data.size())));
  return Order + QStringLiteral("%1").arg(Crc, 6, 10, QLatin1Char('0'));
}

// The stand-in driver; the answers of chosen calls are lost after the
// device carried them out (the link fails on the way back).
class TLossyDriver : public IDriver {
 public:
  TTessel Inner;
  // The calls of a method whose answers are lost, counted from 1.
  std::map<M, std::set<int>> Lose;

 private:
  QVariant DoGetValue(P Id) const override { return Inner.GetValue(Id); }
  void DoSetValue(P Id, const QVariant& Value) override { Inner.SetValue(Id, Value); }
  int DoCall(M Id) override {
    const int Code = Inner.Call(Id);
    const int Number = ++FCalls[Id];
    if (!Lose[Id].count(Number)) return Code;
    Inner.SetValue(P::ResultCodeDescription, QStringLiteral("Нет связи"));
    return -1;
  }
  std::map<M, int> FCalls;
};

class FiscalFlowVkktTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tessel::SetInProcessDeviceFactory([K = FKkt] { return K; });
    FKkt->Device.SetClock(QDateTime(QDate(2026, 1, 15), QTime(10, 0, 0)));
    FDriver.SetOFDExchangeSuspended(true);  // as the wizard creates its driver
  }
  void TearDown() override { tessel::SetInProcessDeviceFactory({}); }

  vkkt::TDevice& Device() { return FKkt->Device; }
  QString Serial() { return Device().Identity().SerialNumber; }

  TRegParams Registration() {
    TRegParams R;
    R.FirstTime = true;
    R.OFDEnabled = true;
    R.INN = QStringLiteral("7707083893");
    R.RNM = RnmFor(R.INN, Serial());
    R.User = QStringLiteral("ООО \"Ромашка\"");
    R.Cashier = QStringLiteral("Кассир Иванова");
    R.Address = QStringLiteral("г. Москва, ул. Ленина, 1");
    R.OFDName = QStringLiteral("ОФД Один");
    R.OFDUrl = QStringLiteral("www.ofd.example");
    R.OFDINN = QStringLiteral("500100732259");
    R.TaxOfficeURL = QStringLiteral("www.nalog.gov.ru");
    R.PayPlace = QStringLiteral("Торговый зал");
    R.SenderEmail = QStringLiteral("kassa@example.ru");
    R.TaxSystem = 0b10;
    R.Agent = 0;
    R.WorkMode = 0;
    R.WorkModeEx = 0;
    R.FFD = 2;
    R.OFDServer = QStringLiteral("ofd.example");
    R.OFDPort = 7777;
    R.ReasonCode = kUnset;
    R.CashierINN = QStringLiteral("500100732259");
    return R;
  }

  std::shared_ptr<TTestKkt> FKkt = std::make_shared<TTestKkt>();
  TTessel FDriver;
};

TEST_F(FiscalFlowVkktTest, RegistrationRegistersTheFNAndReadsItBack) {
  const QDateTime Now(QDate(2026, 1, 15), QTime(10, 0, 0));
  TStatusCheck Check(FDriver, [Now] { return Now; });
  const TStatusDecision S = Check.Update();
  ASSERT_TRUE(S.NextEnabled) << S.Status.toStdString();
  EXPECT_TRUE(S.ClocksMatch);
  Check.Leave();

  TRegParams R = Registration();
  ReadSerials(FDriver, R);
  EXPECT_EQ(R.KKTSerial, Serial());
  EXPECT_EQ(R.FNSerial, Device().FN().Serial());
  ASSERT_EQ(Device().FN().Phase(), TPhase::Ready);
  FDriver.SetTimeout(4000);
  TKKTRegistration Reg(FDriver, R);
  ASSERT_EQ(Reg.RegisterKKT(), TRegistrationOutcome::Registered);
  EXPECT_EQ(FDriver.Timeout(), 4000);

  const vkkt::TFiscalStorage FN = Device().FN();
  EXPECT_EQ(FN.Phase(), TPhase::Fiscal);
  ASSERT_EQ(FN.RegistrationCount(), 1);
  EXPECT_EQ(FN.Registration(1)->Type, tessel::ffd::doc::kRegistration);
  // The cashier's INN went into the report as tag 1203.
  const auto Items = tessel::tlv::Parse(FN.Registration(1)->Tlv);
  ASSERT_TRUE(Items.has_value());
  const tessel::tlv::TItem* CashierINN = tessel::tlv::Find(*Items, 1203);
  ASSERT_NE(CashierINN, nullptr);
  EXPECT_EQ(CashierINN->Value, QByteArray("500100732259"));
  EXPECT_TRUE(Device().Tape().join(u'\n').contains(QStringLiteral("ОТЧЕТ О РЕГИСТРАЦИИ")));
  EXPECT_EQ(ReadTableStr(FDriver, 18, 1, 7), R.User);
  EXPECT_EQ(ReadTableStr(FDriver, 18, 1, 15), R.SenderEmail);
  EXPECT_EQ(ReadTableStr(FDriver, 19, 1, 1), R.OFDServer);
  EXPECT_EQ(ReadTableInt(FDriver, 19, 1, 2), 7777);

  TRegParams Back = R;
  Back.INN.clear();
  Back.RNM.clear();
  ReadRegistrationResult(FDriver, Back);
  EXPECT_EQ(Back.INN, R.INN);
  EXPECT_EQ(Back.RNM, R.RNM);
  EXPECT_EQ(Back.TaxSystem, 0b10);
  EXPECT_EQ(Back.KKTSerial, Serial());
  EXPECT_EQ(Back.User, R.User);
  EXPECT_EQ(Back.OFDINN, R.OFDINN);
  EXPECT_EQ(Back.DocNumber, static_cast<int>(FN.Registration(1)->Number));
  EXPECT_EQ(Back.FiscalSign, QString::number(FN.Registration(1)->FiscalSign));
  EXPECT_EQ(Back.DateTime, FN.Registration(1)->Time);
  EXPECT_EQ(Back.DocType, kX5Registration);
  // The X5 result file carries the registered values.
  const QStringList Lines = X5RegistrationLines(Back);
  EXPECT_TRUE(Lines.contains(QStringLiteral("адрес электронной почты отправителя чека: kassa@example.ru")));
  EXPECT_TRUE(Lines.contains(QStringLiteral("порядковый номер ФД: %1").arg(Back.DocNumber)));
}

// The customer's registration parameter file with the RNM given (INN 7707083893).
QString X5ParamFile(const QString& Rnm) {
  return QStringLiteral(
      "наименование пользователя: ООО \"Ромашка\"\nАдрес: г. Москва\nИНН пользователя: 7707083893\n"
      "рег. номер ККТ: %1\nсистемы налогообложения: 0\nПризнак банковского агента: 0\n"
      "Признак банковского субагента: 0\nпризнак платежного агента: 0\n"
      "Признак платежного субагента: 0\nавтономный режим: 0\nпризнак АС БСО: 0\n"
      "признак шифрования: 0\nавтоматический режим: 0\nпризнак услуги: 1\n"
      "признак расчетов в интернете: 0\nпризнак лотереи: 0\nпризнак развозной торговли: 0\n"
      "признак продажи подакцизных товаров: 1\nпризнак проведения игр: 0\n"
      "признак платежный терминал: 0\nпризнак установки принтера в автомате: 0\n"
      "место расчетов: Зал\nнаименование ОФД: ОФД Один\nИНН ОФД: 500100732259\n"
      "Сервер ОФД: ofd.example\nПорт: 7777\n").arg(Rnm);
}

TEST_F(FiscalFlowVkktTest, AnX5RegistrationFromTheFiles) {
  TRegParams R;
  EXPECT_EQ(ErrorOf([&] { ReadX5KKTParams(FDriver, QStringLiteral("../F"), {}, 0, R); }),
            QStringLiteral("Код завода не может содержать символы \"/\", \"\\\" и \"..\""));
  const TX5KKTParamsRec K = ReadX5KKTParams(FDriver, QStringLiteral("F7"), QStringLiteral("77"), 2, R);
  EXPECT_EQ(K.KKTSerial, Serial());
  EXPECT_EQ(K.FNSerial, Device().FN().Serial());
  EXPECT_FALSE(K.KKTModel.isEmpty());
  EXPECT_EQ(K.KKTModelNumber, QString::number(Device().Identity().UModel));
  EXPECT_TRUE(K.FNModel.endsWith(QStringLiteral("ФН-1.1")));
  EXPECT_EQ(R.X5FactoryCode, QStringLiteral("F7"));
  EXPECT_EQ(R.AutomatNumber, QStringLiteral("77"));

  // The customer's file, then the cashier page.
  const QString File = X5ParamFile(RnmFor(QStringLiteral("7707083893"), Serial()));
  R.FirstTime = true;
  R.OFDEnabled = true;
  ReadX5RegFile(FDriver, File.toUtf8(), R);
  EXPECT_EQ(R.KKTSerial, Serial());
  TX5CashierFields F;
  F.Name = QStringLiteral("Иванов И.И.");
  F.Position = QStringLiteral("Кассир");
  F.TaxOfficeURL = QString::fromLatin1(kX5DefaultTaxOfficeURL);
  F.SenderEmail = QString::fromLatin1(kX5DefaultSenderEmail);
  F.FFDCode = 2;  // "1.05"
  ApplyX5CashierFields(F, R);
  ASSERT_EQ(TKKTRegistration(FDriver, R).RegisterKKT(), TRegistrationOutcome::Registered);
  EXPECT_EQ(Device().FN().Phase(), TPhase::Fiscal);
  // The excise sign of the file is registered as an extended work mode.
  EXPECT_EQ(ReadTableInt(FDriver, 18, 1, 21), 1);
  ReadRegistrationResult(FDriver, R);
  const QStringList Lines = X5RegistrationLines(R);
  EXPECT_TRUE(Lines.contains(QStringLiteral("кассир: Кассир Иванов И.И.")));
  EXPECT_TRUE(Lines.contains(QStringLiteral("признак услуги: 1")));
  EXPECT_TRUE(Lines.contains(QStringLiteral("адрес сайта ФНС: www.nalog.gov.ru")));
}

// A file prepared for another KKT: its RNM was made of another serial. It is
// refused, and the job keeps nothing of it.
TEST_F(FiscalFlowVkktTest, AnX5FileForAnotherKKTIsRefused) {
  TRegParams R;
  R.FirstTime = true;
  R.User = QStringLiteral("прежний");
  const QString Other = RnmFor(QStringLiteral("7707083893"), Serial() + QStringLiteral("1"));
  EXPECT_EQ(ErrorOf([&] { ReadX5RegFile(FDriver, X5ParamFile(Other).toUtf8(), R); }),
            QStringLiteral("Введен некорректный РНМ для данной ККТ\n"
                           "РНМ %1 из файла не подходит к ИНН 7707083893 и заводскому номеру ККТ %2")
                .arg(Other, Serial()));
  EXPECT_EQ(R.User, QStringLiteral("прежний"));
  EXPECT_TRUE(R.RNM.isEmpty());
  EXPECT_TRUE(R.KKTSerial.isEmpty());
}

TEST_F(FiscalFlowVkktTest, ReregistrationWithANewFN) {
  TRegParams R = Registration();
  ASSERT_EQ(TKKTRegistration(FDriver, R).RegisterKKT(), TRegistrationOutcome::Registered);
  const QString OldFN = Device().FN().Serial();
  ASSERT_EQ(Device().ReplaceFN(30), 0);
  ASSERT_EQ(Device().FN().Phase(), TPhase::Ready);

  R.FirstTime = false;
  R.NewFN = true;
  R.User = QStringLiteral("ООО \"Ромашка-2\"");
  ASSERT_EQ(TKKTRegistration(FDriver, R).RegisterKKT(), TRegistrationOutcome::Registered);
  const vkkt::TFiscalStorage FN = Device().FN();
  EXPECT_NE(FN.Serial(), OldFN);
  EXPECT_EQ(FN.Phase(), TPhase::Fiscal);
  ASSERT_EQ(FN.RegistrationCount(), 1);
  ReadRegistrationResult(FDriver, R);
  EXPECT_EQ(R.FNSerial, FN.Serial());
  EXPECT_EQ(R.ReasonCode, 1);  // the replacement of the FN
  EXPECT_EQ(R.User, QStringLiteral("ООО \"Ромашка-2\""));
  EXPECT_EQ(R.DocType, kX5Reregistration);

  // And a re-registration of the same FN: the address changes.
  R.NewFN = false;
  R.ReasonCode = 3;
  R.Address = QStringLiteral("г. Тверь, пл. Мира, 2");
  ASSERT_EQ(TKKTRegistration(FDriver, R).RegisterKKT(), TRegistrationOutcome::Registered);
  ASSERT_EQ(Device().FN().RegistrationCount(), 2);
  EXPECT_EQ(Device().FN().Registration(2)->Type, tessel::ffd::doc::kReregistration);
  ReadRegistrationResult(FDriver, R);
  EXPECT_EQ(R.ReasonCode, 3);
  EXPECT_EQ(R.Address, QStringLiteral("г. Тверь, пл. Мира, 2"));
}

TEST_F(FiscalFlowVkktTest, SettlementReportAndClosingTheArchiveOnce) {
  TRegParams R = Registration();
  ASSERT_EQ(TKKTRegistration(FDriver, R).RegisterKKT(), TRegistrationOutcome::Registered);
  const auto Documents = Device().FN().Documents().size();
  EXPECT_EQ(PrintCalculationStateReport(FDriver), QStringLiteral("Отчет успешно распечатан"));
  EXPECT_EQ(Device().FN().Documents().size(), Documents + 1);
  EXPECT_EQ(Device().FN().Last()->Type, tessel::ffd::doc::kCalculationReport);

  WriteCloseFNCashier(FDriver, QStringLiteral("Старший кассир Петров"));
  EXPECT_EQ(ReadTableStr(FDriver, 2, 30, 2), QStringLiteral("Старший кассир Петров"));
  TFNCloser Closer;
  TCloseFNResult C = Closer.Close(FDriver, true);
  ASSERT_TRUE(C.Closed) << C.Status.toStdString();
  EXPECT_TRUE(C.X5Ready) << C.X5Error.toStdString();
  const vkkt::TFiscalStorage FN = Device().FN();
  EXPECT_EQ(FN.Phase(), TPhase::Closed);
  const TX5CloseFNRec& X5 = Closer.X5Params();
  EXPECT_EQ(X5.DocNumber, static_cast<int>(FN.Last()->Number));
  EXPECT_EQ(X5.FiscalSign, QString::number(FN.Last()->FiscalSign));
  EXPECT_EQ(X5.DateTime, FN.Last()->Time);
  EXPECT_EQ(X5.INN, R.INN);
  EXPECT_EQ(X5.RNM, R.RNM);
  EXPECT_EQ(X5.KKTSerial, Serial());
  EXPECT_EQ(X5.FNSerial, FN.Serial());
  EXPECT_EQ(X5.UserName, R.User);
  EXPECT_EQ(X5.FFD, 2);
  // The closing file is named by the serial read for it.
  EXPECT_EQ(X5FileName(X5.DateTime.date(), kX5CloseFN, QStringLiteral("F1"), X5.KKTSerial),
            QStringLiteral("20260115_03_F1_%1.txt").arg(Serial()));

  // Shown again: the archive is not closed a second time.
  const auto Count = FN.Documents().size();
  C = Closer.Close(FDriver, true);
  EXPECT_TRUE(C.Closed);
  EXPECT_EQ(Device().FN().Documents().size(), Count);
  // Closing an archive that is closed fails on the page.
  TFNCloser Again;
  C = Again.Close(FDriver, false);
  EXPECT_FALSE(C.Closed);
  EXPECT_TRUE(C.Status.startsWith(QStringLiteral("Ошибка при закрытии архива ФН: ")));
}

TEST_F(FiscalFlowVkktTest, BlockedPathsOfTheStatusCheck) {
  const QDateTime Now(QDate(2026, 1, 15), QTime(10, 0, 0));
  TStatusCheck Check(FDriver, [Now] { return Now; });

  // The KKT's clock 125 s behind; synchronising sets it from the one reading.
  Device().SetClock(Now.addSecs(-125));
  TStatusDecision S = Check.Update();
  EXPECT_EQ(S.ClockDifference, QStringLiteral("2 мин. 5 сек."));
  EXPECT_FALSE(S.ClocksMatch);
  S = Check.SyncClock();
  EXPECT_TRUE(S.ClocksMatch) << S.ClockDifference.toStdString();
  EXPECT_EQ(Device().Now(), Now);

  // An open shift: Next stays disabled until the shift is closed.
  TRegParams R = Registration();
  ASSERT_EQ(TKKTRegistration(FDriver, R).RegisterKKT(), TRegistrationOutcome::Registered);
  vkkt::TItem Item;
  Item.Price = 10000;
  ASSERT_EQ(Device().Register(1, vkkt::TReceiptType::Sale, Item), 0);  // a receipt is open
  S = Check.Update();
  EXPECT_FALSE(S.NextEnabled);
  EXPECT_TRUE(S.CloseShiftEnabled);
  EXPECT_EQ(S.Status, QStringLiteral("Внимание! Смена не закрыта.\nПродолжение невозможно"));
  S = Check.CloseShift();  // cancels the receipt, then closes the shift
  EXPECT_EQ(Device().ECRMode(), vkkt::kModeShiftClosed);
  EXPECT_TRUE(S.NextEnabled) << S.Status.toStdString();

  // Messages waiting for the OFD: the count, the skip button, the link kept.
  WriteTableInt(FDriver, 19, 1, 7, 1);  // the virtual OFD cannot be reached
  ASSERT_EQ(Device().OpenSession(30), 0);
  ASSERT_EQ(Device().PrintReportWithCleaning(30), 0);
  const int Waiting = Device().FN().UnconfirmedCount();
  ASSERT_GT(Waiting, 0);
  S = Check.Update();
  EXPECT_FALSE(S.NextEnabled);
  EXPECT_TRUE(S.SkipVisible);
  EXPECT_EQ(S.Status, QStringLiteral("Внимание! Есть неотправленные сообщения для ОФД (%1 шт.)\n"
                                     "Продолжение невозможно")
                          .arg(Waiting));
  EXPECT_FALSE(S.Disconnect);
  EXPECT_FALSE(FDriver.OFDExchangeSuspended());
  Check.Leave();
  EXPECT_TRUE(FDriver.OFDExchangeSuspended());
  bool AllSent = true;
  EXPECT_TRUE(OFDExchangeStateText(FDriver, &AllSent).startsWith(
      QStringLiteral("Кол-во неотправленных документов в ОФД: %1").arg(Waiting)));
  EXPECT_FALSE(AllSent);
}

TEST_F(FiscalFlowVkktTest, ABacklogForTheOFDBlocksUntilItIsSent) {
  // Three messages wait; the OFD takes one per retry interval (60 s).
  Device().SetOfdBacklog(3);
  TStatusCheck Check(FDriver, [this] { return Device().Now(); });
  TStatusDecision S = Check.Update();
  EXPECT_FALSE(S.NextEnabled);
  EXPECT_TRUE(S.SkipVisible);
  EXPECT_EQ(S.Status, QStringLiteral("Внимание! Есть неотправленные сообщения для ОФД (3 шт.)\n"
                                     "Продолжение невозможно"));
  Device().AdvanceClock(130);
  S = Check.Update();
  EXPECT_EQ(S.Status, QStringLiteral("Внимание! Есть неотправленные сообщения для ОФД (1 шт.)\n"
                                     "Продолжение невозможно"));
  // Without a link to the OFD nothing leaves.
  WriteTableInt(FDriver, 19, 1, 7, 1);
  Device().AdvanceClock(600);
  EXPECT_EQ(Check.Update().SkipVisible, true);
  EXPECT_EQ(Device().OfdBacklog(), 1);
  WriteTableInt(FDriver, 19, 1, 7, 0);
  Device().AdvanceClock(60);
  S = Check.Update();
  EXPECT_TRUE(S.NextEnabled) << S.Status.toStdString();
  EXPECT_TRUE(S.Disconnect);
}

TEST_F(FiscalFlowVkktTest, AFailingBuildCancelsAndMayBeRepeated) {
  TRegParams R = Registration();
  R.RNM = QStringLiteral("0000000001000000");  // not this KKT's number
  TKKTRegistration Reg(FDriver, R);
  const QString Error = ErrorOf([&] { Reg.RegisterKKT(); });
  EXPECT_TRUE(Error.startsWith(QStringLiteral("Ошибка "))) << Error.toStdString();
  EXPECT_EQ(Device().FN().Phase(), TPhase::Ready);
  EXPECT_EQ(Device().FN().Begun(), 0);  // cancelled
  EXPECT_FALSE(Reg.OutcomeUnknown());
  R.RNM = RnmFor(R.INN, Serial());
  EXPECT_EQ(Reg.RegisterKKT(), TRegistrationOutcome::Registered);
  EXPECT_EQ(Device().FN().RegistrationCount(), 1);
}

TEST_F(FiscalFlowVkktTest, ALostBuildAnswerDoesNotRegisterTwice) {
  const TRegParams R = Registration();
  // The link is back at once: the registration is found, not made again.
  {
    TLossyDriver Lossy;
    Lossy.Lose[M::FNBuildRegistrationReport] = {1};
    TKKTRegistration Reg(Lossy, R);
    EXPECT_EQ(Reg.RegisterKKT(), TRegistrationOutcome::FoundRegistered);
    EXPECT_EQ(Device().FN().RegistrationCount(), 1);
    EXPECT_EQ(Device().FN().Phase(), TPhase::Fiscal);
  }
}

TEST_F(FiscalFlowVkktTest, TheNextAttemptAsksTheDeviceFirst) {
  const TRegParams R = Registration();
  TLossyDriver Lossy;
  // The build's answer and the question after it (the second one; the
  // first is asked before the report is begun) are lost.
  Lossy.Lose[M::FNBuildRegistrationReport] = {1};
  Lossy.Lose[M::FNGetFiscalizationResult] = {2};
  TKKTRegistration Reg(Lossy, R);
  EXPECT_EQ(ErrorOf([&] { Reg.RegisterKKT(); }), QStringLiteral("Ошибка -1, Нет связи"));
  EXPECT_TRUE(Reg.OutcomeUnknown());
  EXPECT_EQ(Device().FN().RegistrationCount(), 1);  // the device did register
  // The operator presses Next again: the device is asked, nothing is built.
  const auto Tape = Device().Tape().size();
  EXPECT_EQ(Reg.RegisterKKT(), TRegistrationOutcome::FoundRegistered);
  EXPECT_EQ(Device().FN().RegistrationCount(), 1);
  EXPECT_EQ(Device().Tape().size(), Tape);
  TRegParams Back = R;
  ReadRegistrationResult(Lossy, Back);
  EXPECT_EQ(Back.DocNumber, static_cast<int>(Device().FN().Registration(1)->Number));
}

}  // namespace
