/*
 * Builds the wizard pages that check the device's state, register or re-register the KKT and show
 * the result, print the settlement-state report, close the FN archive and show the OFD exchange
 * state. It also registers a factory for each page under its class name. Each page fills itself in
 * Activate and moves on in Next by handing GoNext its own name, sometimes with an outcome such as
 * registered. The pages share the controller's RegParams, X5Mode and JobRun and the shared driver.
 * The confirmation page fills RegParams and registers, and the result page reads the outcome into
 * the same record; attempt state is kept only while JobRun stays the same.
 */
#include "kestrel/pages/fmuFiscalization.h"

#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/text/Intl.h"
#include "kestrel/framework/Controller.h"
#include "kestrel/framework/Dialogs.h"
#include "kestrel/framework/DriverHelpers.h"
#include "kestrel/framework/FiscalStep.h"
#include "kestrel/framework/PageGraph.h"
#include "kestrel/framework/KestrelError.h"
#include "kestrel/pages/RegReport.h"
#include "kestrel/pages/X5Files.h"
#include "kestrel/pages/fmuX5.h"

namespace {

// Label texts keep CR LF in the catalogue; a label breaks at LF.
QString Lines(QString Value) {
  // Value is taken by copy, so the replacement never touches the caller's text.
  return Value.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

void SetColour(QLabel* Label, const char* Colour) {
  // Sets the whole style sheet, so each call replaces the colour set before.
  Label->setStyleSheet(QStringLiteral("color: %1").arg(QLatin1String(Colour)));
}

QLabel* NewLabel(const QString& Text, QWidget* Parent, const char* Name) {
  // Word wrap lets long device and error messages fit the page width; the object name identifies
  // the widget by name.
  auto* L = new QLabel(Lines(Text), Parent);
  L->setObjectName(QLatin1String(Name));
  L->setWordWrap(true);
  return L;
}

QPushButton* NewButton(const QString& Text, QWidget* Parent, const char* Name) {
  auto* B = new QPushButton(Text, Parent);
  B->setObjectName(QLatin1String(Name));
  return B;
}

}  // namespace

// ---- Status check --------------------------------------------------------------------

TfmCheckStatus::TfmCheckStatus(QWidget* Parent) : TParamPage(Parent) {
  lblOFDStatus = NewLabel(QString(), this, "lblOFDStatus");
  lblTimeKKT = NewLabel(QString(), this, "lblTimeKKT");
  lblTimePC = NewLabel(QString(), this, "lblTimePC");
  lblTimeDiff = NewLabel(QString(), this, "lblTimeDiff");
  btnUpdate = NewButton(Text(_("Обновить состояние")), this, "btnUpdate");
  btnCloseShift = NewButton(Text(_("Закрыть смену")), this, "btnCloseShift");
  btnSkip = NewButton(Text(_("Пропустить проверку...")), this, "btnSkip");
  btnSync = NewButton(Text(_("Синхронизировать дату и время")), this, "btnSync");
  // Skip stays hidden until a status decision asks for it.
  btnSkip->hide();
  auto* Clocks = new QFormLayout;
  Clocks->addRow(Text(_("Дата и время в ККТ:")), lblTimeKKT);
  Clocks->addRow(Text(_("Дата и время в ПК:")), lblTimePC);
  Clocks->addRow(Text(_("Разница во времени:")), lblTimeDiff);
  auto* Buttons = new QHBoxLayout;
  Buttons->addWidget(btnUpdate);
  Buttons->addWidget(btnCloseShift);
  Buttons->addWidget(btnSkip);
  Buttons->addStretch(1);
  auto* Layout = new QVBoxLayout(this);
  Layout->addWidget(lblOFDStatus);
  Layout->addLayout(Buttons);
  Layout->addLayout(Clocks);
  Layout->addWidget(btnSync, 0, Qt::AlignLeft);
  Layout->addStretch(1);
  // Button clicks run their step with Rethrow false, so a device error is shown in a dialog
  // instead of leaving the handler.
  connect(btnUpdate, &QPushButton::clicked, this, [this] { Run([this] { return FCheck->Update(); }, false); });
  connect(btnCloseShift, &QPushButton::clicked, this,
          [this] { Run([this] { return FCheck->CloseShift(); }, false); });
  connect(btnSync, &QPushButton::clicked, this,
          [this] { Run([this] { return FCheck->SyncClock(); }, false); });
  connect(btnSkip, &QPushButton::clicked, this, [this] { Skip(); });
}

void TfmCheckStatus::SetClock(std::function<QDateTime()> Now) {
  // The clock reaches TStatusCheck only when Run creates it. A new clock therefore takes effect at
  // the next activation or first Run, not on a check that already exists.
  FNow = std::move(Now);
}

void TfmCheckStatus::Activate() {
  // Nothing goes on before the check has passed.
  Controller().EnableNext(false);
  // Each activation starts with a new check object. Rethrow is true here, so a failed first update
  // also reaches whoever activated the page.
  FCheck.reset();
  Run([this] { return FCheck->Update(); }, true);
}

void TfmCheckStatus::Run(const std::function<TStatusDecision()>& Step, bool Rethrow) {
  // Skip is hidden and Next disabled first, and a step that throws leaves them that way; only a
  // successful decision can open the way on.
  btnSkip->hide();
  Controller().EnableNext(false);
  try {
    // Created on first use with the shared driver and the clock, then kept for later clicks until
    // the next activation.
    if (!FCheck) FCheck = std::make_unique<TStatusCheck>(SharedDriver(), FNow);
    const TStatusDecision D = Step();
    lblOFDStatus->setText(Lines(D.Status));
    SetColour(lblOFDStatus, D.StatusRed ? "red" : "black");
    lblTimeKKT->setText(D.KKTClock);
    lblTimePC->setText(D.PCClock);
    lblTimeDiff->setText(D.ClockDifference);
    SetColour(lblTimeDiff, D.ClocksMatch ? "green" : "red");
    // Every part of the decision is applied, so the page always shows the latest decision in full.
    btnCloseShift->setEnabled(D.CloseShiftEnabled);
    btnUpdate->setEnabled(D.RefreshEnabled);
    btnSkip->setVisible(D.SkipVisible);
    Controller().EnableNext(D.NextEnabled);
  } catch (const EKestrelError& E) {
    lblOFDStatus->setText(Lines(E.Message()));
    SetColour(lblOFDStatus, "red");
    // After a failure only Update is re-enabled, so the check can be retried.
    btnUpdate->setEnabled(true);
    if (Rethrow) throw;
    Dialogs().ShowError(this, E.Message());
  }
}

void TfmCheckStatus::Skip() {
  // Next is off while the check has not passed, so it is enabled before the controller is asked to
  // go on.
  Controller().EnableNext(true);
  Controller().Next();
}

void TfmCheckStatus::Next() {
  // The check is left and the driver disconnected before moving on. GoNext gets the class name Qt
  // reports for this object, so each registered status page class goes on under its own name.
  if (FCheck) FCheck->Leave();
  SharedDriver().Disconnect();
  GoNext(metaObject()->className());
}

void TfmCheckStatus::hideEvent(QHideEvent* Event) {
  // The driver's OFD exchange ran only while the page was shown.
  if (FCheck) FCheck->Leave();
  TParamPage::hideEvent(Event);
}

// ---- Registration and its result ------------------------------------------------------------

namespace {

QPlainTextEdit* NewReportArea(QWidget* Parent, const char* Name) {
  // Monospace without wrapping keeps the slip's columns aligned.
  auto* M = new QPlainTextEdit(Parent);
  M->setObjectName(QLatin1String(Name));
  M->setReadOnly(true);
  M->setLineWrapMode(QPlainTextEdit::NoWrap);
  M->setFont(QFont(QStringLiteral("Monospace")));
  // The report is read, not edited: Tab goes on to the next control.
  M->setTabChangesFocus(true);
  return M;
}

const QString kReportFilter = QStringLiteral("*.txt");

}  // namespace

TfmFiscalizationBefore::TfmFiscalizationBefore(QWidget* Parent) : TParamPage(Parent) {
  lblInfo = NewLabel(Text(_("Будет произведена регистрация ККТ со следующими параметрами:")), this,
                     "lblInfo");
  memParams = NewReportArea(this, "memParams");
  lblInfo->setBuddy(memParams);
  lblProgress = NewLabel(QString(), this, "lblProgress");
  auto* Layout = new QVBoxLayout(this);
  Layout->addWidget(lblInfo);
  Layout->addWidget(memParams, 1);
  Layout->addWidget(lblProgress);
}

void TfmFiscalizationBefore::Activate() {
  TController& C = Controller();
  TRegParams& R = C.RegParams;
  // JobRun identifies the run: a changed value drops the registration object and the done mark.
  if (FJobRun != C.JobRun) {
    // A new job run: its attempts start afresh (an earlier run's unknown
    // outcome is kept on the disk and resolved on the device).
    FJobRun = C.JobRun;
    FRegistration.reset();
    FDone = false;
  }
  lblProgress->clear();
  // FDone is set only by a successful Next, so this branch appears only after a registration in
  // the current run.
  if (FDone) {
    // Reached again in the same run (Back from the result): nothing is
    // registered twice.
    lblInfo->setText(R.FirstTime
                         ? Text(_("Регистрация ККТ уже выполнена. Нажмите \"Далее\", чтобы увидеть ее результат."))
                         : Text(_("Перерегистрация ККТ уже выполнена. Нажмите \"Далее\", чтобы увидеть ее результат.")));
    SetColour(lblInfo, "black");
    Controller().EnableNext(true);
    return;
  }
  lblInfo->setText(R.FirstTime
                       ? Text(_("Будет произведена регистрация ККТ со следующими параметрами:"))
                       : Text(_("Будет произведена перерегистрация ККТ со следующими параметрами:")));
  SetColour(lblInfo, "black");
  memParams->clear();
  Controller().EnableNext(false);
  try {
    // The serials read here land in RegParams; the result page later names the step's record by
    // them.
    ReadSerials(SharedDriver(), R);
  } catch (const EKestrelError& E) {
    // Nothing is confirmed without the device's serial numbers.
    lblInfo->setText(Lines(E.Message()));
    SetColour(lblInfo, "red");
    // The error is rethrown with Next still disabled, so the parameters cannot be confirmed.
    throw;
  }
  // An 80-column slip with Width2 24, left aligned. It is composed by the same ComposeReport that
  // the result page calls with true.
  TSlip Slip(80);
  Slip.Width2 = 24;
  Slip.RightAligned = false;
  ComposeReport(Slip, R, false);
  memParams->setPlainText(Slip.Text());
  Controller().EnableNext(true);
  memParams->setFocus();
}

void TfmFiscalizationBefore::Next() {
  TController& C = Controller();
  // The same run check as in Activate, so Next never acts on attempt state left from an earlier
  // run.
  if (FJobRun != C.JobRun) {
    FJobRun = C.JobRun;
    FRegistration.reset();
    FDone = false;
  }
  if (!FDone) {
    // One registration object per run: a retry after a failed attempt reuses it, with its guard
    // set to the run's identifier.
    if (!FRegistration) {
      FRegistration = std::make_unique<TKKTRegistration>(SharedDriver(), C.RegParams);
      FRegistration->SetGuard(&FiscalGuard(), C.JobRunId);
    }
    TKKTRegistration& Registration = *FRegistration;
    try {
      RunFiscalStep(lblProgress,
                    C.RegParams.FirstTime ? Text(_("Регистрация ККТ...")) : Text(_("Перерегистрация ККТ...")),
                    [&Registration](TTaskState& State) {
                      // The progress callback holds State by reference and lives only as long as
                      // the task, so it is removed after both success and failure.
                      Registration.SetProgress([&State](const QString& Step) { State.SetText(Step); });
                      Registration.RegisterKKT();
                    });
    } catch (...) {
      Registration.SetProgress({});  // the task that was told is gone
      lblProgress->clear();
      throw;
    }
    Registration.SetProgress({});
    lblProgress->clear();
    // Marked done only after RegisterKKT has returned, so a failed attempt can be retried and a
    // finished one is never repeated in this run.
    FDone = true;
  }
  // The driver is disconnected before moving on, and GoNext gets the outcome registered along with
  // the page name.
  SharedDriver().Disconnect();
  GoNext("TfmFiscalizationBefore", "registered");
}

TfmFiscalizationInfo::TfmFiscalizationInfo(QWidget* Parent) : TParamPage(Parent) {
  lblInfo = NewLabel(Text(_("Произведена фискализация ККТ со следующими параметрами:")), this,
                     "lblInfo");
  memReport = NewReportArea(this, "memReport");
  lblInfo->setBuddy(memReport);
  lblNote = NewLabel(Text(_("Необходимо зарегистрировать ККТ в личном кабинете ОФД")), this, "lblNote");
  btnPrint = NewButton(Text(_("Распечатать чек для регистрации в ЛК ОФД")), this, "btnPrint");
  btnSave = NewButton(Text(_("Сохранить...")), this, "btnSave");
  btnSaveX5 = NewButton(Text(_("Сохранить в формате X5...")), this, "btnSaveX5");
  btnReadAgain = NewButton(Text(_("Прочитать результат регистрации")), this, "btnReadAgain");
  // Hidden until a read of the result fails; EnableReport shows it then.
  btnReadAgain->hide();
  auto* Buttons = new QHBoxLayout;
  Buttons->addWidget(btnPrint);
  Buttons->addWidget(btnSave);
  Buttons->addWidget(btnSaveX5);
  Buttons->addWidget(btnReadAgain);
  Buttons->addStretch(1);
  auto* Layout = new QVBoxLayout(this);
  Layout->addWidget(lblInfo);
  Layout->addWidget(memReport, 1);
  Layout->addWidget(lblNote);
  Layout->addLayout(Buttons);
  connect(btnPrint, &QPushButton::clicked, this, [this] { Print(); });
  connect(btnSave, &QPushButton::clicked, this, [this] { Save(); });
  connect(btnSaveX5, &QPushButton::clicked, this, [this] { SaveX5(); });
  connect(btnReadAgain, &QPushButton::clicked, this, [this] { ReadBack(); });
}

void TfmFiscalizationInfo::Activate() {
  // The registration is made: Back leads to the choice of a new job.
  PrevPage = Controller().FindPageByClass(QStringLiteral("TfmSelectWorkType"));
  // Each activation reads the result afresh from the device.
  ReadBack();
}

void TfmFiscalizationInfo::EnableReport(bool Enabled) {
  btnPrint->setEnabled(Enabled);
  btnSave->setEnabled(Enabled);
  btnSaveX5->setEnabled(Enabled);
  // Saving in X5 form is offered only in X5 mode, whatever the outcome of the read. The read-again
  // button shows exactly when the report actions are off.
  btnSaveX5->setVisible(Controller().X5Mode);
  btnReadAgain->setVisible(!Enabled);
}

bool TfmFiscalizationInfo::ReadBack() {
  // What an earlier run read must never be printed or saved for this one.
  FLines.clear();
  memReport->clear();
  EnableReport(false);
  TRegParams& R = Controller().RegParams;
  // The record of the step is named by the serials the confirmation page read.
  const QString KKTSerial = R.KKTSerial;
  const QString FNSerial = R.FNSerial;
  try {
    // ReadRegistrationResult writes into RegParams, which is why the serials are copied first.
    ReadRegistrationResult(SharedDriver(), R);
    // Width starts at the default and is replaced by the printer's line width when that call sets
    // it.
    int Width = kDefaultSlipWidth;
    WithDriver(SharedDriver(), [&Width] { Width = PrinterLineWidth(SharedDriver()); });
    TSlip Slip(Width);
    ComposeReport(Slip, R, true);
    // FLines is filled only when the whole read and composition succeed; Print and both Save
    // actions do nothing while it is empty.
    FLines = Slip.Lines();
  } catch (const EKestrelError& E) {
    lblInfo->setText(Lines(Text(_("Не удалось прочитать результат регистрации: ")) + E.Message()));
    SetColour(lblInfo, "red");
    btnReadAgain->setFocus();
    Dialogs().ShowError(this, E.Message());
    return false;
  }
  // Re-registration is told apart by the DocType the read stored; any other type shows the
  // registration text.
  lblInfo->setText(R.DocType == kX5Reregistration
                       ? Text(_("Произведена перерегистрация ККТ со следующими параметрами:"))
                       : Text(_("Произведена фискализация ККТ со следующими параметрами:")));
  SetColour(lblInfo, "black");
  memReport->setPlainText(FLines.join(u'\n'));
  EnableReport(true);
  // The outcome is known and shown: the record of the step is done with.
  try {
    // A failure to clear the record is shown, but the read still counts as a success and true is
    // returned.
    FiscalGuard().Clear(KKTSerial, FNSerial);
  } catch (const EKestrelError& E) {
    Dialogs().ShowError(this, E.Message());
  }
  return true;
}

void TfmFiscalizationInfo::Print() {
  if (FLines.isEmpty()) return;
  try {
    // Printing errors are shown in a dialog and never leave the click handler.
    PrintReport(SharedDriver(), FLines);
  } catch (const EKestrelError& E) {
    Dialogs().ShowError(this, E.Message());
  }
}

bool TfmFiscalizationInfo::SaveReportTo(const QString& Path) {
  // False when there is nothing to save or SaveReport failed; in the second case the error has
  // already been shown.
  if (FLines.isEmpty()) return false;
  QString Error;
  if (SaveReport(Path, FLines, &Error)) return true;
  Dialogs().ShowError(this, Error);
  return false;
}

void TfmFiscalizationInfo::Save() {
  if (FLines.isEmpty()) return;
  TFileRequest Request;
  Request.ProposedName = QStringLiteral("Fiscalization.txt");
  Request.Filter = kReportFilter;
  const QString Path = Dialogs().SaveFileName(this, Request);
  // An empty path means the dialog was cancelled.
  if (!Path.isEmpty()) SaveReportTo(Path);
}

void TfmFiscalizationInfo::SaveX5() {
  if (FLines.isEmpty()) return;
  const TRegParams& R = Controller().RegParams;
  try {
    // The factory code is checked before a name is proposed, so a code holding a path separator
    // never reaches the file name.
    CheckX5FactoryCode(R.X5FactoryCode);
  } catch (const EKestrelError& E) {
    Dialogs().ShowError(this, E.Message());
    return;
  }
  TFileRequest Request;
  // For a re-registration the name reads yyyyMMdd_02_<code>_<serial>.txt, with the date taken from
  // the registration's date and time.
  Request.ProposedName = X5FileName(R.DateTime.date(), R.DocType, R.X5FactoryCode, R.KKTSerial);
  Request.Filter = kReportFilter;
  const QString Path = Dialogs().SaveFileName(this, Request);
  if (Path.isEmpty()) return;
  QString Error;
  // The X5 file is built from RegParams, not from the shown report; FLines only has to show that
  // the read succeeded.
  if (!WriteX5File(Path, X5RegistrationLines(R), Error)) Dialogs().ShowError(this, Error);
}

void TfmFiscalizationInfo::Next() {
  GoNext("TfmFiscalizationInfo");
}

// ---- Settlement-state report -------------------------------------------------------------

TfmCalculationStateReport::TfmCalculationStateReport(QWidget* Parent) : TParamPage(Parent) {
  lblProgress = NewLabel(QString(), this, "lblProgress");
  auto* Layout = new QVBoxLayout(this);
  Layout->addWidget(NewLabel(
      Text(_("Нажмите \"Далее\" чтобы распечатать отчет о состоянии расчетов")), this, "lblInfo"));
  Layout->addWidget(lblProgress);
  Layout->addStretch(1);
}

void TfmCalculationStateReport::Next() {
  GoNext("TfmCalculationStateReport");
  QString Message;
  try {
    // The progress text shows while the report prints. The message PrintCalculationStateReport
    // returns is shown only after success, and the progress label is cleared either way.
    RunFiscalStep(lblProgress, Text(_("Печать отчета о текущем состоянии расчетов...")),
                  [&Message](TTaskState&) { Message = PrintCalculationStateReport(SharedDriver()); });
  } catch (...) {
    lblProgress->clear();
    throw;
  }
  lblProgress->clear();
  Dialogs().ShowMessage(this, Message);
}

// ---- Closing the FN archive ---------------------------------------------------------------

TfmBeforeCloseFN::TfmBeforeCloseFN(QWidget* Parent) : TParamPage(Parent) {
  edtCashier = new QLineEdit(this);
  edtCashier->setObjectName(QStringLiteral("edtCashier"));
  // At most 64 characters can be typed for the cashier.
  edtCashier->setMaxLength(64);
  auto* Label = new QLabel(Text(_("Имя и должность кассира:")), this);
  Label->setBuddy(edtCashier);
  auto* Field = new QHBoxLayout;
  Field->addWidget(Label);
  Field->addWidget(edtCashier, 1);
  auto* Layout = new QVBoxLayout(this);
  Layout->addWidget(NewLabel(
      Text(_("Введите имя и должность кассира и нажмите \"Далее\", \nчтобы закрыть архив ФН")),
      this, "lblInfo"));
  Layout->addLayout(Field);
  Layout->addStretch(1);
}

void TfmBeforeCloseFN::Activate() {
  edtCashier->setFocus();
}

void TfmBeforeCloseFN::Next() {
  // If WriteCloseFNCashier throws, GoNext is not reached and the page stays where it is.
  WriteCloseFNCashier(SharedDriver(), edtCashier->text());
  GoNext("TfmBeforeCloseFN");
}

TfmCloseFN::TfmCloseFN(QWidget* Parent) : TParamPage(Parent) {
  lblStatus = NewLabel(QString(), this, "lblStatus");
  edtFactoryCode = new QLineEdit(this);
  edtFactoryCode->setObjectName(QStringLiteral("edtFactoryCode"));
  lblFactoryCode = new QLabel(Text(_("Код завода:")), this);
  lblFactoryCode->setBuddy(edtFactoryCode);
  btnSaveX5 = NewButton(Text(_("Сохранить в формате X5...")), this, "btnSaveX5");
  auto* X5 = new QHBoxLayout;
  X5->addWidget(lblFactoryCode);
  X5->addWidget(edtFactoryCode);
  X5->addWidget(btnSaveX5);
  X5->addStretch(1);
  auto* Layout = new QVBoxLayout(this);
  Layout->addWidget(lblStatus);
  Layout->addLayout(X5);
  Layout->addStretch(1);
  // The X5 controls start hidden; ShowResult shows them only for a closed archive with its X5 data
  // ready.
  ShowX5(false);
  connect(btnSaveX5, &QPushButton::clicked, this, [this] {
    try {
      // The click checks the code first, then proposes a type 3 name, with 03 in it, built from
      // the closer's X5 record.
      CheckX5FactoryCode(edtFactoryCode->text());
    } catch (const EKestrelError& E) {
      Dialogs().ShowError(this, E.Message());
      return;
    }
    TFileRequest Request;
    Request.ProposedName = X5FileName(FCloser.X5Params().DateTime.date(), kX5CloseFN,
                                      edtFactoryCode->text(), FCloser.X5Params().KKTSerial);
    Request.Filter = QStringLiteral("*.txt");
    const QString Path = Dialogs().SaveFileName(this, Request);
    if (!Path.isEmpty()) SaveX5File(Path);
  });
}

void TfmCloseFN::ShowX5(bool Visible) {
  lblFactoryCode->setVisible(Visible);
  edtFactoryCode->setVisible(Visible);
  btnSaveX5->setVisible(Visible);
}

void TfmCloseFN::Activate() {
  TController& C = Controller();
  // A new run resets the closer; within a run, the closer remembers that the archive was closed.
  if (FJobRun != C.JobRun) {
    FJobRun = C.JobRun;
    FCloser.Reset();
  }
  ShowX5(false);
  const bool X5Mode = C.X5Mode;
  TCloseFNResult R;
  if (FCloser.Closed()) {
    R = FCloser.Close(SharedDriver(), X5Mode);  // the outcome reached, without a call
  } else {
    SetColour(lblStatus, "black");
    try {
      RunFiscalStep(lblStatus, Text(_("Закрытие архива ФН...")),
                    [this, X5Mode, &R](TTaskState&) { R = FCloser.Close(SharedDriver(), X5Mode); });
    } catch (const EKestrelError& E) {
      R.Status = E.Message();
      R.StatusRed = true;
    }
  }
  ShowResult(R);
  // A closed archive is not closed again: Back leads to the choice of a job.
  if (R.Closed) PrevPage = C.FindPageByClass(QStringLiteral("TfmSelectWorkType"));
}

void TfmCloseFN::ShowResult(const TCloseFNResult& R) {
  QString Status = R.Status;
  // An X5 preparation error is added on a new line under the status.
  if (!R.X5Error.isEmpty()) Status += u'\n' + R.X5Error;
  lblStatus->setText(Lines(Status));
  SetColour(lblStatus, R.StatusRed ? "red" : "black");
  // All three must hold: X5 mode, a closed archive and its X5 data ready.
  ShowX5(Controller().X5Mode && R.Closed && R.X5Ready);
}

// Writes into Folder under the proposed name, without a dialog. Returns false when the code is
// refused or the write fails, with the error already shown.
bool TfmCloseFN::SaveX5(const QString& Folder) {
  try {
    CheckX5FactoryCode(edtFactoryCode->text());
  } catch (const EKestrelError& E) {
    Dialogs().ShowError(this, E.Message());
    return false;
  }
  const TX5CloseFNRec& Rec = FCloser.X5Params();
  return SaveX5File(QDir(Folder).filePath(
      X5FileName(Rec.DateTime.date(), kX5CloseFN, edtFactoryCode->text(), Rec.KKTSerial)));
}

bool TfmCloseFN::SaveX5File(const QString& Path) {
  QString Error;
  // The lines are built from the closer's X5 record at the moment of saving.
  if (!WriteX5File(Path, X5CloseFNLines(FCloser.X5Params()), Error)) {
    Dialogs().ShowError(this, Error);
    return false;
  }
  return true;
}

void TfmCloseFN::Next() {
  GoNext("TfmCloseFN");
}

// ---- OFD exchange and the end --------------------------------------------------------------

TfmOFDExchangeState::TfmOFDExchangeState(QWidget* Parent) : TParamPage(Parent) {
  lblInfo = NewLabel(QString(), this, "lblInfo");
  btnUpdate = NewButton(Text(_("Обновить состояние")), this, "btnUpdate");
  auto* Layout = new QVBoxLayout(this);
  Layout->addWidget(lblInfo);
  Layout->addWidget(btnUpdate, 0, Qt::AlignLeft);
  Layout->addStretch(1);
  // A click's errors are shown in a dialog, while Activate lets them propagate to its caller.
  connect(btnUpdate, &QPushButton::clicked, this, [this] {
    try {
      Update();
    } catch (const EKestrelError& E) {
      Dialogs().ShowError(this, E.Message());
    }
  });
}

void TfmOFDExchangeState::Activate() {
  Update();
}

void TfmOFDExchangeState::Update() {
  // The driver's text is shown with its CR LF turned into label line breaks.
  lblInfo->setText(Lines(OFDExchangeStateText(SharedDriver())));
}

void TfmOFDExchangeState::Next() {
  GoNext("TfmOFDExchangeState");
}

TfmFinalMessage::TfmFinalMessage(QWidget* Parent) : TParamPage(Parent) {
  auto* Layout = new QVBoxLayout(this);
  Layout->addWidget(NewLabel(
      Text(_("Все шаги выполнены. \nНажмите \"Далее\" для возврата в начало")), this, "lblInfo"));
  Layout->addStretch(1);
}

void TfmFinalMessage::Next() {
  GoNext("TfmFinalMessage");
}

void RegisterFiscalPages() {
  // Each name is bound to a factory that creates a new page of that class; the X5 pages are
  // registered by RegisterX5Pages after these.
  RegisterPageClass(QStringLiteral("TFmCheckStatusBeforeRegistration"),
                    [] { return new TFmCheckStatusBeforeRegistration; });
  RegisterPageClass(QStringLiteral("TFmCheckStatusBeforeReRegistration"),
                    [] { return new TFmCheckStatusBeforeReRegistration; });
  RegisterPageClass(QStringLiteral("TFmCheckStatusBeforeCloseFN"),
                    [] { return new TFmCheckStatusBeforeCloseFN; });
  RegisterPageClass(QStringLiteral("TfmFiscalizationBefore"),
                    [] { return new TfmFiscalizationBefore; });
  RegisterPageClass(QStringLiteral("TfmFiscalizationInfo"), [] { return new TfmFiscalizationInfo; });
  RegisterPageClass(QStringLiteral("TfmCalculationStateReport"),
                    [] { return new TfmCalculationStateReport; });
  RegisterPageClass(QStringLiteral("TfmBeforeCloseFN"), [] { return new TfmBeforeCloseFN; });
  RegisterPageClass(QStringLiteral("TfmCloseFN"), [] { return new TfmCloseFN; });
  RegisterPageClass(QStringLiteral("TfmOFDExchangeState"), [] { return new TfmOFDExchangeState; });
  RegisterPageClass(QStringLiteral("TfmFinalMessage"), [] { return new TfmFinalMessage; });
  RegisterX5Pages();
}
