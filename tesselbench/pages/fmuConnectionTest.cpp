/*
 * Builds the connection test page and exports the helpers for loop figures. Begin, on the page,
 * sets the driver's connection-check and status-command properties from the checkboxes, and stores
 * them in the job's parameters together with the driver pointer. Body repeats one status command
 * until it is stopped and updates the counters. Show, on each 300 ms tick, turns those counters
 * into figures through LoopFigures. A separate print test times 100 printed lines and a cut.
 */
#include "tesselbench/pages/fmuConnectionTest.h"

#include <QDateTime>
#include <QElapsedTimer>

#include "common/text/Intl.h"
#include "driver/ByName.h"
#include "tesselbench/shell/Driver.h"

namespace {

// The worker's counters.
enum { kRepetitions, kErrors, kLastCode, kElapsed };

QString Tr(const char* Id) {
  return QString::fromUtf8(_(Id));
}

void Begin(TEnginePage& Page, TJobContext& Job) {
  const bool FN = Page.Checked(QStringLiteral("chbFNConnection"));
  const bool Short = Page.Checked(QStringLiteral("chbShortRequest"));
  IDriver& D = Driver().Instance();
  SetPropertyByName(D, QStringLiteral("CheckFMConnection"), FN);
  SetPropertyByName(D, QStringLiteral("StatusCommand"), Short ? 1 : 2);
  Job.Params[QStringLiteral("FN")] = FN;
  Job.Params[QStringLiteral("Short")] = Short;
  Job.Params[QStringLiteral("StopOnError")] = Page.Checked(QStringLiteral("chbStopOnError"));
  // The driver goes through the job as a raw pointer in a QVariant, so Body uses that same
  // instance; it must outlive the job.
  Job.Params[QStringLiteral("Driver")] = QVariant::fromValue(static_cast<void*>(&D));
}

// The worker: one status command after the other until the stop, or until
// the first failure when asked to stop on errors. Written by hand inside the
// engine's job: worker steps repeat a call a counted number of times, while
// this runs until stopped and keeps counters read on the UI thread's tick.
void Body(TEnginePage&, TJobContext& Job) {
  auto& D = *static_cast<IDriver*>(Job.Params.value(QStringLiteral("Driver")).value<void*>());
  // The FN choice wins over the short request: FN gives FNGetStatus; otherwise Short gives
  // GetShortECRStatus, and GetDeviceMetrics is used when neither is checked.
  const TMethodId Method = Job.Params.value(QStringLiteral("FN")).toBool() ? TMethodId::FNGetStatus
                           : Job.Params.value(QStringLiteral("Short")).toBool()
                               ? TMethodId::GetShortECRStatus
                               : TMethodId::GetDeviceMetrics;
  const bool StopOnError = Job.Params.value(QStringLiteral("StopOnError")).toBool();
  QElapsedTimer Clock;
  Clock.start();
  while (!Job.Stopped()) {
    // The repetition is counted before the call, so a tick can count a command that has not yet
    // returned.
    Job.AddCounter(kRepetitions);
    const int Code = D.Call(Method);
    Job.SetCounter(kLastCode, Code);
    if (Code != 0) Job.AddCounter(kErrors);
    Job.SetCounter(kElapsed, Clock.elapsed());
    // A failing call has already been counted as a repetition and as an error when the loop ends
    // here.
    if (Code != 0 && StopOnError) break;
  }
}

void Show(TEnginePage& Page, const TJobContext& Job) {
  ShowLoopFigures(Page, Job.Counter(kRepetitions), Job.Counter(kErrors), Job.Counter(kElapsed));
}

TPageSpec ConnectionTestSpec() {
  TPageSpec Spec;
  Spec.ObjectName = QStringLiteral("fmConnectionTest");
  Spec.Caption = N_("Проверка связи");
  Spec.Controls = {
      CheckField("chbStopOnError", N_("Остановка при ошибке")).InGroup(N_("Проверка связи")),
      CheckField("chbFNConnection", N_("Связь с ФН")),
      CheckField("chbShortRequest", N_("Использовать короткий запрос")),
  };
  for (TControlSpec& Field : LoopFigureFields()) Spec.Controls.push_back(std::move(Field));
  Spec.Controls.insert(Spec.Controls.end(), {
      NoteField({.Name = "lblPrintTestNote",
                 .Text = N_("Тест печатает 100 строк и выдает общее время печати.")})
          .InGroup(N_("Тест соединения")),
      OutputField("edtPrintTestTime", N_("Время теста, мс:")),
  });
  TJobSpec Loop;
  Loop.Stop = QStringLiteral("btnStop");
  Loop.Worker = true;
  // The loop's own read-outs say how it goes: the result panel is left alone.
  Loop.Protocol = false;
  Loop.TickMs = 300;
  Loop.Begin = Begin;
  Loop.Body = Body;
  Loop.OnTick = Show;
  // The driver is disconnected when the job ends.
  Loop.OnEnd = [](TEnginePage&, TJobContext&) { Driver()->Disconnect(); };
  Loop.LockedWhileRunning = {QStringLiteral("chbFNConnection"), QStringLiteral("chbStopOnError")};
  // Shared by the print test's two Do steps, it holds the start time in milliseconds since the
  // epoch.
  auto Started = std::make_shared<qint64>(0);
  Spec.Buttons = {
      Button("btnStart", N_("Начать")).RunsJob(Loop),
      StopButton("btnStop", N_("Прервать")),
      // The print test: a failed line is the failure it is, and nothing is cut
      // after it.
      Button("btnPrintTest", N_("Тест соединения"))
          .Does({Do([Started](TEnginePage& Page) {
                   *Started = QDateTime::currentMSecsSinceEpoch();
                   // The time is cleared first, so a run that fails before the last step shows no
                   // time rather than the previous one.
                   Page.SetText(QStringLiteral("edtPrintTestTime"), QString());
                 }),
                 SetConst(DRIVER_NAME("StringForPrinting"), Tr("Строка для печати")),
                 ::Loop(1, 100, {Call(DRIVER_NAME("PrintString"))}),
                 SetConst(DRIVER_NAME("CutType"), true), Call(DRIVER_NAME("CutCheck")),
                 Do([Started](TEnginePage& Page) {
                   // The time covers the 100 PrintString calls and the cut; a start at 1000 and an
                   // end at 4500 give 3500 ms.
                   Page.SetText(QStringLiteral("edtPrintTestTime"),
                                QString::number(QDateTime::currentMSecsSinceEpoch() - *Started));
                 })}),
  };
  Spec.ButtonColumns = 1;
  return Spec;
}

}  // namespace

