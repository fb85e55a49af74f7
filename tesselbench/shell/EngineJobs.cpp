#include "tesselbench/shell/PageEngine.h"

#include <QCheckBox>
#include <QAbstractItemView>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTime>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QMetaObject>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollBar>
#include <QShowEvent>
#include <QSpinBox>
#include <QTableWidget>
#include <QTimeEdit>
#include <QTimer>
#include <QVBoxLayout>

#include "common/keys/Keyboard.h"
#include "common/text/Intl.h"
#include "driver/ByName.h"
#include "driver/ValueType.h"
#include "tesselbench/shell/Dialogs.h"
#include "tesselbench/shell/Driver.h"
#include "tesselbench/shell/Persistence.h"
#include "tesselbench/shell/TextValues.h"
#include "tesselbench/shell/EngineInternal.h"

TButtonSpec& TButtonSpec::RunsJob(TJobSpec J) {
  Job = std::make_shared<TJobSpec>(std::move(J));
  return *this;
}

TButtonSpec Button(QString Name, const char* Caption) {
  TButtonSpec B;
  B.Name = std::move(Name);
  B.Caption = Caption;
  return B;
}

TButtonSpec StopButton(QString Name, const char* Caption) {
  TButtonSpec B = Button(std::move(Name), Caption);
  B.Protocol = false;
  B.Stops = true;
  return B;
}


void TEnginePage::RunButtonSpec(const TButtonSpec& B, const QObject* Sender) {
  if (B.Stops && (FJobButton || B.Steps.empty())) {
    // Let through by the busy guard while this page's job runs; nothing else.
    if (!TBusyGuard::Instance().MayRun(Sender)) return;
    RequestStop();
    return;
  }
  if (B.Job) {
    RunJob(B, Sender);
    return;
  }
  auto Body = [this, &B] {
    FStopRequested = false;
    struct TFlush {
      TEnginePage* P;
      ~TFlush() { P->FlushReports(); }
    } Flush{this};
    try {
      RunSteps(B.Steps);
      if (B.Custom) B.Custom(*this);
      for (const TOutput& Out : B.Outputs) Output(Out);
    } catch (const EAbort&) {
      for (const QString& Name : B.ClearOnFailure) SetText(Name, QString());
      if (B.UpdatePageAfter) UpdatePage();
      throw;
    }
    if (B.UpdatePageAfter) UpdatePage();
  };
  // A handler the busy guard refuses does nothing, its After included.
  if (!TBusyGuard::Instance().MayRun(Sender)) return;
  std::function<void()> Run = Body;
  if (!B.StoppedBy.isEmpty()) {
    // The stop button alone gets through while the steps run.
    Run = [this, &B, Body] {
      FStopRequested = false;
      FJobButton = &B;
      FStopName = B.StoppedBy;
      struct TIdle {
        TEnginePage* P;
        ~TIdle() {
          P->FJobButton = nullptr;
          P->RestoreRunState();
        }
      } Idle{this};
      TBusyGuard::Instance().SetStop({Button(B.StoppedBy)}, [this] { RequestStop(); });
      RestoreRunState();
      Body();
    };
  }
  // A stop button with steps of its own is an ordinary button while idle.
  if (B.Protocol || B.Stops) {
    RunButton(Sender, Run);
  } else {
    RunHandler(Sender, Run);
  }
  if (B.After) RunHandler(Sender, [&] { B.After(*this); });
}

