#pragma once
// The record of a fiscal step whose outcome is not known yet. Before the
// registration report is begun, the wizard writes what it is about to do
// (which KKT and FN, which job run, the number of the device's last
// registration report) into the program's data folder; the record is cleared
// once the outcome was read back from the device, or is known to be a
// refusal. A record found later (the program was killed or crashed, or the
// link failed) means: ask the device before registering again, and tell the
// operator what happened.
//
// Free of widgets: the pages and the work-type page use it.

#include <QDateTime>
#include <QString>
#include <optional>
#include <vector>

#include "driver/IDriver.h"

struct TPendingFiscalStep {
  QString KKTSerial;
  QString FNSerial;
  QString JobRunId;
  int ReportType = 0;        // 0 registration, 1 re-registration with FN replacement, 2 without
  int LastRegistration = 0;  // the device's last registration report before the step, 0 none
  QDateTime Started;         // the computer's clock
};

class TFiscalGuard {
 public:
  // Folder empty: DefaultFolder(), looked up at each use.
  explicit TFiscalGuard(QString Folder = {});
  // $XDG_DATA_HOME/Varkon/Kestrel/pending (~/.local/share without it).
  static QString DefaultFolder();
  QString Folder() const;

  // Written whole and flushed to the disk, or not at all: fails with an
  // EKestrelError naming the file (the step must then not begin).
  void Write(const TPendingFiscalStep& Step) const;
  // The record of this KKT and FN. A file that cannot be read or is damaged
  // fails with an EKestrelError naming it.
  std::optional<TPendingFiscalStep> Find(const QString& KKTSerial, const QString& FNSerial) const;
  // Every record in the folder, with the damaged files' errors in Errors.
  std::vector<TPendingFiscalStep> All(QStringList* Errors = nullptr) const;
  // Removes the record of this KKT and FN; an error when it stays.
  void Clear(const QString& KKTSerial, const QString& FNSerial) const;
  QString FileOf(const QString& KKTSerial, const QString& FNSerial) const;

 private:
  QString FFolder;
};

// The program's one guard (its default folder).
const TFiscalGuard& FiscalGuard();
// Tests only: the program's guard keeps its records in Folder (empty: the
// default folder again).
void SetFiscalGuardFolder(const QString& Folder);

// The record's text form and its reader (a damaged text fails with an
// EKestrelError that says what is wrong).
QByteArray PendingStepBytes(const TPendingFiscalStep& Step);
TPendingFiscalStep ParsePendingStep(const QByteArray& Data);

// The number of the device's last registration report, 0 when it has none
// (FNGetFiscalizationResult answers an error other than the link's). A link
// failure (a negative code) fails through CheckResult: the device could not
// be asked.
int LastRegistrationNumber(IDriver& Driver);

// What the device says about a step: registered when its last registration
// report is no longer the one the record holds.
struct TPendingOutcome {
  bool Registered = false;
  int DocumentNumber = 0;
  QDateTime DateTime;  // of the registration report found
  QString Text;        // for the operator
};
TPendingOutcome ResolvePendingStep(IDriver& Driver, const TPendingFiscalStep& Step);

// At the start of a job on a connected KKT: every record of this KKT's
// serial and its present FN is resolved on the device, cleared, and its text
// returned. Does nothing (and calls nothing) without records. A record that
// cannot be resolved stays, with the reason in the texts. The caller
// disconnects the driver.
QStringList ResolvePendingStepsOfKKT(IDriver& Driver, const TFiscalGuard& Guard);
