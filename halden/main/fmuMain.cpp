/*
 * Builds Halden's main window and keeps it in step with the settings, the port registry and the
 * client list. The constructor only builds the controls. Start must follow: it loads the stored
 * settings into the applier, fills both lists, subscribes to their changes and applies the start
 * settings. Form gathers the page into a TSettingsForm for FApplier.Apply, and ShowApplyResult
 * turns the outcome back into control states. Changes reported from other threads are posted to
 * the window as queued calls that carry only an ID. Rows find their object by the ID stored under
 * IDRole in column 0.
 */
#include "halden/main/fmuMain.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <initializer_list>

#include "common/keys/Keyboard.h"
#include "common/text/Intl.h"
#include "halden/main/Dialogs.h"
#include "halden/main/fmuAbout.h"
#include "halden/server/Halden.h"

namespace {

constexpr const char* AppTitle = "Halden";
// One role, two uses: column 0 holds the object's ID and, in the port list, column 1 holds the
// port's locked flag.
constexpr int IDRole = Qt::UserRole;

QString Q(const std::string& Text) {
  return QString::fromStdString(Text);
}
// The translated texts from _() arrive as UTF-8 char strings.
QString Q(const char* Text) {
  return QString::fromUtf8(Text);
}

// A flat list with one selectable row at a time and focus drawn across the whole row; the column
// count follows the headers, and the last column takes the leftover width.
QTreeWidget* MakeList(const QStringList& Columns) {
  auto* list = new QTreeWidget;
  list->setColumnCount(Columns.size());
  list->setHeaderLabels(Columns);
  list->setRootIsDecorated(false);
  list->setUniformRowHeights(true);
  list->setSelectionMode(QAbstractItemView::SingleSelection);
  list->setAllColumnsShowFocus(true);
  list->header()->setStretchLastSection(true);
  return list;
}

// Text i goes into column i; any column past the end of Texts keeps its old text.
void SetRowTexts(QTreeWidgetItem* Item, const std::vector<std::string>& Texts) {
  for (std::size_t i = 0; i < Texts.size(); ++i) Item->setText(static_cast<int>(i), Q(Texts[i]));
}

}  // namespace

TfmMain::TfmMain(IDialogs& Dialogs, ITCPListener& Listener, const TSettingsStore& Store,
                 const TWindowBehaviour& Behaviour, QWidget* Parent)
    : QWidget(Parent),
      FDialogs(Dialogs),
      FBehaviour(Behaviour),
      FApplier(Store, Listener, [this](const THaldenSettings& S) {
        // FPorts is declared before FApplier, so it exists by the time the applier can call this.
        // Only the timeout handling goes to the ports: whether to unlock, whether to cancel the
        // receipt, and after how long.
        FPorts->ApplySettings({S.AutoPortClose, S.AutoRecCancel, S.CloseTimeout});
      }) {
  varkon::ReportAsWindow(this);
  setWindowTitle(Q(MainCaption()));
  setWindowIcon(HaldenIcon());
  // The controls stay empty until Start fills them.
  CreateControls();
}

TfmMain::~TfmMain() {
  // The registries call these callbacks from their own threads with this captured, so they are
  // cleared before the window's members go.
  FPorts->SetOnChange(nullptr);
  FClients->SetOnChange(nullptr);
  if (TrayIcon) TrayIcon->hide();
}

