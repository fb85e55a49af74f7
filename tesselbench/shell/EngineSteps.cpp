/*
 * Builds steps and runs them for a page. RunSteps first walks the whole step tree in PrepareSteps,
 * converting and checking every Set, SetConst, SetComputed and CheckLength into a map keyed by
 * each step's address. ExecSteps then runs the steps in order, taking the prepared values from
 * that map. ExecCall, ExecLoop and EndByStop share the stacks FLoops and FLoopIndices, which hold
 * the loops now running with their current indices. Failing calls, stops and loop ends travel as
 * exceptions (TLoopEnd, EAbort) that ExecLoop and Finally catch or pass on.
 */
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

#include <chrono>
#include <thread>

namespace {

// How deep the steps of this thread are in a Finally's cleanup: a cleanup
// runs whole, a stop asked meanwhile does not cut it.
thread_local int CleanupDepth = 0;

}  // namespace

TStep Confirm(const char* Text, const char* Title) {
  TStep S = MakeStep(TStep::TKind::Confirm);
  // The text is kept in FieldName and translated with _ only when the step runs; the title goes
  // through Tr.
  S.FieldName = QString::fromUtf8(Text);
  S.Name = Title;
  return S;
}

TStep When(std::function<bool(TEnginePage&)> Condition, std::vector<TStep> Body) {
  TStep S = MakeStep(TStep::TKind::When);
  S.Condition = std::move(Condition);
  S.Body = std::move(Body);
  return S;
}

TStep Loop(TBound From, TBound To, std::vector<TStep> Body) {
  TStep S = MakeStep(TStep::TKind::Loop);
  // The TBound objects are kept inside the lambdas, so a bound that reads the page is read when
  // ExecLoop starts, not when the step is built.
  S.From = [From = std::move(From)](TEnginePage& P) { return From(P); };
  S.To = [To = std::move(To)](TEnginePage& P) { return To(P); };
  S.Body = std::move(Body);
  return S;
}

TStep Loop(TLoopSpec Spec, std::vector<TStep> Body) {
  TStep S = Loop(std::move(Spec.From), std::move(Spec.To), std::move(Body));
  S.Index = Spec.Index;
  S.Codes = std::move(Spec.EndCodes);
  S.EndOnFailure = Spec.EndOnFailure;
  S.Bound = Spec.AtMost;
  S.OnStopped = std::move(Spec.WhenStopped);
  S.OnFailed = std::move(Spec.WhenFailed);
  return S;
}

TBound TBound::Fact(QString Name) {
  return TBound([Name = std::move(Name)](TEnginePage& P) {
    // A fact not yet kept reads as an invalid QVariant, so toInt gives 0; a loop from 1 to such a
    // fact runs no rounds.
    return P.ReportContext().Facts.value(Name).toInt();
  });
}

// No From is set, so ExecLoop treats this loop as having no range: its index counts rounds from 0,
// and only Bound (0 for no limit), an end code, a failure or a stop ends it.
TStep LoopUntil(std::vector<int> EndCodes, int Bound, std::vector<TStep> Body) {
  TStep S = MakeStep(TStep::TKind::Loop);
  S.Codes = std::move(EndCodes);
  S.Bound = Bound;
  S.Body = std::move(Body);
  return S;
}

TStep RetryBusy(const char* Method, std::vector<int> Codes, int Bound, int PauseMs) {
  TStep S = MakeStep(TStep::TKind::RetryBusy, Method);
  S.Codes = std::move(Codes);
  // Bound counts every try, the first included, and is raised to 1 so the method is always called
  // at least once.
  S.Bound = std::max(1, Bound);
  S.PauseMs = PauseMs;
  return S;
}

TStep Do(std::function<void(TEnginePage&)> Action) {
  TStep S = MakeStep(TStep::TKind::Do);
  S.Action = std::move(Action);
  return S;
}

TStep Finally(std::vector<TStep> Body, std::vector<TStep> Cleanup) {
  TStep S = MakeStep(TStep::TKind::Finally);
  S.Body = std::move(Body);
  S.Cleanup = std::move(Cleanup);
  return S;
}

TStep Keeping(const char* Property, std::vector<TStep> Body) {
  // Saved is shared by the reading step and the cleanup, which writes back only when a valid value
  // was read, so a run cut before the read leaves the property untouched.
  auto Saved = std::make_shared<QVariant>();
  std::vector<TStep> All = {Do([Property, Saved](TEnginePage&) {
    *Saved = GetPropertyByName(Driver().Instance(), QString::fromLatin1(Property));
  })};
  // The read goes first inside Finally's body, so the cleanup restores the value even when a body
  // step fails.
  All.insert(All.end(), Body.begin(), Body.end());
  return Finally(std::move(All), {Do([Property, Saved](TEnginePage&) {
                   if (Saved->isValid()) {
                     SetPropertyByName(Driver().Instance(), QString::fromLatin1(Property), *Saved);
                   }
                 })});
}

