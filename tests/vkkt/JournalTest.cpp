// The electronic journal of the older model through command blocks: its
// activation, the documents it takes from receipts and shift closings, the
// reports printed or read as a stream of lines ending with 169, the
// interrupt, the closed archive; the FN model's "not supported"; the state
// file keeping model and journal.

#include <gtest/gtest.h>

#include <QJsonObject>
#include <QVariant>
#include <initializer_list>

#include "tessel/Codec.h"
#include "tessel/CommandTable.h"
#include "tessel/PrintCommandCodes.h"
#include "tessel/ServiceCommandCodes.h"
#include "tessel/vkkt/Device.h"
#include "tessel/vkkt/DeviceErrors.h"
#include "tests/vkkt/CommandCall.h"

using namespace vkkt;
namespace cmd = tessel::cmd;

namespace {

using TValues = TCommandValues;

tessel::TAnswer Call(TDevice& D, std::uint16_t Code, TValues Values = {},
                     std::uint32_t Password = 30) {
  return CallCommand(D, Code, Values, Password);
}

int Code(TDevice& D, std::uint16_t Command, TValues Values = {}) {
  return Call(D, Command, Values).Error;
}

QVariant Money(int Kopecks) {
  return QVariant::fromValue(TMoney::FromUnits(qint64{Kopecks} * (TMoney::kScale / 100)));
}

// The stream's lines up to its end code (169), or up to another code.
QStringList Drain(TDevice& D, int& End) {
  QStringList Lines;
  for (int Guard = 0; Guard < 1000; ++Guard) {
    const tessel::TAnswer A = Call(D, cmd::kEKLZData);
    if (A.Error != kOk) {
      End = A.Error;
      return Lines;
    }
    Lines << A.Fields.Text("Line");
  }
  End = -1;
  return Lines;
}

void Receipt(TDevice& D, std::uint16_t Operation, int Department, int Kopecks) {
  ASSERT_EQ(Code(D, Operation, {{"Quantity", 1.0}, {"Price", Money(Kopecks)}, {"Department", Department}}),
            kOk);
  ASSERT_EQ(Code(D, cmd::kCloseCheck, {{"Summ1", Money(Kopecks)}}), kOk);
}

// An activated journal with two closed shifts: shift 1 a sale of 100.00 in
// department 2 and a return of 30.00; shift 2 a sale of 50.00 in department 1.
class JournalModel : public ::testing::Test {
 protected:
  JournalModel() : D(TModel::Journal) {}
  void SetUp() override {
    ASSERT_EQ(Code(D, cmd::kEKLZActivate), kOk);
    Receipt(D, cmd::kSale, 2, 10000);
    Receipt(D, cmd::kReturnSale, 2, 3000);
    ASSERT_EQ(Code(D, cmd::kZReport), kOk);
    Receipt(D, cmd::kSale, 1, 5000);
    ASSERT_EQ(Code(D, cmd::kZReport), kOk);
    D.TakeTape();
  }
  TDevice D;
};

}  // namespace

TEST(Journal, AFreshJournalAnswersItsStateAndWantsActivationForReports) {
  TDevice D(TModel::Journal);
  const tessel::TAnswer State = Call(D, cmd::kEKLZCode1Report);
  ASSERT_EQ(State.Error, kOk);
  EXPECT_EQ(State.Fields.UInt("Flags"), 0u);
  EXPECT_EQ(Code(D, cmd::kEKLZVersion), kOk);
  EXPECT_EQ(Code(D, cmd::kEKLZShiftShiftsData, {{"FirstShift", 1}, {"LastShift", 1}}),
            kEKLZNotActivated);
  EXPECT_EQ(Code(D, cmd::kEKLZActivate, {}), kOk);
  EXPECT_EQ(Code(D, cmd::kEKLZActivate, {}), kWrongMode);  // once only
  EXPECT_EQ(Call(D, cmd::kEKLZActivate, {}, 1).Error, kNeedsAdministrator);
  EXPECT_EQ(Call(D, cmd::kEKLZCode1Report).Fields.UInt("Flags"), 0x0Cu);  // archive open, activated
  EXPECT_TRUE(D.Tape().join('\n').contains("ИТОГ АКТИВИЗАЦИИ"));
  EXPECT_EQ(Code(D, cmd::kEKLZInitArchive), kWrongMode);  // an activated archive is kept
  // The error code a program sets shows in the short status and the flags.
  ASSERT_EQ(Code(D, cmd::kEKLZSetResultCode, {{"Code", 7}}), kOk);
  EXPECT_EQ(Call(D, cmd::kShortStatus).Fields.UInt("EKLZResultCode"), 7u);
  EXPECT_EQ(Call(D, cmd::kEKLZCode1Report).Fields.UInt("Flags") & 0x80, 0x80u);
}