void TfmMain::CreateControls() {
  pcMain = new QTabWidget;

  // "Параметры"
  auto* tsParams = new QWidget;
  lblSettingsProblem = new QLabel;
  lblSettingsProblem->setWordWrap(true);
  lblSettingsProblem->setStyleSheet("QLabel { color: #b00000; }");
  lblSettingsProblem->setTextInteractionFlags(Qt::TextSelectableByMouse);
  // Hidden until Start has start problems to show; red and selectable, so the text can be copied.
  lblSettingsProblem->hide();

  auto* lblTimeout = new QLabel(Q(_("Таймаут блокировки COM порта, c:")));
  seTimeout = new QSpinBox;
  seTimeout->setRange(0, MaxCloseTimeoutSeconds);
  seTimeout->setAccelerated(true);
  lblTimeout->setBuddy(seTimeout);
  auto* timeoutRow = new QHBoxLayout;
  timeoutRow->addWidget(lblTimeout);
  timeoutRow->addWidget(seTimeout);
  timeoutRow->addStretch();

  chbAutoPortClose = new QCheckBox(Q(_("Разблокировать порт при таймауте")));
  chbAutoRecCancel = new QCheckBox(Q(_("Отменить чек при таймауте")));

  gbConnection = new QGroupBox(Q(_("Подключение")));
  chbTCPEnabled = new QCheckBox(Q(_("Использовать TCP")));
  lblTCPPort = new QLabel(Q(_("Порт TCP:")));
  edtTCPPort = new QLineEdit;
  edtTCPPort->setMaxLength(5);
  edtTCPPort->setValidator(
      new QRegularExpressionValidator(QRegularExpression("[0-9]{0,5}"), edtTCPPort));
  // Room for seven digits plus 16 pixels for the frame.
  edtTCPPort->setMaximumWidth(edtTCPPort->fontMetrics().horizontalAdvance("0000000") + 16);
  lblTCPPort->setBuddy(edtTCPPort);
  auto* portRow = new QHBoxLayout;
  portRow->addWidget(lblTCPPort);
  portRow->addWidget(edtTCPPort);
  portRow->addStretch();
  // Who may connect: stored in the file's A4/Access keys, read at the start.
  lblBindAddress = new QLabel(Q(_("Адрес TCP сервера:")));
  edtBindAddress = new QLineEdit;
  edtBindAddress->setPlaceholderText(Q(_("все адреса")));
  lblBindAddress->setBuddy(edtBindAddress);
  lblAllowList = new QLabel(Q(_("Разрешенные сети клиентов:")));
  edtAllowList = new QLineEdit;
  edtAllowList->setPlaceholderText(Q(_("все клиенты; например 192.168.1.0/24, ::1")));
  lblAllowList->setBuddy(edtAllowList);
  lblSecret = new QLabel(Q(_("Секрет клиентов:")));
  edtSecret = new QLineEdit;
  // The secret is masked while typed.
  edtSecret->setEchoMode(QLineEdit::Password);
  edtSecret->setPlaceholderText(Q(_("нет")));
  lblSecret->setBuddy(edtSecret);
  auto* access = new QFormLayout;
  access->addRow(lblBindAddress, edtBindAddress);
  access->addRow(lblAllowList, edtAllowList);
  access->addRow(lblSecret, edtSecret);
  lblAccessNote = new QLabel(
      Q(_("Адрес, сети и секрет действуют со следующего запуска Halden. Ключи /b и /l "
          "заменяют адрес и сети на один запуск; секрет в командную строку не передается.")));
  lblAccessNote->setWordWrap(true);
  auto* connection = new QVBoxLayout(gbConnection);
  connection->addWidget(chbTCPEnabled);
  connection->addLayout(portRow);
  connection->addLayout(access);
  connection->addWidget(lblAccessNote);

  auto* params = new QVBoxLayout(tsParams);
  params->addWidget(lblSettingsProblem);
  params->addLayout(timeoutRow);
  params->addWidget(chbAutoPortClose);
  // The cancel box belongs to the unlock box: it works only with it.
  auto* cancelRow = new QHBoxLayout;
  // The 20 pixel indent puts the cancel box under the unlock box; UpdateControlStates enables it
  // only while the unlock box is checked.
  cancelRow->addSpacing(20);
  cancelRow->addWidget(chbAutoRecCancel);
  params->addLayout(cancelRow);
  params->addWidget(gbConnection);
  CreateRfc2217Controls();
  params->addWidget(gbRfc2217);
  params->addStretch();

  // "Порты"
  auto* tsPorts = new QWidget;
  lvPorts = MakeList(
      {Q(_("Порт")), Q(_("Состояние")), Q(_("Компьютер")), Q(_("PID")), Q(_("Приложение"))});
  btnUnlock = new QPushButton(Q(_("Разблокировать порт")));
  // Stays disabled until a locked port is selected (UpdateUnlockButton).
  btnUnlock->setEnabled(false);
  auto* unlockRow = new QHBoxLayout;
  unlockRow->addStretch();
  unlockRow->addWidget(btnUnlock);
  auto* ports = new QVBoxLayout(tsPorts);
  ports->addWidget(lvPorts);
  ports->addLayout(unlockRow);

  // "Клиенты"
  auto* tsClients = new QWidget;
  lvClients = MakeList({Q(_("№")), Q(_("Компьютер")), Q(_("PID")), Q(_("Приложение"))});
  auto* lblCount = new QLabel(Q(_("Количество клиентов:")));
  edtClientCount = new QLineEdit("0");
  // Read only: UpdateClientCount sets it from the list's row count.
  edtClientCount->setReadOnly(true);
  edtClientCount->setMaximumWidth(edtClientCount->fontMetrics().horizontalAdvance("0000000") + 16);
  lblCount->setBuddy(edtClientCount);
  auto* countRow = new QHBoxLayout;
  countRow->addWidget(lblCount);
  countRow->addWidget(edtClientCount);
  countRow->addStretch();
  auto* clients = new QVBoxLayout(tsClients);
  clients->addWidget(lvClients);
  clients->addLayout(countRow);

  pcMain->addTab(tsParams, Q(_("Параметры")));
  pcMain->addTab(tsPorts, Q(_("Порты")));
  pcMain->addTab(tsClients, Q(_("Клиенты")));
  // The lists are named by their tabs' captions.
  lvPorts->setAccessibleName(pcMain->tabText(pcMain->indexOf(tsPorts)));
  lvClients->setAccessibleName(pcMain->tabText(pcMain->indexOf(tsClients)));

  btnOK = new QPushButton(Q(_("OK")));
  btnOK->setDefault(true);
  btnCancel = new QPushButton(Q(_("Отмена")));
  btnApply = new QPushButton(Q(_("Применить")));
  btnApply->setEnabled(false);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(btnOK);
  buttons->addWidget(btnCancel);
  buttons->addWidget(btnApply);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(pcMain);
  layout->addLayout(buttons);

  // Fixed widths for every column except the last, which stretches.
  lvPorts->setColumnWidth(0, 80);
  lvPorts->setColumnWidth(1, 90);
  lvPorts->setColumnWidth(2, 120);
  lvPorts->setColumnWidth(3, 70);
  lvClients->setColumnWidth(0, 40);
  lvClients->setColumnWidth(1, 140);
  lvClients->setColumnWidth(2, 70);
  // At least what the settings page needs, so that no row of it is squeezed.
  resize(QSize(520, 400).expandedTo(sizeHint()));

  // The spin box and the check boxes also signal when ShowSettings sets them, and FLoading keeps
  // those signals from enabling Apply. The edits use textEdited, which fires only for what the
  // user types, so setText never marks them.
  connect(seTimeout, &QSpinBox::valueChanged, this, &TfmMain::Modified);
  for (QCheckBox* box : {chbAutoPortClose, chbAutoRecCancel, chbTCPEnabled, chbRfc2217Enabled,
                         chbRfc2217AllowWithSecret})
    connect(box, &QCheckBox::toggled, this, &TfmMain::Modified);
  for (QLineEdit* edit :
       {edtTCPPort, edtBindAddress, edtAllowList, edtSecret, edtRfc2217BasePort, edtRfc2217Ports})
    connect(edit, &QLineEdit::textEdited, this, &TfmMain::Modified);
  connect(lvPorts, &QTreeWidget::itemSelectionChanged, this, &TfmMain::UpdateUnlockButton);
  connect(btnUnlock, &QPushButton::clicked, this, &TfmMain::UnlockSelectedPort);
  connect(btnOK, &QPushButton::clicked, this, &TfmMain::OkClicked);
  connect(btnCancel, &QPushButton::clicked, this, &TfmMain::CancelClicked);
  connect(btnApply, &QPushButton::clicked, this, &TfmMain::Apply);

  // Keyboard: access keys on the tabs and the buttons, Escape is Cancel,
  // Ctrl+Q and Alt+F4 close (and so quit) the program.
  // The buttons', check boxes' and labels' keys stay clear of the tabs'.
  varkon::AddMnemonics(pcMain);
  varkon::AddMnemonicsInside(this);
  // Escape clicks Cancel, so it reverts the page and hides the window exactly as the button does.
  auto* escape = new QAction(this);
  escape->setShortcut(QKeySequence(Qt::Key_Escape));
  escape->setShortcutContext(Qt::WindowShortcut);
  addAction(escape);
  connect(escape, &QAction::triggered, btnCancel, &QPushButton::click);
  varkon::AddQuitKeys(this);
}

