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
#include "common/text/Intl.h"
#include "driver/ByName.h"
#include "tesselbench/shell/ReportMemo.h"
#include "driver/ValueType.h"
#include "tesselbench/shell/Dialogs.h"
#include "tesselbench/shell/Driver.h"
#include "tesselbench/shell/Persistence.h"
#include "tesselbench/shell/TextValues.h"

namespace {

QString Tr(const char* Id) {
  return QString::fromUtf8(_(Id));
}

int StrictInt(const QString& Text) {
  bool Ok = false;
  const int Value = Text.trimmed().toInt(&Ok);
  if (!Ok) throw EUserError(Tr("\"%1\" не является целым числом").arg(Text));
  return Value;
}

double StrictDouble(const QString& Text) {
  bool Ok = false;
  double Value = QLocale::system().toDouble(Text.trimmed(), &Ok);
  if (!Ok) Value = QLocale::c().toDouble(Text.trimmed(), &Ok);
  if (!Ok) throw EUserError(Tr("\"%1\" не является числом").arg(Text));
  return Value;
}

qint64 StrictInt64(const QString& Text) {
  bool Ok = false;
  const qint64 Value = Text.trimmed().toLongLong(&Ok);
  if (!Ok) throw EUserError(Tr("\"%1\" не является целым числом").arg(Text));
  return Value;
}

// A checked call inside a loop answered one of the loop's end codes.
struct TLoopEnd {
  const void* Loop;
};

// A value the property does not take fails before the first driver call.
QVariant FitToProperty(const char* Property, const QVariant& Value) {
  const TPropertyId Id = PropertyIdByName(QString::fromLatin1(Property));
  const auto Converted = ConvertValue(PropertyType(Id), Value);
  if (!Converted) throw EDriverAccessError(ValueMismatchMessage(Id, Value));
  return *Converted;
}

TStep Make(TStep::TKind Kind, const char* Name = nullptr) {
  TStep S{Kind};
  S.Name = Name;
  return S;
}

}  // namespace

TStep Confirm(const char* Text, const char* Title) {
  TStep S = Make(TStep::TKind::Confirm);
  S.FieldName = QString::fromUtf8(Text);
  S.Name = Title;
  return S;
}

TStep When(std::function<bool(TEnginePage&)> Condition, std::vector<TStep> Body) {
  TStep S = Make(TStep::TKind::When);
  S.Condition = std::move(Condition);
  S.Body = std::move(Body);
  return S;
}

TStep Loop(int From, int To, std::vector<TStep> Body) {
  return Loop([From](TEnginePage&) { return From; }, [To](TEnginePage&) { return To; },
              std::move(Body));
}

TStep Loop(std::function<int(TEnginePage&)> From, std::function<int(TEnginePage&)> To,
           std::vector<TStep> Body) {
  TStep S = Make(TStep::TKind::Loop);
  S.From = std::move(From);
  S.To = std::move(To);
  S.Body = std::move(Body);
  return S;
}

TStep LoopUntil(std::vector<int> EndCodes, int Bound, std::vector<TStep> Body) {
  TStep S = Make(TStep::TKind::Loop);
  S.Codes = std::move(EndCodes);
  S.Bound = Bound;
  S.Body = std::move(Body);
  return S;
}

TStep RetryBusy(const char* Method, std::vector<int> Codes, int Bound, int PauseMs) {
  TStep S = Make(TStep::TKind::RetryBusy, Method);
  S.Codes = std::move(Codes);
  S.Bound = std::max(1, Bound);
  S.PauseMs = PauseMs;
  return S;
}

TStep Do(std::function<void(TEnginePage&)> Action) {
  TStep S = Make(TStep::TKind::Do);
  S.Action = std::move(Action);
  return S;
}

TStep Finally(std::vector<TStep> Body, std::vector<TStep> Cleanup) {
  TStep S = Make(TStep::TKind::Finally);
  S.Body = std::move(Body);
  S.Cleanup = std::move(Cleanup);
  return S;
}

TStep Keeping(const char* Property, std::vector<TStep> Body) {
  auto Saved = std::make_shared<QVariant>();
  std::vector<TStep> All = {Do([Property, Saved](TEnginePage&) {
    *Saved = GetPropertyByName(Driver().Instance(), QString::fromLatin1(Property));
  })};
  All.insert(All.end(), Body.begin(), Body.end());
  return Finally(std::move(All), {Do([Property, Saved](TEnginePage&) {
                   if (Saved->isValid()) {
                     SetPropertyByName(Driver().Instance(), QString::fromLatin1(Property), *Saved);
                   }
                 })});
}

TStep SetFromProperty(const char* Property, const char* Source) {
  return SetFromHelper(Property, [Source](TEnginePage&) {
    return GetPropertyByName(Driver().Instance(), QString::fromLatin1(Source));
  });
}

TStep SetFromHelper(const char* Property, std::function<QVariant(TEnginePage&)> Helper) {
  TStep S = Make(TStep::TKind::SetAtPlace, Property);
  S.Compute = std::move(Helper);
  return S;
}

TStep SetLoopIndex(const char* Property, int Offset) {
  TStep S = Make(TStep::TKind::SetLoopIndex, Property);
  S.Offset = Offset;
  return S;
}

TStep Report(QString Memo, std::vector<TReportLine> Lines) {
  TStep S = Make(TStep::TKind::Report);
  S.Control = std::move(Memo);
  S.Lines = std::make_shared<const std::vector<TReportLine>>(std::move(Lines));
  return S;
}

TStep ClearReport(QString Memo) {
  TStep S = Make(TStep::TKind::ClearReport);
  S.Control = std::move(Memo);
  return S;
}

TButtonSpec& TButtonSpec::RunsJob(TJobSpec J) {
  Job = std::make_shared<TJobSpec>(std::move(J));
  return *this;
}

