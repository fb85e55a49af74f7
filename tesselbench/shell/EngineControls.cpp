/*
 * Turns control descriptions into the page's widgets and reads and writes them afterwards. The
 * free functions build TControlSpec values, either from named spec structs or from plain
 * arguments. TEnginePage::MakeControl creates the widget for a spec's kind, parented to the page.
 * It wires every change to ControlsChanged and, for some kinds, user edits to FSpec.OnUserChange.
 * The typed accessors find a control by name through Control and cast it to the expected widget
 * class. When that lookup or cast fails they do nothing, or return an empty or default value (-1
 * for CurrentRow).
 */
#include "tesselbench/shell/PageEngine.h"

#include <QCheckBox>
#include <QAbstractItemView>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTime>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QMetaObject>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollBar>
#include <QShowEvent>
#include <QSpinBox>
#include <QTableWidget>
#include <QTimeEdit>
#include <QTimer>
#include <QVBoxLayout>

#include "common/keys/Keyboard.h"
#include "tesselbench/shell/EngineConvertedMemo.h"
#include "common/text/Intl.h"
#include "driver/ByName.h"
#include "driver/ValueType.h"
#include "tesselbench/shell/Dialogs.h"
#include "tesselbench/shell/Driver.h"
#include "tesselbench/shell/Persistence.h"
#include "tesselbench/shell/TextValues.h"
#include "tesselbench/shell/EngineGrid.h"
#include "tesselbench/shell/EngineInternal.h"
#include "tesselbench/shell/EngineLoadedPicture.h"
#include "tesselbench/shell/EnginePicture.h"

// MaxLength is copied as given; MakeControl applies it only when it is above zero, so zero leaves
// the edit unlimited.
TControlSpec EditField(const TEditSpec& S) {
  TControlSpec C{S.Name, S.Caption, TControlKind::Edit, S.Default};
  C.MaxLength = S.MaxLength;
  return C;
}

// Min and Max become the QSpinBox range, and Default is its starting value.
TControlSpec SpinField(const TSpinSpec& S) {
  return {S.Name, S.Caption, TControlKind::Spin, S.Default, S.Min, S.Max};
}

// Literal keeps the items as written; otherwise each item is treated as a message id and
// translated when the box is built.
TControlSpec ComboField(const TComboSpec& S) {
  TControlSpec C{S.Name, S.Caption, TControlKind::Combo, S.Default, 0, 0, S.Items, S.Codes};
  C.TranslateItems = !S.Literal;
  return C;
}

TControlSpec CheckField(const TCheckSpec& S) {
  return {S.Name, S.Caption, TControlKind::Check, S.Default};
}

// The note's UTF-8 text is stored as the default value and translated when the label is built; a
// note is never persisted.
TControlSpec NoteField(const TNoteSpec& S) {
  TControlSpec C{S.Name, S.Caption, TControlKind::StaticText, QString::fromUtf8(S.Text)};
  C.Persisted = false;
  return C;
}

TControlSpec MemoField(QString Name, const char* Caption, QString Default) {
  return {std::move(Name), Caption, TControlKind::Memo, std::move(Default)};
}

TControlSpec DateField(QString Name, const char* Caption) {
  return {std::move(Name), Caption, TControlKind::Date, QVariant()};
}

TControlSpec TimeField(QString Name, const char* Caption) {
  return {std::move(Name), Caption, TControlKind::Time, QVariant()};
}

// Bits holds one caption per bit, bit 0 first; Default is the starting mask.
TControlSpec BitMaskField(QString Name, const char* Caption, std::vector<QString> Bits,
                          int Default) {
  TControlSpec C{std::move(Name), Caption, TControlKind::BitMask, Default};
  C.Items = std::move(Bits);
  return C;
}

// Refresh is called once when the label is built and then on a timer; MakeControl raises an
// IntervalMs below 10 to 10.
TControlSpec LiveLabelField(QString Name, const char* Caption, std::function<QString()> Refresh,
                            int IntervalMs) {
  TControlSpec C{std::move(Name), Caption, TControlKind::LiveLabel, QString()};
  C.Refresh = std::move(Refresh);
  C.IntervalMs = IntervalMs;
  C.Persisted = false;
  return C;
}

