// The register, table and clock pages: on the recording driver (the pairs of
// operation registers, the end code 51, a failing register and its stop line,
// a refused question, a number field written as a number, the clock set from
// one reading) and on the stand-in driver with the virtual KKT, where every
// button of these pages answers.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QPlainTextEdit>

#include "BenchFixture.h"
#include "tessel/KktDevice.h"
#include "tessel/Tessel.h"
#include "tessel/vkkt/Device.h"
#include "tesselbench/pages/fmuDateTime.h"
#include "tesselbench/pages/fmuNonClearableSumm.h"
#include "tesselbench/pages/fmuReports.h"
#include "tesselbench/pages/fmuService.h"
#include "tesselbench/pages/fmuTable.h"
#include "tesselbench/pages/fmuTotalizers.h"
#include "driver/ByName.h"
#include "tesselbench/shell/Driver.h"
#include "support/TestKkt.h"

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using P = TPropertyId;
using M = TMethodId;

namespace {

QStringList MemoLines(TEnginePage& Page) {
  return qobject_cast<QPlainTextEdit*>(Page.Control(QStringLiteral("memResult")))
      ->toPlainText()
      .split(QLatin1Char('\n'));
}

// Tests on the recording driver, where each answer a page gets is scripted in advance through
// Recorder() and each call it makes can be read back.
class RegisterPages : public TBenchTest {
 protected:
  // An FN model (or not) and operation registers 0 ... Count - 1 with the
  // given values; the register after them answers Code.
  void ScriptOperationRegs(bool Fn, const std::map<int, int>& Values, int Count, int Code) {
    // The model parameter is scripted first, ahead of the registers; its value picks which
    // registers the page pairs into 32-bit totals, as the next two tests show.
    Recorder().Script(M::ReadModelParamValue, {0, {{P::ModelParamValue, Fn}}});
    for (int R = 0; R < Count; ++R) {
      const auto It = Values.find(R);
      Recorder().Script(M::GetOperationReg,
                        {0,
                         {{P::ContentsOfOperationRegister, It == Values.end() ? 0 : It->second},
                          {P::NameOperationReg, QStringLiteral("Reg %1").arg(R)}}});
    }
    // With 256 registers nothing more is scripted, since 0 ... 255 is the whole list; a shorter
    // list ends with an answer carrying Code and the text "Stop".
    if (Count < 256) Recorder().Script(M::GetOperationReg, {Code, {}, QStringLiteral("Stop")});
  }
};

// On the FN model 198 is the low half of 199 and 185 the low half of 186: 199 holds 0x8000 =
// 32768, so its total is 32768 × 65536 + 1 = 2147483649, which is above the signed 32-bit range;
// 186 gives 1 × 65536 + 2 = 65538.
TEST_F(RegisterPages, PairTotalIsUnsignedOnTheHighRegister) {
  TfmWorkTotalizer Page;
  ScriptOperationRegs(true, {{198, 1}, {199, 0x8000}, {185, 2}, {186, 1}}, 256, 0);
  Page.Press("btnReadAll");
  const QStringList Lines = MemoLines(Page);
  ASSERT_EQ(Lines.size(), 1 + 256 - 3);  // the caption, the first halves print nothing
  EXPECT_EQ(Lines[0], " ОПЕРАЦИОННЫЕ РЕГИСТРЫ:");
  EXPECT_THAT(Lines.join('\n').toStdString(), HasSubstr("199.Reg 199"));
  EXPECT_THAT(Lines.join('\n').toStdString(), HasSubstr(": 32768 (Total: 2147483649)"));
  EXPECT_THAT(Lines.join('\n').toStdString(), HasSubstr(": 1 (Total: 65538)"));
  EXPECT_THAT(Lines.join('\n').toStdString(), ::testing::Not(HasSubstr("198.Reg 198")));
  // A register line is its number right-aligned in four places, a dot, the name padded to 50
  // characters, then " : " and the value.
  EXPECT_EQ(Lines[1], QStringLiteral("   0.%1 : 0").arg(QStringLiteral("Reg 0").leftJustified(50)));
}

// Without the FN model the pair moves down one: 197 is the low half of 198, giving 1 × 65536 + 3 =
// 65539, and 199 is printed alone.
TEST_F(RegisterPages, OtherModelsPairOtherRegisters) {
  TfmWorkTotalizer Page;
  ScriptOperationRegs(false, {{197, 3}, {198, 1}}, 256, 0);
  Page.Press("btnReadAll");
  const QString Text = MemoLines(Page).join('\n');
  EXPECT_THAT(Text.toStdString(), HasSubstr("198.Reg 198"));
  EXPECT_THAT(Text.toStdString(), HasSubstr(": 1 (Total: 65539)"));
  EXPECT_THAT(Text.toStdString(), ::testing::Not(HasSubstr("197.Reg 197")));
  EXPECT_THAT(Text.toStdString(), HasSubstr("199.Reg 199"));
}

// Registers 0 ... 119 are read and the 121st answer is code 51: the list ends with the caption and
// 120 lines, with no stop line and no error dialog.
TEST_F(RegisterPages, CodeFiftyOneEndsTheListNormally) {
  TfmWorkTotalizer Page;
  ScriptOperationRegs(true, {}, 120, 51);
  Page.Press("btnReadAll");
  const QStringList Lines = MemoLines(Page);
  EXPECT_EQ(Lines.size(), 121);
  EXPECT_THAT(Lines.last().toStdString(), HasSubstr("119.Reg 119"));
  EXPECT_TRUE(FDialogs.Errors.isEmpty());
}

// A failure right after the low half of a pair still shows the half read,
// then the stop line with the code.
TEST_F(RegisterPages, FailureAfterAHalfShowsItAndTheStopLine) {
  // Registers 0 ... 198 answer and 199 fails with code 4, so 198's value 7 has no high half to
  // join yet is still printed before the stop line.
  TfmWorkTotalizer Page;
  ScriptOperationRegs(true, {{198, 7}}, 199, 4);
  Page.Press("btnReadAll");
  const QStringList Lines = MemoLines(Page);
  ASSERT_GE(Lines.size(), 2);
  EXPECT_THAT(Lines[Lines.size() - 2].toStdString(), HasSubstr("198.Reg 198"));
  EXPECT_THAT(Lines[Lines.size() - 2].toStdString(), HasSubstr(": 7"));
  EXPECT_EQ(Lines.last(), "<Прервано в результате ошибки: 4 Stop>");
}

// PointPosition is preset so amounts show two decimals: FromUnits(12345) appears as 1.23. Five
// good answers and one failing with 0x21 = 33 give a caption, five lines and the stop line, seven
// in all; cash names are padded to 56.
TEST_F(RegisterPages, CashListStopsOnAFailureWithItsLine) {
  TfmCashTotalizer Page;
  Recorder().Preset(P::PointPosition, true);
  for (int R = 0; R < 5; ++R)
    Recorder().Script(M::GetCashReg,
                      {0,
                       {{P::ContentsOfCashRegister, QVariant::fromValue(TMoney::FromUnits(12345))},
                        {P::NameCashReg, QStringLiteral("Cash %1").arg(R)}}});
  Recorder().Script(M::GetCashReg, {0x21, {}, QStringLiteral("Bad register")});
  Page.Press("btnReadCashRegs");
  const QStringList Lines = MemoLines(Page);
  ASSERT_EQ(Lines.size(), 7);
  EXPECT_EQ(Lines[0], " ДЕНЕЖНЫЕ РЕГИСТРЫ:");
  EXPECT_EQ(Lines[1], QStringLiteral("   0.%1 : 1.23").arg(QStringLiteral("Cash 0").leftJustified(56)));
  EXPECT_EQ(Lines[6], "<Прервано в результате ошибки: 33 Bad register>");
}

// Registers 4096 ... 4490 are 395 reads; the line for register R sits at index 1 + R - 4096. 4229
// is a count, so 70000 units show as the whole number 7, while register 4096's 15000 units show as
// 1.50.
TEST_F(RegisterPages, CountRegistersAreWholeNumbers) {
  TfmCashTotalizer Page;
  Recorder().Preset(P::PointPosition, true);
  for (int R = 4096; R <= 4490; ++R)
    Recorder().Script(
        M::GetCashRegEx,
        {0,
         {{P::ContentsOfCashRegister, QVariant::fromValue(TMoney::FromUnits(R == 4229 ? 70000 : 15000))},
          {P::NameCashRegEx, QStringLiteral("X")}}});
  Page.Press("btnReadCashRegsEx");
  const QStringList Lines = MemoLines(Page);
  ASSERT_EQ(Lines.size(), 1 + 395);
  EXPECT_TRUE(Lines[1 + 4229 - 4096].endsWith(" : 7")) << Lines[1 + 4229 - 4096].toStdString();
  EXPECT_TRUE(Lines[1].endsWith(" : 1.50")) << Lines[1].toStdString();
}

// The question is recorded as "title|text"; answering No must leave the transcript empty, and only
// the second press, answered Yes, reaches InitTable.
TEST_F(RegisterPages, InitTablesAnsweredNoMakesNoCall) {
  TfmTable Page;
  FDialogs.AskAnswer = false;
  Page.Press("btnInitTable");
  EXPECT_TRUE(Recorder().Transcript().empty());
  ASSERT_EQ(FDialogs.Questions.size(), 1);
  // Titled by the button, not by the page.
  EXPECT_EQ(FDialogs.Questions[0], QString::fromUtf8("Инициализировать таблицы|Вы уверены?"));
  FDialogs.AskAnswer = true;
  Page.Press("btnInitTable");
  EXPECT_THAT(Recorder().MethodNames(), ElementsAre("InitTable"));
}

// The field's structure is read first (call 0) and the write is call 1. FieldType false makes "42"
// go out as an integer setting with no string setting beside it.
TEST_F(RegisterPages, WriteTableSetsTheFieldsOwnType) {
  TfmTable Page;
  Page.SetText("edtValue", "42");
  Recorder().ScriptDefault(M::GetFieldStruct, {0, {{P::FieldType, false}, {P::FieldSize, 4}}});
  Page.Press("btnWriteTable");
  const auto Calls = Recorder().Calls();
  ASSERT_GE(Calls.size(), 2u);
  EXPECT_EQ(Calls[1].Method, M::WriteTable);
  EXPECT_EQ(Calls[1].Setting(P::ValueOfFieldInteger).toLongLong(), 42);
  EXPECT_FALSE(Calls[1].HasSetting(P::ValueOfFieldString));

  // The same "abc" is refused while the field is a number, with one error dialog and no WriteTable
  // call, and is written as a string once FieldType is true.
  Recorder().ForgetCalls();
  Page.SetText("edtValue", "abc");
  Page.Press("btnWriteTable");  // text in a number field: refused before the write
  EXPECT_THAT(Recorder().MethodNames(), ElementsAre("GetFieldStruct"));
  EXPECT_EQ(FDialogs.Errors.size(), 1);

  Recorder().ForgetCalls();
  Recorder().ScriptDefault(M::GetFieldStruct, {0, {{P::FieldType, true}, {P::FieldSize, 40}}});
  Page.Press("btnWriteTable");
  const auto Text = Recorder().Calls();
  ASSERT_GE(Text.size(), 2u);
  EXPECT_EQ(Text[1].Setting(P::ValueOfFieldString).toString(), "abc");
}

// The scripted 0x33 answers only the first SetDate, and the page stops there. On the second press
// the whole sequence runs, and SetDate and ConfirmDate carry the same date, so the clock is read
// once for all three calls.
TEST_F(RegisterPages, SetDateFailingSetsNothingMore) {
  TfmDateTime Page;
  Recorder().Script(M::SetDate, 0x33);
  Page.Press("btnSetCurrentDateTime");
  EXPECT_THAT(Recorder().MethodNames(), ElementsAre("SetDate"));
  Recorder().ForgetCalls();
  Page.Press("btnSetCurrentDateTime");
  EXPECT_THAT(Recorder().MethodNames(), ElementsAre("SetDate", "ConfirmDate", "SetTime"));
  const auto Calls = Recorder().Calls();
  EXPECT_EQ(Calls[0].Setting(P::Date), Calls[1].Setting(P::Date));
}

// ---- On the virtual KKT -----------------------------------------------------

class RegisterPagesOnKkt : public TBenchTest {
 protected:
  // The factory hands out the same shared TTestKkt, so the test reads and changes the very device
  // the installed TTessel driver talks to.
  RegisterPagesOnKkt() : Kkt(std::make_shared<TTestKkt>()) {
    tessel::SetInProcessDeviceFactory([K = Kkt] { return K; });
    InstallDriver(std::make_unique<TTessel>());
  }
  // The driver is freed before the factory is cleared.
  ~RegisterPagesOnKkt() override {
    FreeDriver();
    tessel::SetInProcessDeviceFactory({});
  }
  // Presses a button and expects the driver's last result code to be Code, printing the code's
  // description when it is not.
  void Press(TEnginePage& Page, const char* Button, int Code = 0) {
    Page.Press(QString::fromLatin1(Button));
    EXPECT_EQ(Driver()->ResultCode(), Code)
        << Button << ": " << Driver()->ResultCodeDescription().toStdString();
  }
  std::shared_ptr<TTestKkt> Kkt;
};

// Register 241 holds a zero amount. Extended register 5000 fails and leaves the name field empty.
// The list lengths are the caption plus 256 cash registers, then the caption plus the 395 extended
// registers.
TEST_F(RegisterPagesOnKkt, EveryRegisterButtonAnswers) {
  TfmTotalizers One;
  One.SetText("edtRegisterNumber", "241");
  Press(One, "btnCashReg");
  EXPECT_FALSE(One.Text("edtRegisterName").isEmpty());
  EXPECT_EQ(One.Text("edtRegisterContent"), Driver().AmountToStr(TMoney()));
  One.SetText("edtRegisterNumber", "185");
  Press(One, "btnOperationReg");
  EXPECT_FALSE(One.Text("edtRegisterName").isEmpty());
  One.SetText("edtRegisterNumber", "4229");
  Press(One, "btnCashRegEx");
  One.SetText("edtRegisterNumber", "5000");
  One.Press("btnCashRegEx");
  EXPECT_NE(Driver()->ResultCode(), 0);
  EXPECT_EQ(One.Text("edtRegisterName"), "");

  TfmCashTotalizer Cash;
  Press(Cash, "btnReadCashRegs");
  EXPECT_EQ(MemoLines(Cash).size(), 257);
  Press(Cash, "btnReadCashRegsEx");
  EXPECT_EQ(MemoLines(Cash).size(), 396);

  TfmWorkTotalizer Work;
  Press(Work, "btnReadAll");
  EXPECT_THAT(MemoLines(Work).join('\n').toStdString(), HasSubstr("(Total: "));
}

// The write sends back the value just read, so the field shows the same text afterwards and the
// memo shows the field's structure again.
TEST_F(RegisterPagesOnKkt, TablePageReadsAndWrites) {
  TfmTable Page;
  Page.SetText("edtTableNumber", "1");
  Press(Page, "btnGetTableStruct");
  EXPECT_THAT(MemoLines(Page)[0].toStdString(), HasSubstr("Название таблицы: "));
  Press(Page, "btnGetFieldStruct");
  EXPECT_THAT(MemoLines(Page)[0].toStdString(), HasSubstr("Название поля: "));
  Press(Page, "btnReadTable");
  const QString Before = Page.Text("edtValue");
  Press(Page, "btnWriteTable");
  EXPECT_EQ(MemoLines(Page)[0], "Структура поля:");
  EXPECT_EQ(Page.Text("edtValue"), Before);
  Press(Page, "btnInitTable");
}

// Each clock button must answer code 0 on the virtual KKT.
TEST_F(RegisterPagesOnKkt, ClockIsSet) {
  TfmDateTime Page;
  Press(Page, "btnSetCurrentDateTime");
  Press(Page, "btnSetDate");
  Press(Page, "btnConfirmDate");
  Press(Page, "btnSetTime");
}

}  // namespace