TButtonSpec Button(QString Name, const char* Caption) {
  TButtonSpec B;
  B.Name = std::move(Name);
  B.Caption = Caption;
  return B;
}

TButtonSpec StopButton(QString Name, const char* Caption) {
  TButtonSpec B = Button(std::move(Name), Caption);
  B.Protocol = false;
  B.Stops = true;
  return B;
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

TControlSpec BitMaskField(QString Name, const char* Caption, std::vector<QString> Bits,
                          int Default) {
  TControlSpec C{std::move(Name), Caption, TControlKind::BitMask, Default};
  C.Items = std::move(Bits);
  return C;
}

TControlSpec LiveLabelField(QString Name, const char* Caption, std::function<QString()> Refresh,
                            int IntervalMs) {
  TControlSpec C{std::move(Name), Caption, TControlKind::LiveLabel, QString()};
  C.Refresh = std::move(Refresh);
  C.IntervalMs = IntervalMs;
  C.Persisted = false;
  return C;
}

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

TControlSpec GridField(QString Name, const char* Caption, QString KeyTitle, QString ValueTitle) {
  TControlSpec C{std::move(Name), Caption, TControlKind::Grid, QVariant()};
  C.Items = {std::move(KeyTitle), std::move(ValueTitle)};
  C.Persisted = false;
  return C;
}

TControlSpec TableField(QString Name, const char* Caption, std::vector<QString> Titles) {
  TControlSpec C{std::move(Name), Caption, TControlKind::Grid, QVariant()};
  C.Items = std::move(Titles);
  C.Persisted = false;
  return C;
}

TControlSpec ReportField(QString Name, TReportLayout Layout) {
  TControlSpec C{std::move(Name), "", TControlKind::Report, QString()};
  C.Layout = Layout;
  C.Persisted = false;
  return C;
}

TStep Set(const char* Property, QString Control, TConv Conv, QString FieldName) {
  return {TStep::TKind::Set, Property, std::move(Control), Conv, {}, std::move(FieldName)};
}

TStep SetConst(const char* Property, QVariant Value) {
  return {TStep::TKind::SetConst, Property, {}, TConv::Text, std::move(Value), {}};
}

TStep Call(const char* Method) {
  return {TStep::TKind::Call, Method, {}, TConv::Text, {}, {}};
}

TStep CallUnchecked(const char* Method) {
  return {TStep::TKind::CallUnchecked, Method, {}, TConv::Text, {}, {}};
}

TStep CheckLength(QString Control, QString FieldName) {
  return {TStep::TKind::CheckLength, nullptr, std::move(Control), TConv::Text, {},
          std::move(FieldName)};
}

TStep SetFrom(const char* Property, std::function<QVariant(TEnginePage&)> Compute) {
  TStep S{TStep::TKind::SetComputed, Property, {}, TConv::Text, {}, {}};
  S.Compute = std::move(Compute);
  return S;
}

std::vector<TStep> Steps(std::initializer_list<std::vector<TStep>> Parts) {
  std::vector<TStep> All;
  for (const auto& Part : Parts) All.insert(All.end(), Part.begin(), Part.end());
  return All;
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

TEnginePage::TEnginePage(TPageSpec Spec, QWidget* Parent) : TPage(Parent), FSpec(std::move(Spec)) {
  setObjectName(FSpec.ObjectName);
  SetCaption(Tr(FSpec.Caption));
  FReportContext.Driver = nullptr;
  Build();
  RestoreRunState();
}

QWidget* TEnginePage::MakeControl(const TControlSpec& C) {
  // Enabling rules follow every change, loading included (never device actions).
  const auto Changed = [this] { ControlsChanged(); };
  // A user's change, never a value set by loading.
  const auto UserChanged = [this, Name = C.Name] {
    if (FSpec.OnUserChange) RunHandler(nullptr, [&] { FSpec.OnUserChange(*this, Name); });
  };
  switch (C.Kind) {
    case TControlKind::Edit:
    case TControlKind::ReadOnlyEdit: {
      auto* E = new QLineEdit(this);
      if (C.MaxLength > 0) E->setMaxLength(C.MaxLength);
      E->setText(C.Default.toString());
      E->setReadOnly(C.Kind == TControlKind::ReadOnlyEdit);
      connect(E, &QLineEdit::textEdited, this, UserChanged);
      connect(E, &QLineEdit::textChanged, this, Changed);
      return E;
    }
    case TControlKind::Memo: {
      auto* M = new QPlainTextEdit(this);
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
        B->addItem(Text, I < C.Codes.size() ? C.Codes[I] : static_cast<int>(I));
      }
      B->setCurrentIndex(C.Default.isValid() ? C.Default.toInt() : 0);
      // A long item ("Отчет об изменении параметров регистрации ККТ в связи с
      // заменой ФН") must not set the page's minimum width, which would push a
      // tabbed line beyond the screen; the row gives the box its width and the
      // open list still shows every item whole.
      B->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
      B->setMinimumContentsLength(12);
      B->view()->setMinimumWidth(B->view()->sizeHintForColumn(0) + 8);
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
        auto* Timer = new QTimer(L);
        connect(Timer, &QTimer::timeout, L, [L, Refresh = C.Refresh] { L->setText(Refresh()); });
        Timer->start(std::max(10, C.IntervalMs));
      }
      return L;
    }
    case TControlKind::Progress: {
      auto* P = new QProgressBar(this);
      P->setRange(C.Min, C.Max);
      P->setValue(C.Min);
      return P;
    }
    case TControlKind::Digits: {
      auto* E = new QLineEdit(this);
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
      auto* G = new QTableWidget(0, std::max(2, static_cast<int>(C.Items.size())), this);
      QStringList Titles;
      for (const QString& T : C.Items) Titles << Tr(T.toUtf8().constData());
      G->setHorizontalHeaderLabels(Titles);
      G->horizontalHeader()->setStretchLastSection(true);
      G->verticalHeader()->setVisible(false);
      G->setEditTriggers(QAbstractItemView::NoEditTriggers);
      G->setTabKeyNavigation(false);
      if (C.Items.size() > 2) {
        // A table: whole rows; the page fills it with signals blocked, so a
        // row made current here is the user's choice.
        G->setSelectionBehavior(QAbstractItemView::SelectRows);
        G->setSelectionMode(QAbstractItemView::SingleSelection);
        connect(G, &QTableWidget::currentCellChanged, this,
                [UserChanged](int Row, int, int PreviousRow, int) {
                  if (Row >= 0 && Row != PreviousRow) UserChanged();
                });
      }
      return G;
    }
    case TControlKind::Report: {
      auto* M = new QPlainTextEdit(this);
      M->setReadOnly(true);
      M->setLineWrapMode(QPlainTextEdit::NoWrap);
      M->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
      M->setTabChangesFocus(true);
      FReports[C.Name].SetLayout(C.Layout);
      return M;
    }
  }
  return nullptr;
}