TEST_F(JournalModel, ARangeReportStreamsItsLinesAndEndsWith169) {
  ASSERT_EQ(Code(D, cmd::kEKLZShiftShiftsData,
                 {{"ReportType", 1}, {"FirstShift", 1}, {"LastShift", 2}}),
            kOk);
  int End = 0;
  const QStringList Lines = Drain(D, End);
  EXPECT_EQ(End, kEKLZEndOfData);
  EXPECT_EQ(End, 169);
  EXPECT_EQ(Lines.first(), "ОТЧЕТ ПО СМЕНАМ");
  EXPECT_TRUE(Lines.contains("СМЕНЫ 1-2"));
  EXPECT_TRUE(Lines.contains("ВСЕГО СМЕН 2"));
  EXPECT_TRUE(Lines.contains("ПРОДАЖА =150.00"));
  EXPECT_TRUE(Lines.contains("ВОЗВРАТ ПРОДАЖИ =30.00"));
  EXPECT_EQ(Code(D, cmd::kEKLZData), kEKLZEndOfData);  // stays at its end until interrupted
  EXPECT_EQ(Code(D, cmd::kEKLZInterrupt), kOk);
  EXPECT_EQ(Code(D, cmd::kEKLZData), kWrongMode);  // no stream

  // The interrupt ends a stream midway.
  ASSERT_EQ(Code(D, cmd::kEKLZJournalData, {{"Shift", 1}}), kOk);
  EXPECT_EQ(Code(D, cmd::kEKLZData), kOk);
  EXPECT_EQ(Code(D, cmd::kEKLZInterrupt), kOk);
  EXPECT_EQ(Code(D, cmd::kEKLZData), kWrongMode);
}

TEST_F(JournalModel, ReportsOfDepartmentsShiftsDocumentsAndTheirErrors) {
  int End = 0;
  ASSERT_EQ(Code(D, cmd::kEKLZDepartmentShiftsData,
                 {{"Department", 2}, {"FirstShift", 1}, {"LastShift", 2}}),
            kOk);
  QStringList Lines = Drain(D, End);
  EXPECT_TRUE(Lines.contains("ОТДЕЛ 2"));
  EXPECT_TRUE(Lines.contains("ПРОДАЖА =100.00")) << Lines.join('\n').toStdString();
  EXPECT_TRUE(Lines.contains("ВОЗВРАТ ПРОДАЖИ =30.00"));

  const QDate Today = D.Now().date();
  ASSERT_EQ(Code(D, cmd::kEKLZShiftDatesData, {{"FirstDate", Today}, {"LastDate", Today}}), kOk);
  Lines = Drain(D, End);
  EXPECT_TRUE(Lines.contains("ВСЕГО СМЕН 2"));
  EXPECT_TRUE(Lines.contains("КРАТКИЙ"));

  ASSERT_EQ(Code(D, cmd::kEKLZJournalData, {{"Shift", 1}}), kOk);
  Lines = Drain(D, End);
  EXPECT_EQ(Lines.first(), "КОНТРОЛЬНАЯ ЛЕНТА СМЕНЫ 1");
  EXPECT_TRUE(Lines.contains("ИТОГ =100.00"));
  EXPECT_TRUE(Lines.contains("ЗАКРЫТИЕ СМЕНЫ"));

  // KPK 1 is the activation, 2 the first sale.
  ASSERT_EQ(Code(D, cmd::kEKLZDocumentData, {{"KPK", 2}}), kOk);
  Lines = Drain(D, End);
  EXPECT_TRUE(Lines.contains("ПРОДАЖА"));
  EXPECT_TRUE(Lines.contains("ОТДЕЛ  2 =100.00"));

  const tessel::TAnswer Last = Call(D, cmd::kEKLZCode1Report);
  EXPECT_EQ(Last.Fields.UInt("KPK"), 6u);  // activation, 2 receipts, closing, receipt, closing
  const tessel::TAnswer Second = Call(D, cmd::kEKLZCode2Report);
  EXPECT_EQ(Second.Fields.UInt("Shift"), 2u);
  EXPECT_EQ(Second.Fields.Money("Sale"), TMoney::FromUnits(50 * TMoney::kScale));

  ASSERT_EQ(Code(D, cmd::kEKLZPrintShiftTotal, {{"Shift", 1}}), kOk);
  EXPECT_TRUE(D.Tape().contains("ИТОГИ СМЕНЫ 1"));

  EXPECT_EQ(Code(D, cmd::kEKLZShiftShiftsData, {{"FirstShift", 5}, {"LastShift", 6}}), kEKLZNoData);
  EXPECT_EQ(Code(D, cmd::kEKLZShiftShiftsData, {{"FirstShift", 3}, {"LastShift", 1}}),
            kBadParameter);
  EXPECT_EQ(Code(D, cmd::kEKLZDocumentData, {{"KPK", 99}}), kEKLZNoData);
  EXPECT_EQ(Code(D, cmd::kEKLZShiftTotalData, {{"Shift", 3}}), kEKLZNoData);
  EXPECT_EQ(Code(D, cmd::kEKLZDepartmentShifts, {{"Department", 17}, {"FirstShift", 1},
                                                 {"LastShift", 1}}),
            kBadParameter);
}

