/*
 * Finds KKTs by starting one search job per probed serial port, polling every job every 100 ms and
 * listing found devices in port order. On Next it connects the driver to the chosen device and
 * checks its firmware date. Ports without a number get temporary numbers for the search. Only the
 * device the user goes on with gets its number entered in the port map through EnterPortNumber,
 * and FEntered remembers that number for the port. The temporary numbers are dropped when the page
 * is closed or destroyed. StopAll only asks jobs to stop, while ReleaseJobs also drops them.
 */
#include "kestrel/pages/fmuSearchDevice.h"

#include <QDate>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/config/Paths.h"
#include "common/text/Intl.h"
#include "kestrel/framework/Controller.h"
#include "kestrel/framework/PageGraph.h"
#include "kestrel/framework/DriverHelpers.h"
#include "kestrel/framework/KestrelError.h"
#include "kestrel/pages/Pages.h"

namespace {

// Firmware older than this date cannot register a KKT.
const QDate kMinFirmwareDate(2018, 10, 24);

// Passes the numbers on as std::string paths. An empty map is passed to drop the search's numbers.
void UseTemporaryNumbers(const std::map<int, QString>& Numbers) {
  std::map<int, std::string> Paths;
  for (const auto& [Number, Path] : Numbers) Paths[Number] = Path.toStdString();
  SetTemporaryPortPaths(Paths);
}

}  // namespace

TfmSearchDevice::TfmSearchDevice(QWidget* Parent)
    : TParamPage(Parent),
      FSources(TPortSources::System()),
      FJobFactory([] { return std::make_shared<TTesselSearchDevice>(); }) {
  lblStatus = new QLabel(this);
  lblStatus->setObjectName(QStringLiteral("lblStatus"));
  pbAnimation = NewBusyBar(this);
  lvDevices = new QListWidget(this);
  lvDevices->setObjectName(QStringLiteral("lvDevices"));
  lblPorts = new QLabel(this);
  lblPorts->setObjectName(QStringLiteral("lblPorts"));
  lblPorts->setWordWrap(true);
  lblPorts->hide();
  btnRepeat = new QPushButton(Text(_("Повторить поиск")), this);
  btnRepeat->setObjectName(QStringLiteral("btnRepeat"));
  btnStop = new QPushButton(Text(_("Остановить поиск")), this);
  btnStop->setObjectName(QStringLiteral("btnStop"));
  btnStop->setEnabled(false);
  Timer = new QTimer(this);
  // Refresh runs every 100 ms while the search lasts.
  Timer->setInterval(100);

  auto* Status = new QHBoxLayout;
  Status->addWidget(lblStatus, 1);
  Status->addWidget(pbAnimation, 1);
  auto* Buttons = new QHBoxLayout;
  Buttons->addWidget(btnRepeat);
  Buttons->addWidget(btnStop);
  Buttons->addStretch(1);
  auto* Layout = new QVBoxLayout(this);
  Layout->setContentsMargins(0, 0, 0, 0);
  Layout->addLayout(Status);
  Layout->addWidget(lvDevices, 1);
  Layout->addWidget(lblPorts);
  Layout->addLayout(Buttons);

  connect(btnRepeat, &QPushButton::clicked, this, [this] {
    StopAll();
    Start();
  });
  connect(btnStop, &QPushButton::clicked, this, [this] { StopAll(); });
  connect(Timer, &QTimer::timeout, this, [this] { Refresh(); });
  connect(lvDevices, &QListWidget::itemSelectionChanged, this,
          [this] { Controller().EnableNext(!lvDevices->selectedItems().isEmpty()); });
  connect(lvDevices, &QListWidget::itemDoubleClicked, this, [] { Controller().Next(); });
}

TfmSearchDevice::~TfmSearchDevice() {
  ReleaseJobs();
  // The search's numbers are dropped only if it set any.
  if (!FTemporary.empty()) UseTemporaryNumbers({});
}

void TfmSearchDevice::Activate() {
  TController& C = Controller();
  C.EnableNext(false);
  // The driver is disconnected so it does not hold a port the search probes.
  if (C.Driver) C.Driver->Disconnect();
  Start();
}

void TfmSearchDevice::Start() {
  pbAnimation->show();
  btnRepeat->setEnabled(false);
  btnStop->setEnabled(true);
  lvDevices->clear();
  // Old jobs are stopped and released before the port list and the temporary numbers are replaced.
  ReleaseJobs();
  TSerialPorts Ports;
  Ports.EnumPorts(FSources);
  FPortNotes = Ports.Notes();
  // Numbers entered during an earlier search are forgotten.
  FEntered.clear();
  // Devices without a number are probed under the search's own numbers; the
  // port map is written only for the device the user goes on with.
  FTemporary = Ports.Temporary();
  UseTemporaryNumbers(FTemporary);
  ShowNotes({}, false);
  for (int I = 0; I < Ports.Count(); ++I) {
    const TSerialPortRec& Port = Ports.Item(I);
    // Only ports that IsProbedPort accepts get a job; the others never get a row.
    if (!IsProbedPort(Port)) continue;
    PSearchDevice Job = FJobFactory();
    Job->SetParams({Port.ComNumber, 0, 300});
    FJobs.push_back(Job);
    Job->Search();
  }
  Timer->start();
  // Refresh runs at once so the status shows without waiting for a tick. With no jobs, the search
  // counts as finished right away.
  Refresh();
}

