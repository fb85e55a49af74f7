#pragma once
// The page engine: a page described as data. The engine builds the widgets,
// names them (so that persistence finds them), and runs every button through
// the page-button protocol: inputs converted and checked first (a bad field
// stops the button before any driver call), then properties set and methods
// called in order (each code checked), outputs copied back on success, the
// named controls cleared on failure. docs/page-engine.md describes the schema.

#include <QDate>
#include <QString>
#include <QStringList>
#include <QTime>
#include <QVariant>
#include <QVariantMap>
#include <array>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <thread>
#include <vector>

#include "tesselbench/shell/Page.h"
#include "tesselbench/shell/Report.h"

class QGridLayout;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QTimer;

enum class TControlKind {
  Edit,          // line edit; Default is its text
  ReadOnlyEdit,  // line edit the page writes (outputs); not persisted
  Memo,          // plain text edit
  Spin,          // spin box; Default, Min, Max
  Combo,         // combo box; Items (message ids), Codes, Default index
  Check,         // check box; Caption is its text, Default its state
  Date,          // date edit; Default a QDate (none: today)
  Time,          // time edit; Default a QTime (none: now)
  BitMask,       // a titled group of check boxes, one per bit (Items), and its mirror edit
  LiveLabel,     // a label the page refreshes on a timer (Refresh, IntervalMs); not persisted
  Progress,      // a progress bar (Min, Max); not persisted
  Digits,        // line edit taking digits only; Default is its text
  List,          // list view; the page fills it; not persisted
  Grid,          // key/value grid (two columns, Items are the column titles); not persisted
  Report,        // read-only report memo in a fixed-pitch font; never persisted
};

struct TControlSpec {
  QString Name;         // object name, fixed: "edtTimeout"
  const char* Caption;  // message id of the label ("Таймаут:"), or of the check box
  TControlKind Kind;
  QVariant Default = {};
  int Min = 0;
  int Max = 2147483647;
  std::vector<QString> Items = {};  // message ids, translated when shown
  std::vector<int> Codes = {};      // item codes; empty: the index is the code
  bool Persisted = true;            // false: tag 1000, never saved nor loaded
  bool TranslateItems = true;       // false for "COM1" and other literal items
  // Layout: on the row of the control before it (after that one), at the top
  // of a new column of fields, or at the top of a new titled group.
  bool Beside = false;
  bool NewColumn = false;
  const char* Group = nullptr;  // message id of the group's title
  int MaxLength = 0;            // edits: the most characters it takes; 0 no limit
  // Message id of the name assistive technology gives a control without a label.
  const char* AccessibleName = nullptr;
  TReportLayout Layout = {};    // Report: widths and separator
  // LiveLabel: the text, asked every IntervalMs while the page exists.
  std::function<QString()> Refresh = nullptr;
  int IntervalMs = 1000;

  TControlSpec& AtRight() {
    Beside = true;
    return *this;
  }
  TControlSpec& InNewColumn() {
    NewColumn = true;
    return *this;
  }
  TControlSpec& InGroup(const char* Title) {
    Group = Title;
    return *this;
  }
  TControlSpec& Limit(int Length) {
    MaxLength = Length;
    return *this;
  }
  TControlSpec& Live() {
    Persisted = false;
    return *this;
  }
  TControlSpec& Named(const char* Name) {
    AccessibleName = Name;
    return *this;
  }
  TControlSpec& WithLayout(int Width, int BoolWidth, int SeparatorWidth) {
    Layout = {Width, BoolWidth, SeparatorWidth};
    return *this;
  }
};

// Control builders for the common kinds.
TControlSpec EditField(QString Name, const char* Caption, QString Default = {});
TControlSpec OutputField(QString Name, const char* Caption);
TControlSpec SpinField(QString Name, const char* Caption, int Default, int Min, int Max);
TControlSpec ComboField(QString Name, const char* Caption, std::vector<QString> Items,
                        std::vector<int> Codes = {}, int Default = 0);