// The bar's range is 0..Max and it starts at 0.
TControlSpec ProgressField(QString Name, const char* Caption, int Max) {
  TControlSpec C{std::move(Name), Caption, TControlKind::Progress, 0, 0, Max};
  C.Persisted = false;
  return C;
}

TControlSpec DigitsField(QString Name, const char* Caption, QString Default) {
  return {std::move(Name), Caption, TControlKind::Digits, std::move(Default)};
}

TControlSpec ListField(QString Name, const char* Caption) {
  TControlSpec C{std::move(Name), Caption, TControlKind::List, QVariant()};
  C.Persisted = false;
  return C;
}

// The two titles make a key/value grid; with only two columns no row-selection handler is
// connected.
TControlSpec GridField(QString Name, const char* Caption, QString KeyTitle, QString ValueTitle) {
  TControlSpec C{std::move(Name), Caption, TControlKind::Grid, QVariant()};
  C.Items = {std::move(KeyTitle), std::move(ValueTitle)};
  C.Persisted = false;
  return C;
}

// More than two titles make a row-selection table whose current-row changes reach OnUserChange;
// two or fewer behave like GridField.
TControlSpec TableField(QString Name, const char* Caption, std::vector<QString> Titles) {
  TControlSpec C{std::move(Name), Caption, TControlKind::Grid, QVariant()};
  C.Items = std::move(Titles);
  C.Persisted = false;
  return C;
}

// A report has no caption; its layout is registered in FReports under the control's name when the
// widget is built.
TControlSpec ReportField(QString Name, TReportLayout Layout) {
  TControlSpec C{std::move(Name), "", TControlKind::Report, QString()};
  C.Layout = Layout;
  C.Persisted = false;
  return C;
}


TControlSpec EditField(QString Name, const char* Caption, QString Default) {
  return {std::move(Name), Caption, TControlKind::Edit, std::move(Default)};
}

TControlSpec OutputField(QString Name, const char* Caption) {
  return {std::move(Name), Caption, TControlKind::ReadOnlyEdit, QString()};
}

TControlSpec SpinField(QString Name, const char* Caption, int Default, int Min, int Max) {
  return {std::move(Name), Caption, TControlKind::Spin, Default, Min, Max};
}

TControlSpec ComboField(QString Name, const char* Caption, std::vector<QString> Items,
                        std::vector<int> Codes, int Default) {
  return {std::move(Name),  Caption,         TControlKind::Combo, Default, 0, 0,
          std::move(Items), std::move(Codes)};
}

TControlSpec CheckField(QString Name, const char* Caption, bool Default) {
  return {std::move(Name), Caption, TControlKind::Check, Default};
}