// A titled group of one check box per bit and the mirror edit that shows the
// mask in decimal; each follows the other.
QWidget* TEnginePage::MakeBitMask(const TControlSpec& C) {
  auto* Box = new QGroupBox(Tr(C.Caption), this);
  auto* Grid = new QGridLayout(Box);
  auto* Mirror = new QLineEdit(Box);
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
  auto* Label = new QLabel(Tr("Значение:"), Box);
  Label->setBuddy(Mirror);
  const int Row = static_cast<int>(C.Items.size());
  Grid->addWidget(Label, Row, 0);
  Grid->addWidget(Mirror, Row, 1);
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
  connect(Mirror, &QLineEdit::textEdited, this, [Boxes, Mirror] {
    const qint64 Mask = Mirror->text().toLongLong();
    for (size_t Bit = 0; Bit < Boxes.size(); ++Bit) {
      const QSignalBlocker Block(Boxes[Bit]);
      Boxes[Bit]->setChecked((Mask >> Bit) & 1);
    }
  });
  for (size_t Bit = 0; Bit < Boxes.size(); ++Bit) Boxes[Bit]->setChecked((C.Default.toLongLong() >> Bit) & 1);
  FromBoxes();
  return Box;
}

// Fields fill a grid per column (label, then the control with the controls
// beside it); groups are titled boxes within a column. Buttons stand in a
// grid beside the fields or under them.
void TEnginePage::Build() {
  auto* Outer = new QVBoxLayout(this);
  auto* Top = new QHBoxLayout();
  Outer->addLayout(Top, 1);

  QVBoxLayout* Column = nullptr;
  QGridLayout* Grid = nullptr;
  QGroupBox* GridBox = nullptr;
  QHBoxLayout* Row = nullptr;
  int Rows = 0;
  // A memo, report or list takes the height its column has to spare (the
  // column ends without a stretch of its own), so that a long report is not
  // read through a few lines over an empty half page.
  bool ColumnGrows = false, PageGrows = false;
  const auto NewGrid = [&](QLayout* Into, QGroupBox* Box) {
    Grid = Box ? new QGridLayout(Box) : new QGridLayout();
    GridBox = Box;
    Grid->setColumnStretch(1, 1);
    if (!Box) static_cast<QBoxLayout*>(Into)->addLayout(Grid);
    Rows = 0;
  };
  const auto EndColumn = [&] {
    if (Column && !ColumnGrows) Column->addStretch(1);
  };
  const auto NewColumn = [&] {
    EndColumn();
    ColumnGrows = false;
    Column = new QVBoxLayout();
    Top->addLayout(Column, 3);
    NewGrid(Column, nullptr);
  };
  NewColumn();
  for (const TControlSpec& C : FSpec.Controls) {
    if (C.NewColumn && Rows > 0) NewColumn();
    if (C.Group) {
      auto* Box = new QGroupBox(Tr(C.Group), this);
      Column->addWidget(Box);
      NewGrid(nullptr, Box);
    }
    QWidget* W = MakeControl(C);
    W->setObjectName(C.Name);
    if (!C.Persisted) SetNotPersisted(W);
    FControls[C.Name] = W;
    if (C.AccessibleName) W->setAccessibleName(Tr(C.AccessibleName));
    QLabel* L = nullptr;
    const bool OwnTitle = C.Kind == TControlKind::Check || C.Kind == TControlKind::BitMask;
    if (!OwnTitle && C.Caption && *C.Caption) {
      L = new QLabel(Tr(C.Caption), this);
      L->setBuddy(W);
      FLabels[C.Name] = L;
    }
    // Item views do not take their name from a buddy label.
    if (L && !C.AccessibleName && (C.Kind == TControlKind::Grid || C.Kind == TControlKind::List))
      W->setAccessibleName(Tr(C.Caption));
    // A report without a label of its own is the page's output: named after the page.
    if (C.Kind == TControlKind::Report && !L && !C.AccessibleName && FSpec.Caption)
      W->setAccessibleName(Tr(FSpec.Caption));
    // Texts and lists take the row's width; numbers and check boxes keep
    // their own, and the row's end takes the rest.
    const int Stretch = C.Kind == TControlKind::Check || C.Kind == TControlKind::Spin ||
                                C.Kind == TControlKind::Date || C.Kind == TControlKind::Time
                            ? 0
                            : 1;
    if (C.Kind == TControlKind::Spin) W->setMinimumWidth(W->fontMetrics().averageCharWidth() * 12);
    if (C.Beside && Row) {
      if (L) Row->addWidget(L);
      Row->addWidget(W, Stretch);
      FRows[C.Name] = Row;
      continue;
    }
    if (Row) Row->addStretch(0);
    Row = new QHBoxLayout();
    const bool Grows = C.Kind == TControlKind::Memo || C.Kind == TControlKind::Report ||
                       C.Kind == TControlKind::List || C.Kind == TControlKind::Grid;
    if (OwnTitle || (C.Kind == TControlKind::Report && !L)) {
      Row->addWidget(W, Stretch);
      Grid->addLayout(Row, Rows, 0, 1, 2);
    } else {
      // The label of a tall control stands at its top line.
      if (L) Grid->addWidget(L, Rows, 0, Grows ? Qt::AlignTop : Qt::Alignment());
      Row->addWidget(W, Stretch);
      Grid->addLayout(Row, Rows, 1);
    }
    FRows[C.Name] = Row;
    if (Grows) {
      Grid->setRowStretch(Rows, 1);
      if (GridBox)
        Column->setStretchFactor(GridBox, 1);
      else
        Column->setStretchFactor(Grid, 1);
      ColumnGrows = PageGrows = true;
    }
    ++Rows;
  }
  if (Row) Row->addStretch(0);
  EndColumn();

  auto* Buttons = new QGridLayout();
  int Index = 0;
  const int Columns = std::max(1, FSpec.ButtonColumns);
  for (const TButtonSpec& B : FSpec.Buttons) {
    if (B.OnControl) {
      auto* Box = qobject_cast<QCheckBox*>(Control(B.Name));
      if (!Box) continue;
      // clicked is the user's action; setChecked by loading never fires it.
      connect(Box, &QCheckBox::clicked, this, [this, &B, Box] { RunButtonSpec(B, Box); });
      continue;
    }
    auto* Button = new QPushButton(Tr(B.Caption), this);
    Button->setObjectName(B.Name);
    FKeyed.emplace_back(Button, Button->text());
    connect(Button, &QPushButton::clicked, this, [this, &B, Button] { RunButtonSpec(B, Button); });
    FButtons[B.Name] = Button;
    if (const auto Row = FRows.find(B.NextTo); !B.NextTo.isEmpty() && Row != FRows.end()) {
      // Before the stretch that ends the row; Tab reaches it right after
      // what stands before it in the row, not after every field.
      QHBoxLayout* R = Row->second;
      QWidget* Before = nullptr;
      for (int i = R->count() - 2; i >= 0 && !Before; --i)
        if (QWidget* W = R->itemAt(i)->widget(); W && W->focusPolicy() != Qt::NoFocus) Before = W;
      R->insertWidget(R->count() - 1, Button);
      if (Before) QWidget::setTabOrder(Before, Button);
      continue;
    }
    Buttons->addWidget(Button, Index / Columns, Index % Columns);
    ++Index;
  }
  if (FSpec.ButtonsBelow) {
    Outer->addLayout(Buttons);
    if (!PageGrows) Outer->addStretch(1);
  } else {
    Buttons->setRowStretch((Index + Columns - 1) / Columns, 1);
    Top->addLayout(Buttons, Columns > 1 ? 3 : 2);
  }
  // After the buttons, the check boxes and the labels in their order.
  for (const TControlSpec& C : FSpec.Controls) {
    if (auto* Box = qobject_cast<QCheckBox*>(Control(C.Name)))
      FKeyed.emplace_back(Box, Box->text());
    else if (QLabel* L = Label(C.Name))
      FKeyed.emplace_back(L, L->text());
  }
  AssignAccessKeys();
  FBuilt = true;
  ControlsChanged();
}

