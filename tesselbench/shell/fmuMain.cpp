/*
 * Builds the bench's main window: a list of page lines on the left, the shown page beside it and a
 * result panel below, with the menus. The constructor's order matters: language first, then
 * widgets, notifier callbacks, the pages from the table, their Initialize, the saved settings, and
 * finally the driver on a zero timer. FLinePages and FLineRows map each list line to its page and
 * its table row; FShownLine and FCurrentPage hold the shown line and page. TBusyGuard blocks line
 * changes, handlers and closing while a handler runs, and RunGuarded runs handlers under it and
 * shows their errors. The destructor saves settings before it frees the pages, the driver and the
 * parameters.
 */
#include "tesselbench/shell/fmuMain.h"

#include <algorithm>

#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QSettings>
#include <QScrollBar>
#include <QSplitter>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include "Version.h"
#include "common/keys/Keyboard.h"
#include "common/text/Intl.h"
#include "tesselbench/shell/Dialogs.h"
#include "tesselbench/shell/Driver.h"
#include "tesselbench/shell/Persistence.h"
#include "tesselbench/shell/Settings.h"
#include "tesselbench/shell/TestParams.h"
#include "tesselbench/shell/TextValues.h"

namespace {

QString Tr(const char* Id) {
  return QString::fromUtf8(_(Id));
}

// On a 64-bit build QT_POINTER_SIZE is 8, giving " (64-bit)".
QString Bitness() {
  return QStringLiteral(" (%1-bit)").arg(QT_POINTER_SIZE * 8);
}

constexpr int kListMinWidth = 14;
constexpr int kListMaxWidth = 165;
// A drag of the splitter past this width snaps the list back to it, and FitListToCaptions clamps
// the list's minimum width to it.
constexpr int kSplitterLimit = 200;
// "PageIndex" holds the program table's row when this marker is stored
// beside it; without it the value is an older file's position among the
// shown lines.
constexpr char kPageIndexKind[] = "PageIndexKind";
constexpr char kPageIndexByTableRow[] = "TableRow";

// Going through toString makes a value that is not wholly an integer, such as "12px", "12.5" or an
// empty text, give nullopt instead of 0.
std::optional<int> StrictInt(const QVariant& V) {
  bool Ok = false;
  const int Value = V.toString().toInt(&Ok);
  if (!Ok) return std::nullopt;
  return Value;
}

}  // namespace

QString DefaultCaption() {
  return Tr("Тест драйвера") + QStringLiteral(" KKT ") + QStringLiteral(VARKON_FILE_VERSION) +
         Bitness();
}

// Connection types 1 and 2 share the form with the computer name, type 6 shows address and port,
// and any other type keeps the plain caption. Type 0 with COM 3 and baud code 2 adds " [Serial:
// COM3 Baudrate 9600]".
QString CaptionForConnection(const QString& Default, int ConnectionType, int ComNumber,
                             int BaudCode, const QString& ComputerName, const QString& IPAddress,
                             int TCPPort) {
  switch (ConnectionType) {
    case 0:
      return Default + QStringLiteral(" [Serial: COM%1 Baudrate %2]")
                           .arg(ComNumber)
                           .arg(BaudRateOfCode(BaudCode));
    case 1:
    case 2:
      return Default + QStringLiteral(" [DCOM:%1 COM%2 Baudrate %3]")
                           .arg(ComputerName)
                           .arg(ComNumber)
                           .arg(BaudRateOfCode(BaudCode));
    case 6:
      return Default + QStringLiteral(" [TCP: %1: %2]").arg(IPAddress).arg(TCPPort);
    default:
      return Default;
  }
}

