// Worker steps: a button's step list run on the page's worker thread. The
// fields it sets are read on the UI thread before the start; on the worker
// the stop flag is tested between steps and at every loop round, each
// call's outcome is taken there and shown in the result panel queued, and
// report lines reach their memo queued. Nothing on the worker touches a
// widget.
#include "tesselbench/shell/PageEngine.h"

#include <QMetaObject>

#include "tesselbench/shell/EngineInternal.h"

TButtonSpec& TButtonSpec::OnWorker(TWorkerSpec W) {
  TJobSpec J;
  J.Stop = W.Stop;
  J.StopCaption = W.StopCaption;
  J.Worker = true;
  J.Protocol = W.Panel;
  J.TickMs = W.TickMs;
  J.LockedWhileRunning = W.LockedWhileRunning;
  J.OnStop = W.OnStop;
  if (W.OnTick) {
    J.OnTick = [Tick = W.OnTick](TEnginePage& P, const TJobContext&) { Tick(P); };
  }
  J.WorkerSteps = std::make_shared<const TWorkerSpec>(std::move(W));
  return RunsJob(std::move(J));
}

bool TEnginePage::OnWorkerThread() const {
  return FWorkerThread != std::thread::id() && std::this_thread::get_id() == FWorkerThread;
}

void TEnginePage::PrepareWorkerSteps(const TWorkerSpec& W) {
  FWorkerValues.clear();
  PrepareSteps(W.Steps, FWorkerValues);
  FWorkerError = nullptr;
  FWorkerReportText.clear();
}

void TEnginePage::RunWorkerSteps(const TWorkerSpec& W, TJobContext&) {
  FWorkerThread = std::this_thread::get_id();
  FLastCode = 0;
  try {
    // The driver is held for each step, never across the steps: the UI
    // thread's timer may read it between them.
    ExecSteps(W.Steps, FWorkerValues);
  } catch (const EAbort&) {
    // A checked code or a stop: the panel and the report already say so.
  } catch (...) {
    FWorkerError = std::current_exception();
  }
  PostWorkerReports();
  FWorkerThread = std::thread::id();
}

void TEnginePage::EndWorkerSteps() {
  FlushReports();
  if (FWorkerError) {
    const std::exception_ptr Error = FWorkerError;
    FWorkerError = nullptr;
    ShowHandlerError(this, Error);
  }
}

void TEnginePage::PostWorkerReports() {
  std::map<QString, QStringList> Lines;
  for (auto& [Memo, Report] : FWorkerReportText) {
    if (Report.Lines().isEmpty()) continue;
    Lines[Memo] = Report.Lines();
    Report.Clear();
  }
  if (Lines.empty()) return;
  QMetaObject::invokeMethod(
      this,
      [this, Lines = std::move(Lines)] {
        for (const auto& [Memo, Added] : Lines) {
          for (const QString& Line : Added) FReports[Memo].Add(Line);
        }
        FlushReports();
      },
      Qt::QueuedConnection);
}

void TEnginePage::PostCallResult() {
  const auto* J = FJobButton ? FJobButton->Job.get() : nullptr;
  if (!J || !J->WorkerSteps || !J->WorkerSteps->Panel) return;
  IDriver& D = Driver().Instance();
  TPageNotifier::TCallResult R;
  {
    const auto Hold = D.Lock();
    R.Code = D.ResultCode();
    R.Description = D.ResultCodeDescription();
    R.Input = D.ECRInput();
    R.Output = D.ECROutput();
    R.Operator = D.OperatorNumber();
  }
  QMetaObject::invokeMethod(
      this, [this, R] { TPageNotifier::Instance().ShowResult(this, R); }, Qt::QueuedConnection);
}