void TEnginePage::AssignAccessKeys() {
  QList<varkon::TKeyedItem> Items;
  for (const auto& [W, Caption] : FKeyed) Items.append({W, Caption});
  // Inside a window, the keys of its menus and panel stay theirs.
  varkon::AddMnemonicsTo(Items, varkon::MnemonicsAround(this));
}

void TEnginePage::SetKeyedCaption(QWidget* Widget, const QString& Caption) {
  if (!Widget) return;
  for (auto& [W, Shown] : FKeyed)
    if (W == Widget) Shown = Caption;
  AssignAccessKeys();
}

void TEnginePage::SetButtonCaption(const QString& Name, const QString& Caption) {
  SetKeyedCaption(Button(Name), Caption);
}

void TEnginePage::SetLabelCaption(const QString& ControlName, const QString& Caption) {
  SetKeyedCaption(Label(ControlName), Caption);
}

void TEnginePage::ControlsChanged() {
  if (!FBuilt || !FSpec.OnControlsChanged) return;
  try {
    FSpec.OnControlsChanged(*this);
  } catch (...) {
    ShowHandlerError(this, std::current_exception());
  }
}

void TEnginePage::SetControlEnabled(const QString& Name, bool Enabled) {
  if (QWidget* W = Control(Name)) W->setEnabled(Enabled);
  if (QLabel* L = Label(Name)) L->setEnabled(Enabled);
}

QWidget* TEnginePage::Control(const QString& Name) const {
  const auto It = FControls.find(Name);
  return It == FControls.end() ? nullptr : It->second;
}

QPushButton* TEnginePage::Button(const QString& Name) const {
  const auto It = FButtons.find(Name);
  return It == FButtons.end() ? nullptr : It->second;
}

QLabel* TEnginePage::Label(const QString& ControlName) const {
  const auto It = FLabels.find(ControlName);
  return It == FLabels.end() ? nullptr : It->second;
}