TfmMain::TfmMain(const TPageTable& Table, QWidget* Parent) : QMainWindow(Parent) {
  setObjectName(QStringLiteral("fmMain"));
  // 1. The language is chosen before any text is made.
  varkon::SetCatalogueLanguage(ReadLanguage() == QStringLiteral("EN") ? "en" : "ru");
  BuildWindow();
  // 2. The notifier reports page-button sequences to the result panel.
  TPageNotifier::Instance().SetOnChange([this](QObject*, bool Enabled) { ResultChanged(Enabled); });
  TPageNotifier::Instance().SetOnResult(
      [this](QObject*, const TPageNotifier::TCallResult& R) { ShowCallResult(R); });
  // 3, 4. Every page, then Initialize in list order.
  RegisterPages(Table);
  // A page whose Initialize throws has its error shown, and the remaining pages are still
  // initialized.
  for (TPage* Page : FLinePages) {
    try {
      Page->Initialize();
    } catch (...) {
      ShowHandlerError(this, std::current_exception());
    }
  }
  // 5. Saved values and geometry, the saved line and tab.
  LoadSettings();
  // 6. Password, caption, language mark.
  FPassword->installEventFilter(this);
  // The language file is read a second time here to set the menu marks.
  const bool English = ReadLanguage() == QStringLiteral("EN");
  FEnglish->setChecked(English);
  FRussian->setChecked(!English);
  UpdateCaption();
  // The driver is reached once the window is up, so that a failure to create
  // it is reported over the window rather than before it.
  QTimer::singleShot(0, this, &TfmMain::ConnectPassword);
}

void TfmMain::ConnectPassword() {
  RunGuarded([this] {
    // The saved password goes into the driver: that is how it persists.
    bool Ok = false;
    // A text that is not an integer, such as an empty field, leaves the driver's own password,
    // which ShowPassword then puts into the field.
    const int Saved = FPassword->text().toInt(&Ok);
    if (Ok) Driver()->SetPassword(Saved);
    ShowPassword();
  });
  // Outside RunGuarded, so the caption is refreshed with the connection even when the guarded body
  // was refused or failed.
  UpdateCaption();
}

TfmMain::~TfmMain() {
  // The callbacks capture this window, so they are cleared before anything else is taken down.
  TPageNotifier::Instance().SetOnChange(nullptr);
  TPageNotifier::Instance().SetOnResult(nullptr);
  // Settings are saved while the pages still exist, since the saved tab index is read from the
  // shown tabbed page.
  SaveSettings();
  // FCurrentPage is cleared before the pages are freed, so that it never points at a freed page.
  FCurrentPage = nullptr;
  FPages.Clear();
  FreeDriver();
  TTestParams::FreeInstance();
}