TStep SetFromProperty(const char* Property, const char* Source) {
  return SetFromHelper(Property, [Source](TEnginePage&) {
    return GetPropertyByName(Driver().Instance(), QString::fromLatin1(Source));
  });
}

TStep SetFromHelper(const char* Property, std::function<QVariant(TEnginePage&)> Helper) {
  // PrepareSteps skips SetAtPlace, so Compute runs only when ExecSteps reaches this step and sees
  // the results of the calls before it.
  TStep S = MakeStep(TStep::TKind::SetAtPlace, Property);
  S.Compute = std::move(Helper);
  return S;
}

TStep SetLoopIndex(const char* Property, int Offset) {
  TStep S = MakeStep(TStep::TKind::SetLoopIndex, Property);
  S.Offset = Offset;
  return S;
}

TStep SetLoopIndex(const char* Property, const char* Loop, int Offset) {
  TStep S = SetLoopIndex(Property, Offset);
  S.Index = Loop;
  return S;
}

TStep KeepFact(QString Name, const char* Property) {
  TStep S = MakeStep(TStep::TKind::KeepFact, Property);
  S.FieldName = std::move(Name);
  return S;
}

TStep OnUi(std::function<void(TEnginePage&)> Action) {
  TStep S = MakeStep(TStep::TKind::OnUi);
  S.Action = std::move(Action);
  return S;
}

TStep Report(QString Memo, std::vector<TReportLine> Lines) {
  TStep S = MakeStep(TStep::TKind::Report);
  S.Control = std::move(Memo);
  // The lines are held as shared const data, so copies of the step share one list.
  S.Lines = std::make_shared<const std::vector<TReportLine>>(std::move(Lines));
  return S;
}

TStep ClearReport(QString Memo) {
  TStep S = MakeStep(TStep::TKind::ClearReport);
  S.Control = std::move(Memo);
  return S;
}


TStep Set(const char* Property, QString Control, TConv Conv, QString FieldName) {
  // The braces fill Kind, Name, Control, Conv, Value and FieldName in declaration order.
  return {TStep::TKind::Set, Property, std::move(Control), Conv, {}, std::move(FieldName)};
}

TStep SetConst(const char* Property, QVariant Value) {
  return {TStep::TKind::SetConst, Property, {}, TConv::Text, std::move(Value), {}};
}

TStep Call(const char* Method) {
  return {TStep::TKind::Call, Method, {}, TConv::Text, {}, {}};
}

TStep CallUnchecked(const char* Method) {
  return {TStep::TKind::CallUnchecked, Method, {}, TConv::Text, {}, {}};
}

TStep CheckLength(QString Control, QString FieldName) {
  return {TStep::TKind::CheckLength, nullptr, std::move(Control), TConv::Text, {},
          std::move(FieldName)};
}

TStep SetFrom(const char* Property, std::function<QVariant(TEnginePage&)> Compute) {
  TStep S{TStep::TKind::SetComputed, Property, {}, TConv::Text, {}, {}};
  S.Compute = std::move(Compute);
  return S;
}

std::vector<TStep> Steps(std::initializer_list<std::vector<TStep>> Parts) {
  std::vector<TStep> All;
  for (const auto& Part : Parts) All.insert(All.end(), Part.begin(), Part.end());
  return All;
}

// Every field is converted, checked and matched to its property before the
// first driver access, nested steps included.
void TEnginePage::PrepareSteps(const std::vector<TStep>& Steps,
                               std::map<const TStep*, QVariant>& Values) {
  // Values are keyed by step address, so ExecSteps must be given the very same vectors. A Set
  // inside a loop is converted once and sets the same value in every round. Bodies are prepared
  // whether or not a When's condition will hold, so a bad field fails before any driver call.
  for (const TStep& S : Steps) {
    switch (S.Kind) {
      case TStep::TKind::Set:
        Values[&S] = FitToProperty(S.Name, Input(S.Control, S.Conv, S.FieldName));
        break;
      case TStep::TKind::SetConst:
        Values[&S] = FitToProperty(S.Name, S.Value);
        break;
      case TStep::TKind::SetComputed:
        Values[&S] = FitToProperty(S.Name, S.Compute(*this));
        break;
      case TStep::TKind::CheckLength:
        // CheckLength is enforced only here; ExecSteps passes over it.
        CheckIntStr(Text(S.Control), S.FieldName);
        break;
      case TStep::TKind::When:
      case TStep::TKind::Loop:
      case TStep::TKind::Finally:
        PrepareSteps(S.Body, Values);
        PrepareSteps(S.Cleanup, Values);
        break;
      default:
        break;
    }
  }
}