namespace {

// The service pages on the FN model: the reboot and the loader's version
// work, the serial number is written, and the functions the model lacks
// answer the device's own "not supported", never the driver's.
TEST_F(RegisterPagesOnKkt, ServicePagesAnswer) {
  // The loader version is checked as a string. The serial-number write is refused with code 4 and
  // leaves the factory number in place. The reset buttons, and the point-position and password
  // buttons on the serial page, must fail with a device code other than kResultNotSupported.
  TfmReboot Reboot;
  Press(Reboot, "btnRebootKKT");
  TfmLoader Loader;
  Press(Loader, "btnReadLoaderVersion");
  EXPECT_EQ(Loader.Text("edtLoaderVersion"), "1.0.12");
  TfmWriteSerial Serial;
  // The device has its factory number: a serial number is entered once, so
  // another is refused with the device's own error and the number stays.
  const QString Factory = Kkt->Device.Identity().SerialNumber;
  Serial.SetText("edtSerialNumber", "0012345678");
  Serial.Press(QStringLiteral("btnSetSerialNumber"));
  EXPECT_EQ(Driver()->ResultCode(), 4);
  EXPECT_EQ(Kkt->Device.Identity().SerialNumber, Factory);
  TfmResetSettings Reset;
  for (const char* Button : {"btnResetSettings", "btnResetSummary", "btnInitEEPROM"}) {
    Reset.Press(QString::fromLatin1(Button));
    EXPECT_NE(Driver()->ResultCode(), 0) << Button;
    EXPECT_NE(Driver()->ResultCode(), kResultNotSupported) << Button;
  }
  for (const char* Button : {"btnSetPointPosition", "btnSetSCPassword"}) {
    Serial.Press(QString::fromLatin1(Button));
    EXPECT_NE(Driver()->ResultCode(), 0) << Button;
    EXPECT_NE(Driver()->ResultCode(), kResultNotSupported) << Button;
  }
}

}  // namespace

