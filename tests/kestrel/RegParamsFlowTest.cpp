// The registration parameter pages' and the OFD page's logic without widgets,
// against the recording driver: what each proposes from the KKT, the order
// in which each checks its fields, and that a refusal stores nothing.

#include "kestrel/pages/RegParamsFlow.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "kestrel/pages/OFDParamsFlow.h"
#include "tests/kestrel/ErrorOf.h"
#include "tests/support/RecordingDriver.h"

using ::testing::ElementsAre;
using TAnswer = TRecordingDriver::TAnswer;
using P = TPropertyId;
using M = TMethodId;

namespace {

// Builds a successful scripted reply whose string field value is the given text; each test queues
// one per expected table read, and reads are consumed in the order scripted.
TAnswer Text(const char* Value) {
  return TAnswer(0, {{P::ValueOfFieldString, QString::fromUtf8(Value)}});
}

// The client type follows the INN the KKT holds on a re-registration; a
// registration asks the KKT nothing.
TEST(RegParamsFlowTest, TheClientTypeOfTheRegisteredINN) {
  TRegParams R;
  R.FirstTime = true;
  TRecordingDriver D;
  // A first registration is always proposed as a legal client and never touches the driver, so the
  // call log stays empty.
  EXPECT_EQ(ProposeClientType(D, R), kClientLegal);
  EXPECT_TRUE(D.MethodNames().empty());
  R.FirstTime = false;
  // The read INN is trimmed before its length is judged: the padded twelve-digit value still gives
  // an individual, while ten digits or an empty read fall back to legal.
  const std::pair<const char*, int> Cases[] = {
      {"500100732259", kClientIndividual}, {" 500100732259  ", kClientIndividual},
      {"7707083893", kClientLegal}, {"", kClientLegal}};
  for (const auto& [INN, Type] : Cases) {
    // A fresh driver per case keeps each scripted read and each call log apart, and every read
    // must end with a Disconnect.
    TRecordingDriver K;
    K.Script(M::ReadTable, Text(INN));
    EXPECT_EQ(ProposeClientType(K, R), Type) << INN;
    EXPECT_EQ(K.MethodNames().back(), "Disconnect");
  }
}

// The INN read is never cut by the client type chosen.
TEST(RegParamsFlowTest, TheINNFieldNeverCutsWhatWasRead) {
  struct TCase {
    bool FirstTime, NewFN, Yur;
    const char* Read;
    int MaxLength;
    bool Locked;
  };
  // Columns are FirstTime, NewFN, the legal-client flag, the scripted INN read (null means no read
  // expected), the expected length limit and the lock. The third case shows a twelve-digit INN
  // keeping a limit of 12 even though a legal client is chosen, and only a re-registration on the
  // same FN locks the field.
  const TCase Cases[] = {
      {true, false, true, nullptr, 10, false},         {true, false, false, nullptr, 12, false},
      {false, false, true, "500100732259", 12, true},  {false, true, true, "7707083893", 10, false},
      {false, true, false, "7707083893", 12, false},
  };
  for (const TCase& C : Cases) {
    TRegParams R;
    R.FirstTime = C.FirstTime;
    R.NewFN = C.NewFN;
    TRecordingDriver D;
    if (C.Read) {
      D.Script(M::ReadTable, Text(C.Read));
      // The second table read supplies the RNM; its trailing space must be trimmed in the result.
      D.Script(M::ReadTable, Text("0000000001020223 "));
    }
    const TINNFields F = ReadINNFields(D, R, C.Yur);
    EXPECT_EQ(F.MaxLength, C.MaxLength);
    EXPECT_EQ(F.Locked, C.Locked);
    EXPECT_EQ(F.INN, QString::fromUtf8(C.Read ? C.Read : ""));
    if (C.Read) EXPECT_EQ(F.RNM, QStringLiteral("0000000001020223"));
    // Without a scripted read, as on a first registration, the driver must not be called at all.
    EXPECT_TRUE(C.Read || D.MethodNames().empty());
  }
}

TEST(RegParamsFlowTest, INNAndRNMAreCheckedBeforeTheDevice) {
  TRecordingDriver D;
  // The two INNs differ only in their last digit, so this pair shows the INN check runs first and
  // its message wins even when the RNM is also short.
  EXPECT_EQ(ErrorOf([&] { CheckINNFields(D, QStringLiteral("1234567895"), QStringLiteral("1")); }),
            QStringLiteral("Введен некорректный ИНН!"));
  EXPECT_EQ(ErrorOf([&] { CheckINNFields(D, QStringLiteral("1234567894"), QStringLiteral(" ")); }),
            QStringLiteral("Введите РНМ!"));
  // Both refusals happen on the text alone, before any device call.
  EXPECT_TRUE(D.MethodNames().empty());
  // ScriptDefault answers every serial-number read, so each of the two checks below can read it
  // and disconnect on its own.
  D.ScriptDefault(M::ReadSerialNumber, TAnswer(0, {{P::SerialNumber, QStringLiteral("1")}}));
  EXPECT_TRUE(CheckINNFields(D, QStringLiteral("1234567894"), QStringLiteral("0000000001020223")));
  // The RNM check uses the serial number read from the device, so with the same INN and serial one
  // RNM passes and its neighbour is refused by returning false rather than throwing.
  EXPECT_FALSE(CheckINNFields(D, QStringLiteral("1234567894"), QStringLiteral("0000000001020224")));
  EXPECT_THAT(D.MethodNames(), ElementsAre("ReadSerialNumber", "Disconnect", "ReadSerialNumber", "Disconnect"));
}

TEST(RegParamsFlowTest, PlaceOfInstallationOrderOfChecks) {
  const TPlaceFields Good{QStringLiteral("ООО Ромашка"), QStringLiteral("Кассир"), QStringLiteral("г. Тверь"),
                          QStringLiteral("Киоск"), QStringLiteral("a@b.ru"), QString()};
  struct TCase {
    QString TPlaceFields::*Field;
    const char* Value;
    int FFD;
    const char* Error;
  };
  // Each case changes one field of an otherwise valid set, so the expected message shows which
  // check fires. Cases with FFD 1 show the payment place and sender e-mail are not required there,
  // and the last case shows the organisation name is stored trimmed.
  const TCase Cases[] = {
      {&TPlaceFields::User, " ", 2, "Введите значение \"Наименование организации\"!"},
      {&TPlaceFields::Operator, "", 2, "Введите значение \"Имя оператора\"!"},
      {&TPlaceFields::Address, "", 2, "Введите значение \"Адрес организации\"!"},
      {&TPlaceFields::PaymentPlace, "", 2, "Введите значение \"Место расчетов\"!"},
      {&TPlaceFields::PaymentPlace, "", 1, "<no error>"},
      {&TPlaceFields::SenderEmail, "", 2, "Введите значение \"E-mail отправителя\"!"},
      {&TPlaceFields::SenderEmail, "@b.ru", 2, "Введен некорректный E-mail отправителя"},
      {&TPlaceFields::SenderEmail, "", 1, "<no error>"},
      {&TPlaceFields::CashierINN, "7707083894", 2, "Введен невалидный \"ИНН кассира\" !"},
      {&TPlaceFields::CashierINN, "77070838a3", 2, "Введен невалидный \"ИНН кассира\" !"},
      {&TPlaceFields::User, "  ООО Ромашка ", 4, "<no error>"},
  };
  for (const TCase& C : Cases) {
    TPlaceFields F = Good;
    // A pointer to member lets one table row name the field it overwrites.
    F.*C.Field = QString::fromUtf8(C.Value);
    TRegParams R;
    R.FFD = C.FFD;
    int Asked = 0;
    // The callback counts each question and declines it.
    const QString Error = ErrorOf([&] { ApplyPlaceFields(F, R, [&Asked] { return ++Asked, false; }); });
    EXPECT_EQ(Error, QString::fromUtf8(C.Error)) << C.Value;
    // A refusal must leave the parameters untouched, checked here through User, which is stored
    // trimmed on success.
    if (Error == QStringLiteral("<no error>"))
      EXPECT_EQ(R.User, QStringLiteral("ООО Ромашка"));
    else
      EXPECT_TRUE(R.User.isEmpty()) << "nothing is stored after a refusal";
  }
  // Address and place both empty pass the address check, and nothing is asked.
  TPlaceFields F = Good;
  F.Address.clear();
  F.PaymentPlace.clear();
  TRegParams R;
  R.FFD = 2;
  EXPECT_EQ(ErrorOf([&] { ApplyPlaceFields(F, R, [] { return false; }); }), QStringLiteral("<no error>"));
}

TEST(RegParamsFlowTest, TheOSUQuestion) {
  struct TCase {
    int Code;
    int FNStatus;
    const char* Outcome;  // the question's start, "" none, or the error
  };
  // Columns are the driver's result code, the FN support status and the expected outcome. Codes 55
  // and 51 both lead to the firmware question; code 0 with status 255 is a refusal; status 1 gives
  // no question; any other code is reported as an error built from the code and the driver's
  // message.
  const TCase Cases[] = {{55, 0, "Текущая прошивка ККТ"},
                         {51, 0, "Текущая прошивка ККТ"},
                         {0, 255, "ФН не поддерживает ОСУ."},
                         {0, 1, ""},
                         {2, 255, "Ошибка 2, Ошибка ФН"}};
  for (const TCase& C : Cases) {
    TRecordingDriver D;
    D.Script(M::FNGetOSUSupportStatus, TAnswer(C.Code, {{P::FNOSUSupportStatus, C.FNStatus}},
                                               QStringLiteral("Ошибка ФН")));
    const QString Expected = QString::fromUtf8(C.Outcome);
    QString Question;
    const QString Error = ErrorOf([&] { Question = OSUQuestion(D); });
    // On success only the question's start is compared, since the expected text holds just its
    // prefix; on a throw the whole message is compared.
    EXPECT_EQ(Error == QStringLiteral("<no error>") ? Question.left(Expected.size()) : Error, Expected)
        << C.Code;
    if (Expected.isEmpty()) EXPECT_TRUE(Question.isEmpty());
    // Every path, refusals included, must disconnect last.
    EXPECT_EQ(D.MethodNames().back(), "Disconnect");
  }
}

TEST(RegParamsFlowTest, FirmwareThatDoubtsFFD12) {
  // For model 16 with the model parameter false, only these versions are asserted: A.4, an empty
  // version and C.2 make the firmware doubtful for FFD 1.2, while D.1, C.3 and E.3 do not.
  const std::pair<const char*, bool> Cases[] = {
      {"A.4", true}, {"", true}, {"D.1", false}, {"C.3", false}, {"E.3", false}, {"C.2", true}};
  for (const auto& [Version, Doubtful] : Cases) {
    TRecordingDriver D;
    D.Script(M::GetDeviceMetrics, TAnswer(0, {{P::UModel, 16}}));
    D.Script(M::ReadModelParamValue, TAnswer(0, {{P::ModelParamValue, false}}));
    D.Script(M::GetECRStatus, TAnswer(0, {{P::ECRSoftVersion, QString::fromUtf8(Version)}}));
    EXPECT_EQ(FirmwareDoubtsFFD(D, 4), Doubtful) << Version;
  }
  // For FFD 2 the answer is false even with the A.4 firmware and without the model parameter being
  // scripted.
  TRecordingDriver D;
  D.Script(M::GetDeviceMetrics, TAnswer(0, {{P::UModel, 16}}));
  D.Script(M::GetECRStatus, TAnswer(0, {{P::ECRSoftVersion, QStringLiteral("A.4")}}));
  EXPECT_FALSE(FirmwareDoubtsFFD(D, 2));
}

// The job's values are proposed without asking the KKT; without the OFD
// table no server is read.
TEST(OFDParamsFlowTest, WhatIsProposed) {
  TRegParams R;
  R.OFDEnabled = false;
  R.FFD = 2;
  R.OFDName = QStringLiteral("ОФД");
  R.OFDUrl = QStringLiteral("ofd.ru");
  R.OFDINN = QStringLiteral("7707083893");
  R.SenderEmail = QStringLiteral("a@b.ru");
  TRecordingDriver D;
  const TOFDTemplate F = ReadOFDFields(D, R);
  // With the OFD disabled, the driver only disconnects: no table is read.
  EXPECT_THAT(D.MethodNames(), ElementsAre("Disconnect"));
  EXPECT_TRUE(F.OFDServer.isEmpty());
  // The job has no tax office URL, so the default is proposed, while the job's OFD name is passed
  // through unchanged.
  EXPECT_EQ(F.TaxOfficeURL, QString::fromLatin1(kDefaultTaxOfficeURL));
  EXPECT_EQ(F.OFDName, R.OFDName);
}

TEST(OFDParamsFlowTest, OrderOfChecksAndNothingStoredOnARefusal) {
  TOFDTemplate Good;
  Good.OFDServer = QStringLiteral("ofd.example");
  Good.OFDPort = QStringLiteral("7777");
  Good.OFDName = QStringLiteral("ОФД");
  Good.OFDUrl = QStringLiteral("ofd.example");
  Good.INNOFD = QStringLiteral("7707083893");
  Good.TaxOfficeURL = QString::fromLatin1(kDefaultTaxOfficeURL);
  Good.ServerKM = QStringLiteral("km.example");
  Good.PortKM = QStringLiteral("8888");
  Good.SenderEmail = QStringLiteral("a@b.ru");
  struct TCase {
    QString TOFDTemplate::*Field;
    const char* Value;
    const char* Error;
  };
  // Rows follow the order of checks: server, port as an integer, then port range 1 to 65535, name,
  // INN present, tax office URL, KM port, sender e-mail, and only then the INN checksum and its
  // characters. The callback declines whatever it is asked.
  const TCase Cases[] = {
      {&TOFDTemplate::OFDServer, " ", "Введите значение \"Сервер ОФД\"!"},
      {&TOFDTemplate::OFDPort, "x", "\"x\" не является допустимым целым значением"},
      {&TOFDTemplate::OFDPort, "0", "Порт должен быть от 1 до 65535: 0"},
      {&TOFDTemplate::OFDName, "", "Введите значение \"Имя ОФД\"!"},
      {&TOFDTemplate::INNOFD, "", "Введите значение \"ИНН ОФД\"!"},
      {&TOFDTemplate::TaxOfficeURL, "nalog.example", "Исправьте URL налогового органа"},
      {&TOFDTemplate::PortKM, "", "Введите значение \"Порт сервера KM\"!"},
      {&TOFDTemplate::SenderEmail, "a@", "Введен некорректный E-mail отправителя"},
      {&TOFDTemplate::INNOFD, "7707083894", "ИНН ОФД не валидный!"},
      {&TOFDTemplate::INNOFD, "77070838A3", "Ошибка в ИНН ОФД"},
  };
  for (const TCase& C : Cases) {
    TOFDTemplate F = Good;
    F.*C.Field = QString::fromUtf8(C.Value);
    TRegParams R;
    R.OFDEnabled = true;
    R.FFD = 4;
    EXPECT_EQ(ErrorOf([&] { ApplyOFDFields(F, R, [](const QString&) { return false; }); }),
              QString::fromUtf8(C.Error));
    // No refusal may store anything, not even fields checked before the failing one.
    EXPECT_TRUE(R.OFDName.isEmpty() && R.OFDServer.isEmpty());
  }
  TRegParams R;
  R.OFDEnabled = true;
  R.FFD = 4;
  // An empty callback is passed, so this valid set must pass without asking anything; the ports
  // are stored as integers.
  ApplyOFDFields(Good, R, {});
  EXPECT_EQ(R.OFDPort, 7777);
  EXPECT_EQ(R.PortKM, 8888);
  EXPECT_EQ(R.OFDINN, Good.INNOFD);
}

// A re-registration proposes the registered work modes and tax systems
// while the job has none, and only boxes the FFD version offers.
TEST(RegParamsFlowTest, WorkModesOfARegisteredKKT) {
  TRegParams R;
  R.FirstTime = false;
  R.FFD = 2;
  R.OFDEnabled = true;
  TRecordingDriver D;
  // Every table read answers 0xFF as its integer and "A-77" as its string.
  D.ScriptDefault(M::ReadTable, TAnswer(0, {{P::ValueOfFieldInteger, 0xFF},
                                            {P::ValueOfFieldString, QStringLiteral("A-77")}}));
  D.ScriptDefault(M::GetDeviceMetrics, TAnswer(0, {{P::UModel, 16}}));
  // The registered work mode and tax type are both 0xFF, so the expectations below show what the
  // proposal keeps of them at FFD 2.
  D.Script(M::FNGetFiscalizationResult, TAnswer(0, {{P::WorkMode, 0xFF}, {P::TaxType, 0xFF}}));
  const TWorkModeProposal W = ReadWorkModes(D, R);
  EXPECT_EQ(W.TaxSystem, 0x37);
  EXPECT_EQ(W.WorkMode, 0x3F);    // no FFD 1.2 modes
  EXPECT_EQ(W.WorkModeEx, 0x0F);  // likewise
  EXPECT_EQ(W.Agent, 0x7F);       // FFD 1.05 offers the agents
  EXPECT_TRUE(W.HasAutomatNumber);
  EXPECT_EQ(W.AutomatNumber, QStringLiteral("A-77"));
  EXPECT_EQ(D.MethodNames().back(), "Disconnect");

  // The job's own choice wins over the registered one.
  R.TaxSystem = 2;
  R.WorkMode = 1;
  TRecordingDriver K;
  // Model 19 is scripted, so no automat number is proposed; the job's nonzero tax system and work
  // mode replace the registered ones.
  K.ScriptDefault(M::GetDeviceMetrics, TAnswer(0, {{P::UModel, 19}}));
  K.Script(M::FNGetFiscalizationResult, TAnswer(0, {{P::WorkMode, 0xFF}, {P::TaxType, 0xFF}}));
  const TWorkModeProposal Own = ReadWorkModes(K, R);
  EXPECT_EQ(Own.TaxSystem, 2);
  EXPECT_EQ(Own.WorkMode, 1);
  EXPECT_FALSE(Own.HasAutomatNumber);  // model 19
}

}  // namespace
