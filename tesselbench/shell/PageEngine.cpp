#include "tesselbench/shell/PageEngine.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QSpinBox>
#include <QVBoxLayout>

#include "common/text/Intl.h"
#include "driver/ByName.h"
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

}  // namespace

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
  Build();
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
  }
  return nullptr;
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
  QHBoxLayout* Row = nullptr;
  int Rows = 0;
  const auto NewGrid = [&](QLayout* Into, QWidget* Box) {
    Grid = Box ? new QGridLayout(Box) : new QGridLayout();
    Grid->setColumnStretch(1, 1);
    if (!Box) static_cast<QBoxLayout*>(Into)->addLayout(Grid);
    Rows = 0;
  };
  const auto NewColumn = [&] {
    if (Column) Column->addStretch(1);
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
    if (C.Kind != TControlKind::Check && C.Caption && *C.Caption) {
      L = new QLabel(Tr(C.Caption), this);
      L->setBuddy(W);
      FLabels[C.Name] = L;
    }
    // Texts and lists take the row's width; numbers and check boxes keep
    // their own, and the row's end takes the rest.
    const int Stretch = C.Kind == TControlKind::Check || C.Kind == TControlKind::Spin ? 0 : 1;
    if (C.Kind == TControlKind::Spin) W->setMinimumWidth(W->fontMetrics().averageCharWidth() * 12);
    if (C.Beside && Row) {
      if (L) Row->addWidget(L);
      Row->addWidget(W, Stretch);
      FRows[C.Name] = Row;
      continue;
    }
    if (Row) Row->addStretch(0);
    Row = new QHBoxLayout();
    if (C.Kind == TControlKind::Check) {
      Row->addWidget(W);
      Grid->addLayout(Row, Rows, 0, 1, 2);
    } else {
      if (L) Grid->addWidget(L, Rows, 0);
      Row->addWidget(W, Stretch);
      Grid->addLayout(Row, Rows, 1);
    }
    FRows[C.Name] = Row;
    ++Rows;
  }
  if (Row) Row->addStretch(0);
  Column->addStretch(1);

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
    connect(Button, &QPushButton::clicked, this, [this, &B, Button] { RunButtonSpec(B, Button); });
    FButtons[B.Name] = Button;
    if (const auto Row = FRows.find(B.NextTo); !B.NextTo.isEmpty() && Row != FRows.end()) {
      // Before the stretch that ends the row.
      Row->second->insertWidget(Row->second->count() - 1, Button);
      continue;
    }
    Buttons->addWidget(Button, Index / Columns, Index % Columns);
    ++Index;
  }
  if (FSpec.ButtonsBelow) {
    Outer->addLayout(Buttons);
    Outer->addStretch(1);
  } else {
    Buttons->setRowStretch((Index + Columns - 1) / Columns, 1);
    Top->addLayout(Buttons, Columns > 1 ? 3 : 2);
  }
  FBuilt = true;
  ControlsChanged();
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
  return {};
}

void TEnginePage::SetText(const QString& Name, const QString& Text) {
  QWidget* W = Control(Name);
  if (auto* E = qobject_cast<QLineEdit*>(W)) E->setText(Text);
  if (auto* M = qobject_cast<QPlainTextEdit*>(W)) M->setPlainText(Text);
  if (auto* S = qobject_cast<QSpinBox*>(W)) S->setValue(Text.toInt());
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
  }
}

int TEnginePage::RunSteps(const std::vector<TStep>& Steps) {
  // Every field is converted and checked before the first driver access.
  std::vector<QVariant> Values(Steps.size());
  for (size_t I = 0; I < Steps.size(); ++I) {
    const TStep& S = Steps[I];
    if (S.Kind == TStep::TKind::Set) Values[I] = Input(S.Control, S.Conv, S.FieldName);
    if (S.Kind == TStep::TKind::SetConst) Values[I] = S.Value;
    if (S.Kind == TStep::TKind::SetComputed) Values[I] = S.Compute(*this);
    if (S.Kind == TStep::TKind::CheckLength) CheckIntStr(Text(S.Control), S.FieldName);
  }
  int Code = 0;
  IDriver& D = Driver().Instance();
  for (size_t I = 0; I < Steps.size(); ++I) {
    const TStep& S = Steps[I];
    switch (S.Kind) {
      case TStep::TKind::Set:
      case TStep::TKind::SetConst:
      case TStep::TKind::SetComputed:
        SetPropertyByName(D, QString::fromLatin1(S.Name), Values[I]);
        break;
      case TStep::TKind::Call:
        Code = CallMethodByName(D, QString::fromLatin1(S.Name));
        Check(Code);
        break;
      case TStep::TKind::CallUnchecked:
        Code = CallMethodByName(D, QString::fromLatin1(S.Name));
        break;
      case TStep::TKind::CheckLength:
        break;
    }
  }
  return Code;
}

void TEnginePage::RunButtonSpec(const TButtonSpec& B, const QObject* Sender) {
  auto Body = [this, &B] {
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
  if (B.Protocol) {
    RunButton(Sender, Body);
  } else {
    RunHandler(Sender, Body);
  }
  if (B.After) RunHandler(Sender, [&] { B.After(*this); });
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
  try {
    if (DriverExists()) {
      for (const TOutput& Out : FSpec.OnShow) Output(Out);
    }
    if (FSpec.OnShown) FSpec.OnShown(*this);
  } catch (...) {
    ShowHandlerError(this, std::current_exception());
  }
  ControlsChanged();
}