namespace {

// Every report button answers on the FN model: the reports it prints, and the
// device's own "not supported" for those it lacks.
TEST_F(RegisterPagesOnKkt, ReportButtonsAnswer) {
  // The session is opened first, and the tape is taken before the department report so that the
  // next check sees only what that report printed.
  TfmReports Page;
  Press(Page, "btnOpenSession");
  Kkt->Device.TakeTape();
  Press(Page, "btnDepartmentReport");
  EXPECT_THAT(Kkt->Device.TakeTape(), Contains(QString::fromUtf8("ОТЧЕТ ПО ОТДЕЛАМ")));
  Press(Page, "btnTaxReport");
  Press(Page, "btnOperationReg");
  Press(Page, "btnXReport");
  Press(Page, "btnWareReport");  // the ware base, empty here
  EXPECT_THAT(Kkt->Device.TakeTape(), Contains(QString::fromUtf8("НЕТ ТОВАРОВ")));
  for (const char* Button : {"btnCashierReport", "btnHourlyReport", "btnZReportInBuffer",
                             "btnZReportFromBuffer"}) {
    Page.Press(QString::fromLatin1(Button));
    EXPECT_NE(Driver()->ResultCode(), 0) << Button;
    EXPECT_NE(Driver()->ResultCode(), kResultNotSupported) << Button;
  }
  Press(Page, "btnZReport");
  // Only the driver's own "not supported" is excluded here; the device may accept or refuse the
  // calculation report.
  Page.Press("btnCalculationReport");
  EXPECT_NE(Driver()->ResultCode(), kResultNotSupported);
}

}  // namespace