void TEnginePage::ExecCall(const TStep& S) {
  IDriver& D = Driver().Instance();
  int Code = CallMethodByName(D, QString::fromLatin1(S.Name));
  if (S.Kind == TStep::TKind::RetryBusy) {
    // Example: Bound 3, Codes {80}, and the method answers 80 every time. The first call, then
    // tries 1 and 2 call again, then Try reaches 3 and the loop stops: three calls in all, and the
    // last 80 goes on to be checked.
    for (int Try = 1; Try < S.Bound && std::find(S.Codes.begin(), S.Codes.end(), Code) !=
                                           S.Codes.end();
         ++Try) {
      if (S.PauseMs > 0) {
        // A worker thread sleeps; the UI thread waits while processing events so the window stays
        // live.
        if (OnWorkerThread())
          std::this_thread::sleep_for(std::chrono::milliseconds(S.PauseMs));
        else
          WaitProcessingEvents(S.PauseMs);
      }
      Code = CallMethodByName(D, QString::fromLatin1(S.Name));
    }
  }
  // The code is recorded before any throw, so the page's last code is that of the failing call.
  FLastCode = Code;
  if (OnWorkerThread()) PostCallResult();
  if (Code == 0 || S.Kind == TStep::TKind::CallUnchecked) return;
  // Within a loop, its end codes end it normally; a failure hook has its say.
  for (auto It = FLoops.rbegin(); It != FLoops.rend(); ++It) {
    const TStep* L = *It;
    if (L->EndOnFailure || std::find(L->Codes.begin(), L->Codes.end(), Code) != L->Codes.end()) {
      throw TLoopEnd{L};
    }
  }
  // This is reached only when no loop claims the code. The innermost failure hook runs and the
  // handler ends with EAbort; only with no hook at all does Check see the code.
  for (auto It = FLoops.rbegin(); It != FLoops.rend(); ++It) {
    if ((*It)->OnFailed) {
      (*It)->OnFailed(*this, Code);
      throw EAbort();
    }
  }
  Check(Code);
}

int TEnginePage::LoopIndex(const char* Name) const {
  if (!Name) return LoopIndex();
  // With repeated names the innermost loop wins; an unknown name gives 0.
  for (size_t I = FLoops.size(); I-- > 0;) {
    if (FLoops[I]->Index && qstrcmp(FLoops[I]->Index, Name) == 0) return FLoopIndices[I];
  }
  return 0;
}

// One loop: the bounds read at its start, the stop flag tested before every
// round (the window repainted first on the UI thread). A stop seen in a loop
// without a stop hook of its own ends with the hook of the nearest loop
// around it that has one, so a cut report always says that it was cut.
void TEnginePage::ExecLoop(const TStep& S, const std::map<const TStep*, QVariant>& Values) {
  // The Loop builders always set From, even for a constant; LoopUntil leaves it empty.
  const bool Range = static_cast<bool>(S.From);
  // The bounds are read once: a loop From 1 To 0 breaks before its first round.
  const int First = Range ? S.From(*this) : 0;
  const int Last = Range ? S.To(*this) : 0;
  // Pushed before the try; TPop pops both stacks on every exit, exceptions included, so they stay
  // as deep as the nesting.
  FLoops.push_back(&S);
  FLoopIndices.push_back(First);
  struct TPop {
    TEnginePage* P;
    ~TPop() {
      P->FLoops.pop_back();
      P->FLoopIndices.pop_back();
    }
  } Pop{this};
  const bool Worker = OnWorkerThread();
  try {
    for (int Index = First, Round = 0;; ++Index, ++Round) {
      if (Range && Index > Last) break;
      // Round counts from 0, so Bound 5 allows rounds 0 to 4.
      if (S.Bound > 0 && Round >= S.Bound) break;
      // Pending events are processed first on the UI thread, so a Stop click made during the last
      // round is seen by StopSeen.
      if (!Worker) ProcessPendingEvents();
      if (StopSeen()) EndByStop();
      FLoopIndices.back() = Index;
      ExecSteps(S.Body, Values);
    }
  } catch (const TLoopEnd& End) {
    // A TLoopEnd aimed at an outer loop passes on after TPop has popped this one.
    if (End.Loop != &S) throw;
  }
}

void TEnginePage::EndByStop() {
  // Only the innermost hook runs; with none, EAbort is thrown without a hook.
  for (auto It = FLoops.rbegin(); It != FLoops.rend(); ++It) {
    if ((*It)->OnStopped) {
      (*It)->OnStopped(*this);
      break;
    }
  }
  throw EAbort();
}