void TEnginePage::RunJob(const TButtonSpec& B, const QObject* Sender) {
  const TJobSpec& J = *B.Job;
  // A start button that is its own stop button stops its running job.
  if (J.StopCaption && JobRunning() && FJobButton == &B) {
    if (TBusyGuard::Instance().MayRun(Sender)) RequestStop();
    return;
  }
  if (!TBusyGuard::Instance().MayRun(Sender) || JobRunning()) return;
  auto Context = std::make_shared<TJobContext>();
  const QString StopName = J.StopCaption ? B.Name : J.Stop;
  const auto Start = [this, &B, &J, Context, StopName] {
    FStopRequested = false;
    FJob = Context;
    FJobButton = &B;
    FStopName = StopName;
    Context->StartMs = QDateTime::currentMSecsSinceEpoch();
    for (const QString& Name : J.LockedWhileRunning) SetControlEnabled(Name, false);
    if (J.StopCaption) SetButtonCaption(B.Name, Tr(J.StopCaption));
    TBusyGuard::Instance().SetStop({Button(StopName)}, [this] { RequestStop(); });
    RestoreRunState();
  };
  const auto End = [this, &B, &J, Context] {
    if (J.StopCaption) SetButtonCaption(B.Name, Tr(B.Caption));
    for (const QString& Name : J.LockedWhileRunning) SetControlEnabled(Name, true);
    if (J.OnTick) J.OnTick(*this, *Context);
    FJobButton = nullptr;
    FJob.reset();
    RestoreRunState();
    if (J.WorkerSteps) {
      EndWorkerSteps();
      if (J.WorkerSteps->OnEnd) J.WorkerSteps->OnEnd(*this);
    }
    if (J.OnEnd) J.OnEnd(*this, *Context);
  };
  if (!J.Worker) {
    auto Body = [this, &J, Context, Start, End] {
      Start();
      struct TEnd {
        std::function<void()> Run;
        ~TEnd() { Run(); }
      } Ender{End};
      if (J.Begin) J.Begin(*this, *Context);
      if (J.Body) J.Body(*this, *Context);
    };
    if (J.Protocol) {
      RunButton(Sender, Body);
    } else {
      RunHandler(Sender, Body);
    }
    FlushReports();
    if (B.After) RunHandler(Sender, [&] { B.After(*this); });
    return;
  }
  // The worker: Begin on this thread, through the button protocol when the
  // job has it (so the result panel shows what Begin asked, a failure
  // included); the guard held until the end arrives.
  bool Begun = false;
  const auto BeginOnThisThread = [&] {
    if (J.WorkerSteps) {
      // The button's own steps here; every field the worker's steps set is
      // read now, a bad one stopping the button before the worker starts.
      FStopRequested = false;
      RunSteps(B.Steps);
      PrepareWorkerSteps(*J.WorkerSteps);
    }
    if (J.Begin) J.Begin(*this, *Context);
    Begun = true;
  };
  if (J.Protocol) {
    RunButton(Sender, BeginOnThisThread);
  } else {
    RunHandler(Sender, BeginOnThisThread);
  }
  if (!Begun) return;
  FJobHold = std::make_unique<TBusyGuard::TScope>();
  Start();
  if (J.OnTick) {
    FTicker = new QTimer(this);
    connect(FTicker, &QTimer::timeout, this, [this, &J, Context] { J.OnTick(*this, *Context); });
    FTicker->start(std::max(10, J.TickMs));
  }
  if (FWorker.joinable()) FWorker.join();
  FWorker = std::thread([this, &J, Context, End] {
    try {
      if (J.WorkerSteps) RunWorkerSteps(*J.WorkerSteps, *Context);
      if (J.Body) J.Body(*this, *Context);
    } catch (...) {
      // A worker's errors end it; the counters say what it did.
    }
    QMetaObject::invokeMethod(
        this,
        [this, End] {
          if (FWorker.joinable()) FWorker.join();
          if (FTicker) {
            FTicker->stop();
            FTicker->deleteLater();
            FTicker = nullptr;
          }
          // The worker's start left every other button off; End puts back
          // the idle run state.
          for (auto& [Name, Button] : FButtons) Button->setEnabled(true);
          try {
            End();
          } catch (...) {
            ShowHandlerError(this, std::current_exception());
          }
          FJobHold.reset();
        },
        Qt::QueuedConnection);
  });
}

void TEnginePage::RequestStop() {
  FStopRequested = true;
  if (FJob) {
    FJob->Stop = true;
    if (FJobButton && FJobButton->Job && FJobButton->Job->OnStop) FJobButton->Job->OnStop(*this);
  }
}

bool TEnginePage::WaitForJob(int TimeoutMs) {
  const qint64 Until = QDateTime::currentMSecsSinceEpoch() + TimeoutMs;
  while (JobRunning() && QDateTime::currentMSecsSinceEpoch() < Until) WaitProcessingEvents(5);
  return !JobRunning();
}

void TEnginePage::RestoreRunState() {
  const bool Running = JobRunning();
  for (const TButtonSpec& B : FSpec.Buttons) {
    QPushButton* P = Button(B.Name);
    if (!P) continue;
    if (B.Stops) {
      // One with steps of its own is also a button of the idle page.
      P->setEnabled(Running ? FStopName == B.Name : !B.Steps.empty());
    } else if (Running && (&B == FJobButton)) {
      P->setEnabled(FStopName == B.Name);  // live only as its own stop button
    } else if (Running && FJob) {
      // A worker job runs: every other button waits for its end.
      P->setEnabled(false);
    } else if (!Running && B.Job) {
      // Idle again: a job's start button comes back also when no protocol
      // re-enables the page's buttons.
      P->setEnabled(true);
    }
  }
}

void TEnginePage::StopAndJoinWorker() {
  if (FJob) {
    FJob->Stop = true;
    if (FJobButton && FJobButton->Job && FJobButton->Job->OnStop) FJobButton->Job->OnStop(*this);
  }
  if (FWorker.joinable()) FWorker.join();
}

TEnginePage::~TEnginePage() {
  StopAndJoinWorker();
}