// The COM port control listeners (RFC 2217): stored in the file's
// A4/Rfc2217 keys, read at the start.
void TfmMain::CreateRfc2217Controls() {
  gbRfc2217 = new QGroupBox(Q(_("COM порты по сети (RFC 2217)")));
  chbRfc2217Enabled = new QCheckBox(Q(_("Обслуживать COM порты по RFC 2217")));
  lblRfc2217BasePort = new QLabel(Q(_("Базовый порт TCP:")));
  edtRfc2217BasePort = new QLineEdit;
  edtRfc2217BasePort->setMaxLength(5);
  edtRfc2217BasePort->setValidator(
      new QRegularExpressionValidator(QRegularExpression("[0-9]{0,5}"), edtRfc2217BasePort));
  edtRfc2217BasePort->setPlaceholderText(Q(_("нет")));
  lblRfc2217BasePort->setBuddy(edtRfc2217BasePort);
  lblRfc2217Ports = new QLabel(Q(_("Отдельные порты:")));
  edtRfc2217Ports = new QLineEdit;
  edtRfc2217Ports->setPlaceholderText(Q(_("например COM1=4001, COM3=5003")));
  lblRfc2217Ports->setBuddy(edtRfc2217Ports);
  chbRfc2217AllowWithSecret =
      new QCheckBox(Q(_("Принимать другие компьютеры при заданном секрете")));
  lblRfc2217Note = new QLabel(
      Q(_("Действует со следующего запуска Halden. С базовым портом каждый COMn карты портов "
          "слушает порт база + n - 1. RFC 2217 не передает секрет: пока он задан, другие "
          "компьютеры принимаются только с отметкой выше.")));
  lblRfc2217Note->setWordWrap(true);
  auto* fields = new QFormLayout;
  fields->addRow(lblRfc2217BasePort, edtRfc2217BasePort);
  fields->addRow(lblRfc2217Ports, edtRfc2217Ports);
  auto* box = new QVBoxLayout(gbRfc2217);
  box->addWidget(chbRfc2217Enabled);
  box->addLayout(fields);
  box->addWidget(chbRfc2217AllowWithSecret);
  box->addWidget(lblRfc2217Note);
}

