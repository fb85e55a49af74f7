/*
 * The TCP connection page. The constructor wires a discovery object whose found callback adds one
 * row per announced device, and choosing a row copies its IP and port into the fields. Activate
 * disables Next, prefills the fields only when the driver is already set to direct TCP,
 * disconnects the driver and starts listening. CheckConnection configures the shared driver for
 * TCP, asks for its status and reads the model and serial, enabling Next only on success. Next,
 * Prev, Home, closing and destruction all stop discovery and clear its device list.
 */
#include "kestrel/pages/fmuTCPParams.h"

#include <QApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "common/text/Intl.h"
#include "kestrel/framework/Controller.h"
#include "kestrel/framework/PageGraph.h"
#include "kestrel/framework/Dialogs.h"
#include "kestrel/framework/DriverHelpers.h"
#include "kestrel/framework/KestrelError.h"
#include "kestrel/framework/fmuCheckLAN.h"
#include "kestrel/pages/Pages.h"

// Blanks are trimmed, so "8080 " gives 8080. A non-number, 0 or 65536 throws. The field's
// validator accepts 0, so the lower bound is checked here.
int PortOfField(const QString& Field) {
  bool Ok = false;
  const int Port = Field.trimmed().toInt(&Ok);
  if (!Ok || Port < 1 || Port > 65535)
    throw EKestrelError(Text(_("Порт должен быть числом от 1 до 65535")));
  return Port;
}

TfmTCPParams::TfmTCPParams(QWidget* Parent) : TParamPage(Parent) {
  FDiscovery = new TTCPDeviceSearch(this);
  // The callback captures this. The discovery object is a child of the page, and the destructor
  // stops it before the children are destroyed.
  FDiscovery->FOnFound = [this](const TTCPDeviceItem& Item) { Found(Item); };

  auto* Heard = new QLabel(Text(_("Устройства в сети:")), this);
  pbAnimation = NewBusyBar(this);
  lvDevices = new QTreeWidget(this);
  lvDevices->setObjectName(QStringLiteral("lvDevices"));
  lvDevices->setRootIsDecorated(false);
  lvDevices->setHeaderLabels({Text(_("Зав.Номер")), Text(_("IP адрес")), Text(_("Порт"))});
  lvDevices->header()->setSectionResizeMode(0, QHeaderView::Stretch);
  lblStatus = new QLabel(this);
  lblStatus->setObjectName(QStringLiteral("lblStatus"));
  lblStatus->setWordWrap(true);
  lblStatus->hide();

  edtAddress = new QLineEdit(this);
  edtAddress->setObjectName(QStringLiteral("edtAddress"));
  edtAddress->setMaximumWidth(280);
  edtPort = new QLineEdit(this);
  edtPort->setObjectName(QStringLiteral("edtPort"));
  edtPort->setValidator(new QIntValidator(0, 65535, edtPort));
  edtPort->setMaximumWidth(100);
  btnCheck = new QPushButton(Text(_("Проверить связь c ККТ")), this);
  btnCheck->setObjectName(QStringLiteral("btnCheck"));
  lblInfo = new QLabel(this);
  lblInfo->setObjectName(QStringLiteral("lblInfo"));
  lblInfo->setWordWrap(true);

  auto* Top = new QHBoxLayout;
  Top->addWidget(Heard);
  Top->addWidget(pbAnimation, 1);
  auto* Fields = new QFormLayout;
  Fields->addRow(Text(_("IP адрес:")), edtAddress);
  Fields->addRow(Text(_("Порт:")), edtPort);
  auto* Check = new QHBoxLayout;
  Check->addWidget(btnCheck);
  Check->addStretch(1);
  auto* Layout = new QVBoxLayout(this);
  Layout->setContentsMargins(0, 0, 0, 0);
  Layout->addLayout(Top);
  Layout->addWidget(lvDevices, 1);
  Layout->addWidget(lblStatus);
  Layout->addLayout(Fields);
  Layout->addLayout(Check);
  Layout->addWidget(lblInfo);

  // Columns 1 and 2 hold the IP and port as Found builds them. A null current item, as after the
  // list is cleared, is ignored.
  connect(lvDevices, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* Row) {
    if (!Row) return;
    edtAddress->setText(Row->text(1));
    edtPort->setText(Row->text(2));
  });
  // An EKestrelError from the check becomes an error dialog instead of leaving the slot. Other
  // exception types are not caught here.
  connect(btnCheck, &QPushButton::clicked, this, [this] {
    try {
      CheckConnection();
    } catch (const EKestrelError& E) {
      Dialogs().ShowError(this, E.Message());
    }
  });
}

TfmTCPParams::~TfmTCPParams() {
  // The destructor body runs before the child widgets are deleted, so StopDiscovery can still hide
  // pbAnimation.
  StopDiscovery();
}

namespace {
constexpr int kConnectionTypeTCP = 6;
}  // namespace