void TfmMain::BuildWindow() {
  auto* File = menuBar()->addMenu(Tr("Файл"));
  File->addAction(Tr("Свойства драйвера..."), this, [this] { ShowProperties(false); });
  QAction* Exit = File->addAction(Tr("В&ыход"), this, &QWidget::close);
  Exit->setObjectName(QStringLiteral("actExit"));
  Exit->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Q), QKeySequence(Qt::ALT | Qt::Key_F4)});
  auto* Language = menuBar()->addMenu(Tr("Язык"));
  // The group makes the two language actions exclusive: checking one unchecks the other.
  auto* Group = new QActionGroup(this);
  FRussian = Language->addAction(Tr("Русский"), this, [this] { ChooseLanguage("RU"); });
  FEnglish = Language->addAction(QStringLiteral("English"), this, [this] { ChooseLanguage("EN"); });
  for (QAction* A : {FRussian, FEnglish}) {
    A->setCheckable(true);
    Group->addAction(A);
  }
  auto* Help = menuBar()->addMenu(Tr("Справка"));
  Help->addAction(Tr("О программе..."), this, &TfmMain::ShowAbout);
  Help->addAction(Tr("Написать разработчикам..."), this, [] {
    QDesktopServices::openUrl(QUrl(QStringLiteral("mailto:tesselbench@varkon.ru")));
  });

  auto* Central = new QWidget(this);
  auto* Layout = new QVBoxLayout(Central);
  FSplitter = new QSplitter(Qt::Horizontal, Central);
  FPageList = new QListWidget(FSplitter);
  FPageList->setObjectName(QStringLiteral("lbPages"));
  FPageList->setAccessibleName(Tr("Страницы тестов"));
  FPageList->setMinimumWidth(kListMinWidth);
  FPageList->setMaximumWidth(kListMaxWidth);
  // A caption wider than the list ends in an ellipsis (its full text is the
  // line's tool tip) instead of scrolling the whole list sideways.
  FPageList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  FPageList->setTextElideMode(Qt::ElideRight);
  FSite = new QWidget(FSplitter);
  FSite->setObjectName(QStringLiteral("pnlPage"));
  auto* SiteLayout = new QVBoxLayout(FSite);
  SiteLayout->setContentsMargins(0, 0, 0, 0);
  FSplitter->addWidget(FPageList);
  FSplitter->addWidget(FSite);
  FSplitter->setStretchFactor(1, 1);
  FSplitter->setChildrenCollapsible(false);
  FSplitter->setSizes({kListMaxWidth, 800});
  connect(FSplitter, &QSplitter::splitterMoved, this, [this](int Pos, int) {
    // Dragging the list wider than kSplitterLimit snaps it back to that width.
    if (Pos > kSplitterLimit) FSplitter->setSizes({kSplitterLimit, FSplitter->width()});
  });
  connect(FPageList, &QListWidget::currentRowChanged, this, [this](int Row) {
    // Row is -1 when the list has no current item; the same row as the shown line needs no switch.
    if (Row == FShownLine || Row < 0) return;
    if (TBusyGuard::Instance().Busy()) {
      // Refused while a handler runs: the current line stays selected.
      const QSignalBlocker Block(FPageList);
      FPageList->setCurrentRow(FShownLine);
      return;
    }
    SelectLine(Row);
  });
  // A line selected through the accessibility interface (a screen reader, a
  // UI-automation tool) becomes the current line, as a click makes it.
  connect(FPageList->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
    const QList<QListWidgetItem*> Selected = FPageList->selectedItems();
    // Only a single selected item that differs from the current one is made current, which in turn
    // sends currentRowChanged.
    if (Selected.size() == 1 && Selected.first() != FPageList->currentItem())
      FPageList->setCurrentItem(Selected.first());
  });
  Layout->addWidget(FSplitter, 1);

  auto* Panel = new QWidget(Central);
  Panel->setObjectName(QStringLiteral("pnlResult"));
  auto* Grid = new QGridLayout(Panel);
  Grid->setContentsMargins(0, 0, 0, 0);
  // Each field is a read-only line edit in the given row and column, with its label in the column
  // before it as buddy.
  auto AddField = [&](const char* Name, const char* Caption, int Row, int Column) {
    auto* Edit = new QLineEdit(Panel);
    Edit->setObjectName(QString::fromLatin1(Name));
    Edit->setReadOnly(true);
    auto* Label = new QLabel(Tr(Caption), Panel);
    Label->setBuddy(Edit);
    Grid->addWidget(Label, Row, Column);
    Grid->addWidget(Edit, Row, Column + 1);
    return Edit;
  };
  FResult = AddField("edtResult", "Результат:", 0, 0);
  FInput = AddField("edtInput", "Передано:", 1, 0);
  FOutput = AddField("edtOutput", "Принято:", 2, 0);
  FTime = AddField("edtTime", "Время:", 0, 2);
  FOperator = AddField("edtOperator", "Оператор:", 1, 2);
  FPassword = AddField("edtPassword", "Пароль:", 2, 2);
  FPassword->setReadOnly(false);
  FPassword->setMaxLength(100);
  // Digits only: "." never converted to a password.
  FPassword->setValidator(
      new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), FPassword));
  FPassword->setContextMenuPolicy(Qt::NoContextMenu);  // pasting goes through the key filter
  connect(FPassword, &QLineEdit::textEdited, this, &TfmMain::PasswordEdited);
  connect(FPassword, &QLineEdit::editingFinished, this, [this] {
    // On leaving the field the driver's value replaces what was typed, so the field always ends
    // showing the password the driver holds.
    if (DriverExists()) ShowPassword();
  });
  // Column 1 holds the left fields and column 3 the right ones; the left ones get three times the
  // spare width.
  Grid->setColumnStretch(1, 3);
  Grid->setColumnStretch(3, 1);
  auto* Properties = new QPushButton(Tr("Настройка свойств"), Panel);
  Properties->setObjectName(QStringLiteral("btnProperties"));
  connect(Properties, &QPushButton::clicked, this, [this] { ShowProperties(true); });
  auto* Close = new QPushButton(Tr("Закрыть"), Panel);
  Close->setObjectName(QStringLiteral("btnClose"));
  connect(Close, &QPushButton::clicked, this, &QWidget::close);
  Grid->addWidget(Properties, 0, 4);
  Grid->addWidget(Close, 2, 4);
  // Access keys on the menus and the panel's buttons, put into the shown
  // (translated) captions.
  varkon::AddMnemonics(menuBar());
  varkon::AddMnemonics({Properties, Close});
  Layout->addWidget(Panel);
  setCentralWidget(Central);
  resize(1180, 760);
}

