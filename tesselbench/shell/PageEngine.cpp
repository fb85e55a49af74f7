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
#include "tesselbench/shell/EngineInternal.h"

TEnginePage::TEnginePage(TPageSpec Spec, QWidget* Parent) : TPage(Parent), FSpec(std::move(Spec)) {
  setObjectName(FSpec.ObjectName);
  SetCaption(FSpec.Caption ? Tr(FSpec.Caption) : QString());
  FReportContext.Driver = nullptr;
  Build();
  RestoreRunState();
}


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
    if (L && !C.AccessibleName && (C.Kind == TControlKind::Grid || C.Kind == TControlKind::List ||
                                      C.Kind == TControlKind::ParamGrid))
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
                       C.Kind == TControlKind::List || C.Kind == TControlKind::Grid ||
                       C.Kind == TControlKind::ParamGrid ||
                       C.Kind == TControlKind::Picture ||
                       C.Kind == TControlKind::LoadedPicture;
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


TReportText& TEnginePage::ReportOf(const QString& Memo) {
  // The worker writes into a report of its own, handed to the memo queued.
  if (OnWorkerThread()) {
    TReportText& R = FWorkerReportText[Memo];
    if (const auto It = FReports.find(Memo); It != FReports.end()) R.SetLayout(It->second.Layout());
    return R;
  }
  return FReports[Memo];
}

void TEnginePage::FlushReports() {
  for (auto& [Name, Report] : FReports)
    if (auto* M = qobject_cast<QPlainTextEdit*>(Control(Name))) ShowReportIn(M, Report);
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