namespace {

// An operation register's content is shown through AmountToStr as a whole
// amount; the register lists show each register as it is read, not only at
// the end of the 256 or 395 reads.
TEST_F(RegisterPages, RegisterContentsAndListsAsTheyAreRead) {
  // With two decimals preset, an operation register's count of 12 shows as "12.00".
  TfmTotalizers Page;
  Recorder().Preset(P::PointPosition, true);
  Recorder().Script(M::GetOperationReg,
                    {0, {{P::ContentsOfOperationRegister, 12},
                         {P::NameOperationReg, QStringLiteral("Чеков продаж")}}});
  Page.Press(QStringLiteral("btnOperationReg"));
  EXPECT_EQ(Page.Text(QStringLiteral("edtRegisterContent")), QStringLiteral("12.00"));
  EXPECT_EQ(Page.Text(QStringLiteral("edtRegisterName")), QStringLiteral("Чеков продаж"));

  TfmCashTotalizer Cash;
  int ShownAtFifth = -1;
  // The callback runs inside each GetCashReg call, so the memo counted when register 5 is asked
  // shows what is already on screen; each answer is code 0 with no settings.
  Recorder().ScriptBy(M::GetCashReg, [&](const TRecordingDriver::TCall& Call) {
    if (Call.Setting(P::RegisterNumber).toInt() == 5) ShownAtFifth = MemoLines(Cash).size();
    return TRecordingDriver::TAnswer(0);
  });
  Cash.Press(QStringLiteral("btnReadCashRegs"));
  EXPECT_EQ(ShownAtFifth, 1 + 5);  // the caption and registers 0 ... 4
  EXPECT_EQ(MemoLines(Cash).size(), 1 + 256);
}

// "Открыть смену" on model 254 shows the key update as the FN reported it
// (UpdateKeysResultCode and UpdateKeysStatus), never the success of the
// status read that fetched it.
TEST_F(RegisterPages, OpenSessionShowsTheKeyUpdateAsReported) {
  // Each case sets the FN's key-update code and status. Code 255 shows no link, and 254 shows that
  // no update is needed. Code 3 with status 1 shows the FN's refusal. Code 0 with status (3 << 2)
  // | 2 = 14 shows 3 keys updated, followed by the failure note.
  TfmReports Page;
  const QString Head = QStringLiteral("Состояние обновления ключей:");
  struct TCase {
    int Code;
    int Status;
    QStringList Lines;
  } Cases[] = {
      {255, 0, {Head, QStringLiteral("НЕТ СВЯЗИ")}},
      {254, 0, {Head, QStringLiteral("Обновление не требуется")}},
      {3, 1, {Head, QStringLiteral("Отказ ФН"),
              QStringLiteral("Обновление ключей проверки не выполнено.")}},
      {0, (3 << 2) | 2,
       {Head, QStringLiteral("ОБНОВЛЕНО КЛЮЧЕЙ: 3, ОШИБОК НЕТ"),
        QStringLiteral("Обновление ключей проверки не выполнено. Обратитесь в службу технической "
                       "поддержки")}},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Code);
    // Both answers are scripted again for every case, since each press takes them.
    Recorder().Script(M::ReadModelParamValue, {0, {{P::ModelParamValue, 254}}});
    Recorder().Script(M::GetShortECRStatus,
                      {0, {{P::UpdateKeysResultCode, C.Code}, {P::UpdateKeysStatus, C.Status}}});
    Page.Press(QStringLiteral("btnOpenSession"));
    EXPECT_EQ(MemoLines(Page), C.Lines);
  }
}