void TfmMain::RegisterPages(const TPageTable& Table) {
  for (std::size_t Row = 0; Row < Table.size(); ++Row) {
    const TPageLine& Line = Table[Row];
    if (Line.Pages.empty()) continue;  // a line appears once it has a page
    TPage* LinePage = nullptr;
    std::vector<TPage*> TabPages;
    // A line without an object name is a single page made by its first factory; one with a name
    // becomes a tabbed page with one tab per factory.
    if (Line.ObjectName.isEmpty()) {
      LinePage = Line.Pages.front()();
    } else {
      auto* Tabbed = new TfmTabbedPage();
      Tabbed->setObjectName(Line.ObjectName);
      for (const auto& Make : Line.Pages) {
        TabPages.push_back(Make());
        Tabbed->AddPage(TabPages.back());
      }
      LinePage = Tabbed;
    }
    LinePage->SetCaption(Tr(Line.Caption));
    // Only the line's page is put on the site; tab pages are placed by AddPage.
    LinePage->setParent(FSite);
    FSite->layout()->addWidget(LinePage);
    LinePage->hide();
    // The pages list holds the tabbed page followed by its tab pages, so
    // that PageByClass and GetIndex find a page on a tab as well.
    LinePage->SetOwner(&FPages);
    for (TPage* Page : TabPages) Page->SetOwner(&FPages);
    FLinePages.push_back(LinePage);
    FLineRows.push_back(static_cast<int>(Row));
    // The number shown is the table row plus one, padded to two digits, so rows 0 and 2 appear as
    // "  01. " and "  03. " and the gap stays visible.
    FPageList->addItem(QString::asprintf("  %.2d. ", static_cast<int>(Row) + 1) +
                       Tr(Line.Caption));
    FPageList->item(FPageList->count() - 1)->setToolTip(Tr(Line.Caption));
  }
  // The pages joined Tab's round after the result panel below them: the
  // panel's fields and buttons go back to its end, so that Tab runs from the
  // list through the page to the panel, as they are seen.
  auto* Panel = findChild<QWidget*>(QStringLiteral("pnlResult"));
  // Walks back from the window to the last widget in the focus chain that takes focus.
  QWidget* Last = previousInFocusChain();
  while (Last != this && Last->focusPolicy() == Qt::NoFocus) Last = Last->previousInFocusChain();
  // Nothing is moved when the panel already ends the chain, or when no widget takes focus.
  if (Panel && Last != this && !Panel->isAncestorOf(Last)) {
    QList<QWidget*> PanelChain;
    for (QWidget* W = nextInFocusChain(); W != this; W = W->nextInFocusChain())
      if (Panel->isAncestorOf(W) && W->focusPolicy() != Qt::NoFocus) PanelChain.append(W);
    // The panel's focusable widgets are chained after that last widget in their current order.
    for (QWidget* W : PanelChain) {
      setTabOrder(Last, W);
      Last = W;
    }
  }
  FitListToCaptions();
}

void TfmMain::FitListToCaptions() {
  // The list is never narrower than its widest line, so that its captions
  // stay readable however small the window is made.
  const QFontMetrics Metrics(FPageList->font());
  int Widest = 0;
  for (int I = 0; I < FPageList->count(); ++I) {
    Widest = std::max(Widest, Metrics.horizontalAdvance(FPageList->item(I)->text()));
  }
  // Room for the frame, the spacing, a margin of 8 pixels and a vertical scroll bar, added to the
  // widest caption.
  const int Frame = 2 * FPageList->frameWidth() + 2 * FPageList->spacing() + 8 +
                    FPageList->verticalScrollBar()->sizeHint().width();
  // Clamped between 14 and 200: a widest caption of 150 with a frame of 30 gives 180.
  FListMinWidth = std::clamp(Widest + Frame, kListMinWidth, kSplitterLimit);
  FPageList->setMinimumWidth(FListMinWidth);
  // The maximum is raised when needed, so that it is never below the minimum.
  FPageList->setMaximumWidth(std::max(kListMaxWidth, FListMinWidth));
  FSplitter->setSizes({std::max(kListMaxWidth, FListMinWidth), 800});
}

