/*
 * Two wizard pages that choose how the KKT is reached. The port-type page parses the typed system
 * administrator password, stores it in the shared driver as both the administrator and the current
 * password, records in the controller whether the connection is serial or TCP, and follows the
 * matching link. The net-type page records the chosen network link in the controller. Both leave
 * through GoNext, passing the page's name and a link label.
 */
#include "kestrel/pages/fmuSelectPortType.h"

#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QVBoxLayout>

#include "common/text/Intl.h"
#include "kestrel/framework/Controller.h"
#include "kestrel/framework/PageGraph.h"
#include "kestrel/framework/DriverHelpers.h"
#include "kestrel/framework/KestrelError.h"

// Surrounding blanks are ignored, so " 12 " gives 12. An empty field, a non-number such as "1x",
// or a value outside int range makes toInt fail, and the error quotes the untrimmed text.
int IntegerOfField(const QString& Field) {
  bool Ok = false;
  const int Value = Field.trimmed().toInt(&Ok);
  if (!Ok) throw EKestrelError(Text(_("\"%1\" не является допустимым целым значением")).arg(Field));
  return Value;
}

TfmSelectPortType::TfmSelectPortType(QWidget* Parent) : TParamPage(Parent) {
  lbPortType = new QListWidget(this);
  lbPortType->setObjectName(QStringLiteral("lbPortType"));
  lbPortType->addItems({Text(_("COM-порт")), Text(_("TCP (Ethernet, WiFi, RNDIS)"))});
  edtPassword = new QLineEdit(this);
  edtPassword->setObjectName(QStringLiteral("edtPassword"));
  // The validator allows an empty field as an intermediate state, so Next still parses the text
  // and may throw.
  edtPassword->setValidator(new QIntValidator(0, 2147483647, edtPassword));
  edtPassword->setMaximumWidth(120);
  auto* Password = new QHBoxLayout;
  auto* lblPassword = new QLabel(Text(_("Пароль системного администратора:")), this);
  lblPassword->setBuddy(edtPassword);
  Password->addWidget(lblPassword);
  Password->addWidget(edtPassword);
  Password->addStretch(1);
  auto* Layout = new QVBoxLayout(this);
  Layout->setContentsMargins(0, 0, 0, 0);
  Layout->addWidget(lbPortType, 1);
  Layout->addLayout(Password);
  // Double-clicking a list item advances exactly as the Next button does.
  connect(lbPortType, &QListWidget::itemDoubleClicked, this, [] { Controller().Next(); });
}

// A double-click on the page outside the list also advances.
void TfmSelectPortType::mouseDoubleClickEvent(QMouseEvent*) {
  Controller().Next();
}

void TfmSelectPortType::Activate() {
  // Each activation resets the choice to the first row, the COM port.
  lbPortType->setCurrentRow(0);
  lbPortType->setFocus();
  edtPassword->setText(QString::number(SharedDriver().SysAdminPassword()));
}

void TfmSelectPortType::Next() {
  TController& C = Controller();
  IDriver& D = SharedDriver();
  // The field is parsed before the driver is touched, so a bad password throws and leaves both
  // driver passwords unchanged.
  const int Password = IntegerOfField(edtPassword->text());
  D.SetSysAdminPassword(Password);
  // The current password is read back from the value just stored, so both driver passwords end up
  // equal.
  D.SetPassword(D.SysAdminPassword());
  // Only row 1 means TCP. Any other row, including -1 when nothing is selected, takes the COM
  // path.
  if (lbPortType->currentRow() == 1) {
    C.IsComConnection = false;
    GoNext("TfmSelectPortType", "TCP (Ethernet, WiFi, RNDIS)");
  } else {
    C.IsComConnection = true;
    GoNext("TfmSelectPortType", "COM-порт");
  }
}

TfmSelectNetType::TfmSelectNetType(QWidget* Parent) : TParamPage(Parent) {
  lbNetType = new QListWidget(this);
  lbNetType->setObjectName(QStringLiteral("lbNetType"));
  lbNetType->addItems(
      {QStringLiteral("Ethernet"), QStringLiteral("WiFi"), QStringLiteral("RNDIS")});
  auto* Layout = new QVBoxLayout(this);
  Layout->setContentsMargins(0, 0, 0, 0);
  Layout->addWidget(lbNetType, 1);
  connect(lbNetType, &QListWidget::itemDoubleClicked, this, [] { Controller().Next(); });
}

void TfmSelectNetType::Activate() {
  lbNetType->setCurrentRow(0);
  lbNetType->setFocus();
}

void TfmSelectNetType::Next() {
  TController& C = Controller();
  const int Index = lbNetType->currentRow();
  static const char* const Links[] = {"Ethernet", "WiFi", "RNDIS"};
  // This guard keeps Links from being indexed out of range. For example, -1 when nothing is
  // selected asks the user to choose.
  if (Index < 0 || Index > 2) throw EKestrelError(Text(_("Выберите тип подключения")));
  C.NetType = Index;
  // NetType keeps the row index from 0 to 2. Only row 2 sets IsRNDIS.
  C.IsRNDIS = Index == 2;
  GoNext("TfmSelectNetType", Links[Index]);
}