void TfmTCPParams::Activate() {
  TController& C = Controller();
  // Next stays disabled until CheckConnection succeeds.
  C.EnableNext(false);
  lblInfo->clear();
  lvDevices->clear();
  if (C.Driver) {
    // Only a direct TCP connection names the KKT's own address; through a
    // Halden server the driver's address is the server's, not the KKT's.
    const bool Direct = C.Driver->ConnectionType() == kConnectionTypeTCP;
    edtAddress->setText(Direct ? C.Driver->ComputerName() : QString());
    edtPort->setText(Direct ? QString::number(C.Driver->TCPPort()) : QString());
    // The driver starts this page disconnected, whatever connection type it had.
    C.Driver->Disconnect();
  }
  // A port that cannot be bound leaves the typed address working.
  const bool Listening = FDiscovery->Start(FAnnouncementPort);
  // The error text shows only when listening failed, and the busy bar only while listening.
  lblStatus->setText(FDiscovery->ErrorText());
  lblStatus->setVisible(!Listening);
  pbAnimation->setVisible(Listening);
}

void TfmTCPParams::Found(const TTCPDeviceItem& Item) {
  auto* Row = new QTreeWidgetItem(lvDevices, {Item.Serial, Item.IP, QString::number(Item.Port)});
  // The serial is also kept as user data of column 0.
  Row->setData(0, Qt::UserRole, Item.Serial);
}

void TfmTCPParams::StopDiscovery() {
  FDiscovery->Stop();
  // The discovery's own list is emptied too, not just the tree, which Activate clears.
  FDiscovery->Devices().Clear();
  pbAnimation->hide();
}

void TfmTCPParams::CheckConnection() {
  TController& C = Controller();
  // Both failures here reach the button slot as an error dialog.
  if (!C.Driver) throw EKestrelError(Text(_("Драйвер ФР не установлен")));
  // The port is validated before the cursor changes and before the driver is locked, so a bad port
  // leaves the driver's settings unchanged.
  const int Port = PortOfField(edtPort->text());
  IDriver& D = *C.Driver;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // The destructor restores the cursor on every exit from this method, including exceptions.
  struct TRestore {
    ~TRestore() { QApplication::restoreOverrideCursor(); }
  } Restore;
  try {
    // Hold lives until the try block ends, so the lock is released before either Disconnect call
    // runs.
    auto Hold = D.Lock();
    // This is the same value as kConnectionTypeTCP, which Activate treats as a direct TCP
    // connection.
    D.SetConnectionType(6);
    D.SetProtocolType(0);
    const QString Host = edtAddress->text().trimmed();
    D.SetComputerName(Host);
    D.SetUseIPAddress(false);
    D.SetTCPPort(Port);
    D.SetTCPConnectionTimeout(2000);
    if (const int Code = D.GetECRStatus(); Code != 0) {
      // Where it was tried and the driver's reason, in the program's language.
      lblInfo->setText(LabelText(Text(_("Нет связи с устройством")) +
                                 QStringLiteral(" %1:%2\n%3, %4")
                                     .arg(Host, QString::number(Port),
                                          QString::number(Code), D.ResultCodeDescription())));
      C.EnableNext(false);
    } else {
      // The status does not name the model: its description comes with the
      // device metrics (a model that cannot tell leaves it empty).
      const QString Name = D.GetDeviceMetrics() == 0 ? D.UDescription().trimmed() : QString();
      // Anything CheckResult throws passes through the catch below, which disconnects and
      // rethrows.
      CheckResult(D, D.ReadSerialNumber());
      const QString Serial = D.SerialNumber().trimmed();
      lblInfo->setText(LabelText(
          Text(_("Найдено устройство %1, Зав. номер: %2\nДля продолжения нажмите \"Далее\""))
              .arg(Name, Serial)));
      // The checked model and serial are kept in the controller along with enabling Next.
      C.KKTName = Name;
      C.KKTSN = Serial;
      C.EnableNext(true);
    }
  } catch (...) {
    // Every failure disconnects first, then rethrows unchanged to the caller.
    D.Disconnect();
    throw;
  }
  D.Disconnect();
}

void TfmTCPParams::Next() {
  TController& C = Controller();
  // The driver is disconnected before leaving, then discovery is stopped after the link is
  // followed.
  if (C.Driver) C.Driver->Disconnect();
  GoNext("TfmTCPParams");
  StopDiscovery();
}

void TfmTCPParams::Prev() {
  TController& C = Controller();
  if (C.Driver) C.Driver->Disconnect();
  StopDiscovery();
  // Activate disabled Next. Going back turns it on again for the page being returned to.
  C.EnableNext(true);
}

void TfmTCPParams::Home() {
  // Home behaves exactly like Prev.
  Prev();
}

void TfmTCPParams::CloseEvent() {
  StopDiscovery();
}
