#pragma once
// The page engine's steps: what a button does, in order. Property sets read
// their controls before the first driver call; calls are checked; loops,
// conditions, reports and hand-written actions run at their place.
// docs/page-engine.md describes each kind.

#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

#include "tesselbench/shell/Report.h"

class TEnginePage;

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

// A loop's bound: a constant, or read from the page when the loop starts
// (a memo's line count, a count the device gave).
struct TBound {
  TBound(int Constant) : Value(Constant) {}  // NOLINT: a constant bound reads as a number
  template <class F,
            class = std::enable_if_t<std::is_invocable_r_v<int, F, TEnginePage&> &&
                                     !std::is_convertible_v<F, int>>>
  TBound(F Reader) : Read(std::move(Reader)) {}  // NOLINT
  // The page's fact of that name (a count kept by KeepFact).
  static TBound Fact(QString Name);

  int operator()(TEnginePage& Page) const { return Read ? Read(Page) : Value; }

  int Value = 0;
  std::function<int(TEnginePage&)> Read = nullptr;
};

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
    SetLoopIndex,  // a property from a loop's index (+ Offset)
    Report,        // report lines into a report memo
    ClearReport,   // empties a report memo's pending text
    KeepFact,      // a property's value kept as a fact of the report context
    OnUi,          // Action on the UI thread (queued from a worker)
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
  // handler ends silently (a line in the report). Loops inside it that have
  // no hook of their own end with these.
  std::function<void(TEnginePage&)> OnStopped = nullptr;
  std::function<void(TEnginePage&, int)> OnFailed = nullptr;
  std::function<void(TEnginePage&)> Action = nullptr;  // Do, OnUi
  std::shared_ptr<const std::vector<TReportLine>> Lines = nullptr;  // Report
  int Offset = 0;               // SetLoopIndex
  const char* Index = nullptr;  // Loop: the name its index is read by; SetLoopIndex: the loop read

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
  // The name report lines and SetLoopIndex read this loop's index by.
  TStep& Named(const char* IndexName) {
    Index = IndexName;
    return *this;
  }
};

// A loop by named fields: Loop({.Index = "Table", .From = 1, .To = 255,
// .EndCodes = {93}, .WhenStopped = Stopped}, {...}).
struct TLoopSpec {
  const char* Index = nullptr;  // the name its index is read by
  TBound From = 0;
  TBound To = 0;
  std::vector<int> EndCodes = {};
  bool EndOnFailure = false;
  int AtMost = 0;
  std::function<void(TEnginePage&)> WhenStopped = nullptr;
  std::function<void(TEnginePage&, int)> WhenFailed = nullptr;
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
// Page.LoopIndex(). Each round first lets the window repaint (on a worker:
// nothing) and tests the page's stop flag.
TStep Loop(TBound From, TBound To, std::vector<TStep> Body);
TStep Loop(TLoopSpec Spec, std::vector<TStep> Body);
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
// The action on the UI thread: at once there, queued from a worker's steps
// (a progress bar, a read-out), never waited for.
TStep OnUi(std::function<void(TEnginePage&)> Action);
TStep Finally(std::vector<TStep> Body, std::vector<TStep> Cleanup);
// Keeps a property: read before Body, written back after it, also on failure
// (Timeout around a slow command).
TStep Keeping(const char* Property, std::vector<TStep> Body);
// A property set at its place from another property, or from a helper (which
// may call the driver: ReadTableInt).
TStep SetFromProperty(const char* Property, const char* Source);
TStep SetFromHelper(const char* Property, std::function<QVariant(TEnginePage&)> Helper);
// A property from the innermost loop's index, or from the loop named Loop.
TStep SetLoopIndex(const char* Property, int Offset = 0);
TStep SetLoopIndex(const char* Property, const char* Loop, int Offset = 0);
// The property's value kept as the report context's fact Name (a count that
// later calls overwrite), for bounds (TBound::Fact) and report lines (FactArg).
TStep KeepFact(QString Name, const char* Property);
// Report lines into the report memo, read at their place (after the calls
// before them); ClearReport empties it. The memo shows the text once the
// handler ends, in one batch, scrolled to the top.
TStep Report(QString Memo, std::vector<TReportLine> Lines);
TStep ClearReport(QString Memo);