QString TEnginePage::Text(const QString& Name) const {
  QWidget* W = Control(Name);
  if (auto* E = qobject_cast<QLineEdit*>(W)) return E->text();
  if (auto* M = qobject_cast<QPlainTextEdit*>(W)) return M->toPlainText();
  if (auto* B = qobject_cast<QComboBox*>(W)) return B->currentText();
  if (auto* S = qobject_cast<QSpinBox*>(W)) return QString::number(S->value());
  if (auto* L = qobject_cast<QLabel*>(W)) return L->text();
  if (auto* L = qobject_cast<QListWidget*>(W)) {
    return L->currentItem() ? L->currentItem()->text() : QString();
  }
  return {};
}

void TEnginePage::SetText(const QString& Name, const QString& Text) {
  QWidget* W = Control(Name);
  if (auto* E = qobject_cast<QLineEdit*>(W)) E->setText(Text);
  if (auto* M = qobject_cast<QPlainTextEdit*>(W)) M->setPlainText(Text);
  if (auto* S = qobject_cast<QSpinBox*>(W)) S->setValue(Text.toInt());
  if (auto* L = qobject_cast<QLabel*>(W)) L->setText(Text);
}

int TEnginePage::IntValue(const QString& Name) const {
  QWidget* W = Control(Name);
  if (auto* S = qobject_cast<QSpinBox*>(W)) return S->value();
  if (auto* B = qobject_cast<QComboBox*>(W)) return B->currentIndex();
  return StrictInt(Text(Name));
}

bool TEnginePage::Checked(const QString& Name) const {
  auto* B = qobject_cast<QCheckBox*>(Control(Name));
  return B && B->isChecked();
}

int TEnginePage::Index(const QString& Name) const {
  auto* B = qobject_cast<QComboBox*>(Control(Name));
  return B ? B->currentIndex() : -1;
}

int TEnginePage::Code(const QString& Name) const {
  auto* B = qobject_cast<QComboBox*>(Control(Name));
  return B ? B->currentData().toInt() : 0;
}

QVariant TEnginePage::Input(const QString& Name, TConv Conv, const QString& FieldName) const {
  switch (Conv) {
    case TConv::Text:
      return Text(Name);
    case TConv::Int:
      return IntValue(Name);
    case TConv::Bool:
      return Checked(Name);
    case TConv::Index:
      return Index(Name);
    case TConv::IndexPlus1:
      return Index(Name) + 1;
    case TConv::Code:
      return Code(Name);
    case TConv::Summ:
      return QVariant::fromValue(GetSumm(Text(Name), FieldName));
    case TConv::Double:
      return StrictDouble(Text(Name));
    case TConv::TcpPortOfCode:
      return TcpPortOfCode(IntValue(Name));
    case TConv::Amount:
      return Text(Name);
    case TConv::Int64:
      return StrictInt64(Text(Name));
    case TConv::HexBytes:
      return HexTextToBytes(Text(Name));
    case TConv::Date:
      return DateValue(Name);
    case TConv::Time:
      return TimeValue(Name);
    case TConv::DateTime:
      return QDateTime(DateValue(Name), TimeValue(Name));
    case TConv::Mask:
      return MaskValue(Name);
  }
  return {};
}

void TEnginePage::Output(const TOutput& Out) {
  const QVariant V = GetPropertyByName(Driver().Instance(), QString::fromLatin1(Out.Property));
  QWidget* W = Control(Out.Control);
  auto* Combo = qobject_cast<QComboBox*>(W);
  auto* Spin = qobject_cast<QSpinBox*>(W);
  auto SetInt = [&](int Value) {
    if (Spin) {
      Spin->setValue(Value);
    } else if (Combo) {
      if (Value >= 0 && Value < Combo->count()) Combo->setCurrentIndex(Value);
    } else {
      SetText(Out.Control, QString::number(Value));
    }
  };
  switch (Out.Conv) {
    case TConv::Text:
    case TConv::Summ:
    case TConv::Double:
      SetText(Out.Control,
              V.typeId() == QMetaType::Double ? QString::number(V.toDouble()) : ValueToText(V));
      break;
    case TConv::Int:
    case TConv::Index:
      SetInt(V.toInt());
      break;
    case TConv::IndexPlus1:
      SetInt(V.toInt() - 1);
      break;
    case TConv::Code:
      if (Combo) {
        const int I = Combo->findData(V.toInt());
        if (I >= 0) Combo->setCurrentIndex(I);
      }
      break;
    case TConv::Bool:
      if (auto* B = qobject_cast<QCheckBox*>(W)) B->setChecked(V.toBool());
      break;
    case TConv::TcpPortOfCode:
      SetInt(CodeOfTcpPort(V.toInt()));
      break;
    case TConv::Amount:
      SetText(Out.Control, Driver().AmountToStr(V.value<TMoney>()));
      break;
    case TConv::Int64:
      SetText(Out.Control, QString::number(V.toLongLong()));
      break;
    case TConv::HexBytes:
      SetText(Out.Control, BytesToHexText(V.toByteArray()));
      break;
    case TConv::Date:
      if (auto* E = qobject_cast<QDateTimeEdit*>(W)) {
        E->setDate(V.toDate());
      } else {
        SetText(Out.Control, QLocale::system().toString(V.toDate(), QLocale::ShortFormat));
      }
      break;
    case TConv::Time:
      if (auto* E = qobject_cast<QDateTimeEdit*>(W)) {
        E->setTime(V.toTime());
      } else {
        SetText(Out.Control, QLocale::system().toString(V.toTime(), QLocale::ShortFormat));
      }
      break;
    case TConv::DateTime:
      SetText(Out.Control, QLocale::system().toString(V.toDateTime(), QLocale::ShortFormat));
      break;
    case TConv::Mask:
      SetMaskValue(Out.Control, V.toInt());
      break;
  }
}