TControlSpec CheckField(QString Name, const char* Caption, bool Default = false);
TControlSpec MemoField(QString Name, const char* Caption, QString Default = {});
TControlSpec DateField(QString Name, const char* Caption);
TControlSpec TimeField(QString Name, const char* Caption);
// Check boxes for bits 0, 1, ... (Bits: message ids) under the title Caption,
// and the mirror edit "<Name>Value" showing the mask in decimal; each follows
// the other.
TControlSpec BitMaskField(QString Name, const char* Caption, std::vector<QString> Bits,
                          int Default = 0);
TControlSpec LiveLabelField(QString Name, const char* Caption, std::function<QString()> Refresh,
                            int IntervalMs = 1000);
TControlSpec ProgressField(QString Name, const char* Caption, int Max = 100);
TControlSpec DigitsField(QString Name, const char* Caption, QString Default = {});
TControlSpec ListField(QString Name, const char* Caption);
TControlSpec GridField(QString Name, const char* Caption, QString KeyTitle, QString ValueTitle);
// A table of rows with one column per title (a document list); a row the
// user makes current is a user change of the control (OnUserChange).
TControlSpec TableField(QString Name, const char* Caption, std::vector<QString> Titles);
// A report memo; Layout sets the widths its lines use.
TControlSpec ReportField(QString Name, TReportLayout Layout = {});

// How a control's value becomes a property value (inputs), and back (outputs).
enum class TConv {
  Text,           // the text as it stands
  Int,            // a spin box's value, an edit's text as an integer
  Bool,           // a check box
  Index,          // a combo box's item index
  IndexPlus1,     // a combo box's index + 1 (COM port lists: index 0 is COM1)
  Code,           // a combo box's item code
  Summ,           // GetSumm of the text, under FieldName
  Double,         // the text as a floating-point number (the system's number format)
  TcpPortOfCode,  // input: the port a one-byte code stands for; output: the code of the port
  Amount,         // output only: AmountToStr of a money value
  Int64,          // an edit's text as a 64-bit integer
  HexBytes,       // hexadecimal text ("01 0A FF") as bytes, and bytes as that text
  Date,           // a date edit's date
  Time,           // a time edit's time
  DateTime,       // date-time value as the system's short text (output)
  Mask,           // a bit-mask group's value; into a group
};

class TEnginePage;

struct TStep {
  enum class TKind {
    Set,
    SetConst,
    SetComputed,
    Call,
    CallUnchecked,
    CheckLength,
    Confirm,       // a question; No ends the handler silently
    When,          // Body when Condition holds (asked at its place)
    Loop,          // Body over a range, or until an end code
    RetryBusy,     // the method again while it answers one of Codes
    Do,            // Action at its place
    Finally,       // Body, then Cleanup whatever happened
    SetAtPlace,    // a property from another property or a helper, at its place
    SetLoopIndex,  // a property from the innermost loop's index (+ Offset)
    Report,        // report lines into a report memo
    ClearReport,   // empties a report memo's pending text
  };
  TKind Kind;
  const char* Name = nullptr;  // property or method (catalogue name)
  QString Control = {};
  TConv Conv = TConv::Text;
  QVariant Value = {};
  QString FieldName = {};  // for Summ and CheckLength
  // SetComputed: the value, worked out with the conversions (values kept
  // outside the page's controls, such as a dialog's amounts).
  std::function<QVariant(TEnginePage&)> Compute = nullptr;
  // When: the condition; Loop: the range's bounds (From, To inclusive).
  std::function<bool(TEnginePage&)> Condition = nullptr;
  std::function<int(TEnginePage&)> From = nullptr;
  std::function<int(TEnginePage&)> To = nullptr;
  std::vector<TStep> Body = {};
  std::vector<TStep> Cleanup = {};
  // Loop: codes of a call in the body that end the loop normally (93: no more
  // tables); EndOnFailure: any failing call does. Bound: the most rounds
  // (loops) or tries (RetryBusy); 0 none for a range.
  std::vector<int> Codes = {};
  bool EndOnFailure = false;
  int Bound = 0;
  int PauseMs = 0;  // RetryBusy: the wait between tries
  // Loop: what a stop by the user or a failing call (code) leaves before the
  // handler ends silently (a line in the report).
  std::function<void(TEnginePage&)> OnStopped = nullptr;
  std::function<void(TEnginePage&, int)> OnFailed = nullptr;
  std::function<void(TEnginePage&)> Action = nullptr;  // Do
  std::shared_ptr<const std::vector<TReportLine>> Lines = nullptr;  // Report
  int Offset = 0;  // SetLoopIndex

