#include "tesselbench/pages/fmuTest.h"

#include <QRandomGenerator>
#include <memory>

#include "common/text/Intl.h"
#include "tesselbench/shell/Driver.h"

namespace {

const QString kDone = QStringLiteral("edtDone");
const QString kErrors = QStringLiteral("edtErrors");
const QString kError = QStringLiteral("edtError");

// The run's test object, made anew at each start on the driver of that
// moment: the worker runs it, the stop button and closing the page stop it.
struct TRun {
  TEnduranceTest::TRandom Random;
  std::unique_ptr<TEnduranceTest> Test;
};

void ShowCounters(TEnginePage& Page, const TEnduranceTest& Test) {
  Page.SetText(kDone, QString::number(Test.Done()));
  Page.SetText(kErrors, QString::number(Test.Errors()));
}

TPageSpec TestSpec(const std::shared_ptr<TRun>& Run) {
  TPageSpec Spec;
  Spec.ObjectName = QStringLiteral("fmTest");
  Spec.Caption = N_("Тест");
  Spec.Controls = {
      SpinField({.Name = "edtCount", .Caption = N_("Количество повторов:"), .Default = 10,
                 .Min = 1, .Max = 1000000})
          .InGroup(N_("Открытие/отмена чека")),
      CheckField({.Name = "chbStopOnError", .Caption = N_("Останавливать при ошибке")}),
      OutputField(kDone, N_("Выполнено:")),
      OutputField(kErrors, N_("Кол-во ошибок:")),
      OutputField(kError, N_("Последняя ошибка:")),
  };
  // The job: a receipt the run opened is always cancelled, a stop included
  // (TEnduranceTest); the driver is let go at the end.
  TJobSpec Job;
  Job.Stop = QStringLiteral("btnStop");
  Job.Worker = true;
  Job.Protocol = false;
  Job.TickMs = 300;
  Job.LockedWhileRunning = {QStringLiteral("edtCount"), QStringLiteral("chbStopOnError")};
  Job.Begin = [Run](TEnginePage& Page, TJobContext&) {
    Run->Test = std::make_unique<TEnduranceTest>(Driver().Instance(), Run->Random);
    Run->Test->Prepare(Page.IntValue(QStringLiteral("edtCount")),
                       Page.Checked(QStringLiteral("chbStopOnError")));
    Page.SetText(kError, QString());
    ShowCounters(Page, *Run->Test);
  };
  Job.Body = [Run](TEnginePage&, TJobContext&) { Run->Test->Run(); };
  Job.OnTick = [Run](TEnginePage& Page, const TJobContext&) {
    if (Run->Test) ShowCounters(Page, *Run->Test);
  };
  Job.OnStop = [Run](TEnginePage&) {
    if (Run->Test) Run->Test->Stop();
  };
  Job.OnEnd = [Run](TEnginePage& Page, TJobContext&) {
    Driver()->Disconnect();
    if (!Run->Test) return;
    ShowCounters(Page, *Run->Test);
    Page.SetText(kError, Run->Test->ErrorText());
  };
  Spec.Buttons = {Button("btnStart", N_("Начать")).RunsJob(Job),
                  StopButton("btnStop", N_("Прервать"))};
  return Spec;
}

std::shared_ptr<TRun> MakeRun(TEnduranceTest::TRandom Random) {
  if (!Random) {
    Random = [](int Bound) { return static_cast<int>(QRandomGenerator::global()->bounded(Bound)); };
  }
  auto Run = std::make_shared<TRun>();
  Run->Random = std::move(Random);
  return Run;
}

}  // namespace

TfmTest::TfmTest(QWidget* Parent, TEnduranceTest::TRandom Random)
    : TEnginePage(TestSpec(MakeRun(std::move(Random))), Parent) {}

// The worker runs the test object the page's functions share: it is stopped
// and joined before they go.
TfmTest::~TfmTest() {
  StopAndJoinWorker();
}