// Every field is converted, checked and matched to its property before the
// first driver access, nested steps included.
void TEnginePage::PrepareSteps(const std::vector<TStep>& Steps,
                               std::map<const TStep*, QVariant>& Values) {
  for (const TStep& S : Steps) {
    switch (S.Kind) {
      case TStep::TKind::Set:
        Values[&S] = FitToProperty(S.Name, Input(S.Control, S.Conv, S.FieldName));
        break;
      case TStep::TKind::SetConst:
        Values[&S] = FitToProperty(S.Name, S.Value);
        break;
      case TStep::TKind::SetComputed:
        Values[&S] = FitToProperty(S.Name, S.Compute(*this));
        break;
      case TStep::TKind::CheckLength:
        CheckIntStr(Text(S.Control), S.FieldName);
        break;
      case TStep::TKind::When:
      case TStep::TKind::Loop:
      case TStep::TKind::Finally:
        PrepareSteps(S.Body, Values);
        PrepareSteps(S.Cleanup, Values);
        break;
      default:
        break;
    }
  }
}

void TEnginePage::ExecCall(const TStep& S) {
  IDriver& D = Driver().Instance();
  int Code = CallMethodByName(D, QString::fromLatin1(S.Name));
  if (S.Kind == TStep::TKind::RetryBusy) {
    for (int Try = 1; Try < S.Bound && std::find(S.Codes.begin(), S.Codes.end(), Code) !=
                                           S.Codes.end();
         ++Try) {
      if (S.PauseMs > 0) WaitProcessingEvents(S.PauseMs);
      Code = CallMethodByName(D, QString::fromLatin1(S.Name));
    }
  }
  FLastCode = Code;
  if (Code == 0 || S.Kind == TStep::TKind::CallUnchecked) return;
  // Within a loop, its end codes end it normally; a failure hook has its say.
  for (auto It = FLoops.rbegin(); It != FLoops.rend(); ++It) {
    const TStep* L = *It;
    if (L->EndOnFailure || std::find(L->Codes.begin(), L->Codes.end(), Code) != L->Codes.end()) {
      throw TLoopEnd{L};
    }
  }
  for (auto It = FLoops.rbegin(); It != FLoops.rend(); ++It) {
    if ((*It)->OnFailed) {
      (*It)->OnFailed(*this, Code);
      throw EAbort();
    }
  }
  Check(Code);
}

void TEnginePage::ExecSteps(const std::vector<TStep>& Steps,
                            const std::map<const TStep*, QVariant>& Values) {
  IDriver& D = Driver().Instance();
  for (const TStep& S : Steps) {
    switch (S.Kind) {
      case TStep::TKind::Set:
      case TStep::TKind::SetConst:
      case TStep::TKind::SetComputed:
        SetPropertyByName(D, QString::fromLatin1(S.Name), Values.at(&S));
        break;
      case TStep::TKind::SetAtPlace:
        SetPropertyByName(D, QString::fromLatin1(S.Name), S.Compute(*this));
        break;
      case TStep::TKind::SetLoopIndex:
        SetPropertyByName(D, QString::fromLatin1(S.Name), LoopIndex() + S.Offset);
        break;
      case TStep::TKind::Call:
      case TStep::TKind::CallUnchecked:
      case TStep::TKind::RetryBusy:
        ExecCall(S);
        break;
      case TStep::TKind::CheckLength:
        break;
      case TStep::TKind::Confirm:
        if (!Dialogs().Ask(this, S.Name ? Tr(S.Name) : Caption(),
                           QString::fromUtf8(_(S.FieldName.toUtf8().constData())))) {
          throw EAbort();
        }
        break;
      case TStep::TKind::When:
        if (S.Condition(*this)) ExecSteps(S.Body, Values);
        break;
      case TStep::TKind::Do:
        S.Action(*this);
        break;
      case TStep::TKind::Finally: {
        std::exception_ptr Error;
        try {
          ExecSteps(S.Body, Values);
        } catch (...) {
          Error = std::current_exception();
        }
        ExecSteps(S.Cleanup, Values);
        if (Error) std::rethrow_exception(Error);
        break;
      }
      case TStep::TKind::Report:
        FReportContext.Driver = &D;
        if (!FReportContext.Amount) {
          FReportContext.Amount = [](const QVariant& V) {
            return Driver().AmountToStr(V.value<TMoney>());
          };
        }
        ReportOf(S.Control).AddLines(*S.Lines, FReportContext);
        break;
      case TStep::TKind::ClearReport:
        ReportOf(S.Control).Clear();
        break;
      case TStep::TKind::Loop: {
        const bool Range = static_cast<bool>(S.From);
        const int First = Range ? S.From(*this) : 0;
        const int Last = Range ? S.To(*this) : 0;
        FLoops.push_back(&S);
        FLoopIndices.push_back(First);
        struct TPop {
          TEnginePage* P;
          ~TPop() {
            P->FLoops.pop_back();
            P->FLoopIndices.pop_back();
          }
        } Pop{this};
        try {
          for (int Index = First, Round = 0;; ++Index, ++Round) {
            if (Range && Index > Last) break;
            if (S.Bound > 0 && Round >= S.Bound) break;
            ProcessPendingEvents();
            if (FStopRequested) {
              if (S.OnStopped) S.OnStopped(*this);
              throw EAbort();
            }
            FLoopIndices.back() = Index;
            ExecSteps(S.Body, Values);
          }
        } catch (const TLoopEnd& End) {
          if (End.Loop != &S) throw;
        }
        break;
      }
    }
  }
}

int TEnginePage::RunSteps(const std::vector<TStep>& Steps) {
  std::map<const TStep*, QVariant> Values;
  PrepareSteps(Steps, Values);
  FLastCode = 0;
  ExecSteps(Steps, Values);
  return FLastCode;
}