TEST_F(RegisterPages, ExtendedNonClearableSumsAddUp) {
  TfmNonClearableSumm Page;
  std::vector<TRecordingDriver::TSetting> Sums;
  const P Ids[] = {P::Summ1,  P::Summ2,  P::Summ3,  P::Summ4,  P::Summ5,  P::Summ6,
                   P::Summ7,  P::Summ8,  P::Summ9,  P::Summ10, P::Summ11, P::Summ12,
                   P::Summ13, P::Summ14, P::Summ15, P::Summ16};
  for (int I = 1; I <= 16; ++I)  // 1.005 ... 16.08
    Sums.push_back({Ids[I - 1], QVariant::fromValue(TMoney::FromUnits(I * 10050))});
  Recorder().Script(M::FNGetNonClearableSummEx, {0, Sums});
  Page.Press("btnGetNonClearableSummEx");
  const QStringList Lines = MemoLines(Page);
  ASSERT_EQ(Lines.size(), 19);
  EXPECT_EQ(Lines[0], "Необн. суммы прихода:");
  EXPECT_EQ(Lines[1], "Summ1 : 1.00");
  EXPECT_EQ(Lines[16], "Summ16: 16.08");
  EXPECT_EQ(Lines[17], QString(25, '-'));
  EXPECT_EQ(Lines[18], "Total : 136.68");  // 1.005 x 136, not the sum of rounded lines
  EXPECT_EQ(Recorder().Calls()[0].Setting(P::CheckType).toInt(), 1);

  Recorder().ForgetCalls();
  // The "all" button asks once for each check type, 1 to 4, in order.
  Page.Press("btnGetAllNonClearableSummEx");
  std::vector<int> Types;
  for (const auto& C : Recorder().Calls()) Types.push_back(C.Setting(P::CheckType).toInt());
  EXPECT_THAT(Types, ElementsAre(1, 2, 3, 4));
}

// The plain sums read 0.00 on a new device; the extended read fails with a device code other than
// kResultNotSupported.
TEST_F(RegisterPagesOnKkt, NonClearableSumsAnswer) {
  TfmNonClearableSumm Page;
  Press(Page, "btnGetNonClearableSumm");
  EXPECT_EQ(MemoLines(Page)[0], "Приход: 0.00");
  Page.Press("btnGetNonClearableSummEx");
  EXPECT_NE(Driver()->ResultCode(), 0);
  EXPECT_NE(Driver()->ResultCode(), kResultNotSupported);
}

}  // namespace