  // Loop builders' options.
  TStep& EndingOn(std::vector<int> EndCodes) {
    Codes = std::move(EndCodes);
    return *this;
  }
  TStep& EndingOnFailure() {
    EndOnFailure = true;
    return *this;
  }
  TStep& AtMost(int Rounds) {
    Bound = Rounds;
    return *this;
  }
  TStep& WhenStopped(std::function<void(TEnginePage&)> Hook) {
    OnStopped = std::move(Hook);
    return *this;
  }
  TStep& WhenFailed(std::function<void(TEnginePage&, int)> Hook) {
    OnFailed = std::move(Hook);
    return *this;
  }
};

// Step builders.
TStep Set(const char* Property, QString Control, TConv Conv, QString FieldName = {});
TStep SetConst(const char* Property, QVariant Value);
TStep SetFrom(const char* Property, std::function<QVariant(TEnginePage&)> Compute);
// Joins step lists: Steps({Params(), {Call(...)}}).
std::vector<TStep> Steps(std::initializer_list<std::vector<TStep>> Parts);
TStep Call(const char* Method);
TStep CallUnchecked(const char* Method);
TStep CheckLength(QString Control, QString FieldName);
// A question with Yes and No titled Title (a message id; the page's caption
// without one); No ends the handler before anything after it, without a message.
TStep Confirm(const char* Text, const char* Title = nullptr);
TStep When(std::function<bool(TEnginePage&)> Condition, std::vector<TStep> Body);
// Body for each index From ... To (inclusive), the innermost index in
// Page.LoopIndex(). Each round first lets the window repaint and tests the
// page's stop flag.
TStep Loop(int From, int To, std::vector<TStep> Body);
TStep Loop(std::function<int(TEnginePage&)> From, std::function<int(TEnginePage&)> To,
           std::vector<TStep> Body);
// Body again and again until a call in it answers one of EndCodes (a normal
// end) or the bound of rounds is reached. A failing checked call ends the
// innermost loop around it whose end codes name the code (loops inside it end
// too); the innermost failure hook has its say first otherwise.
TStep LoopUntil(std::vector<int> EndCodes, int Bound, std::vector<TStep> Body);
// Calls the method again while it answers one of Codes, at most Bound tries
// in all with PauseMs between them (events processed); the last code is
// checked.
TStep RetryBusy(const char* Method, std::vector<int> Codes, int Bound, int PauseMs = 0);
TStep Do(std::function<void(TEnginePage&)> Action);
TStep Finally(std::vector<TStep> Body, std::vector<TStep> Cleanup);
// Keeps a property: read before Body, written back after it, also on failure
// (Timeout around a slow command).
TStep Keeping(const char* Property, std::vector<TStep> Body);
// A property set at its place from another property, or from a helper (which
// may call the driver: ReadTableInt).
TStep SetFromProperty(const char* Property, const char* Source);
TStep SetFromHelper(const char* Property, std::function<QVariant(TEnginePage&)> Helper);
TStep SetLoopIndex(const char* Property, int Offset = 0);
// Report lines into the report memo, read at their place (after the calls
// before them); ClearReport empties it. The memo shows the text once the
// handler ends, in one batch, scrolled to the top.
TStep Report(QString Memo, std::vector<TReportLine> Lines);
TStep ClearReport(QString Memo);

struct TOutput {
  QString Control;
  const char* Property;
  TConv Conv = TConv::Text;
};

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
  std::shared_ptr<struct TJobSpec> Job = nullptr;
  // A stop button of this page: the page's stop flag and the running job's.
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
  TButtonSpec& RunsJob(struct TJobSpec J);
};

TButtonSpec Button(QString Name, const char* Caption);
// A stop button: sets the page's stop flag (and the running job's); no
// protocol; enabled only while a job or a stoppable button of the page runs.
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
};


struct TPageSpec {
  QString ObjectName;   // fixed: "fmConnection"
  const char* Caption;  // message id of the tab or list caption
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
};
