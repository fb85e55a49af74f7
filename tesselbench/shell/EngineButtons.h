#pragma once
// The page engine's buttons, jobs and worker steps, and the page as data.
// docs/page-engine.md describes each kind.

#include <QString>
#include <QVariantMap>
#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

#include "tesselbench/shell/EngineControls.h"
#include "tesselbench/shell/EngineSteps.h"

class TEnginePage;

struct TOutput {
  QString Control;
  const char* Property;
  TConv Conv = TConv::Text;
};

struct TJobSpec;
struct TWorkerSpec;

struct TButtonSpec {
  QString Name;         // object name: "btnConnect"; for OnControl the control's name
  const char* Caption;  // message id
  std::vector<TStep> Steps = {};
  std::vector<TOutput> Outputs = {};         // after success
  std::vector<QString> ClearOnFailure = {};  // after a failing code
  bool UpdatePageAfter = false;              // UpdatePage whatever happened
  // Code of its own, run inside the protocol after Steps (hand-written
  // algorithms); it may call RunSteps, Check and the page's accessors.
  std::function<void(TEnginePage&)> Custom = nullptr;
  bool OnControl = false;  // bound to a user click of the named check box
  bool Protocol = true;    // false: no driver protocol (dialogs)
  // Run once the protocol has ended and the result panel shows the outcome,
  // whatever happened (releasing what the handler took, such as a port lock).
  std::function<void(TEnginePage&)> After = nullptr;
  // Placed at the end of this control's row ("..." beside a field) instead
  // of among the page's buttons.
  QString NextTo = {};
  // A job this button starts (the engine keeps the run state); its stop
  // button is a StopButton in the page's list.
  std::shared_ptr<TJobSpec> Job = nullptr;
  // A stop button of this page: the page's stop flag and the running job's.
  // With Steps of its own it is also a button while nothing runs.
  bool Stops = false;
  // A button whose long steps can be stopped by this stop button (enabled
  // while it runs, let through by the busy guard).
  QString StoppedBy = {};

  // Builders: Button("btnX", N_("...")).Does({...}).Reads({...}).UpdatingPage().
  TButtonSpec& Does(std::vector<TStep> S) {
    Steps = std::move(S);
    return *this;
  }
  TButtonSpec& Reads(std::vector<TOutput> O) {
    Outputs = std::move(O);
    return *this;
  }
  TButtonSpec& ClearingOnFailure(std::vector<QString> Names) {
    ClearOnFailure = std::move(Names);
    return *this;
  }
  TButtonSpec& UpdatingPage() {
    UpdatePageAfter = true;
    return *this;
  }
  TButtonSpec& Running(std::function<void(TEnginePage&)> Work) {
    Custom = std::move(Work);
    return *this;
  }
  TButtonSpec& Then(std::function<void(TEnginePage&)> Work) {
    After = std::move(Work);
    return *this;
  }
  TButtonSpec& WithoutProtocol() {
    Protocol = false;
    return *this;
  }
  TButtonSpec& OnCheckBox() {
    OnControl = true;
    return *this;
  }
  TButtonSpec& Beside(QString Control) {
    NextTo = std::move(Control);
    return *this;
  }
  TButtonSpec& StoppableBy(QString StopButton) {
    StoppedBy = std::move(StopButton);
    return *this;
  }
  TButtonSpec& RunsJob(TJobSpec J);
  // Worker steps: the button's Steps run on the UI thread through the
  // protocol, then W.Steps on the page's worker thread.
  TButtonSpec& OnWorker(TWorkerSpec W);
};

TButtonSpec Button(QString Name, const char* Caption);
// A stop button: sets the page's stop flag (and the running job's); no
// protocol; enabled only while a job or a stoppable button of the page runs,
// unless it has steps of its own for the idle page (.Does).
TButtonSpec StopButton(QString Name, const char* Caption);

// What a job shares between its body and the page: the stop flag, counters
// the body publishes and a timer reads, and the parameters taken from the
// controls before the start (read-only afterwards).
struct TJobContext {
  std::atomic<bool> Stop{false};
  std::array<std::atomic<qint64>, 8> Counters{};
  QVariantMap Params;
  qint64 StartMs = 0;  // QDateTime::currentMSecsSinceEpoch at the start

  qint64 Counter(int Index) const { return Counters[Index].load(); }
  void SetCounter(int Index, qint64 Value) { Counters[Index].store(Value); }
  void AddCounter(int Index, qint64 Delta = 1) { Counters[Index].fetch_add(Delta); }
  bool Stopped() const { return Stop.load(); }
};