TEST_F(JournalModel, AClosedArchiveRefusesShiftsAndReceipts) {
  ASSERT_EQ(Code(D, cmd::kEKLZCloseArchive), kOk);
  EXPECT_EQ(Code(D, cmd::kEKLZCloseArchive), kEKLZArchiveClosed);
  EXPECT_EQ(Code(D, cmd::kOpenSession), kEKLZArchiveClosed);
  EXPECT_EQ(Code(D, cmd::kSale, {{"Quantity", 1.0}, {"Price", Money(100)}}), kEKLZArchiveClosed);
  EXPECT_EQ(Call(D, cmd::kEKLZCode1Report).Fields.UInt("Flags") & 0x04, 0u);
  // What it holds can still be read.
  EXPECT_EQ(Code(D, cmd::kEKLZShiftTotalData, {{"Shift", 2}}), kOk);
}

TEST_F(JournalModel, TheStateKeepsTheModelAndTheJournal) {
  QString Why;
  const auto Back = TDevice::LoadState(D.SaveState(), Why);
  ASSERT_TRUE(Back) << Why.toStdString();
  EXPECT_EQ(Back->Model(), TModel::Journal);
  EXPECT_EQ(Back->Journal().Documents.size(), D.Journal().Documents.size());
  EXPECT_EQ(Back->SaveState(), D.SaveState());
  EXPECT_EQ(Back->Identity().UDescription, D.Identity().UDescription);
}

TEST(Journal, TheFNModelAnswersEveryJournalCommandNotSupported) {
  TDevice D;
  for (const tessel::TCommandDef& C : tessel::AllCommands()) {
    if (C.Code != cmd::kEKLZVersion &&
        (C.Code < cmd::kEKLZCode1Report || C.Code > cmd::kEKLZDocumentData))
      continue;
    EXPECT_EQ(Code(D, C.Code), kNotSupported) << C.Name;
  }
  // Model parameter 34 says whether the model has a journal.
  TModelParam P{0, "", false};
  ASSERT_EQ(D.ReadModelParam(34, P), kOk);
  EXPECT_FALSE(std::get<bool>(P.Value));
  TDevice Old(TModel::Journal);
  ASSERT_EQ(Old.ReadModelParam(34, P), kOk);
  EXPECT_TRUE(std::get<bool>(P.Value));
}

// The model with the slip station keeps its slip format tables at 10-15 (the
// FN model its service tables there); a state file of this model written
// with the FN model's tables gets the slip tables at their factory values and
// keeps every other table; the trailer prints no line interval as text.
TEST(Journal, TheSlipModelKeepsItsSlipTablesAtTenToFifteen) {
  TDevice Slip(TModel::Journal), FN;
  TFieldValue Value;
  ASSERT_EQ(Slip.ReadTable(30, 11, 199, 1, Value), kOk);
  EXPECT_EQ(std::get<std::int64_t>(Value), 24);
  EXPECT_EQ(FN.ReadTable(30, 11, 199, 1, Value), kBadRow);
  ASSERT_EQ(Slip.ReadTable(30, 14, 1, 110, Value), kOk);  // the close layout's last field
  ASSERT_EQ(Slip.WriteTable(30, 10, 1, 1, TFieldValue(std::int64_t{2000})), kOk);
  EXPECT_EQ(FN.WriteTable(30, 10, 1, 1, TFieldValue(std::int64_t{2000})), kBadParameter);

  ASSERT_EQ(Code(Slip, cmd::kPrintTrailer), kOk);
  EXPECT_TRUE(Slip.TakeTape().filter(QStringLiteral("24")).isEmpty());

  ASSERT_EQ(FN.WriteTable(30, 4, 1, 1, TFieldValue(QStringLiteral("КЛИШЕ"))), kOk);
  QJsonObject State = Slip.SaveState();
  State["tables"] = FN.SaveState().value("tables");
  QString Why;
  const auto Back = TDevice::LoadState(State, Why);
  ASSERT_NE(Back, nullptr) << Why.toStdString();
  ASSERT_EQ(Back->ReadTable(30, 10, 1, 1, Value), kOk);
  EXPECT_EQ(std::get<std::int64_t>(Value), 0);
  ASSERT_EQ(Back->ReadTable(30, 11, 199, 1, Value), kOk);
  ASSERT_EQ(Back->ReadTable(30, 4, 1, 1, Value), kOk);
  EXPECT_EQ(std::get<QString>(Value), QStringLiteral("КЛИШЕ"));
}
