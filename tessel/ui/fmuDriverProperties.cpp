/*
 * A modal dialog edits a TDriverSettings: the constructor builds the form and loads the given
 * settings, and edits of the fields that matter re-run UpdateControls, which reads the settings
 * back from the widgets through Settings(), enables only the fields the connection type uses,
 * shows TDriverSettings::Problem and enables OK and the check only while it is empty. The
 * connection check runs on a QThread with its own TTessel and a copy of the settings; it writes
 * its text and outcome into a shared TCheck under its mutex, and the thread's finished signal
 * shows them on the GUI thread. RegisterTesselPropertiesDialog hands SetPropertiesDialog a
 * function that runs the dialog and copies its settings back only when it is accepted.
 */
#include "tessel/ui/fmuDriverProperties.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QThread>
#include <QVBoxLayout>
#include <mutex>

#include "common/config/Paths.h"
#include "common/keys/Keyboard.h"
#include "common/text/Intl.h"
#include "tessel/Tessel.h"

namespace {

// Looks the text up through _ and reads the result as UTF-8.
QString Tr(const char* Text) {
  return QString::fromUtf8(_(Text));
}

// The rate combo lists these in order, and the settings keep the index, not the rate: index 6 is
// 115200.
constexpr int kRates[] = {2400, 4800, 9600, 19200, 38400, 57600, 115200, 230400, 460800, 921600};

}  // namespace

// The outcome of a connection check, written by its thread.
struct TfmDriverProperties::TCheck {
  // Guards Text and Ok, which are written at the end of the check's thread and read in the
  // finished handler.
  std::mutex Lock;
  QString Text;
  bool Ok = false;
};