// A start/stop pair. The engine keeps the buttons' run state (start off and
// stop on while the job runs, the reverse when idle), lets only the stop
// button through the busy guard while it runs, and hands the end to the UI
// thread.
// - On the UI thread (Worker false): Body runs inside the start button's
//   handler (with the driver protocol unless Protocol is false); it lets the
//   window repaint with ProcessPendingEvents, which is how the stop is seen.
// - On a worker thread (Worker true): Begin runs on the UI thread (controls
//   into Context.Params, driver properties), then Body runs on a thread of
//   its own and must not touch widgets; the busy guard stays held until the
//   end arrives queued on the UI thread; OnTick reads the counters every
//   TickMs meanwhile and once more at the end.
// OnEnd runs on the UI thread at the end, whatever happened.
struct TJobSpec {
  QString Stop;  // the stop button's name
  std::function<void(TEnginePage&, TJobContext&)> Begin = nullptr;
  std::function<void(TEnginePage&, TJobContext&)> Body = nullptr;
  std::function<void(TEnginePage&, TJobContext&)> OnEnd = nullptr;
  std::function<void(TEnginePage&, const TJobContext&)> OnTick = nullptr;
  int TickMs = 300;
  bool Worker = false;
  bool Protocol = true;
  // Controls greyed out while the job runs ("Связь с ФН").
  std::vector<QString> LockedWhileRunning = {};
  // The start button is its own stop button: while the job runs it stays
  // live with this caption (message id: "Прервать"), and a click stops the
  // job; Stop is not used.
  const char* StopCaption = nullptr;
  // Run on the UI thread when the stop is asked, besides the stop flag
  // (a driver call that waits on its own: IDriver::InterruptLongCall).
  std::function<void(TEnginePage&)> OnStop = nullptr;
  // Set by OnWorker: the job is the button's worker steps.
  std::shared_ptr<const TWorkerSpec> WorkerSteps = nullptr;
};

// Worker steps, by named fields:
//   Button("btnStart", N_("Начать")).Does({Set(...)})       // UI thread, checked first
//       .OnWorker({.Steps = {Loop(...), Call(...)}, .Stop = "btnStop"})
// The button's own Steps run on the UI thread through the protocol (fields
// converted, questions asked, properties set). Then Steps run on the page's
// worker thread: every field they set is read on the UI thread before the
// start; the stop flag is tested between steps and at every loop round; each
// driver call's outcome goes to the result panel queued on the UI thread
// (unless Panel is false); report lines reach their memo queued, and OnUi
// steps run there. A failure ends the steps (a checked code silently, an
// error in a message box at the end); OnEnd runs on the UI thread whatever
// happened.
struct TWorkerSpec {
  std::vector<TStep> Steps = {};
  QString Stop = {};                   // the stop button
  const char* StopCaption = nullptr;   // or the button itself, under this caption
  bool Panel = true;                   // false: the result panel is left alone
  std::function<void(TEnginePage&)> OnEnd = nullptr;
  std::function<void(TEnginePage&)> OnTick = nullptr;  // every TickMs while it runs
  int TickMs = 300;
  std::vector<QString> LockedWhileRunning = {};
  std::function<void(TEnginePage&)> OnStop = nullptr;  // as TJobSpec::OnStop
};

struct TPageSpec {
  QString ObjectName;   // fixed: "fmConnection"
  const char* Caption = nullptr;  // message id of the tab or list caption (none: no caption)
  std::vector<TControlSpec> Controls;
  std::vector<TButtonSpec> Buttons;
  int ButtonColumns = 1;
  bool ButtonsBelow = false;  // the buttons under the fields instead of beside them
  // Read into the controls each time the page comes into view, when the
  // driver exists.
  std::vector<TOutput> OnShow = {};
  std::function<void(TEnginePage&)> OnShown = nullptr;
  std::function<void(TEnginePage&)> OnInitialize = nullptr;
  std::function<void(TEnginePage&)> OnUpdatePage = nullptr;
  // A control changed by the user (not by loading); the control's name.
  std::function<void(TEnginePage&, const QString&)> OnUserChange = nullptr;
  // Any control changed, by the user or by loading, and the page came into
  // view: for enabling rules only, never for device actions.
  std::function<void(TEnginePage&)> OnControlsChanged = nullptr;
};