// Returns a widget owned by the page, or nullptr for a kind the switch does not handle.
QWidget* TEnginePage::MakeControl(const TControlSpec& C) {
  // Enabling rules follow every change, loading included (never device actions).
  const auto Changed = [this] { ControlsChanged(); };
  // A user's change, never a value set by loading.
  const auto UserChanged = [this, Name = C.Name] {
    // The user-change handler runs through RunHandler with no button.
    if (FSpec.OnUserChange) RunHandler(nullptr, [&] { FSpec.OnUserChange(*this, Name); });
  };
  switch (C.Kind) {
    case TControlKind::Edit:
    case TControlKind::ReadOnlyEdit: {
      auto* E = new QLineEdit(this);
      if (C.MaxLength > 0) E->setMaxLength(C.MaxLength);
      E->setText(C.Default.toString());
      E->setReadOnly(C.Kind == TControlKind::ReadOnlyEdit);
      // textEdited fires only on typing, while textChanged also fires on setText, so loading a
      // value updates enabling rules without counting as a user change.
      connect(E, &QLineEdit::textEdited, this, UserChanged);
      connect(E, &QLineEdit::textChanged, this, Changed);
      return E;
    }
    case TControlKind::Memo: {
      // Memos, spin boxes, check boxes, dates and times connect only Changed, so OnUserChange
      // never fires for them.
      auto* M = C.InsertConvert ? MakeConvertingMemo(this, C.InsertConvert) : new QPlainTextEdit(this);
      M->setPlainText(C.Default.toString());
      connect(M, &QPlainTextEdit::textChanged, this, Changed);
      return M;
    }
    case TControlKind::Spin: {
      auto* S = new QSpinBox(this);
      S->setRange(C.Min, C.Max);
      S->setValue(C.Default.toInt());
      connect(S, &QSpinBox::valueChanged, this, Changed);
      return S;
    }
    case TControlKind::Combo: {
      auto* B = new QComboBox(this);
      for (size_t I = 0; I < C.Items.size(); ++I) {
        const QString Text = C.TranslateItems ? Tr(C.Items[I].toUtf8().constData()) : C.Items[I];
        // Each item's data is the code at the same position, or the index when Codes is shorter.
        // With three items and Codes {10, 20}, the data are 10, 20 and 2.
        B->addItem(Text, I < C.Codes.size() ? C.Codes[I] : static_cast<int>(I));
      }
      // Default is an item index, not a code; with no default the first item is selected.
      B->setCurrentIndex(C.Default.isValid() ? C.Default.toInt() : 0);
      // A long item ("Отчет об изменении параметров регистрации ККТ в связи с
      // заменой ФН") must not set the page's minimum width, which would push a
      // tabbed line beyond the screen; the row gives the box its width and the
      // open list still shows every item whole.
      B->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
      B->setMinimumContentsLength(12);
      // The open list is as wide as its widest item plus 8 pixels, so long items stay whole even
      // though the closed box is narrow.
      B->view()->setMinimumWidth(B->view()->sizeHintForColumn(0) + 8);
      // activated fires only when the user picks an item, never when the index is set in code.
      connect(B, &QComboBox::activated, this, UserChanged);  // the user only
      connect(B, &QComboBox::currentIndexChanged, this, Changed);
      return B;
    }
    case TControlKind::Check: {
      auto* B = new QCheckBox(Tr(C.Caption), this);
      B->setChecked(C.Default.toBool());
      connect(B, &QCheckBox::toggled, this, Changed);
      return B;
    }
    case TControlKind::Date: {
      // With no default the edit starts at the date on which the page was built.
      auto* E = new QDateEdit(C.Default.isValid() ? C.Default.toDate() : QDate::currentDate(), this);
      E->setCalendarPopup(true);
      connect(E, &QDateEdit::dateChanged, this, Changed);
      return E;
    }
    case TControlKind::Time: {
      auto* E = new QTimeEdit(C.Default.isValid() ? C.Default.toTime() : QTime::currentTime(), this);
      E->setDisplayFormat(QStringLiteral("HH:mm:ss"));
      connect(E, &QTimeEdit::timeChanged, this, Changed);
      return E;
    }
    case TControlKind::BitMask:
      return MakeBitMask(C);
    case TControlKind::LiveLabel: {
      auto* L = new QLabel(this);
      L->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
      if (C.Refresh) {
        L->setText(C.Refresh());
        // The timer is a child of the label, so it stops and is deleted together with it. An
        // interval of 0 becomes 10 ms.
        auto* Timer = new QTimer(L);
        connect(Timer, &QTimer::timeout, L, [L, Refresh = C.Refresh] { L->setText(Refresh()); });
        Timer->start(std::max(10, C.IntervalMs));
      }
      return L;
    }
    case TControlKind::StaticText: {
      // The stored default is a message id, translated here.
      auto* L = new QLabel(Tr(C.Default.toString().toUtf8().constData()), this);
      L->setWordWrap(true);
      L->setTextInteractionFlags(Qt::TextSelectableByMouse);
      L->setFocusPolicy(Qt::NoFocus);
      return L;
    }
    case TControlKind::Progress: {
      auto* P = new QProgressBar(this);
      P->setRange(C.Min, C.Max);
      // The bar starts at Min, which the spec builders leave at 0.
      P->setValue(C.Min);
      return P;
    }
    case TControlKind::Digits: {
      auto* E = new QLineEdit(this);
      // The pattern admits only decimal digits, and also the empty text.
      E->setValidator(
          new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), E));
      if (C.MaxLength > 0) E->setMaxLength(C.MaxLength);
      E->setText(C.Default.toString());
      connect(E, &QLineEdit::textEdited, this, UserChanged);
      connect(E, &QLineEdit::textChanged, this, Changed);
      return E;
    }
    case TControlKind::List:
      return new QListWidget(this);
    case TControlKind::Grid: {
      // A grid always has at least two columns, even when fewer titles are given.
      auto* G = new QTableWidget(0, std::max(2, static_cast<int>(C.Items.size())), this);
      QStringList Titles;
      for (const QString& T : C.Items) Titles << Tr(T.toUtf8().constData());
      G->setHorizontalHeaderLabels(Titles);
      G->horizontalHeader()->setStretchLastSection(true);
      G->verticalHeader()->setVisible(false);
      G->setEditTriggers(QAbstractItemView::NoEditTriggers);
      G->setTabKeyNavigation(false);
      // More than two titles mark a table, as built by TableField; key/value grids skip this
      // selection setup.
      if (C.Items.size() > 2) {
        // A table: whole rows; the page fills it with signals blocked, so a
        // row made current here is the user's choice.
        G->setSelectionBehavior(QAbstractItemView::SelectRows);
        G->setSelectionMode(QAbstractItemView::SingleSelection);
        connect(G, &QTableWidget::currentCellChanged, this,
                [UserChanged](int Row, int, int PreviousRow, int) {
                  // Row -1 (cleared selection) and moves within the same row are not reported as
                  // user changes.
                  if (Row >= 0 && Row != PreviousRow) UserChanged();
                });
      }
      return G;
    }
    case TControlKind::ParamGrid:
      return MakeParamGrid(this, C, UserChanged);
    case TControlKind::Picture:
      return MakePictureBox(this, C);
    case TControlKind::Report: {
      auto* M = new QPlainTextEdit(this);
      M->setReadOnly(true);
      M->setLineWrapMode(QPlainTextEdit::NoWrap);
      M->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
      M->setTabChangesFocus(true);
      // The report's layout is kept under the control's name.
      FReports[C.Name].SetLayout(C.Layout);
      return M;
    }
    case TControlKind::LoadedPicture:
      return MakeLoadedPictureView(this);
  }
  // Reached only by a kind that no case returns for.
  return nullptr;
}