bool TEnginePage::StopSeen() const {
  // A worker reads its job's stop flag, which is false when there is no job; the UI thread reads
  // FStopRequested.
  if (OnWorkerThread()) return FJob && FJob->Stopped();
  return FStopRequested;
}

void TEnginePage::ExecSteps(const std::vector<TStep>& Steps,
                            const std::map<const TStep*, QVariant>& Values) {
  IDriver& D = Driver().Instance();
  const bool Worker = OnWorkerThread();
  for (const TStep& S : Steps) {
    // A worker tests the stop between its steps; its report lines go to the
    // UI thread as they come.
    if (Worker) {
      PostWorkerReports();
      // While a Finally's cleanup runs, CleanupDepth is above 0 and stops are ignored, so the
      // cleanup completes.
      if (StopSeen() && CleanupDepth == 0) EndByStop();
    }
    switch (S.Kind) {
      case TStep::TKind::Set:
      case TStep::TKind::SetConst:
      case TStep::TKind::SetComputed:
        // at() throws std::out_of_range when PrepareSteps did not see this step.
        SetPropertyByName(D, QString::fromLatin1(S.Name), Values.at(&S));
        break;
      case TStep::TKind::SetAtPlace:
        SetPropertyByName(D, QString::fromLatin1(S.Name), S.Compute(*this));
        break;
      case TStep::TKind::SetLoopIndex:
        SetPropertyByName(D, QString::fromLatin1(S.Name),
                          (S.Index ? LoopIndex(S.Index) : LoopIndex()) + S.Offset);
        break;
      case TStep::TKind::KeepFact:
        FReportContext.Facts[S.FieldName] = GetPropertyByName(D, QString::fromLatin1(S.Name));
        break;
      case TStep::TKind::Call:
      case TStep::TKind::CallUnchecked:
      case TStep::TKind::RetryBusy:
        ExecCall(S);
        break;
      case TStep::TKind::CheckLength:
        break;
      case TStep::TKind::Confirm:
        if (!Dialogs().Ask(this, S.Name ? Tr(S.Name) : Caption(),
                           QString::fromUtf8(_(S.FieldName.toUtf8().constData())))) {
          throw EAbort();
        }
        break;
      case TStep::TKind::When:
        if (S.Condition(*this)) ExecSteps(S.Body, Values);
        break;
      case TStep::TKind::Do:
        S.Action(*this);
        break;
      case TStep::TKind::OnUi:
        if (Worker) {
          // The action is copied into the queued call and runs later on the page's thread; nothing
          // waits for it or for its result.
          QMetaObject::invokeMethod(
              this, [this, Action = S.Action] { Action(*this); }, Qt::QueuedConnection);
        } else {
          S.Action(*this);
        }
        break;
      case TStep::TKind::Finally: {
        // An exception from the body is held until the cleanup has run, then rethrown; an
        // exception thrown by the cleanup replaces it.
        std::exception_ptr Error;
        try {
          ExecSteps(S.Body, Values);
        } catch (...) {
          Error = std::current_exception();
        }
        // The depth is raised only after the body, so stops still cut the body; TLeave lowers it
        // again even when the cleanup throws.
        ++CleanupDepth;
        struct TLeave {
          ~TLeave() { --CleanupDepth; }
        } Leave;
        ExecSteps(S.Cleanup, Values);
        if (Error) std::rethrow_exception(Error);
        break;
      }
      case TStep::TKind::Report: {
        FReportContext.Driver = &D;
        // The default amount formatter is set only once; a formatter put into the context earlier
        // is kept.
        if (!FReportContext.Amount) {
          FReportContext.Amount = [](const QVariant& V) {
            return Driver().AmountToStr(V.value<TMoney>());
          };
        }
        FReportContext.Indexes.clear();
        // Outer loops are written first, so when names repeat the inner loop's index is the one
        // kept.
        for (size_t I = 0; I < FLoops.size(); ++I) {
          if (FLoops[I]->Index) FReportContext.Indexes[QString::fromLatin1(FLoops[I]->Index)] =
              FLoopIndices[I];
        }
        ReportOf(S.Control).AddLines(*S.Lines, FReportContext);
        break;
      }
      case TStep::TKind::ClearReport:
        ReportOf(S.Control).Clear();
        break;
      case TStep::TKind::Loop:
        ExecLoop(S, Values);
        break;
    }
  }
  // The last step's report lines are posted too.
  if (Worker) PostWorkerReports();
}

int TEnginePage::RunSteps(const std::vector<TStep>& Steps) {
  // The whole tree is prepared before the first driver access; FLastCode is reset, so a run with
  // no calls returns 0.
  std::map<const TStep*, QVariant> Values;
  PrepareSteps(Steps, Values);
  FLastCode = 0;
  ExecSteps(Steps, Values);
  return FLastCode;
}
