#pragma once
// The page engine: a page described as data. The engine builds the widgets,
// names them (so that persistence finds them), and runs every button through
// the page-button protocol: inputs converted and checked first (a bad field
// stops the button before any driver call), then properties set and methods
// called in order (each code checked), outputs copied back on success, the
// named controls cleared on failure. The kinds live beside this file:
// EngineControls.h (fields), EngineSteps.h (steps), EngineButtons.h
// (buttons, jobs, worker steps, the page). docs/page-engine.md describes them.

#include <QDate>
#include <QString>
#include <QStringList>
#include <QTime>
#include <QVariant>
#include <map>
#include <memory>
#include <thread>
#include <vector>

#include "tesselbench/shell/EngineButtons.h"
#include "tesselbench/shell/EngineControls.h"
#include "tesselbench/shell/EngineSteps.h"
#include "tesselbench/shell/Page.h"
#include "tesselbench/shell/Report.h"

class QGridLayout;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QTimer;

class TEnginePage : public TPage {
  Q_OBJECT
 public:
  explicit TEnginePage(TPageSpec Spec, QWidget* Parent = nullptr);

  const TPageSpec& Spec() const { return FSpec; }
  QWidget* Control(const QString& Name) const;
  QPushButton* Button(const QString& Name) const;
  QLabel* Label(const QString& ControlName) const;
  // Shows a button under another (translated) caption at run time; the
  // page's access keys follow it.
  void SetButtonCaption(const QString& Name, const QString& Caption);
  // The same for a field's label (a count shown in it).
  void SetLabelCaption(const QString& ControlName, const QString& Caption);

  QString Text(const QString& Name) const;
  void SetText(const QString& Name, const QString& Text);
  // Enables a control together with its label.
  void SetControlEnabled(const QString& Name, bool Enabled);
  int IntValue(const QString& Name) const;
  bool Checked(const QString& Name) const;
  int Index(const QString& Name) const;
  int Code(const QString& Name) const;

  // The value of a control through a conversion (may raise EUserError).
  QVariant Input(const QString& Control, TConv Conv, const QString& FieldName) const;
  // Writes a property value into a control through a conversion.
  void Output(const TOutput& Out);
  // Runs steps: all conversions and checks first, then sets and calls in
  // order. Returns the code of the last call (checked calls abort silently).
  int RunSteps(const std::vector<TStep>& Steps);

  // Presses a button as the user does (tests, and pages that chain buttons).
  void Press(const QString& ButtonName);

  // A date edit's date, a time edit's time, a bit-mask group's value.
  QDate DateValue(const QString& Name) const;
  QTime TimeValue(const QString& Name) const;
  int MaskValue(const QString& Name) const;
  void SetMaskValue(const QString& Name, int Mask);
  void SetProgress(const QString& Name, int Value, int Max = -1);
  void SetListItems(const QString& Name, const QStringList& Items);
  QStringList ListItems(const QString& Name) const;
  void SetGridRows(const QString& Name, const std::vector<std::pair<QString, QString>>& Rows);
  std::vector<std::pair<QString, QString>> GridRows(const QString& Name) const;
  // A table's rows, one text per column; the row made current (-1: none).
  // Neither is a user change.
  void SetTableRows(const QString& Name, const std::vector<QStringList>& Rows);
  std::vector<QStringList> TableRows(const QString& Name) const;
  void SetCurrentRow(const QString& Name, int Row);
  int CurrentRow(const QString& Name) const;
  // Refreshes the live labels now (their timers do it on their own).
  void RefreshLiveLabels();

  // The report being built for a memo; shown when the handler ends (or by
  // FlushReports). The context the report lines read (driver, facts).
  TReportText& ReportOf(const QString& Memo);
  TReportContext& ReportContext() { return FReportContext; }
  void FlushReports();