void TfmSearchDevice::StopAll() {
  for (const PSearchDevice& Job : FJobs) Job->Stop();
}

void TfmSearchDevice::ReleaseJobs() {
  StopAll();
  FJobs.clear();  // each job waits for its thread
}

void TfmSearchDevice::Refresh() {
  // One look at each job decides both what is listed and whether the search
  // is over: a job that ends between two looks would otherwise be taken for
  // finished without ever having been listed.
  bool AllFinished = true;
  QStringList Unopened;
  for (const PSearchDevice& Job : FJobs) {
    const TSearchState S = Job->GetState();
    AllFinished = AllFinished && S.Finished;
    // Finished jobs with a port error are named under the list rather than in it.
    if (S.Finished && !S.PortError.isEmpty()) Unopened << S.Text;
    // Added marks the job, so it is never listed twice.
    if (!S.Finished || !S.Succeded || S.Added) continue;
    // Rows keep the ports' order whichever job ends first.
    const int Port = Job->GetParams().PortNumber;
    int At = 0;
    while (At < lvDevices->count() && lvDevices->item(At)->data(Qt::UserRole).toInt() < Port) ++At;
    auto* Row = new QListWidgetItem(S.Text);
    Row->setData(Qt::UserRole, Port);
    lvDevices->insertItem(At, Row);
    Job->Added();
  }
  ShowNotes(Unopened, AllFinished);
  if (AllFinished) {
    pbAnimation->hide();
    lblStatus->setText(Text(_("Поиск завершен")));
    btnRepeat->setEnabled(true);
    btnStop->setEnabled(false);
    Timer->stop();
  } else {
    lblStatus->setText(Text(_("Поиск устройств..")));
    btnRepeat->setEnabled(false);
  }
}

void TfmSearchDevice::ShowNotes(const QStringList& Unopened, bool Finished) {
  QStringList Lines = FPortNotes + Unopened;
  // The Halden note is added only once the search has ended with nothing found.
  if (Finished && lvDevices->count() == 0)
    Lines << Text(_("ККТ, которая используется через Halden, при поиске не видна"));
  lblPorts->setText(Lines.join(QLatin1Char('\n')));
  lblPorts->setVisible(!Lines.isEmpty());
}

PSearchDevice TfmSearchDevice::JobOfPort(int Port) const {
  for (const PSearchDevice& Job : FJobs)
    if (Job->GetParams().PortNumber == Port) return Job;
  // Returns null when no job has that port.
  return nullptr;
}

void TfmSearchDevice::CloseEvent() {
  // Nothing may probe on once the window is gone.
  Timer->stop();
  ReleaseJobs();
  UseTemporaryNumbers({});
  FTemporary.clear();
}

void TfmSearchDevice::Prev() {
  // Stops the probing but keeps the jobs. Next is re-enabled because Activate turned it off.
  StopAll();
  Controller().EnableNext(true);
}

void TfmSearchDevice::Home() {
  StopAll();
  Controller().EnableNext(true);
}

void TfmSearchDevice::Next() {
  TController& C = Controller();
  StopAll();
  GoNext("TfmSearchDevice");
  if (!C.Driver) throw EKestrelError(Text(_("Драйвер ФР не установлен")));
  IDriver& D = *C.Driver;
  D.Disconnect();
  const QListWidgetItem* Row = lvDevices->currentItem();
  const PSearchDevice Job =
      Row && Row->isSelected() ? JobOfPort(Row->data(Qt::UserRole).toInt()) : nullptr;
  // Only a selected row whose job succeeded is accepted.
  if (!Job || !Job->GetState().Succeded)
    throw EKestrelError(Text(_("Выберите найденное устройство в списке")));
  int PortNumber = Job->GetParams().PortNumber;
  const auto Temporary = FTemporary.find(PortNumber);
  if (Temporary != FTemporary.end()) {
    // The one device the user goes on with gets its number in the port map.
    const int Entered = EnterPortNumber(FSources, PortNumber, Temporary->second);
    FTemporary.erase(Temporary);
    UseTemporaryNumbers(FTemporary);
    FEntered[PortNumber] = Entered;
  }
  // A port entered in this search, now or on an earlier Next, is reached under its entered number.
  if (FEntered.count(PortNumber)) PortNumber = FEntered[PortNumber];
  C.KKTName = Job->GetName();
  C.KKTSN = Job->GetSerial();
  try {
    // The driver stays locked while it is set up. Any failure disconnects it and throws on, and
    // success disconnects it too.
    auto Hold = D.Lock();
    D.SetConnectionType(0);
    D.SetProtocolType(0);
    D.SetComNumber(PortNumber);
    D.SetBaudRate(BaudrateToCode(Job->GetParams().Baudrate));
    D.SetTimeout(1000);
    CheckResult(D, D.GetECRStatus());
    const QDate Firmware = D.ECRSoftDate();
    // An invalid date fails as well, and it appears as an empty date in the message.
    if (!Firmware.isValid() || Firmware < kMinFirmwareDate)
      throw EKestrelError(Text(_("Прошивка ККТ устарела (%1).\n Требуется обновить прошивку"))
                              .arg(Firmware.toString(QStringLiteral("dd.MM.yyyy"))));
  } catch (...) {
    D.Disconnect();
    throw;
  }
  D.Disconnect();
}
