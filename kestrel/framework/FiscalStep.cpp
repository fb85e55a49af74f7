/*
 * Runs one fiscal step's body on the work thread while a nested event loop keeps the window
 * responsive. The controller's FiscalStepRunning flag and the disabled buttons keep anything else
 * from starting meanwhile. The body's exception is carried back from the thread and rethrown on
 * the caller's thread once the buttons are given back.
 */
#include "kestrel/framework/FiscalStep.h"

#include <QEventLoop>
#include <QLabel>
#include <QTimer>

#include "common/text/Intl.h"
#include "kestrel/framework/Controller.h"
#include "kestrel/framework/KestrelError.h"

TFiscalStepTask::TFiscalStepTask(TBody Body, QObject* Parent)
    : TWorkThread(Parent), FBody(std::move(Body)) {}

void TFiscalStepTask::DoExecute() {
  // Cleared first, so an error from an earlier run of the same task is not rethrown.
  FError = nullptr;
  try {
    FState->Start(1);
    if (FBody) FBody(*FState);
    // The state's current text becomes the final text, so whatever the body showed last stays on
    // the page.
    FState->Stop(FState->GetText(), true);
  } catch (const EKestrelError& E) {
    FError = std::current_exception();
    FState->Stop(E.Message(), false);
  } catch (const std::exception& E) {
    FError = std::current_exception();
    FState->Stop(QString::fromUtf8(E.what()), false);
  }
}

QString FiscalStepNote() {
  return Text(_("Формируется фискальный документ. Прервать его нельзя: дождитесь окончания."));
}

void RunFiscalStep(QLabel* Progress, const QString& StartText, const TFiscalStepTask::TBody& Body) {
  TController& C = Controller();
  if (C.FiscalStepRunning) throw EKestrelError(FiscalStepNote());
  TFiscalStepTask Task(Body);
  Task.GetState().SetText(StartText);
  // Next and Prev are given back as they were before the step; Home and Settings are simply
  // re-enabled afterwards.
  const bool NextWas = C.Window ? C.Window->NextEnabled() : false;
  const bool PrevWas = C.Window ? C.Window->PrevEnabled() : false;
  C.FiscalStepRunning = true;
  C.EnableNext(false);
  C.EnablePrev(false);
  C.EnableHome(false);
  C.EnableSettings(false);
  const auto Show = [&Task, Progress] {
    if (Progress) Progress->setText(Task.GetState().GetText() + u'\n' + FiscalStepNote());
  };
  Show();
  QEventLoop Loop;
  QTimer Timer;
  Timer.setInterval(100);
  QObject::connect(&Timer, &QTimer::timeout, &Loop, Show);
  Task.SetOnCompleted([&Loop](TWorkThread&) { Loop.quit(); });
  Timer.start();
  Task.Execute();
  // ThreadEnded reaches this thread through a queued connection, so the quit is processed inside
  // this loop even when the thread ends before exec begins.
  Loop.exec();
  Timer.stop();
  C.FiscalStepRunning = false;
  C.EnableNext(NextWas);
  C.EnablePrev(PrevWas);
  C.EnableHome(true);
  C.EnableSettings(true);
  // Rethrown only after the flag and the buttons were restored, so a failed step leaves the wizard
  // usable.
  if (Task.Error()) std::rethrow_exception(Task.Error());
}
