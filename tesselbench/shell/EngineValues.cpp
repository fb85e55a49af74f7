/*
 * Moves values between a page's controls and driver properties. Text, SetText, IntValue, Checked,
 * Index and Code read or write one control by name, picking the behaviour from the widget's type;
 * a widget of another type gives an empty or default value, or is left unchanged. Input turns a
 * control into a property value by its TConv for PrepareSteps, and Output reads a driver property
 * and writes it back into a control by the same conversions.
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
#include "common/text/Intl.h"
#include "driver/ByName.h"
#include "driver/ValueType.h"
#include "tesselbench/shell/Dialogs.h"
#include "tesselbench/shell/Driver.h"
#include "tesselbench/shell/Persistence.h"
#include "tesselbench/shell/TextValues.h"
#include "tesselbench/shell/EngineInternal.h"

QString TEnginePage::Text(const QString& Name) const {
  QWidget* W = Control(Name);
  // The first matching widget type wins; a list with no current item gives an empty string.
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
  // Text that is not a number sets the spin box to 0, and QSpinBox clamps the value to its range.
  if (auto* S = qobject_cast<QSpinBox*>(W)) S->setValue(Text.toInt());
  if (auto* L = qobject_cast<QLabel*>(W)) L->setText(Text);
}

int TEnginePage::IntValue(const QString& Name) const {
  QWidget* W = Control(Name);
  if (auto* S = qobject_cast<QSpinBox*>(W)) return S->value();
  // For a combo box this is the index, not its text; other controls go through StrictInt on their
  // text.
  if (auto* B = qobject_cast<QComboBox*>(W)) return B->currentIndex();
  return StrictInt(Text(Name));
}

bool TEnginePage::Checked(const QString& Name) const {
  auto* B = qobject_cast<QCheckBox*>(Control(Name));
  return B && B->isChecked();
}

int TEnginePage::Index(const QString& Name) const {
  auto* B = qobject_cast<QComboBox*>(Control(Name));
  // Gives -1 for a non-combo; IndexPlus1 then gives 0.
  return B ? B->currentIndex() : -1;
}

int TEnginePage::Code(const QString& Name) const {
  auto* B = qobject_cast<QComboBox*>(Control(Name));
  // The current item's data as an integer; 0 for a non-combo or an item without data.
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
      // Amount is meant for output; as an input it passes the text through unchanged.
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
      // The date and the time are both read from the same control name.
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
  // A combo box takes the value only as an in-range index and otherwise keeps its selection; a
  // control that is neither a spin box nor a combo box gets decimal text.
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
      // Property 1 selects index 0; property 0 gives -1, which SetInt leaves unset on a combo box.
      SetInt(V.toInt() - 1);
      break;
    case TConv::Code:
      if (Combo) {
        // A code that no item carries leaves the selection as it was; a non-combo is left
        // untouched.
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
        // A control that is not a date edit gets the date as the system locale's short text.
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