QStringList TfmMain::ListLines() const {
  QStringList Lines;
  for (int I = 0; I < FPageList->count(); ++I) Lines << FPageList->item(I)->text();
  return Lines;
}

int TfmMain::LineCount() const {
  return static_cast<int>(FLinePages.size());
}

TPage* TfmMain::LinePage(int Line) const {
  // Out of range gives nullptr; TableRow gives -1 the same way.
  return Line >= 0 && Line < LineCount() ? FLinePages[Line] : nullptr;
}

int TfmMain::CurrentLine() const {
  return FShownLine;
}

int TfmMain::TableRow(int Line) const {
  return Line >= 0 && Line < LineCount() ? FLineRows[Line] : -1;
}

void TfmMain::SelectLine(int Line) {
  // Refused while a handler runs or for a line out of range, leaving the shown line as it is.
  if (Line < 0 || Line >= LineCount() || TBusyGuard::Instance().Busy()) return;
  FShownLine = Line;
  {
    // The signal is blocked, so that this selection does not come back through currentRowChanged.
    const QSignalBlocker Block(FPageList);
    FPageList->setCurrentRow(Line);
  }
  ShowPage(FLinePages[Line]);
}

void TfmMain::ShowPage(TPage* Page) {
  // Showing the page already shown, or no page, does nothing.
  if (Page == FCurrentPage || !Page) return;
  try {
    // The page being left gets UpdateObject before the new one is shown and updated.
    if (FCurrentPage) FCurrentPage->UpdateObject();
    Page->show();
    Page->UpdatePage();
  } catch (...) {
    ShowHandlerError(this, std::current_exception());
  }
  if (FCurrentPage) FCurrentPage->hide();
  FCurrentPage = Page;
  // The list may widen only as far as leaves the page its minimum width plus 20 pixels. With width
  // 1180 and a page minimum of 900, Limit is 260, capped to 200, and never below FListMinWidth.
  const int Limit = width() - Page->minimumSizeHint().width() - 20;
  FPageList->setMaximumWidth(
      std::max(std::min(std::max(Limit, kListMinWidth), kSplitterLimit), FListMinWidth));
}

void TfmMain::SetPage(TPage* Page) {
  // A page on a tab selects its line and then that tab; a page on no line changes nothing.
  for (int Line = 0; Line < LineCount(); ++Line) {
    if (FLinePages[Line] == Page) {
      SelectLine(Line);
      return;
    }
    if (auto* Tabbed = qobject_cast<TfmTabbedPage*>(FLinePages[Line])) {
      for (int Tab = 0; Tab < Tabbed->PageCount(); ++Tab) {
        if (Tabbed->PageAt(Tab) == Page) {
          SelectLine(Line);
          Tabbed->SetTabIndex(Tab);
          return;
        }
      }
    }
  }
}

void TfmMain::UpdateCaption() {
  QString Caption = DefaultCaption();
  // Any failure while reading the driver leaves the plain caption.
  try {
    if (DriverExists()) {
      IDriver& D = Driver().Instance();
      Caption = CaptionForConnection(Caption, D.ConnectionType(), D.ComNumber(), D.BaudRate(),
                                     D.ComputerName(), D.IPAddress(), D.TCPPort());
    }
  } catch (...) {
  }
  setWindowTitle(Caption);
  // FAppTitle is the title and text used by the About box.
  FAppTitle = Caption + QStringLiteral(" KKT");
}

void TfmMain::ResultChanged(bool Enabled) {
  // Enabled false starts a sequence: the timer starts and the fields are cleared; Enabled true
  // ends it and fills the fields from the driver.
  if (!Enabled) {
    FTimer.start();
    for (QLineEdit* E : {FInput, FOutput, FResult, FTime, FOperator}) E->clear();
    // The driver keeps the last exchange across calls that send nothing (a
    // failed connection, a disconnect): cleared here, the panel shows only
    // what this sequence exchanged.
    try {
      if (DriverExists()) {
        IDriver& D = Driver().Instance();
        // The driver's lock is held while both exchanges are cleared, and each is written only
        // when it is not empty.
        const auto Lock = D.Lock();
        if (!D.ECRInput().isEmpty()) D.SetECRInput(QString());
        if (!D.ECROutput().isEmpty()) D.SetECROutput(QString());
      }
    } catch (...) {
    }
    // repaint paints the cleared panel at once rather than at the next pass of the event loop.
    repaint();
    return;
  }
  try {
    if (DriverExists()) {
      IDriver& D = Driver().Instance();
      FInput->setText(D.ECRInput());
      FOutput->setText(D.ECROutput());
      FResult->setText(
          QStringLiteral("(%1) %2").arg(D.ResultCode()).arg(D.ResultCodeDescription()));
      // A timer never started shows 0 ms.
      FTime->setText(QString::number(FTimer.isValid() ? FTimer.elapsed() : 0) +
                     QStringLiteral(" ") + Tr("мс"));
      FOperator->setText(QString::number(D.OperatorNumber()));
    }
  } catch (...) {
    // The panel is only a report: its errors are ignored.
  }
  UpdateCaption();
}

