// The page engine's third-stage kinds, each on a small page of its own, on
// the recording driver: worker steps, loops read by name with their stop
// hooks inherited by inner loops, formatted report lines, named-field
// builders and the note.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QThread>
#include <atomic>

#include "BenchFixture.h"
#include "driver/ByName.h"
#include "tesselbench/shell/Persistence.h"
#include "tesselbench/shell/PageEngine.h"
#include "TestPage.h"

using ::testing::ElementsAre;

namespace {

class EngineSteps : public TBenchTest {
 protected:
  static TPageSpec Page(std::vector<TControlSpec> Controls, std::vector<TButtonSpec> Buttons) {
    return TestPageSpec(std::move(Controls), std::move(Buttons));
  }
  static QStringList Lines(TEnginePage& P, const char* Name) {
    return qobject_cast<QPlainTextEdit*>(P.Control(QString::fromLatin1(Name)))
        ->toPlainText()
        .split(QLatin1Char('\n'));
  }
};

void Add(TEnginePage& Page, const QString& Line) {
  Page.ReportOf(QStringLiteral("memReport")).Add(Line);
}

}  // namespace

// Worker steps: the button's own steps and every field the worker sets are
// read on the UI thread first (a bad field starts nothing); the steps run on
// another thread, their report lines and OnUi actions reach the UI thread,
// each call's outcome reaches the result panel there; a failing call ends
// them with its loop's failure line, the stop with its stop line; a stop
// button with steps of its own is an ordinary button while idle.
TEST_F(EngineSteps, WorkerStepsRunOffTheUiThreadAndStop) {
  std::atomic<bool> StepsOffUiThread{false};
  bool OnUiOnUiThread = false;
  int Results = 0, LastResult = -1, Ended = 0;
  TPageNotifier::Instance().SetOnResult([&](QObject*, const TPageNotifier::TCallResult& R) {
    ++Results;
    LastResult = R.Code;
  });
  const TLoopSpec Registers{
      .Index = "Register",
      .From = 0,
      .To = 100000,
      .WhenStopped = [](TEnginePage& P) { Add(P, QStringLiteral("<Прервано пользователем>")); },
      .WhenFailed = [](TEnginePage& P, int Code) { Add(P, QStringLiteral("<Ошибка %1>").arg(Code)); }};
  TEnginePage P(Page(
      {SpinField({.Name = "edtFirst", .Caption = "Первый:", .Default = 7, .Min = 0, .Max = 255}),
       EditField({.Name = "edtTimeout", .Caption = "Таймаут:", .Default = "100"}),
       ProgressField("pbDone", "Сделано:", 100), ReportField("memReport")},
      {Button("btnRead", "Читать")
           .Does({ClearReport("memReport"), Set(DRIVER_NAME("Timeout"), "edtTimeout", TConv::Int)})
           .OnWorker({.Steps = {Set(DRIVER_NAME("OperatorNumber"), "edtFirst", TConv::Int),
                                Do([&](TEnginePage& Page) {
                                  StepsOffUiThread = QThread::currentThread() != Page.thread();
                                }),
                                Loop(Registers,
                                     {SetLoopIndex(DRIVER_NAME("RegisterNumber"), "Register"),
                                      Call(DRIVER_NAME("GetCashReg")),
                                      Report("memReport", {Formatted("%1", {IndexArg("Register")})}),
                                      OnUi([&](TEnginePage& Page) {
                                        OnUiOnUiThread = QThread::currentThread() == Page.thread();
                                        Page.SetProgress(QStringLiteral("pbDone"), 50);
                                      })})},
                      .Stop = QStringLiteral("btnStop"),
                      .OnEnd = [&](TEnginePage&) { ++Ended; }}),
       StopButton("btnStop", "Прервать").Does({Call(DRIVER_NAME("Beep"))})}));

  // A failure on the third register ends the steps with the failure line.
  Recorder().Script(TMethodId::GetCashReg, 0);
  Recorder().Script(TMethodId::GetCashReg, 0);
  Recorder().Script(TMethodId::GetCashReg, 51);
  P.Press(QStringLiteral("btnRead"));
  EXPECT_TRUE(P.JobRunning() || Ended == 1);
  ASSERT_TRUE(P.WaitForJob());
  QTest::qWait(20);  // what the worker posted last
  EXPECT_TRUE(StepsOffUiThread);
  EXPECT_TRUE(OnUiOnUiThread);
  EXPECT_EQ(Ended, 1);
  EXPECT_THAT(Recorder().Transcript(),
              ElementsAre("GetCashReg(Timeout=100, OperatorNumber=7, RegisterNumber=0)",
                          "GetCashReg(RegisterNumber=1)", "GetCashReg(RegisterNumber=2)"));
  EXPECT_THAT(Lines(P, "memReport"), ElementsAre("0", "1", "<Ошибка 51>"));
  EXPECT_EQ(Results, 3);
  EXPECT_EQ(LastResult, 51);
  EXPECT_EQ(qobject_cast<QProgressBar*>(P.Control("pbDone"))->value(), 50);
  EXPECT_TRUE(FDialogs.Errors.isEmpty());

  // The stop: the loop's stop line, far before its end.
  Recorder().ForgetCalls();
  P.Press(QStringLiteral("btnRead"));
  ASSERT_TRUE(P.JobRunning());
  EXPECT_TRUE(P.Button("btnStop")->isEnabled());
  EXPECT_FALSE(P.Button("btnRead")->isEnabled());
  QTest::qWait(30);
  P.Press(QStringLiteral("btnStop"));
  ASSERT_TRUE(P.WaitForJob());
  QTest::qWait(20);
  EXPECT_EQ(Lines(P, "memReport").last(), QStringLiteral("<Прервано пользователем>"));
  EXPECT_LT(Recorder().Calls().size(), 100000u);

  // Idle, the stop button does its own steps; a field the worker would set
  // that does not convert starts nothing.
  Recorder().ForgetCalls();
  EXPECT_TRUE(P.Button("btnStop")->isEnabled());
  P.Press(QStringLiteral("btnStop"));
  EXPECT_THAT(Recorder().MethodNames(), ElementsAre("Beep"));
  Recorder().ForgetCalls();
  P.SetText(QStringLiteral("edtTimeout"), QStringLiteral("abc"));
  P.Press(QStringLiteral("btnRead"));
  EXPECT_FALSE(P.JobRunning());
  EXPECT_TRUE(Recorder().Calls().empty());
  EXPECT_EQ(FDialogs.Errors.size(), 1);
  TPageNotifier::Instance().SetOnResult(nullptr);
}