// Sets the controls without its own FLoading guard; ShowSettings calls it inside its loading
// window.
void TfmMain::ShowRfc2217(const TRfc2217Form& Value) {
  chbRfc2217Enabled->setChecked(Value.Enabled);
  edtRfc2217BasePort->setText(Q(Value.BasePort));
  edtRfc2217Ports->setText(Q(Value.Ports));
  chbRfc2217AllowWithSecret->setChecked(Value.AllowWithSecret);
}

// Called only when the behaviour asks for a tray. Close closes the window, which goes through
// closeEvent and may ask first; Properties is the menu's default entry.
void TfmMain::CreateTray() {
  TrayMenu = new QMenu(this);
  QAction* actClose = TrayMenu->addAction(Q(_("&Закрыть")));
  QAction* actProperties = TrayMenu->addAction(Q(_("&Свойства")));
  QAction* actAbout = TrayMenu->addAction(Q(_("О программе...")));
  TrayMenu->setDefaultAction(actProperties);
  varkon::AddMnemonics(TrayMenu);
  connect(actClose, &QAction::triggered, this, &QWidget::close);
  connect(actProperties, &QAction::triggered, this, &TfmMain::ShowProperties);
  connect(actAbout, &QAction::triggered, this, &TfmMain::ShowAbout);

  TrayIcon = new QSystemTrayIcon(HaldenIcon(), this);
  TrayIcon->setToolTip(AppTitle);
  TrayIcon->setContextMenu(TrayMenu);
  connect(TrayIcon, &QSystemTrayIcon::activated, this,
          [this](QSystemTrayIcon::ActivationReason Reason) {
            // A click or a double click brings the window forward; the context menu opens on its
            // own through setContextMenu.
            if (Reason == QSystemTrayIcon::Trigger || Reason == QSystemTrayIcon::DoubleClick)
              ShowInFront();
          });
  TrayIcon->show();
}