// A titled group of one check box per bit and the mirror edit that shows the
// mask in decimal; each follows the other.
QWidget* TEnginePage::MakeBitMask(const TControlSpec& C) {
  auto* Box = new QGroupBox(Tr(C.Caption), this);
  auto* Grid = new QGridLayout(Box);
  auto* Mirror = new QLineEdit(Box);
  // Accessors and persistence find the mirror by the name Name+"Value" and the boxes by
  // Name+"BitN".
  Mirror->setObjectName(C.Name + QStringLiteral("Value"));
  Mirror->setValidator(
      new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,10}")), Mirror));
  SetNotPersisted(Mirror);
  std::vector<QCheckBox*> Boxes;
  for (size_t Bit = 0; Bit < C.Items.size(); ++Bit) {
    auto* B = new QCheckBox(Tr(C.Items[Bit].toUtf8().constData()), Box);
    B->setObjectName(C.Name + QStringLiteral("Bit%1").arg(Bit));
    Grid->addWidget(B, static_cast<int>(Bit), 0, 1, 2);
    Boxes.push_back(B);
  }
  // Tab goes through the boxes, then to the mirror edit below them.
  if (!Boxes.empty()) QWidget::setTabOrder(Boxes.back(), Mirror);
  auto* Label = new QLabel(Tr("Значение:"), Box);
  Label->setBuddy(Mirror);
  const int Row = static_cast<int>(C.Items.size());
  Grid->addWidget(Label, Row, 0);
  Grid->addWidget(Mirror, Row, 1);
  // Builds the mask from the checked boxes and writes it to the mirror with its signals blocked.
  // Boxes 0 and 2 checked give 5.
  const auto FromBoxes = [this, Boxes, Mirror] {
    qint64 Mask = 0;
    for (size_t Bit = 0; Bit < Boxes.size(); ++Bit) {
      if (Boxes[Bit]->isChecked()) Mask |= qint64{1} << Bit;
    }
    const QSignalBlocker Block(Mirror);
    Mirror->setText(QString::number(Mask));
    ControlsChanged();
  };
  for (QCheckBox* B : Boxes) connect(B, &QCheckBox::toggled, this, FromBoxes);
  // A typed value checks the matching boxes with their signals blocked, so FromBoxes and
  // ControlsChanged do not run. Bits beyond the last box are ignored: typing 13 (bits 0, 2 and 3)
  // into a three-box group checks boxes 0 and 2.
  connect(Mirror, &QLineEdit::textEdited, this, [Boxes, Mirror] {
    const qint64 Mask = Mirror->text().toLongLong();
    for (size_t Bit = 0; Bit < Boxes.size(); ++Bit) {
      const QSignalBlocker Block(Boxes[Bit]);
      Boxes[Bit]->setChecked((Mask >> Bit) & 1);
    }
  });
  // Each box takes its bit from the default mask; a box that changes state runs FromBoxes through
  // its toggled signal.
  for (size_t Bit = 0; Bit < Boxes.size(); ++Bit) Boxes[Bit]->setChecked((C.Default.toLongLong() >> Bit) & 1);
  // Writes the mirror once even when no box changed state, such as with a default of 0.
  FromBoxes();
  return Box;
}