void TfmMain::ShowCallResult(const TPageNotifier::TCallResult& R) {
  // The result is taken from the call's own record rather than from the driver, and the caption is
  // not refreshed.
  FInput->setText(R.Input);
  FOutput->setText(R.Output);
  FResult->setText(QStringLiteral("(%1) %2").arg(R.Code).arg(R.Description));
  FTime->setText(QString::number(FTimer.isValid() ? FTimer.elapsed() : 0) + QStringLiteral(" ") +
                 Tr("мс"));
  FOperator->setText(QString::number(R.Operator));
}

// An empty result means the paste is accepted; otherwise the message to show.
QString TfmMain::PasteRefusal(const QString& Text) {
  const QString Message = Tr("Некорректное значение в поле") + QStringLiteral(" \"Password\"");
  if (Text.size() > 1024) return Message;
  bool Ok = false;
  // toInt refuses an empty text and a number beyond int, such as "99999999999".
  Text.toInt(&Ok);
  if (!Ok) return Message;
  for (QChar C : Text) {
    // "+5" passes toInt but is refused here.
    if (!C.isDigit()) return Message;  // digits only, as typing
  }
  return {};
}

bool TfmMain::eventFilter(QObject* Watched, QEvent* Event) {
  if (Watched == FPassword && Event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(Event)->matches(QKeySequence::Paste)) {
    const QString Refusal = PasteRefusal(QGuiApplication::clipboard()->text());
    if (!Refusal.isEmpty()) {
      Dialogs().ShowError(this, Refusal);
      // A refused paste is consumed, so its text never reaches the field; an accepted one goes on
      // to the normal handling and the validator.
      return true;
    }
  }
  return QMainWindow::eventFilter(Watched, Event);
}

void TfmMain::PasswordEdited(const QString& Text) {
  if (Text.isEmpty()) return;  // an emptied field changes nothing
  RunGuarded([&] {
    bool Ok = false;
    // The validator allows only digits, but a number beyond int still fails here and is reported.
    const int Value = Text.toInt(&Ok);
    if (!Ok) throw EUserError(Tr("\"%1\" не является целым числом").arg(Text));
    // Every accepted keystroke is sent to the driver at once; while a handler runs, RunGuarded
    // drops it.
    Driver()->SetPassword(Value);
  });
}

void TfmMain::ShowPassword() {
  FPassword->setText(QString::number(Driver()->Password()));
}

void TfmMain::ShowProperties(bool UpdateCurrent) {
  RunGuarded([&] {
    Driver()->ShowProperties();
    // From the File menu only the dialog is shown; the panel's button also refreshes the password
    // and the shown page.
    if (!UpdateCurrent) return;
    ShowPassword();
    if (FCurrentPage) FCurrentPage->UpdatePage();
  });
}

void TfmMain::ChooseLanguage(const QString& Lang) {
  // The catalogue is not switched here: the constructor reads the new language at the next start.
  WriteLanguage(Lang);
  FEnglish->setChecked(Lang == QStringLiteral("EN"));
  FRussian->setChecked(Lang != QStringLiteral("EN"));
  Dialogs().ShowMessage(this, Tr("Внимание"),
                        Tr("Для измения языка необходимо перезапустить приложение"));
}

void TfmMain::ShowAbout() {
  Dialogs().ShowMessage(this, FAppTitle,
                        FAppTitle + QStringLiteral("\n") + Tr("Версия теста: ") +
                            QStringLiteral(VARKON_FILE_VERSION) + Bitness());
}