TApplyResult TfmMain::Start(const TStartSettings& Start) {
  // The settings, access and RFC 2217 values go into the applier first, because ShowSettings reads
  // them back from it.
  FApplier.SetSettings(Start.Settings, Start.KeepFile);
  FApplier.LoadAccess();
  FApplier.LoadRfc2217();
  ShowSettings(Start.Settings);
  FillPorts();
  FillClients();
  FPorts->ApplySettings(
      {Start.Settings.AutoPortClose, Start.Settings.AutoRecCancel, Start.Settings.CloseTimeout});
  if (FBehaviour.Tray) CreateTray();

  // The changes arrive on the thread that made them and are shown once the
  // main thread is back in its loop.
  FPorts->SetOnChange([this](TPrinterPort* Sender, TChangeType ChangeType) {
    // The ID is read on the reporting thread; the queued call carries only the ID and the change
    // type, and looks the object up again, instead of holding Sender.
    const int id = Sender->ID();
    QMetaObject::invokeMethod(
        this, [this, id, ChangeType] { PortChanged(id, ChangeType); }, Qt::QueuedConnection);
  });
  FClients->SetOnChange([this](THalden* Sender, TChangeType ChangeType) {
    const int id = Sender->ID();
    QMetaObject::invokeMethod(
        this, [this, id, ChangeType] { ClientChanged(id, ChangeType); }, Qt::QueuedConnection);
  });

  // This first apply also starts the TCP dispatcher; on a failure, ShowApplyResult clears the TCP
  // box.
  const TApplyResult result = FApplier.Apply(Start.Settings);
  ShowApplyResult(result);
  // What was wrong with the switches or the file stays in view until the
  // user applies settings of their own.
  if (!Start.Problems.empty()) {
    // Set after ShowApplyResult, whose Applied case hides this label, so the start problems stay
    // visible.
    QStringList lines;
    for (const std::string& problem : Start.Problems) lines << Q(problem);
    lblSettingsProblem->setText(lines.join("\n"));
    lblSettingsProblem->show();
  }
  if (FBehaviour.ShowAtStart) ShowInFront();
  return result;
}

// Fills the controls from Value, plus the access and RFC 2217 values held by the applier. While
// filling, no change counts as a modification. Afterwards, the enabled states follow the boxes,
// and Apply is disabled because the page now matches the settings.
void TfmMain::ShowSettings(const THaldenSettings& Value) {
  const TSettingsForm form = FormOf(Value);
  FLoading = true;
  seTimeout->setValue(form.CloseTimeoutSeconds);
  chbAutoPortClose->setChecked(form.AutoPortClose);
  chbAutoRecCancel->setChecked(form.AutoRecCancel);
  chbTCPEnabled->setChecked(form.TCPEnabled);
  edtTCPPort->setText(Q(form.TCPPort));
  ShowAccess(FApplier.Access());
  ShowRfc2217(FApplier.Rfc2217());
  FLoading = false;
  UpdateControlStates();
  btnApply->setEnabled(false);
}

void TfmMain::ShowAccess(const TAccessForm& Value) {
  edtBindAddress->setText(Q(Value.BindAddress));
  edtAllowList->setText(Q(Value.AllowList));
  edtSecret->setText(Q(Value.Secret));
}

// Collects the page as typed, with no checks; the applier validates the values and names the first
// bad field.
TSettingsForm TfmMain::Form() const {
  TSettingsForm form;
  form.TCPPort = edtTCPPort->text().toStdString();
  form.TCPEnabled = chbTCPEnabled->isChecked();
  form.CloseTimeoutSeconds = seTimeout->value();
  form.AutoPortClose = chbAutoPortClose->isChecked();
  form.AutoRecCancel = chbAutoRecCancel->isChecked();
  form.Access.BindAddress = edtBindAddress->text().toStdString();
  form.Access.AllowList = edtAllowList->text().toStdString();
  form.Access.Secret = edtSecret->text().toStdString();
  form.Rfc2217.Enabled = chbRfc2217Enabled->isChecked();
  form.Rfc2217.BasePort = edtRfc2217BasePort->text().toStdString();
  form.Rfc2217.Ports = edtRfc2217Ports->text().toStdString();
  form.Rfc2217.AllowWithSecret = chbRfc2217AllowWithSecret->isChecked();
  return form;
}

// For example, unchecking TCP disables the port, the bind address, the allowed networks, the
// secret and their labels. Unchecking the unlock box disables only the cancel box.
void TfmMain::UpdateControlStates() {
  chbAutoRecCancel->setEnabled(chbAutoPortClose->isChecked());
  const bool tcp = chbTCPEnabled->isChecked();
  for (QWidget* w : std::initializer_list<QWidget*>{lblTCPPort, edtTCPPort, lblBindAddress,
                                                   edtBindAddress, lblAllowList, edtAllowList,
                                                   lblSecret, edtSecret})
    w->setEnabled(tcp);
  const bool rfc2217 = chbRfc2217Enabled->isChecked();
  for (QWidget* w : std::initializer_list<QWidget*>{lblRfc2217BasePort, edtRfc2217BasePort,
                                                   lblRfc2217Ports, edtRfc2217Ports,
                                                   chbRfc2217AllowWithSecret})
    w->setEnabled(rfc2217);
}