// Fields fill a grid per column (label, then the control with the controls

QDate TEnginePage::DateValue(const QString& Name) const {
  // QDateTimeEdit is the base of both the date and the time edits; a missing control gives a null
  // date.
  auto* E = qobject_cast<QDateTimeEdit*>(Control(Name));
  return E ? E->date() : QDate();
}

QTime TEnginePage::TimeValue(const QString& Name) const {
  auto* E = qobject_cast<QDateTimeEdit*>(Control(Name));
  return E ? E->time() : QTime();
}

// Reads the boxes rather than the mirror, walking Bit0, Bit1 and so on until the first name that
// is not found.
int TEnginePage::MaskValue(const QString& Name) const {
  int Mask = 0;
  QWidget* Box = Control(Name);
  if (!Box) return 0;
  for (int Bit = 0;; ++Bit) {
    auto* B = Box->findChild<QCheckBox*>(Name + QStringLiteral("Bit%1").arg(Bit));
    if (!B) break;
    if (B->isChecked()) Mask |= 1 << Bit;
  }
  return Mask;
}

// The boxes are set without blocking, so each box that changes state runs FromBoxes, which updates
// the mirror and calls ControlsChanged.
void TEnginePage::SetMaskValue(const QString& Name, int Mask) {
  QWidget* Box = Control(Name);
  if (!Box) return;
  for (int Bit = 0;; ++Bit) {
    auto* B = Box->findChild<QCheckBox*>(Name + QStringLiteral("Bit%1").arg(Bit));
    if (!B) break;
    B->setChecked((Mask >> Bit) & 1);
  }
}

void TEnginePage::SetProgress(const QString& Name, int Value, int Max) {
  if (auto* P = qobject_cast<QProgressBar*>(Control(Name))) {
    // A negative Max keeps the current maximum.
    if (Max >= 0) P->setMaximum(Max);
    P->setValue(Value);
  }
}

void TEnginePage::SetListItems(const QString& Name, const QStringList& Items) {
  if (auto* L = qobject_cast<QListWidget*>(Control(Name))) {
    // The old items are removed first, so the list ends up holding only Items.
    L->clear();
    L->addItems(Items);
  }
}