TfmDriverProperties::TfmDriverProperties(const TDriverSettings& S, QWidget* Parent)
    : QDialog(Parent) {
  setWindowTitle(Tr("Свойства драйвера ККТ"));
  auto* Form = new QFormLayout;

  // Each item keeps its connection type as item data, so findData finds the type whatever the item
  // order.
  cbConnectionType = new QComboBox;
  for (const auto& T : TDriverSettings::ConnectionTypes())
    cbConnectionType->addItem(Tr(T.Name), T.Type);
  Form->addRow(Tr("Тип подключения:"), cbConnectionType);

  seComNumber = new QSpinBox;
  // COM1 to COM256.
  seComNumber->setRange(1, 256);
  seComNumber->setPrefix(QStringLiteral("COM"));
  lblDevice = new QLabel;
  lblDevice->setTextInteractionFlags(Qt::TextSelectableByMouse);
  auto* PortRow = new QHBoxLayout;
  PortRow->addWidget(seComNumber);
  PortRow->addWidget(lblDevice, 1);
  auto* lblPort = new QLabel(Tr("Порт:"));
  lblPort->setBuddy(seComNumber);
  Form->addRow(lblPort, PortRow);

  cbBaudRate = new QComboBox;
  for (int Rate : kRates) cbBaudRate->addItem(QString::number(Rate));
  Form->addRow(Tr("Скорость, бит/с:"), cbBaudRate);

  cbProtocol = new QComboBox;
  cbProtocol->addItem(Tr("Стандартный"));
  cbProtocol->addItem(Tr("Протокол 2"));
  Form->addRow(Tr("Протокол:"), cbProtocol);

  lblComputer = new QLabel;
  edtComputer = new QLineEdit;
  lblComputer->setBuddy(edtComputer);
  Form->addRow(lblComputer, edtComputer);

  seTCPPort = new QSpinBox;
  seTCPPort->setRange(1, 65535);
  Form->addRow(Tr("Порт TCP:"), seTCPPort);

  seTimeout = new QSpinBox;
  // From 1 ms to 300000 ms, five minutes.
  seTimeout->setRange(1, 300000);
  seTimeout->setSuffix(Tr(" мс"));
  Form->addRow(Tr("Таймаут:"), seTimeout);

  sePassword = new QSpinBox;
  // Any non-negative int.
  sePassword->setRange(0, 2147483647);
  Form->addRow(Tr("Пароль:"), sePassword);

  lblProblem = new QLabel;
  lblProblem->setStyleSheet(QStringLiteral("color: #b00020"));
  lblProblem->setWordWrap(true);

  btnCheck = new QPushButton(Tr("Проверить связь"));
  lblCheck = new QLabel;
  lblCheck->setWordWrap(true);
  lblCheck->setTextInteractionFlags(Qt::TextSelectableByMouse);
  auto* CheckRow = new QHBoxLayout;
  CheckRow->addWidget(btnCheck);
  CheckRow->addWidget(lblCheck, 1);

  Buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  Buttons->button(QDialogButtonBox::Ok)->setText(Tr("OK"));
  Buttons->button(QDialogButtonBox::Cancel)->setText(Tr("Отмена"));

  auto* Main = new QVBoxLayout(this);
  Main->addLayout(Form);
  Main->addWidget(lblProblem);
  Main->addLayout(CheckRow);
  Main->addStretch(1);
  Main->addWidget(Buttons);

  // The values.
  cbConnectionType->setCurrentIndex(std::max(0, cbConnectionType->findData(S.ConnectionType)));
  // The spin box clamps a stored number outside 1..256 into that range.
  seComNumber->setValue(S.ComNumber);
  // An index outside 0..9 falls back to 6: a stored BaudRate of 12 shows 115200.
  cbBaudRate->setCurrentIndex(S.BaudRate >= 0 && S.BaudRate <= 9 ? S.BaudRate : 6);
  // Any protocol type other than 1 selects the first entry.
  cbProtocol->setCurrentIndex(S.ProtocolType == 1 ? 1 : 0);
  edtComputer->setText(S.ComputerName);
  seTCPPort->setValue(S.TCPPort);
  seTimeout->setValue(S.Timeout);
  sePassword->setValue(S.Password);

  // The signals are connected only after the values are loaded, so loading does not run
  // UpdateControls once per setter; rate, protocol and password are not connected, and their
  // changes do not re-run it.
  const auto Changed = [this] { UpdateControls(); };
  connect(cbConnectionType, &QComboBox::currentIndexChanged, this, Changed);
  connect(seComNumber, &QSpinBox::valueChanged, this, Changed);
  connect(edtComputer, &QLineEdit::textChanged, this, Changed);
  connect(seTCPPort, &QSpinBox::valueChanged, this, Changed);
  connect(seTimeout, &QSpinBox::valueChanged, this, Changed);
  connect(btnCheck, &QPushButton::clicked, this, [this] { StartCheck(); });
  // OK checks the problem again itself before it closes the dialog.
  connect(Buttons, &QDialogButtonBox::accepted, this, [this] {
    if (Settings().Problem().isEmpty()) accept();
  });
  connect(Buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  // Sets the enabled states and the problem text for the loaded settings.
  UpdateControls();
  setMinimumWidth(460);
}

// A QThread must not be destroyed while it runs, so the destructor blocks until the check's
// connect and disconnect have returned.
TfmDriverProperties::~TfmDriverProperties() {
  // The check holds its own driver instance; it ends within the link's
  // time-outs.
  if (FCheckThread) {
    FCheckThread->wait();
    delete FCheckThread;
  }
}

TDriverSettings TfmDriverProperties::Settings() const {
  TDriverSettings S;
  // The type comes from the item data, while rate and protocol are stored as combo indexes.
  S.ConnectionType = cbConnectionType->currentData().toInt();
  S.ComNumber = seComNumber->value();
  S.BaudRate = cbBaudRate->currentIndex();
  S.ProtocolType = cbProtocol->currentIndex();
  // Stored trimmed: " host " becomes "host".
  S.ComputerName = edtComputer->text().trimmed();
  S.TCPPort = seTCPPort->value();
  S.Timeout = seTimeout->value();
  S.Password = sePassword->value();
  return S;
}

bool TfmDriverProperties::Checking() const {
  return FCheckThread && FCheckThread->isRunning();
}

void TfmDriverProperties::UpdateControls() {
  const TDriverSettings S = Settings();
  const int Type = S.ConnectionType;
  const bool Serial = TDriverSettings::UsesSerialPort(Type);
  seComNumber->setEnabled(Serial);
  cbBaudRate->setEnabled(Serial);
  cbProtocol->setEnabled(Serial);
  // Only connection type 0 shows the device path of the chosen COM number; for any other type the
  // label is cleared.
  lblDevice->setText(
      Type == 0 ? QStringLiteral("→ %1").arg(QString::fromStdString(DevicePathOf(S.ComNumber)))
                : QString());
  edtComputer->setEnabled(TDriverSettings::UsesComputer(Type));
  // Connection type 6 gets its own label and placeholder; every other type gets the second pair.
  lblComputer->setText(Type == 6 ? Tr("Адрес ККТ:") : Tr("Сервер Halden (ХОСТ[:ПОРТ]):"));
  edtComputer->setPlaceholderText(Type == 6 ? QStringLiteral("192.168.1.50")
                                            : QStringLiteral("localhost:211"));
  seTCPPort->setEnabled(TDriverSettings::UsesTcpPort(Type));
  const QString Problem = S.Problem();
  lblProblem->setText(Problem);
  lblProblem->setVisible(!Problem.isEmpty());
  Buttons->button(QDialogButtonBox::Ok)->setEnabled(Problem.isEmpty());
  // The check button stays disabled while a check runs, so at most one check thread runs at a
  // time.
  btnCheck->setEnabled(Problem.isEmpty() && !Checking());
  // The computer's label is renamed with the connection type.
  varkon::AddMnemonicsInside(this);
}

void TfmDriverProperties::StartCheck() {
  if (Checking()) return;
  // Checking() was false, so any earlier thread has finished and may be deleted.
  if (FCheckThread) {
    delete FCheckThread;
    FCheckThread = nullptr;
  }
  // Each check gets a new TCheck, which both the thread and its finished handler capture, so the
  // result outlives both of them.
  FCheck = std::make_shared<TCheck>();
  // The settings are copied before the thread starts, so the thread never reads the widgets.
  const TDriverSettings S = Settings();
  lblCheck->setText(Tr("Проверка связи..."));
  FCheckThread = QThread::create([Check = FCheck, S] {
    TTessel Driver;
    S.ApplyTo(Driver);
    const int Code = Driver.Connect();
    QString Text;
    if (Code == 0) {
      Text = Tr("Связь есть: %1").arg(Driver.UDescription().trimmed());
    } else {
      Text = Tr("Нет связи: %1, %2").arg(Code).arg(Driver.ResultCodeDescription());
    }
    Driver.Disconnect();
    std::lock_guard<std::mutex> Guard(Check->Lock);
    Check->Text = Text;
    Check->Ok = Code == 0;
  });
  // With this as its context, the handler runs on the dialog's thread, where the labels may be
  // changed, and is dropped if the dialog goes first.
  connect(FCheckThread, &QThread::finished, this, [this, Check = FCheck] {
    std::lock_guard<std::mutex> Guard(Check->Lock);
    lblCheck->setText(Check->Text);
    lblCheck->setStyleSheet(Check->Ok ? QString() : QStringLiteral("color: #b00020"));
    UpdateControls();
  });
  FCheckThread->start();
  // Runs after start, so Checking() is already true and the check button is disabled at once.
  UpdateControls();
}

void RegisterTesselPropertiesDialog() {
  SetPropertiesDialog([](TDriverSettings& Settings) {
    TfmDriverProperties Dialog(Settings, QApplication::activeWindow());
    // Cancel leaves Settings unchanged and returns false.
    if (Dialog.exec() != QDialog::Accepted) return false;
    Settings = Dialog.Settings();
    return true;
  });
}