// The enabled states follow every change, even while loading; only the user's own changes enable
// Apply.
void TfmMain::Modified() {
  UpdateControlStates();
  if (!FLoading) btnApply->setEnabled(true);
}

// Only an Invalid result returns false, which is what keeps OkClicked from hiding the window. The
// edits then stay as typed so that they can be corrected.
bool TfmMain::Apply() {
  // A number typed into the up-down control counts as if Enter had been pressed.
  seTimeout->interpretText();
  const TApplyResult result = FApplier.Apply(Form());
  ShowApplyResult(result);
  if (result.Status == TApplyResult::Invalid) {
    // Tab 0 is the settings page, the first one added.
    pcMain->setCurrentIndex(0);
    switch (result.Field) {
      case TApplyResult::TimeoutField:
        seTimeout->setFocus();
        break;
      case TApplyResult::BindAddressField:
        edtBindAddress->setFocus();
        break;
      case TApplyResult::AllowListField:
        edtAllowList->setFocus();
        break;
      case TApplyResult::Rfc2217BasePortField:
        edtRfc2217BasePort->setFocus();
        break;
      case TApplyResult::Rfc2217PortsField:
        edtRfc2217Ports->setFocus();
        break;
      default:
        edtTCPPort->setFocus();
        break;
    }
    return false;
  }
  return true;
}

// Applied disables Apply and clears the problem label. Refused reloads the stored settings, which
// discards the edits. Invalid leaves the page as typed. A TCP failure clears the box under
// FLoading, so Apply is not enabled again. Any error goes through the dialogs, which are console
// ones when headless.
void TfmMain::ShowApplyResult(const TApplyResult& Result) {
  switch (Result.Status) {
    case TApplyResult::Applied:
      btnApply->setEnabled(false);
      lblSettingsProblem->hide();
      break;
    case TApplyResult::Refused:
      ShowSettings(FApplier.Settings());
      break;
    case TApplyResult::Invalid:
      break;
  }
  if (Result.TCPFailed) {
    FLoading = true;
    chbTCPEnabled->setChecked(false);
    FLoading = false;
    UpdateControlStates();
  }
  if (!Result.Error.empty()) FDialogs.ShowError(AppTitle, Result.Error);
}

void TfmMain::ShowProperties() {
  ShowSettings(FApplier.Settings());
  ShowInFront();
}

void TfmMain::ShowInFront() {
  // Without a display, the window is never shown.
  if (FBehaviour.Headless) return;
  if (isMinimized()) {
    showNormal();
  } else {
    show();
  }
  raise();
  activateWindow();
}

void TfmMain::ShowAbout() {
  FDialogs.ShowAbout(AppTitle, VersionLine());
}

void TfmMain::OkClicked() {
  if (!Apply()) return;
  // The window stays open when the values were invalid.
  if (FBehaviour.HideOnOkCancel) hide();
}

void TfmMain::CancelClicked() {
  // Cancel discards the edits by reloading the page from the applier's settings.
  ShowSettings(FApplier.Settings());
  if (FBehaviour.HideOnOkCancel) hide();
}

bool TfmMain::MayClose() {
  // With no THalden objects alive, closing goes ahead without a question.
  if (THalden::ObjectCount() == 0) return true;
  return FDialogs.AskYesNo(
      AppTitle, _("К серверу подключены клиенты и они будут отключены.\nВы уверены ?"));
}

void TfmMain::closeEvent(QCloseEvent* Event) {
  if (!FClosing && !MayClose()) {
    Event->ignore();
    return;
  }
  // Marked as closing so that a further close event while quitting does not ask again. The
  // application does not quit on its last window, so quit is what ends the message loop.
  FClosing = true;
  Event->accept();
  QCoreApplication::quit();
}

void TfmMain::changeEvent(QEvent* Event) {
  QWidget::changeEvent(Event);
  if (Event->type() == QEvent::WindowStateChange && FBehaviour.HideOnMinimise && isMinimized()) {
    // Hidden into the tray once the minimise itself is done.
    QTimer::singleShot(0, this, [this] {
      if (isMinimized()) hide();
    });
  }
}