void TEnginePage::RunButtonSpec(const TButtonSpec& B, const QObject* Sender) {
  if (B.Stops) {
    // Let through by the busy guard while this page's job runs; nothing else.
    if (!TBusyGuard::Instance().MayRun(Sender)) return;
    RequestStop();
    return;
  }
  if (B.Job) {
    RunJob(B, Sender);
    return;
  }
  auto Body = [this, &B] {
    FStopRequested = false;
    struct TFlush {
      TEnginePage* P;
      ~TFlush() { P->FlushReports(); }
    } Flush{this};
    try {
      RunSteps(B.Steps);
      if (B.Custom) B.Custom(*this);
      for (const TOutput& Out : B.Outputs) Output(Out);
    } catch (const EAbort&) {
      for (const QString& Name : B.ClearOnFailure) SetText(Name, QString());
      if (B.UpdatePageAfter) UpdatePage();
      throw;
    }
    if (B.UpdatePageAfter) UpdatePage();
  };
  // A handler the busy guard refuses does nothing, its After included.
  if (!TBusyGuard::Instance().MayRun(Sender)) return;
  std::function<void()> Run = Body;
  if (!B.StoppedBy.isEmpty()) {
    // The stop button alone gets through while the steps run.
    Run = [this, &B, Body] {
      FStopRequested = false;
      FJobButton = &B;
      FStopName = B.StoppedBy;
      struct TIdle {
        TEnginePage* P;
        ~TIdle() {
          P->FJobButton = nullptr;
          P->RestoreRunState();
        }
      } Idle{this};
      TBusyGuard::Instance().SetStop({Button(B.StoppedBy)}, [this] { RequestStop(); });
      RestoreRunState();
      Body();
    };
  }
  if (B.Protocol) {
    RunButton(Sender, Run);
  } else {
    RunHandler(Sender, Run);
  }
  if (B.After) RunHandler(Sender, [&] { B.After(*this); });
}

void TEnginePage::RunJob(const TButtonSpec& B, const QObject* Sender) {
  const TJobSpec& J = *B.Job;
  // A start button that is its own stop button stops its running job.
  if (J.StopCaption && JobRunning() && FJobButton == &B) {
    if (TBusyGuard::Instance().MayRun(Sender)) RequestStop();
    return;
  }
  if (!TBusyGuard::Instance().MayRun(Sender) || JobRunning()) return;
  auto Context = std::make_shared<TJobContext>();
  const QString StopName = J.StopCaption ? B.Name : J.Stop;
  const auto Start = [this, &B, &J, Context, StopName] {
    FStopRequested = false;
    FJob = Context;
    FJobButton = &B;
    FStopName = StopName;
    Context->StartMs = QDateTime::currentMSecsSinceEpoch();
    for (const QString& Name : J.LockedWhileRunning) SetControlEnabled(Name, false);
    if (J.StopCaption) SetButtonCaption(B.Name, Tr(J.StopCaption));
    TBusyGuard::Instance().SetStop({Button(StopName)}, [this] { RequestStop(); });
    RestoreRunState();
  };
  const auto End = [this, &B, &J, Context] {
    if (J.StopCaption) SetButtonCaption(B.Name, Tr(B.Caption));
    for (const QString& Name : J.LockedWhileRunning) SetControlEnabled(Name, true);
    if (J.OnTick) J.OnTick(*this, *Context);
    FJobButton = nullptr;
    FJob.reset();
    RestoreRunState();
    if (J.OnEnd) J.OnEnd(*this, *Context);
  };
  if (!J.Worker) {
    auto Body = [this, &J, Context, Start, End] {
      Start();
      struct TEnd {
        std::function<void()> Run;
        ~TEnd() { Run(); }
      } Ender{End};
      if (J.Begin) J.Begin(*this, *Context);
      if (J.Body) J.Body(*this, *Context);
    };
    if (J.Protocol) {
      RunButton(Sender, Body);
    } else {
      RunHandler(Sender, Body);
    }
    FlushReports();
    if (B.After) RunHandler(Sender, [&] { B.After(*this); });
    return;
  }
  // The worker: Begin on this thread, through the button protocol when the
  // job has it (so the result panel shows what Begin asked, a failure
  // included); the guard held until the end arrives.
  bool Begun = false;
  const auto BeginOnThisThread = [&] {
    if (J.Begin) J.Begin(*this, *Context);
    Begun = true;
  };
  if (J.Protocol) {
    RunButton(Sender, BeginOnThisThread);
  } else {
    RunHandler(Sender, BeginOnThisThread);
  }
  if (!Begun) return;
  FJobHold = std::make_unique<TBusyGuard::TScope>();
  Start();
  if (J.OnTick) {
    FTicker = new QTimer(this);
    connect(FTicker, &QTimer::timeout, this, [this, &J, Context] { J.OnTick(*this, *Context); });
    FTicker->start(std::max(10, J.TickMs));
  }
  if (FWorker.joinable()) FWorker.join();
  FWorker = std::thread([this, &J, Context, End] {
    try {
      if (J.Body) J.Body(*this, *Context);
    } catch (...) {
      // A worker's errors end it; the counters say what it did.
    }
    QMetaObject::invokeMethod(
        this,
        [this, End] {
          if (FWorker.joinable()) FWorker.join();
          if (FTicker) {
            FTicker->stop();
            FTicker->deleteLater();
            FTicker = nullptr;
          }
          // The worker's start left every other button off; End puts back
          // the idle run state.
          for (auto& [Name, Button] : FButtons) Button->setEnabled(true);
          try {
            End();
          } catch (...) {
            ShowHandlerError(this, std::current_exception());
          }
          FJobHold.reset();
        },
        Qt::QueuedConnection);
  });
}

void TEnginePage::RequestStop() {
  FStopRequested = true;
  if (FJob) FJob->Stop = true;
}