void TfmMain::RunGuarded(const std::function<void()>& Body) {
  // While a handler runs, the body is dropped without any message.
  if (TBusyGuard::Instance().Busy()) return;
  // The scope marks the guard busy until the body returns or throws.
  TBusyGuard::TScope Scope;
  try {
    Body();
  } catch (...) {
    ShowHandlerError(this, std::current_exception());
  }
}

void TfmMain::closeEvent(QCloseEvent* Event) {
  auto& Guard = TBusyGuard::Instance();
  if (Guard.Busy()) {
    // A loop is running: ask it to stop and close once it has.
    Guard.RequestStop();
    // QPointer keeps a window destroyed meanwhile from being closed again.
    Guard.WhenIdle([Window = QPointer<TfmMain>(this)] {
      if (Window) Window->close();
    });
    Event->ignore();
    return;
  }
  Event->accept();
}

void TfmMain::SaveSettings() {
  QSettings S(BenchSettingsFileName(), QSettings::IniFormat);
  S.beginGroup(QString::fromLatin1(kBenchSettingsGroup));
  SaveControls(this, S);
  // The line is saved as its table row, with the marker beside it, so that it still points at the
  // same page when the list of shown lines changes; with no line shown, TableRow gives -1.
  S.setValue(QStringLiteral("PageIndex"), TableRow(FShownLine));
  S.setValue(QString::fromLatin1(kPageIndexKind), QString::fromLatin1(kPageIndexByTableRow));
  int Tab = 0;
  // A line without tabs saves tab 0.
  if (auto* Tabbed = qobject_cast<TfmTabbedPage*>(LinePage(FShownLine))) Tab = Tabbed->TabIndex();
  S.setValue(QStringLiteral("TabIndex"), Tab);
  // These key names must stay the same as those LoadSettings reads.
  S.setValue(QStringLiteral("MPWidth"), width());
  S.setValue(QStringLiteral("MPHeigth"), height());
  S.setValue(QStringLiteral("MPTop"), y());
  S.setValue(QStringLiteral("MPLeft"), x());
  S.endGroup();
  S.sync();
}

void TfmMain::LoadSettings() {
  QSettings S(BenchSettingsFileName(), QSettings::IniFormat);
  S.beginGroup(QString::fromLatin1(kBenchSettingsGroup));
  int Line = 0;
  std::optional<int> Tab;
  if (!S.childKeys().isEmpty()) {
    LoadControls(this, S);
    const std::optional<int> Index = StrictInt(S.value(QStringLiteral("PageIndex")));
    if (S.value(QString::fromLatin1(kPageIndexKind)).toString() ==
        QString::fromLatin1(kPageIndexByTableRow)) {
      // A table row without a shown line (or none at all) gives the first.
      const auto It = std::find(FLineRows.begin(), FLineRows.end(), Index.value_or(-1));
      Line = It == FLineRows.end() ? 0 : static_cast<int>(It - FLineRows.begin());
    } else {
      // An older file: a position among the lines shown then, kept as it is.
      Line = Index.value_or(0);
    }
    // A line out of range from either form falls back to the first.
    if (Line < 0 || Line >= LineCount()) Line = 0;
    Tab = StrictInt(S.value(QStringLiteral("TabIndex")));
    QRect G = geometry();
    if (auto V = StrictInt(S.value(QStringLiteral("MPWidth")))) G.setWidth(*V);
    if (auto V = StrictInt(S.value(QStringLiteral("MPHeigth")))) G.setHeight(*V);
    if (auto V = StrictInt(S.value(QStringLiteral("MPTop")))) G.moveTop(*V);
    if (auto V = StrictInt(S.value(QStringLiteral("MPLeft")))) G.moveLeft(*V);
    // Keys that are missing keep the current geometry; the result is used only when its width and
    // height are positive.
    if (G.width() > 0 && G.height() > 0) {
      resize(G.size());
      move(G.topLeft());
    }
  } else {
    LoadControls(this, S);  // combo boxes to their first item
  }
  S.endGroup();
  // The tab is set before SelectLine shows the page, and only for a tabbed line with a readable
  // TabIndex.
  if (auto* Tabbed = qobject_cast<TfmTabbedPage*>(LinePage(Line)); Tabbed && Tab) {
    Tabbed->SetTabIndex(*Tab);
  }
  SelectLine(Line);
}
