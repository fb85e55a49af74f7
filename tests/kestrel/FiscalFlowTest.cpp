// The fiscal flow's driver call sequences against the recording driver: the
// status decision, the registration's exact calls, its failures and retries,
// the read-back, the reports and the closing of the FN archive.

#include "kestrel/pages/FiscalFlow.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/kestrel/ErrorOf.h"
#include "tests/support/RecordingDriver.h"

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using TAnswer = TRecordingDriver::TAnswer;
using P = TPropertyId;
using M = TMethodId;

namespace {

// The calls as steps: "W 18.1.7 text" for a table write (logical tables by
// the model parameter read for them), else the method's name. The reads of
// model parameters, field structures and device metrics that the table
// operations make are left out.
std::vector<std::string> Steps(const TRecordingDriver& D) {
  std::vector<std::string> Out;
  // The logical table named by the last model parameter read. It relabels the next WriteTable and
  // is reset after it.
  int Logical = 0;
  // The cell as the driver's properties hold it: settings are recorded with
  // the call that follows them.
  int Table = 0, Row = 0, Field = 0;
  QString Value;
  for (const auto& C : D.Calls()) {
    for (const auto& S : C.Settings) {
      if (S.Property == P::TableNumber) Table = S.Value.toInt();
      if (S.Property == P::RowNumber) Row = S.Value.toInt();
      if (S.Property == P::FieldNumber) Field = S.Value.toInt();
      // Text and integer values share one slot, so a step shows both the same way, e.g. "W 19.1.2
      // 7777".
      if (S.Property == P::ValueOfFieldString || S.Property == P::ValueOfFieldInteger)
        Value = S.Value.toString();
    }
    switch (C.Method) {
      case M::ReadModelParamValue: {
        const int Param = C.Setting(P::ModelParamNumber).toInt();
        // Parameters 72, 73 and 75 map to logical tables 18, 19 and 24, matching TableNumberOf.
        // Any other parameter leaves the physical table number in use.
        Logical = Param == 72 ? 18 : Param == 73 ? 19 : Param == 75 ? 24 : 0;
        break;
      }
      case M::GetFieldStruct:
      case M::GetDeviceMetrics:
        break;
      case M::WriteTable:
        Out.push_back(QStringLiteral("W %1.%2.%3 %4")
                          .arg(Logical ? Logical : Table)
                          .arg(Row)
                          .arg(Field)
                          .arg(Value)
                          .toStdString());
        // Reset so a later write to a physical table is not shown under the previous logical one.
        Logical = 0;
        break;
      default:
        Out.push_back(MethodName(C.Method));
    }
  }
  return Out;
}

// The value last set for a property before the first call of Method.
QVariant SetBefore(const TRecordingDriver& D, M Method, P Property) {
  QVariant Value;
  for (const auto& C : D.Calls()) {
    // The setting is taken before the method is compared, so a value recorded with the call itself
    // counts. A method never called gives an invalid QVariant.
    if (C.HasSetting(Property)) Value = C.Setting(Property);
    if (C.Method == Method) return Value;
  }
  return QVariant();
}

// Number of recorded calls of one method.
int Count(const TRecordingDriver& D, M Method) {
  int N = 0;
  for (const auto& C : D.Calls()) N += C.Method == Method;
  return N;
}

TEST(ClockDifferenceTest, MinutesFromSixtySecondsOn) {
  // Under 60 seconds only seconds are shown, with a leading space. From 60 on, whole minutes and
  // seconds: 125 gives "2 мин. 5 сек." and 3600 gives "60 мин. 0 сек.". The sign is dropped, and 0
  // has its own text.
  const std::pair<qint64, const char*> Cases[] = {
      {0, "время совпадает"}, {5, " 5 сек."},         {59, " 59 сек."},
      {60, "1 мин. 0 сек."},  {125, "2 мин. 5 сек."}, {-125, "2 мин. 5 сек."},
      {3600, "60 мин. 0 сек."}};
  for (const auto& [Seconds, Text] : Cases)
    EXPECT_EQ(ClockDifferenceText(Seconds), QString::fromUtf8(Text)) << Seconds;
}

TEST(StatusDecisionTest, ShiftAndOFDQueueDecideNext) {
  const QDateTime T(QDate(2026, 1, 15), QTime(10, 0));
  struct TCase {
    int Mode, Count;
    bool Next, Red, Skip, Refresh, CloseShift, Disconnect;
    const char* Status;
  };
  // Columns follow TCase. Mode 4 with an empty queue allows Next and disconnects. Mode 4 with 3
  // unsent keeps the link and offers skip and refresh. Mode 2 offers closing the shift and
  // disconnects. Mode 8 shows the shift text despite 2 unsent and offers both refresh and closing.
  const TCase Cases[] = {
      {4, 0, true, false, false, false, false, true,
       "Смена закрыта. Все сообщения отправлены в ОФД.\nНажмите \"Далее\" для продолжения"},
      {4, 3, false, true, true, true, false, false,
       "Внимание! Есть неотправленные сообщения для ОФД (3 шт.)\nПродолжение невозможно"},
      {2, 0, false, true, false, false, true, true,
       "Внимание! Смена не закрыта.\nПродолжение невозможно"},
      {8, 2, false, true, false, true, true, false,
       "Внимание! Смена не закрыта.\nПродолжение невозможно"},
  };
  for (const TCase& C : Cases) {
    // The decision takes the mode, the queue length, the KKT clock and the PC clock. Here the PC
    // is 125 s ahead, which gives the "2 мин. 5 сек." below.
    const TStatusDecision D = DecideStatus({C.Mode, C.Count, T, T.addSecs(125)});
    EXPECT_EQ(D.Status, QString::fromUtf8(C.Status)) << C.Mode << " " << C.Count;
    EXPECT_EQ(D.NextEnabled, C.Next) << C.Mode << " " << C.Count;
    EXPECT_EQ(D.StatusRed, C.Red);
    EXPECT_EQ(D.SkipVisible, C.Skip);
    EXPECT_EQ(D.RefreshEnabled, C.Refresh);
    EXPECT_EQ(D.CloseShiftEnabled, C.CloseShift);
    EXPECT_EQ(D.Disconnect, C.Disconnect);
    EXPECT_EQ(D.ClockDifference, QStringLiteral("2 мин. 5 сек."));
    EXPECT_FALSE(D.ClocksMatch);
    // Clocks are shown as dd.MM.yyyy hh:mm:ss.
    EXPECT_EQ(D.KKTClock, QStringLiteral("15.01.2026 10:00:00"));
    EXPECT_EQ(D.PCClock, QStringLiteral("15.01.2026 10:02:05"));
  }
  EXPECT_TRUE(DecideStatus({4, 0, T, T}).ClocksMatch);
}

TEST(StatusCheckTest, UpdateRunsTheExchangeAndLeaveSuspendsItAgain) {
  TRecordingDriver D;
  // Preset suspended so that Update's setting of false shows it lifts the suspension.
  D.Preset(P::OFDExchangeSuspended, true);
  D.Script(M::GetECRStatus, TAnswer(0, {{P::ECRMode, 4},
                                        {P::Date, QDate(2026, 1, 15)},
                                        {P::Time, QTime(10, 0, 0)}}));
  D.Script(M::FNGetInfoExchangeStatus, TAnswer(0, {{P::MessageCount, 3}}));
  // The injected PC clock equals the KKT time, so ClocksMatch holds.
  TStatusCheck Check(D, [] { return QDateTime(QDate(2026, 1, 15), QTime(10, 0, 0)); });
  const TStatusDecision S = Check.Update();
  EXPECT_FALSE(S.NextEnabled);
  EXPECT_TRUE(S.SkipVisible);
  EXPECT_TRUE(S.ClocksMatch);
  // The documents are sent while the page is shown: no suspension, no disconnection.
  EXPECT_THAT(D.MethodNames(), ElementsAre("GetECRStatus", "FNGetInfoExchangeStatus"));
  // The suspension is lifted with the exchange query, which is the second call.
  EXPECT_EQ(D.Calls()[1].Setting(P::OFDExchangeSuspended), QVariant(false));
  EXPECT_FALSE(D.OFDExchangeSuspended());
  // Leave suspends the exchange again and disconnects, after Update left the link open with 3
  // unsent.
  Check.Leave();
  EXPECT_TRUE(D.OFDExchangeSuspended());
  EXPECT_EQ(D.MethodNames().back(), "Disconnect");
}

TEST(StatusCheckTest, AFailingQueryDisconnectsAndFails) {
  for (M Failing : {M::GetECRStatus, M::FNGetInfoExchangeStatus}) {
    TRecordingDriver D;
    D.Script(Failing, TAnswer(-1, {}, QStringLiteral("Нет связи")));
    TStatusCheck Check(D);
    EXPECT_EQ(ErrorOf([&] { Check.Update(); }), QStringLiteral("Ошибка -1, Нет связи"));
    // Whichever of the two queries fails, its error propagates and Disconnect is the last call.
    EXPECT_EQ(D.MethodNames().back(), "Disconnect");
  }
}

TEST(StatusCheckTest, CloseShiftCancelsAnOpenReceiptFirst) {
  TRecordingDriver D;
  // Mode 8 on the first status makes CloseShift cancel the receipt before the report. The second
  // answer, mode 4, feeds the status check run afterwards and gives NextEnabled.
  D.Script(M::GetECRStatus, TAnswer(0, {{P::ECRMode, 8}}));
  D.Script(M::GetECRStatus, TAnswer(0, {{P::ECRMode, 4}}));
  TStatusCheck Check(D);
  const TStatusDecision S = Check.CloseShift();
  EXPECT_TRUE(S.NextEnabled);
  EXPECT_THAT(D.MethodNames(),
              ElementsAre("GetECRStatus", "SysAdminCancelCheck", "WaitForPrinting",
                          "PrintReportWithCleaning", "WaitForPrinting", "Disconnect",
                          "GetECRStatus", "FNGetInfoExchangeStatus", "Disconnect"));
}

TEST(StatusCheckTest, SyncClockTakesOneReadingOfTheClock) {
  // The clock passes midnight between two readings: the date and the time
  // written are from the same one.
  TRecordingDriver D;
  D.ScriptDefault(M::GetECRStatus, TAnswer(0, {{P::ECRMode, 4}}));
  std::vector<QDateTime> Clock{QDateTime(QDate(2026, 1, 15), QTime(23, 59, 59, 999)),
                               QDateTime(QDate(2026, 1, 16), QTime(0, 0, 0, 1))};
  std::size_t Reads = 0;
  // Each call returns the next entry, clamped to the last. Only the first reading, before
  // midnight, reaches SetDate and SetTime.
  TStatusCheck Check(D, [&] { return Clock[std::min(Reads++, Clock.size() - 1)]; });
  Check.SyncClock();
  EXPECT_THAT(D.MethodNames(), ElementsAre("SetDate", "ConfirmDate", "SetTime", "GetECRStatus",
                                           "FNGetInfoExchangeStatus", "Disconnect"));
  EXPECT_EQ(D.Calls()[0].Setting(P::Date).toDate(), QDate(2026, 1, 15));
  EXPECT_EQ(SetBefore(D, M::SetTime, P::Time).toTime(), QTime(23, 59, 59, 999));
}

// Parameters of a first registration with the OFD on. Tests change single fields from here.
TRegParams Registration() {
  TRegParams R;
  R.FirstTime = true;
  R.OFDEnabled = true;
  R.INN = QStringLiteral("7707083893");
  R.RNM = QStringLiteral("0000000001020223");
  R.User = QStringLiteral("ООО Ромашка");
  R.Cashier = QStringLiteral("Кассир");
  R.Address = QStringLiteral("Москва");
  R.OFDName = QStringLiteral("ОФД");
  R.OFDUrl = QStringLiteral("ofd.ru");
  R.OFDINN = QStringLiteral("500100732259");
  R.TaxOfficeURL = QStringLiteral("nalog.ru");
  R.PayPlace = QStringLiteral("Зал");
  R.SenderEmail = QStringLiteral("a@b.ru");
  R.TaxSystem = 1;
  R.Agent = 5;
  R.WorkMode = 0x04;  // automatic
  R.WorkModeEx = 0x01;
  R.AutomatNumber = QStringLiteral("A-1");
  R.FFD = 2;
  R.OFDServer = QStringLiteral("ofd.example");
  R.OFDPort = 7777;
  R.CashierINN = QStringLiteral("500100732259");
  // Only the top bit is set; the writes show it as 2147483648.
  R.ReasonCodesEx = 0x80000000u;
  return R;
}

TEST(RegisterKKTTest, RegistrationWritesTheTablesInOrderAndBuildsTheReport) {
  TRecordingDriver D;
  D.Preset(P::Timeout, 3000);
  // A code 2 answer to the check before writing lets the registration go on.
  D.Script(M::FNGetFiscalizationResult, TAnswer(2, {}, QStringLiteral("Нет данных")));
  const TRegParams R = Registration();
  TKKTRegistration Reg(D, R);
  EXPECT_EQ(Reg.RegisterKKT(), TRegistrationOutcome::Registered);
  // The version writes to table 17 come first, then logical tables 18, 24 and 19. After them come
  // the result check, the report with tag 1203, the build and Disconnect.
  EXPECT_THAT(Steps(D), ElementsAre("W 17.1.17 2", "W 17.1.3 2", "W 18.1.7 ООО Ромашка",
                                    "W 18.1.8 Кассир", "W 18.1.9 Москва", "W 18.1.10 ОФД",
                                    "W 18.1.11 ofd.ru", "W 18.1.12 500100732259",
                                    "W 18.1.13 nalog.ru", "W 18.1.14 Зал", "W 18.1.15 a@b.ru",
                                    "W 18.1.16 5", "W 18.1.21 1", "W 24.1.1 A-1",
                                    "W 19.1.1 ofd.example", "W 19.1.2 7777",
                                    "FNGetFiscalizationResult", "FNBeginRegistrationReport",
                                    "FNSendTag", "WaitForPrinting", "FNBuildRegistrationReport",
                                    "Disconnect"));
  EXPECT_EQ(SetBefore(D, M::FNBeginRegistrationReport, P::ReportTypeInt), 0);
  EXPECT_EQ(SetBefore(D, M::FNSendTag, P::TagNumber), 1203);
  EXPECT_EQ(SetBefore(D, M::FNSendTag, P::TagValueStr), R.CashierINN);
  EXPECT_EQ(SetBefore(D, M::FNSendTag, P::TagType), 7);
  // The build takes INN, RNM, tax system and work mode from the parameters: TaxSystem 1 and
  // WorkMode 4 arrive as set.
  EXPECT_EQ(SetBefore(D, M::FNBuildRegistrationReport, P::INN), R.INN);
  EXPECT_EQ(SetBefore(D, M::FNBuildRegistrationReport, P::KKTRegistrationNumber), R.RNM);
  EXPECT_EQ(SetBefore(D, M::FNBuildRegistrationReport, P::TaxType), 1);
  EXPECT_EQ(SetBefore(D, M::FNBuildRegistrationReport, P::WorkMode), 4);
  // A first registration, with no reason code in the parameters, sends kUnset.
  EXPECT_EQ(SetBefore(D, M::FNBuildRegistrationReport, P::RegistrationReasonCode), kUnset);
  // At least 10 s for the report, and the operator's own value afterwards.
  EXPECT_EQ(SetBefore(D, M::FNBuildRegistrationReport, P::Timeout), 10000);
  EXPECT_EQ(D.Timeout(), 3000);
}

TEST(RegisterKKTTest, TheJobAndTheLayoutChooseTheReport) {
  struct TCase {
    bool FirstTime, NewFN, Alt;
    int FFD;
    int ReportType;
    const char* Build;
    std::vector<std::string> Middle;  // the steps between the begin and the build
  };
  // Report type is 0 for a first registration, 1 for a new FN and 2 otherwise. On the alternative
  // layout a new FN uses the reregistration build, and every alternative case sends two tags.
  // ReasonCodesEx goes to field 22 of table 18 for FFD 4 on the standard layout, or of table 13
  // for FFD 3 on the alternative one, before the wait.
  const TCase Cases[] = {
      {false, true, false, 2, 1, "FNBuildRegistrationReport", {"FNSendTag", "WaitForPrinting"}},
      {false, true, true, 2, 1, "FNBuildReregistrationReport",
       {"FNSendTag", "FNSendTag", "WaitForPrinting"}},
      {false, false, false, 2, 2, "FNBuildReregistrationReport", {"FNSendTag", "WaitForPrinting"}},
      {false, false, false, 4, 2, "FNBuildReregistrationReport",
       {"FNSendTag", "W 18.1.22 2147483648", "WaitForPrinting"}},
      {false, false, true, 3, 2, "FNBuildReregistrationReport",
       {"FNSendTag", "W 13.1.22 2147483648", "WaitForPrinting"}},
      {true, false, true, 2, 0, "FNBuildRegistrationReport",
       {"FNSendTag", "FNSendTag", "WaitForPrinting"}},
  };
  for (const TCase& C : Cases) {
    TRecordingDriver D;
    // Without this answer the layout read gives the standard layout, as the cases with Alt false
    // expect.
    if (C.Alt)
      D.Script(M::ReadModelParamValue, TAnswer(0, {{P::ModelParamValue, QVariant(true)}}));
    TRegParams R = Registration();
    R.FirstTime = C.FirstTime;
    R.NewFN = C.NewFN;
    R.FFD = C.FFD;
    // Set to 3 so the check below can tell the parameter's code from the 1 forced for a new FN.
    R.ReasonCode = 3;
    TKKTRegistration Reg(D, R);
    Reg.RegisterKKT();
    const auto S = Steps(D);
    const auto Begin = std::find(S.begin(), S.end(), "FNBeginRegistrationReport");
    ASSERT_NE(Begin, S.end());
    std::vector<std::string> Rest(Begin + 1, S.end());
    std::vector<std::string> Expected = C.Middle;
    Expected.push_back(C.Build);
    Expected.push_back("Disconnect");
    EXPECT_THAT(Rest, ElementsAreArray(Expected)) << C.FirstTime << C.NewFN << C.Alt << C.FFD;
    EXPECT_EQ(SetBefore(D, M::FNBeginRegistrationReport, P::ReportTypeInt), C.ReportType);
    // Only one of the two builds runs, so the reason code is read from whichever one recorded it.
    EXPECT_EQ(SetBefore(D, TMethodId::FNBuildRegistrationReport, P::RegistrationReasonCode)
                      .isValid()
                  ? SetBefore(D, M::FNBuildRegistrationReport, P::RegistrationReasonCode)
                  : SetBefore(D, M::FNBuildReregistrationReport, P::RegistrationReasonCode),
              C.NewFN ? 1 : 3);
    // The alternative layout switches table 10's field 32 on and keeps the
    // extended modes in table 13.
    if (C.Alt) {
      EXPECT_EQ(S.front(), "W 10.1.32 1");
      EXPECT_NE(std::find(S.begin(), S.end(), "W 13.1.21 1"), S.end());
    }
  }
}

TEST(RegisterKKTTest, AFailedBuildCancelsOnceAndRestoresTheTimeout) {
  TRecordingDriver D;
  D.Preset(P::Timeout, 20000);
  // Code 2 on the build is an answer, not a lost link, so OutcomeUnknown stays false below.
  D.Script(M::FNBuildRegistrationReport, TAnswer(2, {}, QStringLiteral("Неверное состояние ФН")));
  TRegParams R = Registration();
  R.CashierINN.clear();  // no tag 1203
  R.FFD = 4;
  TKKTRegistration Reg(D, R);
  EXPECT_EQ(ErrorOf([&] { Reg.RegisterKKT(); }), QStringLiteral("Ошибка 2, Неверное состояние ФН"));
  const auto S = Steps(D);
  EXPECT_THAT(std::vector<std::string>(S.end() - 5, S.end()),
              ElementsAre("FNBeginRegistrationReport", "WaitForPrinting",
                          "FNBuildRegistrationReport", "FNCancelDocument", "Disconnect"));
  EXPECT_EQ(Count(D, M::FNCancelDocument), 1);
  EXPECT_EQ(Count(D, M::FNSendTag), 0);
  // 20000 is already above the 10 s minimum, so it is sent unchanged and kept.
  EXPECT_EQ(SetBefore(D, M::FNBuildRegistrationReport, P::Timeout), 20000);
  EXPECT_EQ(D.Timeout(), 20000);
  EXPECT_FALSE(Reg.OutcomeUnknown());

  // A failing begin may have opened the document all the same: it is
  // cancelled once too, and nothing is built.
  TRecordingDriver B;
  B.Preset(P::Timeout, 3000);
  B.Script(M::FNBeginRegistrationReport, TAnswer(2, {}, QStringLiteral("x")));
  TKKTRegistration RegB(B, R);
  EXPECT_EQ(ErrorOf([&] { RegB.RegisterKKT(); }), QStringLiteral("Ошибка 2, x"));
  EXPECT_EQ(Count(B, M::FNCancelDocument), 1);
  EXPECT_EQ(Count(B, M::FNBuildRegistrationReport), 0);
  EXPECT_EQ(B.Timeout(), 3000);
  EXPECT_EQ(B.MethodNames().back(), "Disconnect");
}

TEST(RegisterKKTTest, BusyRetriesAreBounded) {
  TRecordingDriver D;
  // Every begin answers 80, so the five attempts set by SetBusyRetry run out and the last error is
  // thrown.
  D.ScriptDefault(M::FNBeginRegistrationReport, TAnswer(80, {}, QStringLiteral("Идет печать")));
  const TRegParams R = Registration();
  TKKTRegistration Reg(D, R);
  Reg.SetBusyRetry(5, 0);
  EXPECT_EQ(ErrorOf([&] { Reg.RegisterKKT(); }), QStringLiteral("Ошибка 80, Идет печать"));
  EXPECT_EQ(Count(D, M::FNBeginRegistrationReport), 5);

  TRecordingDriver B;
  // The build answers 75, 80, 75 and then succeeds, so both codes are retried: four builds and no
  // cancel.
  for (int I = 0; I < 3; ++I) B.Script(M::FNBuildRegistrationReport, TAnswer(I % 2 ? 80 : 75));
  TKKTRegistration RegB(B, R);
  RegB.SetBusyRetry(5, 0);
  EXPECT_EQ(RegB.RegisterKKT(), TRegistrationOutcome::Registered);
  EXPECT_EQ(Count(B, M::FNBuildRegistrationReport), 4);
  EXPECT_EQ(Count(B, M::FNCancelDocument), 0);
}

TEST(RegisterKKTTest, ALostAnswerIsCheckedBeforeRegisteringAgain) {
  const TRegParams R = Registration();
  const TAnswer NoData(2, {}, QStringLiteral("Нет данных"));
  const TAnswer Lost(-1, {}, QStringLiteral("Нет связи"));
  // A code 0 answer with a document number shows that a registration exists.
  const TAnswer Found(0, {{P::DocumentNumber, 1}});

  // The link comes back at once: the device registered, nothing more is done.
  {
    TRecordingDriver D;
    D.Script(M::FNGetFiscalizationResult, NoData);
    // The first answer is for the check before writing. The second is for the check after the lost
    // build and its cancel, which finds the registration.
    D.Script(M::FNGetFiscalizationResult, Found);
    D.Script(M::FNBuildRegistrationReport, Lost);
    TKKTRegistration Reg(D, R);
    EXPECT_EQ(Reg.RegisterKKT(), TRegistrationOutcome::FoundRegistered);
    EXPECT_EQ(Count(D, M::FNCancelDocument), 1);
    EXPECT_EQ(Count(D, M::FNBuildRegistrationReport), 1);
  }
  // The link stays away: the failure is reported, and the next attempt asks
  // first; a registration found is not made again.
  {
    TRecordingDriver D;
    D.Script(M::FNGetFiscalizationResult, NoData);
    D.Script(M::FNBuildRegistrationReport, Lost);
    // The cancel and the check after it are lost too, so the outcome stays unknown and the error
    // is thrown.
    D.Script(M::FNCancelDocument, Lost);
    D.Script(M::FNGetFiscalizationResult, Lost);
    TKKTRegistration Reg(D, R);
    EXPECT_EQ(ErrorOf([&] { Reg.RegisterKKT(); }), QStringLiteral("Ошибка -1, Нет связи"));
    // With the outcome unknown, the next attempt must find out before writing anything.
    EXPECT_TRUE(Reg.OutcomeUnknown());
    // Still no link: refused before anything is written.
    D.Script(M::FNGetFiscalizationResult, Lost);
    D.ForgetCalls();
    EXPECT_EQ(ErrorOf([&] { Reg.RegisterKKT(); }), QStringLiteral("Ошибка -1, Нет связи"));
    // Still lost: the attempt only asks for the result and disconnects.
    EXPECT_THAT(D.MethodNames(), ElementsAre("FNGetFiscalizationResult", "Disconnect"));
    EXPECT_TRUE(Reg.OutcomeUnknown());
    // Back: the device did register.
    D.Script(M::FNGetFiscalizationResult, Found);
    D.ForgetCalls();
    EXPECT_EQ(Reg.RegisterKKT(), TRegistrationOutcome::FoundRegistered);
    EXPECT_THAT(D.MethodNames(), ElementsAre("FNGetFiscalizationResult", "Disconnect"));
    // Finding the registration clears the unknown state.
    EXPECT_FALSE(Reg.OutcomeUnknown());
  }
  // The device had not registered: the next attempt registers.
  {
    TRecordingDriver D;
    D.Script(M::FNGetFiscalizationResult, NoData);
    D.Script(M::FNBuildRegistrationReport, Lost);
    D.Script(M::FNGetFiscalizationResult, Lost);
    TKKTRegistration Reg(D, R);
    ErrorOf([&] { Reg.RegisterKKT(); });
    // Two NoData answers are scripted for this attempt's result queries. Finding nothing, it
    // registers in full with one build and no cancel.
    D.Script(M::FNGetFiscalizationResult, NoData);
    D.Script(M::FNGetFiscalizationResult, NoData);
    D.ForgetCalls();
    EXPECT_EQ(Reg.RegisterKKT(), TRegistrationOutcome::Registered);
    EXPECT_EQ(Count(D, M::FNBuildRegistrationReport), 1);
    EXPECT_EQ(Count(D, M::FNCancelDocument), 0);
  }
}

TEST(ReadBackTest, ResultReplacesTheDataOnlyWhenReadWhole) {
  TRecordingDriver D;
  D.Script(M::FNGetSerial, TAnswer(0, {{P::SerialNumber, QStringLiteral("9999078900001234")}}));
  D.Script(M::FNGetFiscalizationResult,
           TAnswer(0, {{P::Date, QDate(2026, 1, 15)},
                       {P::Time, QTime(10, 1, 2)},
                       {P::INN, QStringLiteral("7707083893  ")},
                       {P::KKTRegistrationNumber, QStringLiteral(" 0000000001020223 ")},
                       {P::TaxType, 2},
                       {P::WorkMode, 5},
                       {P::RegistrationReasonCode, 0},
                       {P::DocumentNumber, 1},
                       {P::FiscalSignAsString, QStringLiteral("3522193140")}}));
  // The seven table strings are read back in order. Only the KKT serial, the cashier and the OFD
  // INN are checked, each with trailing spaces trimmed.
  const char* Fields[] = {"12345 ", "Кассир ", "ООО ", "Адрес ", "ОФД ", "ofd.ru ", "500100732259"};
  for (const char* F : Fields)
    D.Script(M::ReadTable, TAnswer(0, {{P::ValueOfFieldString, QString::fromUtf8(F)}}));
  TRegParams R = Registration();
  ReadRegistrationResult(D, R);
  EXPECT_EQ(R.FNSerial, QStringLiteral("9999078900001234"));
  EXPECT_EQ(R.DateTime, QDateTime(QDate(2026, 1, 15), QTime(10, 1, 2)));
  // Spaces around the INN and RNM are trimmed.
  EXPECT_EQ(R.INN, QStringLiteral("7707083893"));
  EXPECT_EQ(R.RNM, QStringLiteral("0000000001020223"));
  EXPECT_EQ(R.TaxSystem, 2);
  EXPECT_EQ(R.WorkMode, 5);
  EXPECT_EQ(R.DocNumber, 1);
  EXPECT_EQ(R.FiscalSign, QStringLiteral("3522193140"));
  EXPECT_EQ(R.KKTSerial, QStringLiteral("12345"));
  EXPECT_EQ(R.Cashier, QStringLiteral("Кассир"));
  EXPECT_EQ(R.OFDINN, QStringLiteral("500100732259"));
  // The read-back also fills VersionKKT with "001" and DocType with 1.
  EXPECT_EQ(R.VersionKKT, QStringLiteral("001"));
  EXPECT_EQ(R.DocType, 1);
  EXPECT_EQ(D.MethodNames().back(), "Disconnect");

  // A read-back that fails half-way changes nothing.
  TRecordingDriver F;
  // The first table read fails. After keeps DocNumber 77 and its INN, so nothing read before the
  // failure is stored.
  F.Script(M::ReadTable, TAnswer(-1, {}, QStringLiteral("Нет связи")));
  TRegParams Before = Registration();
  Before.DocNumber = 77;
  TRegParams After = Before;
  EXPECT_EQ(ErrorOf([&] { ReadRegistrationResult(F, After); }), QStringLiteral("Ошибка -1, Нет связи"));
  EXPECT_EQ(After.DocNumber, 77);
  EXPECT_EQ(After.INN, Before.INN);
  EXPECT_EQ(F.MethodNames().back(), "Disconnect");
}

TEST(ReportsTest, SettlementReportExchangeStateAndCashier) {
  TRecordingDriver D;
  EXPECT_EQ(PrintCalculationStateReport(D), QStringLiteral("Отчет успешно распечатан"));
  D.Script(M::FNBuildCalculationStateReport, TAnswer(2, {}, QStringLiteral("x")));
  EXPECT_EQ(ErrorOf([&] { PrintCalculationStateReport(D); }), QStringLiteral("Ошибка 2, x"));
  // Each report call disconnects, whether it succeeds or fails.
  EXPECT_THAT(D.MethodNames(), ElementsAre("FNBuildCalculationStateReport", "Disconnect",
                                           "FNBuildCalculationStateReport", "Disconnect"));

  TRecordingDriver E;
  E.Script(M::FNGetInfoExchangeStatus, TAnswer(0, {{P::MessageCount, 4}}));
  // Preset true to show that the call clears it when messages remain.
  bool AllSent = true;
  EXPECT_EQ(OFDExchangeStateText(E, &AllSent),
            QStringLiteral("Кол-во неотправленных документов в ОФД: 4\nПроверьте настройки "
                           "соединения с Интернет"));
  EXPECT_FALSE(AllSent);
  E.Script(M::FNGetInfoExchangeStatus, TAnswer(0, {{P::MessageCount, 0}}));
  EXPECT_EQ(OFDExchangeStateText(E, &AllSent),
            QStringLiteral("Все документы успешно отправлены в ОФД\nНажмите \"Далее\""));
  EXPECT_TRUE(AllSent);

  TRecordingDriver C;
  // An empty cashier is refused before any driver call.
  EXPECT_EQ(ErrorOf([&] { WriteCloseFNCashier(C, QString()); }),
            QStringLiteral("Введите имя и должность кассира"));
  EXPECT_TRUE(C.Calls().empty());
  WriteCloseFNCashier(C, QStringLiteral("Старший кассир Петров"));
  // Table 2 row 30 field 2 takes the text, then the link is closed.
  EXPECT_THAT(Steps(C), ElementsAre("W 2.30.2 Старший кассир Петров", "Disconnect"));
}

TEST(CloseFNTest, ClosesOnceAndKeepsTheDocumentWhenLaterReadsFail) {
  TRecordingDriver D;
  // The closing answers document number 40 and its sign. The first table read after it succeeds
  // and the second fails.
  D.Script(M::FNCloseFiscalMode, TAnswer(0, {{P::DocumentNumber, 40},
                                            {P::FiscalSignAsString, QStringLiteral("4000000001")}}));
  D.Script(M::ReadTable, TAnswer(0, {{P::ValueOfFieldString, QStringLiteral("ООО ")}}));
  D.Script(M::ReadTable, TAnswer(-1, {}, QStringLiteral("Нет связи")));
  TFNCloser Closer;
  TCloseFNResult R = Closer.Close(D, true);
  EXPECT_TRUE(R.Closed);
  EXPECT_FALSE(R.StatusRed);
  // The success status ends in a space.
  EXPECT_EQ(R.Status, QStringLiteral("Архив ФН успешно закрыт "));
  // The archive counts as closed although the later reads failed. Their error goes to X5Error, and
  // the closing document's number and sign are kept.
  EXPECT_FALSE(R.X5Ready);
  EXPECT_EQ(R.X5Error, QStringLiteral("Ошибка -1, Нет связи"));
  EXPECT_EQ(Closer.X5Params().DocNumber, 40);
  EXPECT_EQ(Closer.X5Params().FiscalSign, QStringLiteral("4000000001"));
  EXPECT_EQ(D.MethodNames().back(), "Disconnect");

  // Shown again: no second closing.
  D.ForgetCalls();
  // The closer remembers the closing, so a second Close makes no call.
  R = Closer.Close(D, true);
  EXPECT_TRUE(R.Closed);
  EXPECT_TRUE(D.Calls().empty());
  // A new job closes again.
  Closer.Reset();
  D.Script(M::FNCloseFiscalMode, TAnswer(16, {}, QStringLiteral("ФН не в том режиме")));
  R = Closer.Close(D, false);
  EXPECT_FALSE(R.Closed);
  EXPECT_TRUE(R.StatusRed);
  // A failed closing turns the status red with the code and description. It is not remembered, so
  // the next Close tries again.
  EXPECT_EQ(R.Status, QStringLiteral("Ошибка при закрытии архива ФН: 16, ФН не в том режиме"));
  EXPECT_THAT(D.MethodNames(), ElementsAre("FNCloseFiscalMode", "Disconnect"));
  // A failed closing may be tried again.
  D.ForgetCalls();
  Closer.Close(D, false);
  EXPECT_THAT(D.MethodNames(), ElementsAre("FNCloseFiscalMode", "Disconnect"));
}

}  // namespace