bool TEnginePage::WaitForJob(int TimeoutMs) {
  const qint64 Until = QDateTime::currentMSecsSinceEpoch() + TimeoutMs;
  while (JobRunning() && QDateTime::currentMSecsSinceEpoch() < Until) WaitProcessingEvents(5);
  return !JobRunning();
}

void TEnginePage::RestoreRunState() {
  const bool Running = JobRunning();
  for (const TButtonSpec& B : FSpec.Buttons) {
    QPushButton* P = Button(B.Name);
    if (!P) continue;
    if (B.Stops) {
      P->setEnabled(Running && FStopName == B.Name);
    } else if (Running && (&B == FJobButton)) {
      P->setEnabled(FStopName == B.Name);  // live only as its own stop button
    } else if (Running && FJob) {
      // A worker job runs: every other button waits for its end.
      P->setEnabled(false);
    } else if (!Running && B.Job) {
      // Idle again: a job's start button comes back also when no protocol
      // re-enables the page's buttons.
      P->setEnabled(true);
    }
  }
}

void TEnginePage::StopAndJoinWorker() {
  if (FJob) FJob->Stop = true;
  if (FWorker.joinable()) FWorker.join();
}

TEnginePage::~TEnginePage() {
  StopAndJoinWorker();
}

TReportText& TEnginePage::ReportOf(const QString& Memo) {
  return FReports[Memo];
}

void TEnginePage::FlushReports() {
  for (auto& [Name, Report] : FReports)
    if (auto* M = qobject_cast<QPlainTextEdit*>(Control(Name))) ShowReportIn(M, Report);
}

QDate TEnginePage::DateValue(const QString& Name) const {
  auto* E = qobject_cast<QDateTimeEdit*>(Control(Name));
  return E ? E->date() : QDate();
}

QTime TEnginePage::TimeValue(const QString& Name) const {
  auto* E = qobject_cast<QDateTimeEdit*>(Control(Name));
  return E ? E->time() : QTime();
}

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
    if (Max >= 0) P->setMaximum(Max);
    P->setValue(Value);
  }
}

void TEnginePage::SetListItems(const QString& Name, const QStringList& Items) {
  if (auto* L = qobject_cast<QListWidget*>(Control(Name))) {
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

void TEnginePage::SetGridRows(const QString& Name,
                              const std::vector<std::pair<QString, QString>>& Rows) {
  auto* G = qobject_cast<QTableWidget*>(Control(Name));
  if (!G) return;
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
    const auto Cell = [G, R](int C) { return G->item(R, C) ? G->item(R, C)->text() : QString(); };
    Out.emplace_back(Cell(0), Cell(1));
  }
  return Out;
}

void TEnginePage::SetTableRows(const QString& Name, const std::vector<QStringList>& Rows) {
  auto* G = qobject_cast<QTableWidget*>(Control(Name));
  if (!G) return;
  const QSignalBlocker Block(G);
  G->clearContents();
  G->setRowCount(static_cast<int>(Rows.size()));
  for (int R = 0; R < static_cast<int>(Rows.size()); ++R) {
    for (int C = 0; C < G->columnCount() && C < Rows[R].size(); ++C)
      G->setItem(R, C, new QTableWidgetItem(Rows[R][C]));
  }
  G->setCurrentCell(-1, -1);
}

std::vector<QStringList> TEnginePage::TableRows(const QString& Name) const {
  std::vector<QStringList> Out;
  auto* G = qobject_cast<QTableWidget*>(Control(Name));
  if (!G) return Out;
  for (int R = 0; R < G->rowCount(); ++R) {
    QStringList Row;
    for (int C = 0; C < G->columnCount(); ++C) Row << (G->item(R, C) ? G->item(R, C)->text() : QString());
    Out.push_back(Row);
  }
  return Out;
}

void TEnginePage::SetCurrentRow(const QString& Name, int Row) {
  auto* G = qobject_cast<QTableWidget*>(Control(Name));
  if (!G) return;
  const QSignalBlocker Block(G);
  G->setCurrentCell(Row, Row < 0 ? -1 : 0);
}

int TEnginePage::CurrentRow(const QString& Name) const {
  auto* G = qobject_cast<QTableWidget*>(Control(Name));
  return G ? G->currentRow() : -1;
}

void TEnginePage::RefreshLiveLabels() {
  for (const TControlSpec& C : FSpec.Controls) {
    if (C.Kind != TControlKind::LiveLabel || !C.Refresh) continue;
    if (auto* L = qobject_cast<QLabel*>(Control(C.Name))) L->setText(C.Refresh());
  }
}

void TEnginePage::Press(const QString& ButtonName) {
  if (QPushButton* B = Button(ButtonName)) {
    B->click();
    return;
  }
  if (auto* Box = qobject_cast<QCheckBox*>(Control(ButtonName))) Box->click();
}

void TEnginePage::Initialize() {
  if (FSpec.OnInitialize) FSpec.OnInitialize(*this);
}

void TEnginePage::UpdatePage() {
  if (FSpec.OnUpdatePage) FSpec.OnUpdatePage(*this);
}

void TEnginePage::showEvent(QShowEvent* Event) {
  TPage::showEvent(Event);
  if (Event->spontaneous()) return;
  // The window around the page is known now.
  AssignAccessKeys();
  try {
    if (DriverExists()) {
      for (const TOutput& Out : FSpec.OnShow) Output(Out);
    }
    if (FSpec.OnShown) {
      // What the page reads from the device when it comes into view goes
      // through the button protocol: the busy guard holds (nothing is asked
      // while another handler runs), and the result panel shows the call, a
      // failure included.
      if (DriverExists()) {
        RunButton(nullptr, [this] { FSpec.OnShown(*this); });
      } else {
        FSpec.OnShown(*this);
      }
    }
  } catch (...) {
    ShowHandlerError(this, std::current_exception());
  }
  ControlsChanged();
}
