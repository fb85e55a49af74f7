#pragma once
// A fiscal step (registration, re-registration, closing of the FN archive,
// the settlement report) runs on the background work thread while the window
// stays alive: it repaints, shows the step in progress, and lets nothing
// start a second step, navigate or close the window meanwhile. A fiscal
// document in progress cannot be stopped; the page says so.

#include <QString>
#include <exception>
#include <functional>

#include "kestrel/framework/WorkThread.h"

class QLabel;

// The task of one fiscal step: runs its body once. A stop request does not
// reach the device: the document is finished or refused by the device.
class TFiscalStepTask : public TWorkThread {
  Q_OBJECT

 public:
  using TBody = std::function<void(TTaskState&)>;
  explicit TFiscalStepTask(TBody Body, QObject* Parent = nullptr);
  // The body's failure, rethrown by the caller on the user-interface thread.
  std::exception_ptr Error() const { return FError; }

 protected:
  void DoExecute() override;
  void Cancel() override {}

 private:
  TBody FBody;
  std::exception_ptr FError;
};

// Runs Body on the work thread and returns when it has ended, processing the
// window's events meanwhile; the body's failure is thrown here. Progress (may
// be null) shows the task's text (StartText first) and the note that the
// document cannot be stopped, refreshed every 100 ms. The navigation buttons
// and the driver's settings are disabled meanwhile and given back after.
// A second call while a step runs fails at once.
void RunFiscalStep(QLabel* Progress, const QString& StartText, const TFiscalStepTask::TBody& Body);

// The note shown while a step runs, and the answer to closing the window.
QString FiscalStepNote();
