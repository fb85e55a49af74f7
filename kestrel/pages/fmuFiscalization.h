#pragma once
// The pages of the fiscal work: the status check before a job (three
// variants that differ in the page that follows), the settlement-state
// report, the two FN closing pages, the OFD exchange page and the final page.
// They show what the sequences of FiscalFlow.h return.

#include <memory>

#include "kestrel/framework/ParamPage.h"
#include "kestrel/pages/FiscalFlow.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// The status check; the variants differ only in their class, which names the
// page that follows in the page graph.
class TfmCheckStatus : public TParamPage {
  Q_OBJECT

 public:
  explicit TfmCheckStatus(QWidget* Parent = nullptr);
  void Activate() override;
  void Next() override;

  // The computer's clock, read once per use (tests set their own).
  void SetClock(std::function<QDateTime()> Now);

  QLabel* lblOFDStatus = nullptr;
  QLabel* lblTimeKKT = nullptr;
  QLabel* lblTimePC = nullptr;
  QLabel* lblTimeDiff = nullptr;
  QPushButton* btnUpdate = nullptr;
  QPushButton* btnCloseShift = nullptr;
  QPushButton* btnSkip = nullptr;
  QPushButton* btnSync = nullptr;

 protected:
  void hideEvent(QHideEvent* Event) override;

 private:
  // Runs a step of the check and shows its decision; a failure keeps Next
  // disabled and tells why on the page (and in the error box).
  void Run(const std::function<TStatusDecision()>& Step, bool Rethrow);
  void Skip();
  std::function<QDateTime()> FNow = &QDateTime::currentDateTime;
  std::unique_ptr<TStatusCheck> FCheck;
};

class TFmCheckStatusBeforeRegistration : public TfmCheckStatus {
  Q_OBJECT

 public:
  using TfmCheckStatus::TfmCheckStatus;
};

class TFmCheckStatusBeforeReRegistration : public TfmCheckStatus {
  Q_OBJECT

 public:
  using TfmCheckStatus::TfmCheckStatus;
};

class TFmCheckStatusBeforeCloseFN : public TfmCheckStatus {
  Q_OBJECT

 public:
  using TfmCheckStatus::TfmCheckStatus;
};

// The confirmation page: the parameters about to be registered, with the
// KKT's and the FN's serial numbers read from the device; Next registers.
class TfmFiscalizationBefore : public TParamPage {
  Q_OBJECT

 public:
  explicit TfmFiscalizationBefore(QWidget* Parent = nullptr);
  void Activate() override;
  void Next() override;

  QLabel* lblInfo = nullptr;
  QPlainTextEdit* memParams = nullptr;
  QLabel* lblProgress = nullptr;  // the step in progress while the device works

 private:
  // One per job run: kept while an attempt's outcome is unknown, so that the
  // next attempt asks the device before it registers again.
  std::unique_ptr<TKKTRegistration> FRegistration;
  int FJobRun = -1;
  // This job run's registration is made: the page shows so and Next goes on
  // to the result without registering again.
  bool FDone = false;
};

// The result page: what the KKT registered, read back from the device, as the
// report that can be printed on the KKT and saved to a file.
class TfmFiscalizationInfo : public TParamPage {
  Q_OBJECT

 public:
  explicit TfmFiscalizationInfo(QWidget* Parent = nullptr);
  void Activate() override;
  void Next() override;
  // Reads the registration back and shows the report; after a failure the
  // page shows no report, Print and Save are disabled and reading again is
  // offered. True when the report is shown.
  bool ReadBack();
  // Writes the report into the file; false with the reason shown.
  bool SaveReportTo(const QString& Path);
  const QStringList& ReportLines() const { return FLines; }

  QLabel* lblInfo = nullptr;
  QPlainTextEdit* memReport = nullptr;
  QLabel* lblNote = nullptr;
  QPushButton* btnPrint = nullptr;
  QPushButton* btnSave = nullptr;
  QPushButton* btnSaveX5 = nullptr;
  QPushButton* btnReadAgain = nullptr;

 private:
  void EnableReport(bool Enabled);
  void Print();
  void Save();
  void SaveX5();
  QStringList FLines;
};

class TfmCalculationStateReport : public TParamPage {
  Q_OBJECT

 public:
  explicit TfmCalculationStateReport(QWidget* Parent = nullptr);
  void Next() override;

  QLabel* lblProgress = nullptr;
};

class TfmBeforeCloseFN : public TParamPage {
  Q_OBJECT

 public:
  explicit TfmBeforeCloseFN(QWidget* Parent = nullptr);
  void Activate() override;
  void Next() override;

  QLineEdit* edtCashier = nullptr;
};

class TfmCloseFN : public TParamPage {
  Q_OBJECT

 public:
  explicit TfmCloseFN(QWidget* Parent = nullptr);
  // The archive is closed when the page is shown, once per job run: shown
  // again in the same run, the page shows the outcome reached. After the
  // closing, Back leads to the work-type page.
  void Activate() override;
  void Next() override;
  // Writes the closing file into the folder under its proposed name; false
  // with the reason shown when the factory code or the write fails.
  bool SaveX5(const QString& Folder);
  // Writes the closing file under the name chosen in the save dialog.
  bool SaveX5File(const QString& Path);
  const TFNCloser& Closer() const { return FCloser; }

  QLabel* lblStatus = nullptr;
  QLabel* lblFactoryCode = nullptr;
  QLineEdit* edtFactoryCode = nullptr;
  QPushButton* btnSaveX5 = nullptr;

 private:
  void ShowX5(bool Visible);
  void ShowResult(const TCloseFNResult& Result);
  TFNCloser FCloser;
  int FJobRun = -1;
};

class TfmOFDExchangeState : public TParamPage {
  Q_OBJECT

 public:
  explicit TfmOFDExchangeState(QWidget* Parent = nullptr);
  void Activate() override;
  void Next() override;

  QLabel* lblInfo = nullptr;
  QPushButton* btnUpdate = nullptr;

 private:
  void Update();
};

class TfmFinalMessage : public TParamPage {
  Q_OBJECT

 public:
  explicit TfmFinalMessage(QWidget* Parent = nullptr);
  void Next() override;
};

// Registers the pages of this file with the wizard.
void RegisterFiscalPages();