// Loops read by name: bounds constant or kept facts, indexes into properties
// and report lines by the loop's name at any depth. A stop seen in an inner
// loop without a hook of its own ends with the stop line of the loop around
// it that declared one, so a cut report says so.
TEST_F(EngineSteps, NamedLoopsAndInheritedStopLines) {
  const auto Stopped = [](TEnginePage& P) { Add(P, QStringLiteral("<Прервано пользователем>")); };
  const std::vector<TStep> Fields = {
      SetLoopIndex(DRIVER_NAME("TableNumber"), "Table"),
      SetLoopIndex(DRIVER_NAME("RowNumber"), "Row"),
      SetLoopIndex(DRIVER_NAME("FieldNumber"), "Field"),
      Call(DRIVER_NAME("ReadTable")),
      Report("memReport", {Formatted(" %1.%2.%3 %4", {IndexArg("Table"), IndexArg("Row", 2, '0'),
                                                      IndexArg("Field", -2), PropArg(DRIVER_NAME("ValueOfFieldString"))})
                               .Literal()}),
      Do([](TEnginePage& P) {
        if (P.LoopIndex("Table") == 2 && P.LoopIndex("Row") == 1 && P.LoopIndex("Field") == 2)
          P.Press(QStringLiteral("btnStop"));
      })};
  TEnginePage P(Page(
      {ReportField("memReport")},
      {Button("btnTables", "Таблицы")
           .Does({ClearReport("memReport"),
                  Loop({.Index = "Table", .From = 1, .To = 3, .WhenStopped = Stopped},
                       {SetLoopIndex(DRIVER_NAME("TableNumber"), "Table"),
                        Call(DRIVER_NAME("GetTableStruct")), KeepFact("Rows", DRIVER_NAME("RowNumber")),
                        Report("memReport", {Formatted("Таблица %1: %2", {IndexArg("Table"), FactArg("Rows")})}),
                        Loop({.Index = "Row", .From = 1, .To = TBound::Fact("Rows")},
                             {Loop({.Index = "Field", .From = 1, .To = 2}, Fields)})}),
                  Report("memReport", {Formatted("конец", {})})})
           .StoppableBy(QStringLiteral("btnStop")),
       StopButton("btnStop", "Прервать")}));
  Recorder().Script(TMethodId::GetTableStruct, {0, {{TPropertyId::RowNumber, 1}}});
  Recorder().Script(TMethodId::GetTableStruct, {0, {{TPropertyId::RowNumber, 2}}});
  Recorder().ScriptDefault(TMethodId::ReadTable, {0, {{TPropertyId::ValueOfFieldString, QStringLiteral("%2")}}});
  P.Press(QStringLiteral("btnTables"));
  EXPECT_THAT(Lines(P, "memReport"),
              ElementsAre("Таблица 1: 1", " 1.01.1  %2", " 1.01.2  %2", "Таблица 2: 2", " 2.01.1  %2",
                          " 2.01.2  %2", "<Прервано пользователем>"));
  EXPECT_EQ(Recorder().Transcript().back(), "ReadTable(TableNumber=2, RowNumber=1, FieldNumber=2)");
  EXPECT_TRUE(FDialogs.Errors.isEmpty());
}

// Named fields build what the positional builders build; a note is a label
// with its text, never persisted, taking no focus.
TEST_F(EngineSteps, NamedFieldsAndNote) {
  TEnginePage P(Page(
      {SpinField({.Name = "edtCount", .Caption = "Количество:", .Default = 100, .Min = 1, .Max = 500}),
       ComboField({.Name = "cbPort", .Caption = "Порт:", .Items = {"COM1", "COM2"}, .Codes = {1, 2},
                   .Default = 1, .Literal = true}),
       CheckField({.Name = "chbCut", .Caption = "Отрезать", .Default = true}),
       NoteField({.Name = "lblNote", .Text = "Тест печатает 100 строк."})},
      {}));
  auto* Spin = qobject_cast<QSpinBox*>(P.Control("edtCount"));
  EXPECT_EQ(Spin->value(), 100);
  EXPECT_EQ(Spin->minimum(), 1);
  EXPECT_EQ(Spin->maximum(), 500);
  EXPECT_EQ(P.Code("cbPort"), 2);
  EXPECT_EQ(P.Text("cbPort"), QStringLiteral("COM2"));
  EXPECT_TRUE(P.Checked("chbCut"));
  auto* Note = qobject_cast<QLabel*>(P.Control("lblNote"));
  ASSERT_NE(Note, nullptr);
  EXPECT_EQ(Note->text(), QStringLiteral("Тест печатает 100 строк."));
  EXPECT_TRUE(Note->wordWrap());
  EXPECT_EQ(Note->focusPolicy(), Qt::NoFocus);
  EXPECT_EQ(Note->property("tag").toInt(), kTagNotPersisted);
}
