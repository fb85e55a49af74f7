#include "kestrel/pages/fmuFiscalization.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/text/Intl.h"
#include "kestrel/framework/Controller.h"
#include "kestrel/framework/Dialogs.h"
#include "kestrel/framework/DriverHelpers.h"
#include "kestrel/framework/KestrelError.h"
#include "kestrel/pages/fmuX5.h"

namespace {

// Label texts keep CR LF in the catalogue; a label breaks at LF.
QString Lines(QString Value) {
  return Value.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

void SetColour(QLabel* Label, const char* Colour) {
  Label->setStyleSheet(QStringLiteral("color: %1").arg(QLatin1String(Colour)));
}

QLabel* NewLabel(const QString& Text, QWidget* Parent, const char* Name) {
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
  connect(btnUpdate, &QPushButton::clicked, this, [this] { Run([this] { return FCheck->Update(); }, false); });
  connect(btnCloseShift, &QPushButton::clicked, this,
          [this] { Run([this] { return FCheck->CloseShift(); }, false); });
  connect(btnSync, &QPushButton::clicked, this,
          [this] { Run([this] { return FCheck->SyncClock(); }, false); });
  connect(btnSkip, &QPushButton::clicked, this, [this] { Skip(); });
}

void TfmCheckStatus::SetClock(std::function<QDateTime()> Now) {
  FNow = std::move(Now);
}

void TfmCheckStatus::Activate() {
  // Nothing goes on before the check has passed.
  Controller().EnableNext(false);
  FCheck.reset();
  Run([this] { return FCheck->Update(); }, true);
}

void TfmCheckStatus::Run(const std::function<TStatusDecision()>& Step, bool Rethrow) {
  btnSkip->hide();
  Controller().EnableNext(false);
  try {
    if (!FCheck) FCheck = std::make_unique<TStatusCheck>(SharedDriver(), FNow);
    const TStatusDecision D = Step();
    lblOFDStatus->setText(Lines(D.Status));
    SetColour(lblOFDStatus, D.StatusRed ? "red" : "black");
    lblTimeKKT->setText(D.KKTClock);
    lblTimePC->setText(D.PCClock);
    lblTimeDiff->setText(D.ClockDifference);
    SetColour(lblTimeDiff, D.ClocksMatch ? "green" : "red");
    btnCloseShift->setEnabled(D.CloseShiftEnabled);
    btnUpdate->setEnabled(D.RefreshEnabled);
    btnSkip->setVisible(D.SkipVisible);
    Controller().EnableNext(D.NextEnabled);
  } catch (const EKestrelError& E) {
    lblOFDStatus->setText(Lines(E.Message()));
    SetColour(lblOFDStatus, "red");
    btnUpdate->setEnabled(true);
    if (Rethrow) throw;
    Dialogs().ShowError(this, E.Message());
  }
}

void TfmCheckStatus::Skip() {
  Controller().EnableNext(true);
  Controller().Next();
}

void TfmCheckStatus::Next() {
  if (FCheck) FCheck->Leave();
  SharedDriver().Disconnect();
  Controller().NextPageClass = NextTarget();
}

void TfmCheckStatus::hideEvent(QHideEvent* Event) {
  // The driver's OFD exchange ran only while the page was shown.
  if (FCheck) FCheck->Leave();
  TParamPage::hideEvent(Event);
}

// ---- Settlement-state report -------------------------------------------------------------

TfmCalculationStateReport::TfmCalculationStateReport(QWidget* Parent) : TParamPage(Parent) {
  auto* Layout = new QVBoxLayout(this);
  Layout->addWidget(NewLabel(
      Text(_("Нажмите \"Далее\" чтобы распечатать отчет о состоянии расчетов")), this, "lblInfo"));
  Layout->addStretch(1);
}

void TfmCalculationStateReport::Next() {
  Controller().NextPageClass = QStringLiteral("TfmSelectWorkType");
  Dialogs().ShowMessage(this, PrintCalculationStateReport(SharedDriver()));
}

// ---- Closing the FN archive ---------------------------------------------------------------

TfmBeforeCloseFN::TfmBeforeCloseFN(QWidget* Parent) : TParamPage(Parent) {
  edtCashier = new QLineEdit(this);
  edtCashier->setObjectName(QStringLiteral("edtCashier"));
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
  WriteCloseFNCashier(SharedDriver(), edtCashier->text());
  if (auto* Close = dynamic_cast<TfmCloseFN*>(
          Controller().FindPageByClass(QStringLiteral("TfmCloseFN"))))
    Close->NewJob();
  Controller().NextPageClass = QStringLiteral("TfmCloseFN");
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
  ShowX5(false);
  connect(btnSaveX5, &QPushButton::clicked, this, [this] {
    const QString Path = QFileDialog::getSaveFileName(
        this, QString(),
        X5FileName(FCloser.X5Params().DateTime.date(), kX5CloseFN, edtFactoryCode->text(),
                   FCloser.X5Params().KKTSerial),
        QStringLiteral("*.txt"));
    if (!Path.isEmpty()) SaveX5(QFileInfo(Path).absolutePath());
  });
}

void TfmCloseFN::ShowX5(bool Visible) {
  lblFactoryCode->setVisible(Visible);
  edtFactoryCode->setVisible(Visible);
  btnSaveX5->setVisible(Visible);
}

void TfmCloseFN::NewJob() {
  FCloser.Reset();
}

void TfmCloseFN::Activate() {
  ShowX5(false);
  const bool X5Mode = Controller().X5Mode;
  const TCloseFNResult R = FCloser.Close(SharedDriver(), X5Mode);
  QString Status = R.Status;
  if (!R.X5Error.isEmpty()) Status += u'\n' + R.X5Error;
  lblStatus->setText(Lines(Status));
  SetColour(lblStatus, R.StatusRed ? "red" : "black");
  ShowX5(X5Mode && R.Closed && R.X5Ready);
}

bool TfmCloseFN::SaveX5(const QString& Folder) {
  try {
    CheckX5FactoryCode(edtFactoryCode->text());
  } catch (const EKestrelError& E) {
    Dialogs().ShowError(this, E.Message());
    return false;
  }
  const TX5CloseFNRec& Rec = FCloser.X5Params();
  const QString Path = QDir(Folder).filePath(
      X5FileName(Rec.DateTime.date(), kX5CloseFN, edtFactoryCode->text(), Rec.KKTSerial));
  QString Error;
  if (!WriteX5File(Path, X5CloseFNLines(Rec), Error)) {
    Dialogs().ShowError(this, Error);
    return false;
  }
  return true;
}

void TfmCloseFN::Next() {
  Controller().NextPageClass = QStringLiteral("TfmSelectWorkType");
}

// ---- OFD exchange and the end --------------------------------------------------------------

TfmOFDExchangeState::TfmOFDExchangeState(QWidget* Parent) : TParamPage(Parent) {
  lblInfo = NewLabel(QString(), this, "lblInfo");
  btnUpdate = NewButton(Text(_("Обновить состояние")), this, "btnUpdate");
  auto* Layout = new QVBoxLayout(this);
  Layout->addWidget(lblInfo);
  Layout->addWidget(btnUpdate, 0, Qt::AlignLeft);
  Layout->addStretch(1);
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
  lblInfo->setText(Lines(OFDExchangeStateText(SharedDriver())));
}

void TfmOFDExchangeState::Next() {
  Controller().NextPageClass = QStringLiteral("TfmFinalMessage");
}

TfmFinalMessage::TfmFinalMessage(QWidget* Parent) : TParamPage(Parent) {
  auto* Layout = new QVBoxLayout(this);
  Layout->addWidget(NewLabel(
      Text(_("Все шаги выполнены. \nНажмите \"Далее\" для возврата в начало")), this, "lblInfo"));
  Layout->addStretch(1);
}

void TfmFinalMessage::Next() {
  Controller().NextPageClass = QStringLiteral("TfmConnectDevice");
}

void RegisterFiscalPages() {
  RegisterPageClass(QStringLiteral("TFmCheckStatusBeforeRegistration"),
                    [] { return new TFmCheckStatusBeforeRegistration; });
  RegisterPageClass(QStringLiteral("TFmCheckStatusBeforeReRegistration"),
                    [] { return new TFmCheckStatusBeforeReRegistration; });
  RegisterPageClass(QStringLiteral("TFmCheckStatusBeforeCloseFN"),
                    [] { return new TFmCheckStatusBeforeCloseFN; });
  RegisterPageClass(QStringLiteral("TfmCalculationStateReport"),
                    [] { return new TfmCalculationStateReport; });
  RegisterPageClass(QStringLiteral("TfmBeforeCloseFN"), [] { return new TfmBeforeCloseFN; });
  RegisterPageClass(QStringLiteral("TfmCloseFN"), [] { return new TfmCloseFN; });
  RegisterPageClass(QStringLiteral("TfmOFDExchangeState"), [] { return new TfmOFDExchangeState; });
  RegisterPageClass(QStringLiteral("TfmFinalMessage"), [] { return new TfmFinalMessage; });
  RegisterX5Pages();
}