QStringList TEnginePage::ListItems(const QString& Name) const {
  QStringList Out;
  if (auto* L = qobject_cast<QListWidget*>(Control(Name))) {
    for (int I = 0; I < L->count(); ++I) Out << L->item(I)->text();
  }
  return Out;
}

// Fills only the first two columns; signals are not blocked here.
void TEnginePage::SetGridRows(const QString& Name,
                              const std::vector<std::pair<QString, QString>>& Rows) {
  auto* G = qobject_cast<QTableWidget*>(Control(Name));
  if (!G) return;
  // Rows beyond the new count are removed, and new rows start empty.
  G->setRowCount(static_cast<int>(Rows.size()));
  for (int R = 0; R < static_cast<int>(Rows.size()); ++R) {
    G->setItem(R, 0, new QTableWidgetItem(Rows[R].first));
    G->setItem(R, 1, new QTableWidgetItem(Rows[R].second));
  }
}

std::vector<std::pair<QString, QString>> TEnginePage::GridRows(const QString& Name) const {
  std::vector<std::pair<QString, QString>> Out;
  auto* G = qobject_cast<QTableWidget*>(Control(Name));
  if (!G) return Out;
  for (int R = 0; R < G->rowCount(); ++R) {
    // A cell without an item reads as an empty string.
    const auto Cell = [G, R](int C) { return G->item(R, C) ? G->item(R, C)->text() : QString(); };
    Out.emplace_back(Cell(0), Cell(1));
  }
  return Out;
}

void TEnginePage::SetTableRows(const QString& Name, const std::vector<QStringList>& Rows) {
  auto* G = qobject_cast<QTableWidget*>(Control(Name));
  if (!G) return;
  // Signals are blocked while filling, so the current-cell handler does not report the new rows as
  // a user's choice.
  const QSignalBlocker Block(G);
  G->clearContents();
  G->setRowCount(static_cast<int>(Rows.size()));
  for (int R = 0; R < static_cast<int>(Rows.size()); ++R) {
    // Values beyond the table's column count are dropped, and a short row leaves its remaining
    // cells empty.
    for (int C = 0; C < G->columnCount() && C < Rows[R].size(); ++C)
      G->setItem(R, C, new QTableWidgetItem(Rows[R][C]));
  }
  // No row is current after a fill, so the next row the user picks is reported.
  G->setCurrentCell(-1, -1);
}

std::vector<QStringList> TEnginePage::TableRows(const QString& Name) const {
  std::vector<QStringList> Out;
  auto* G = qobject_cast<QTableWidget*>(Control(Name));
  if (!G) return Out;
  for (int R = 0; R < G->rowCount(); ++R) {
    QStringList Row;
    // Each row returned has exactly columnCount entries, with empty strings for missing items.
    for (int C = 0; C < G->columnCount(); ++C) Row << (G->item(R, C) ? G->item(R, C)->text() : QString());
    Out.push_back(Row);
  }
  return Out;
}

void TEnginePage::SetCurrentRow(const QString& Name, int Row) {
  auto* G = qobject_cast<QTableWidget*>(Control(Name));
  if (!G) return;
  // Blocked, so a row chosen in code is not reported as the user's change; a negative Row clears
  // the current cell.
  const QSignalBlocker Block(G);
  G->setCurrentCell(Row, Row < 0 ? -1 : 0);
}

int TEnginePage::CurrentRow(const QString& Name) const {
  auto* G = qobject_cast<QTableWidget*>(Control(Name));
  // -1 both when no table has this name and when no row is current.
  return G ? G->currentRow() : -1;
}

// Refreshes every live label of the page at once, independently of each label's own timer.
void TEnginePage::RefreshLiveLabels() {
  for (const TControlSpec& C : FSpec.Controls) {
    if (C.Kind != TControlKind::LiveLabel || !C.Refresh) continue;
    if (auto* L = qobject_cast<QLabel*>(Control(C.Name))) L->setText(C.Refresh());
  }
}

