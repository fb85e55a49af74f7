// The record of a fiscal step whose outcome is unknown, against the
// recording driver: written before the report is begun and never when the
// step cannot be recorded, cleared when the device refused, its file read
// strictly; a failed begin cancelled; the job choice's model-parameter read.

#include "kestrel/framework/FiscalGuard.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <algorithm>

#include "kestrel/framework/JobChoice.h"
#include "kestrel/pages/FiscalFlow.h"
#include "tests/kestrel/ErrorOf.h"
#include "tests/support/RecordingDriver.h"
#include "tests/support/TempDir.h"

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using TAnswer = TRecordingDriver::TAnswer;
using P = TPropertyId;
using M = TMethodId;

namespace {

int CountOf(const TRecordingDriver& D, const char* Method) {
  const std::vector<std::string> Names = D.MethodNames();
  return static_cast<int>(std::count(Names.begin(), Names.end(), Method));
}

class FiscalGuardTest : public ::testing::Test {
 protected:
  FiscalGuardTest() : FGuard(QString::fromStdString((FDir.path() / "pending").string())) {
    FParams.FirstTime = true;
    FParams.KKTSerial = QStringLiteral("0001234567 ");
    FParams.FNSerial = QStringLiteral("9999078900001234");
    FParams.INN = QStringLiteral("7707083893");
    FParams.FFD = 2;
    FParams.TaxSystem = 1;
    FParams.WorkMode = 0;
    FParams.WorkModeEx = 0;
    FParams.Agent = 0;
  }
  TRegistrationOutcome Register(const QString& Run = QStringLiteral("run-1")) {
    TKKTRegistration Registration(FDriver, FParams);
    Registration.SetBusyRetry(3, 0);
    Registration.SetGuard(&FGuard, Run);
    return Registration.RegisterKKT();
  }
  TempDir FDir;
  TFiscalGuard FGuard;
  TRecordingDriver FDriver;
  TRegParams FParams;
};

TEST_F(FiscalGuardTest, TheRecordIsWrittenBeforeTheReportAndStaysUntilTheReadBack) {
  FDriver.Script(M::FNGetFiscalizationResult, TAnswer(0, {{P::DocumentNumber, 4}}));
  ASSERT_EQ(Register(), TRegistrationOutcome::Registered);
  const auto Step = FGuard.Find(FParams.KKTSerial, FParams.FNSerial);
  ASSERT_TRUE(Step.has_value());
  EXPECT_EQ(Step->KKTSerial, QStringLiteral("0001234567"));
  EXPECT_EQ(Step->FNSerial, FParams.FNSerial);
  EXPECT_EQ(Step->JobRunId, QStringLiteral("run-1"));
  EXPECT_EQ(Step->LastRegistration, 4);
  EXPECT_EQ(Step->ReportType, 0);
}

// A begin that fails (the device may have opened the document) is cancelled
// as every later failure is; the device refused, so the record goes.
TEST_F(FiscalGuardTest, AFailedBeginIsCancelledAndClearsTheRecord) {
  FDriver.Script(M::FNBeginRegistrationReport, TAnswer(2, {}, QStringLiteral("Неверное состояние ФН")));
  EXPECT_EQ(ErrorOf([&] { Register(); }), QStringLiteral("Ошибка 2, Неверное состояние ФН"));
  EXPECT_EQ(CountOf(FDriver, "FNCancelDocument"), 1);
  EXPECT_EQ(CountOf(FDriver, "FNBuildRegistrationReport"), 0);
  EXPECT_EQ(FDriver.MethodNames().back(), "Disconnect");
  EXPECT_TRUE(FGuard.All().empty());
}

// A step that cannot be recorded is not begun.
TEST_F(FiscalGuardTest, AStepThatCannotBeRecordedIsNotBegun) {
  TKKTRegistration Registration(FDriver, FParams);
  const TFiscalGuard Nowhere(QStringLiteral("/proc/varkon-no-such-folder/pending"));
  Registration.SetGuard(&Nowhere, QStringLiteral("run-1"));
  EXPECT_THAT(ErrorOf([&] { Registration.RegisterKKT(); }).toStdString(),
              HasSubstr("Регистрация не начата."));
  EXPECT_EQ(CountOf(FDriver, "FNBeginRegistrationReport"), 0);
  EXPECT_EQ(FDriver.MethodNames().back(), "Disconnect");
}

// The record of this run found with a registration made since: that is this
// run's outcome (nothing new is begun); without one, the record goes and the
// registration is made.
TEST_F(FiscalGuardTest, ARecordIsResolvedOnTheDeviceFirst) {
  TPendingFiscalStep Step;
  Step.KKTSerial = FParams.KKTSerial;
  Step.FNSerial = FParams.FNSerial;
  Step.JobRunId = QStringLiteral("run-1");
  Step.LastRegistration = 4;
  Step.Started = QDateTime(QDate(2026, 1, 15), QTime(10, 0));
  FGuard.Write(Step);
  FDriver.Script(M::FNGetFiscalizationResult, TAnswer(0, {{P::DocumentNumber, 5}}));
  EXPECT_EQ(Register(), TRegistrationOutcome::FoundRegistered);
  EXPECT_EQ(CountOf(FDriver, "FNBeginRegistrationReport"), 0);

  FDriver.ForgetCalls();
  FDriver.Script(M::FNGetFiscalizationResult, TAnswer(0, {{P::DocumentNumber, 4}}));
  FDriver.Script(M::FNGetFiscalizationResult, TAnswer(0, {{P::DocumentNumber, 4}}));
  EXPECT_EQ(Register(), TRegistrationOutcome::Registered);
  EXPECT_EQ(CountOf(FDriver, "FNBeginRegistrationReport"), 1);
  // The new attempt's own record.
  ASSERT_TRUE(FGuard.Find(FParams.KKTSerial, FParams.FNSerial).has_value());

  // The device cannot be asked: nothing is begun and the record stays.
  FDriver.ForgetCalls();
  FDriver.Script(M::FNGetFiscalizationResult, TAnswer(-1, {}, QStringLiteral("Нет связи")));
  EXPECT_EQ(ErrorOf([&] { Register(); }), QStringLiteral("Ошибка -1, Нет связи"));
  EXPECT_EQ(CountOf(FDriver, "FNBeginRegistrationReport"), 0);
  EXPECT_TRUE(FGuard.Find(FParams.KKTSerial, FParams.FNSerial).has_value());
}

TEST(PendingStepTextTest, ReadsWhatItWritesAndRefusesDamage) {
  TPendingFiscalStep Step;
  Step.KKTSerial = QStringLiteral("0001234567");
  Step.FNSerial = QStringLiteral("9999078900001234");
  Step.JobRunId = QStringLiteral("run");
  Step.ReportType = 1;
  Step.LastRegistration = 7;
  Step.Started = QDateTime(QDate(2026, 1, 15), QTime(10, 0, 5));
  const TPendingFiscalStep Back = ParsePendingStep(PendingStepBytes(Step));
  EXPECT_EQ(Back.KKTSerial, Step.KKTSerial);
  EXPECT_EQ(Back.FNSerial, Step.FNSerial);
  EXPECT_EQ(Back.JobRunId, Step.JobRunId);
  EXPECT_EQ(Back.ReportType, 1);
  EXPECT_EQ(Back.LastRegistration, 7);
  EXPECT_EQ(Back.Started, Step.Started);

  const char* const Damaged[] = {
      "",
      "[1, 2]",
      "{\"kktSerial\": \"1\"",
      R"({"kktSerial": "1", "fnSerial": "2", "jobRun": "r", "reportType": 3, "lastRegistration": 1, "started": "2026-01-15T10:00:00"})",
      R"({"kktSerial": "1", "fnSerial": "2", "jobRun": "r", "reportType": 0, "lastRegistration": -1, "started": "2026-01-15T10:00:00"})",
      R"({"kktSerial": "1", "fnSerial": "2", "jobRun": "r", "reportType": 0, "lastRegistration": 1.5, "started": "2026-01-15T10:00:00"})",
      R"({"kktSerial": "", "fnSerial": "2", "jobRun": "r", "reportType": 0, "lastRegistration": 1, "started": "2026-01-15T10:00:00"})",
      R"({"kktSerial": "1", "fnSerial": 2, "jobRun": "r", "reportType": 0, "lastRegistration": 1, "started": "2026-01-15T10:00:00"})",
      R"({"kktSerial": "1", "fnSerial": "2", "jobRun": "r", "reportType": 0, "lastRegistration": 1, "started": "вчера"})",
  };
  for (const char* Text : Damaged)
    EXPECT_NE(ErrorOf([Text] { ParsePendingStep(QByteArray(Text)); }), QStringLiteral("<no error>")) << Text;
}

// A damaged record is named to the operator and left for them; the others
// are resolved.
TEST(PendingStepFileTest, ADamagedFileIsNamedAndLeft) {
  TempDir Dir;
  const TFiscalGuard Guard(QString::fromStdString((Dir.path() / "pending").string()));
  QDir().mkpath(Guard.Folder());
  QFile Bad(QDir(Guard.Folder()).filePath(QStringLiteral("x_y.json")));
  ASSERT_TRUE(Bad.open(QIODevice::WriteOnly));
  Bad.write("{ not json");
  Bad.close();
  TRecordingDriver D;
  const QStringList Told = ResolvePendingStepsOfKKT(D, Guard);
  ASSERT_EQ(Told.size(), 1);
  EXPECT_THAT(Told[0].toStdString(), HasSubstr("x_y.json поврежден"));
  EXPECT_TRUE(D.MethodNames().empty());
  EXPECT_TRUE(QFile::exists(Bad.fileName()));
}

// The job choice reads model parameter 73 and, without records, nothing else.
TEST(JobChoiceTest, TheModelParameterAndNothingMore) {
  TempDir Dir;
  const TFiscalGuard Guard(QString::fromStdString((Dir.path() / "pending").string()));
  for (const int Value : {0, 1}) {
    TRecordingDriver D;
    D.Script(M::ReadModelParamValue, TAnswer(0, {{P::ModelParamValue, Value}}));
    EXPECT_EQ(ReadJobChoice(D, Guard).OFDEnabled, Value > 0);
    EXPECT_THAT(D.MethodNames(), ElementsAre("ReadModelParamValue", "Disconnect"));
    EXPECT_EQ(D.Calls()[0].Setting(P::ModelParamNumber), 73);
  }
  TRecordingDriver D;
  D.Script(M::ReadModelParamValue, TAnswer(3, {}, QStringLiteral("Нет параметра")));
  EXPECT_EQ(ErrorOf([&] { ReadJobChoice(D, Guard); }), QStringLiteral("Ошибка 3, Нет параметра"));
  EXPECT_EQ(D.MethodNames().back(), "Disconnect");

  // A record of this KKT's present FN is resolved and told; another KKT's stays.
  TPendingFiscalStep Mine, Other;
  Mine.KKTSerial = QStringLiteral("0001234567");
  Mine.FNSerial = QStringLiteral("9999078900001234");
  Mine.LastRegistration = 2;
  Mine.Started = QDateTime(QDate(2026, 1, 15), QTime(10, 0));
  Other = Mine;
  Other.KKTSerial = QStringLiteral("0007654321");
  Guard.Write(Mine);
  Guard.Write(Other);
  TRecordingDriver K;
  K.Script(M::ReadModelParamValue, TAnswer(0, {{P::ModelParamValue, 1}}));
  K.Script(M::ReadSerialNumber, TAnswer(0, {{P::SerialNumber, Mine.KKTSerial}}));
  K.Script(M::FNGetSerial, TAnswer(0, {{P::SerialNumber, Mine.FNSerial}}));
  K.Script(M::FNGetFiscalizationResult, TAnswer(0, {{P::DocumentNumber, 3}}));
  const TJobChoice Choice = ReadJobChoice(K, Guard);
  ASSERT_EQ(Choice.Told.size(), 1);
  EXPECT_THAT(Choice.Told[0].toStdString(), HasSubstr("была выполнена: отчет о регистрации № 3"));
  EXPECT_FALSE(Guard.Find(Mine.KKTSerial, Mine.FNSerial).has_value());
  EXPECT_TRUE(Guard.Find(Other.KKTSerial, Other.FNSerial).has_value());
  EXPECT_EQ(K.MethodNames().back(), "Disconnect");
}

}  // namespace