  // The index of the innermost running loop, or of the loop Outward levels
  // around it (a table's number inside its rows).
  int LoopIndex(int Outward = 0) const {
    const int At = static_cast<int>(FLoopIndices.size()) - 1 - Outward;
    return At < 0 ? 0 : FLoopIndices[At];
  }
  // The index of the running loop named so (Loop({.Index = "Table"})); 0
  // outside it.
  int LoopIndex(const char* Name) const;
  // True on the thread of the page's worker steps (no widgets there).
  bool OnWorkerThread() const;

  // The stop flag of the page's long steps and jobs: set by its stop buttons
  // (and by closing the window), cleared when a stoppable button or job
  // starts.
  void RequestStop();
  bool StopRequested() const { return FStopRequested; }
  bool JobRunning() const { return FJobButton != nullptr; }
  // Waits (processing events) until a worker job has ended; tests.
  bool WaitForJob(int TimeoutMs = 10000);
  // Asks a worker job to stop and waits for its thread (its end is not
  // handed over any more): a page whose worker uses the page's own members
  // calls it before they are freed.
  void StopAndJoinWorker();

  void Initialize() override;
  void UpdatePage() override;

  ~TEnginePage() override;

 protected:
  void showEvent(QShowEvent* Event) override;
  void RestoreRunState() override;

 private:
  void Build();
  QWidget* MakeControl(const TControlSpec& C);
  QWidget* MakeBitMask(const TControlSpec& C);
  void RunButtonSpec(const TButtonSpec& Button, const QObject* Sender);
  void RunJob(const TButtonSpec& Button, const QObject* Sender);
  void EndWorkerJob();
  void ControlsChanged();
  void PrepareSteps(const std::vector<TStep>& Steps, std::map<const TStep*, QVariant>& Values);
  void ExecSteps(const std::vector<TStep>& Steps, const std::map<const TStep*, QVariant>& Values);
  void ExecCall(const TStep& S);
  void ExecLoop(const TStep& S, const std::map<const TStep*, QVariant>& Values);
  // The stop flag of the thread the steps run on (the job's on the worker).
  bool StopSeen() const;
  // Ends the steps on a stop: the stop hook of the innermost loop that has
  // one writes its line first.
  [[noreturn]] void EndByStop();
  // Worker steps (EngineWorker.cpp): the fields read on the UI thread, the
  // steps on the worker, the end back on the UI thread.
  void PrepareWorkerSteps(const TWorkerSpec& W);
  void RunWorkerSteps(const TWorkerSpec& W, TJobContext& Job);
  void EndWorkerSteps();
  // From the worker: the report lines written so far, the last call's outcome.
  void PostWorkerReports();
  void PostCallResult();


  TPageSpec FSpec;
  std::map<QString, QWidget*> FControls;
  std::map<QString, QLabel*> FLabels;
  std::map<QString, QPushButton*> FButtons;
  // The buttons, check boxes and buddy labels with their captions as shown
  // without access keys, buttons first: the order in which they pick keys.
  std::vector<std::pair<QWidget*, QString>> FKeyed;
  void AssignAccessKeys();
  // A keyed button's or label's new caption, shown with its access key.
  void SetKeyedCaption(QWidget* Widget, const QString& Caption);
  std::map<QString, QHBoxLayout*> FRows;  // the row of each control
  bool FBuilt = false;
  std::map<QString, TReportText> FReports;
  TReportContext FReportContext;
  std::vector<int> FLoopIndices;
  std::vector<const TStep*> FLoops;
  bool FStopRequested = false;
  int FLastCode = 0;
  // The running job or stoppable button: the start button's description, the stop
  // button's name; a worker's context, thread, timer and busy hold.
  const TButtonSpec* FJobButton = nullptr;
  QString FStopName;
  std::shared_ptr<TJobContext> FJob;
  std::thread FWorker;
  QTimer* FTicker = nullptr;
  std::unique_ptr<TBusyGuard::TScope> FJobHold;
  std::map<const TStep*, QVariant> FWorkerValues;
  std::thread::id FWorkerThread;
  std::map<QString, TReportText> FWorkerReportText;  // what ReportOf gives the worker
  std::exception_ptr FWorkerError;
};