// Every figure but the error rate uses integer division. Zero elapsed time or zero repetitions
// leave the matching figures as TLoopFigures initializes them, instead of dividing by zero. For
// example, 250 repetitions with 5 errors in 2500 ms give a speed of 100, 2 seconds, 2 percent
// errors and 10 ms per command.
TLoopFigures LoopFigures(qint64 Repetitions, qint64 Errors, qint64 ElapsedMs) {
  TLoopFigures F;
  if (ElapsedMs > 0) {
    // Multiplying before dividing keeps small rates: 3 repetitions in 2000 ms give 1, where
    // dividing first would give 0.
    F.Speed = Repetitions * 1000 / ElapsedMs;
    F.Seconds = ElapsedMs / 1000;
  }
  if (Repetitions > 0) {
    F.ErrorRate = static_cast<double>(Errors) * 100.0 / static_cast<double>(Repetitions);
    F.CommandMs = ElapsedMs / Repetitions;
  }
  return F;
}

std::vector<TControlSpec> LoopFigureFields() {
  return {
      OutputField("edtRepeatCount", N_("Количество повторов:")),
      OutputField("edtErrorCount", N_("Количество ошибок:")),
      OutputField("edtSpeed", N_("Скорость, команд/c:")),
      OutputField("edtErrorRate", N_("Процент ошибок:")),
      OutputField("edtTestTime", N_("Время теста, секунд:")),
      OutputField("edtCommandTime", N_("Время команды, мс.:")),
  };
}

void ShowLoopFigures(TEnginePage& Page, qint64 Repetitions, qint64 Errors, qint64 ElapsedMs) {
  const TLoopFigures F = LoopFigures(Repetitions, Errors, ElapsedMs);
  Page.SetText(QStringLiteral("edtRepeatCount"), QString::number(Repetitions));
  Page.SetText(QStringLiteral("edtErrorCount"), QString::number(Errors));
  Page.SetText(QStringLiteral("edtSpeed"), QString::number(F.Speed));
  // The error rate shows two decimals; the other figures are whole numbers.
  Page.SetText(QStringLiteral("edtErrorRate"), QString::number(F.ErrorRate, 'f', 2));
  Page.SetText(QStringLiteral("edtTestTime"), QString::number(F.Seconds));
  Page.SetText(QStringLiteral("edtCommandTime"), QString::number(F.CommandMs));
}

TfmConnectionTest::TfmConnectionTest(QWidget* Parent) : TEnginePage(ConnectionTestSpec(), Parent) {}