// A linear search over the rows by the ID in column 0; returns nullptr when no row has that ID.
QTreeWidgetItem* TfmMain::RowOf(QTreeWidget* List, int ID) const {
  for (int i = 0; i < List->topLevelItemCount(); ++i) {
    QTreeWidgetItem* item = List->topLevelItem(i);
    if (item->data(0, IDRole).toInt() == ID) return item;
  }
  return nullptr;
}

void TfmMain::FillPorts() {
  lvPorts->clear();
  // Locked so that the count and the items stay consistent while iterating; empty entries get no
  // row.
  FPorts->Lock();
  for (int i = 0; i < FPorts->Count(); ++i)
    if (PPrinterPort port = FPorts->Items(i)) AddPortRow(*port);
  FPorts->Unlock();
  UpdateUnlockButton();
}

void TfmMain::AddPortRow(const TPrinterPort& Port) {
  auto* item = new QTreeWidgetItem;
  item->setData(0, IDRole, Port.ID());
  UpdatePortRow(item, Port);
  lvPorts->addTopLevelItem(item);
}

void TfmMain::UpdatePortRow(QTreeWidgetItem* Item, const TPrinterPort& Port) {
  SetRowTexts(Item, PortRowTexts(Port));
  // The locked flag is kept on the row for UpdateUnlockButton.
  Item->setData(1, IDRole, Port.Locked());
}

void TfmMain::PortChanged(int ID, TChangeType ChangeType) {
  QTreeWidgetItem* row = RowOf(lvPorts, ID);
  if (ChangeType == ctRemove) {
    // Deleting a tree item removes it from the list; for an unknown ID, row is null and the delete
    // does nothing.
    delete row;
  } else {
    FPorts->Lock();
    if (PPrinterPort port = FPorts->ItemByID(ID)) {
      if (row) {
        UpdatePortRow(row, *port);
      } else if (ChangeType == ctInsert) {
        AddPortRow(*port);
      }
    }
    FPorts->Unlock();
  }
  UpdateUnlockButton();
}

void TfmMain::UpdateUnlockButton() {
  const QList<QTreeWidgetItem*> selected = lvPorts->selectedItems();
  // For example, selecting an unlocked port disables the button, and so does an empty selection.
  btnUnlock->setEnabled(!selected.isEmpty() && selected.first()->data(1, IDRole).toBool());
}

void TfmMain::UnlockSelectedPort() {
  const QList<QTreeWidgetItem*> selected = lvPorts->selectedItems();
  if (selected.isEmpty()) return;
  // The registry is locked only for the lookup; the unlock runs after Unlock.
  FPorts->Lock();
  PPrinterPort port = FPorts->ItemByID(selected.first()->data(0, IDRole).toInt());
  FPorts->Unlock();
  // The administrator's unlock, whoever holds the port.
  if (port) port->UnlockPort(0);
}

void TfmMain::FillClients() {
  lvClients->clear();
  // The hash is cleared along with the list, so it holds no pointers to deleted rows.
  FClientRows.clear();
  FClients->Lock();
  // Positions start at 1 and fill the "№" column.
  for (int i = 0; i < FClients->Count(); ++i) AddClientRow(i + 1, *FClients->Items(i));
  FClients->Unlock();
  UpdateClientCount();
}

void TfmMain::AddClientRow(int Position, const THalden& Client) {
  auto* item = new QTreeWidgetItem;
  item->setData(0, IDRole, Client.ID());
  SetRowTexts(item, ClientRowTexts(Position, Client));
  lvClients->addTopLevelItem(item);
  FClientRows.insert(Client.ID(), item);
}

void TfmMain::ClientChanged(int ID, TChangeType ChangeType) {
  // Changes other than an insert or a removal leave the client's row as it is.
  QTreeWidgetItem* row = FClientRows.value(ID, nullptr);
  if (ChangeType == ctRemove) {
    FClientRows.remove(ID);
    delete row;
  } else if (ChangeType == ctInsert && !row) {
    FClients->Lock();
    // The new row is numbered by the client's current index plus one.
    if (THalden* client = FClients->ItemByID(ID)) AddClientRow(FClients->IndexOf(ID) + 1, *client);
    FClients->Unlock();
  }
  UpdateClientCount();
}

void TfmMain::UpdateClientCount() {
  // Counts the rows shown, not the registry's entries.
  edtClientCount->setText(QString::number(lvClients->topLevelItemCount()));
}
