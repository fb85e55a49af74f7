/*
 * Saves and restores the values of the editable controls under a root form in a QSettings store,
 * one key per control. KindOf sorts each widget into a persisted kind, and both save and load rely
 * on it, so they skip the same widgets: marked ones, the inner parts of composite controls,
 * read-only edits and unnamed ones. PersistName builds each key from the form, the enclosing pages
 * and the control's own name. Loading first puts every combo box at its first item, then applies
 * only the stored values that parse strictly for the control's kind.
 */
#include "tesselbench/shell/Persistence.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSettings>
#include <QSpinBox>
#include <QStringList>

namespace {

// The kinds that are persisted; None means the widget is skipped on both save and load.
enum class TKind { None, Spin, Edit, Memo, Combo, Check, DateTime };

// Qt builds some controls out of others (a spin box holds a line edit, an
// editable combo box too); only the outer control is persisted.
bool IsInnerPart(const QWidget* W) {
  // Only the direct parent is checked: the line edit inside a QSpinBox has the spin box as its
  // parent, so it is skipped and only the spin box's value is kept.
  const QWidget* Parent = W->parentWidget();
  return Parent &&
         (qobject_cast<const QAbstractSpinBox*>(Parent) || qobject_cast<const QComboBox*>(Parent));
}

TKind KindOf(const QWidget* W) {
  // The tag test comes before any class test, so a marked control is skipped whatever its class.
  if (W->property("tag").toInt() == kTagNotPersisted || IsInnerPart(W)) return TKind::None;
  if (qobject_cast<const QDateTimeEdit*>(W)) return TKind::DateTime;
  if (qobject_cast<const QSpinBox*>(W)) return TKind::Spin;
  // Read-only line edits return None, so display fields are neither saved nor overwritten on load.
  if (auto* E = qobject_cast<const QLineEdit*>(W))
    return E->isReadOnly() ? TKind::None : TKind::Edit;
  if (auto* M = qobject_cast<const QPlainTextEdit*>(W)) {
    return M->isReadOnly() ? TKind::None : TKind::Memo;
  }
  if (qobject_cast<const QComboBox*>(W)) return TKind::Combo;
  // Check boxes and radio buttons share one kind because both are QAbstractButton and are stored
  // as isChecked.
  if (qobject_cast<const QCheckBox*>(W) || qobject_cast<const QRadioButton*>(W)) {
    return TKind::Check;
  }
  return TKind::None;
}

// Goes through text so that a stored 12 and a stored "12" both parse, while "12a" or an empty
// value gives nullopt instead of the 0 that a plain toInt would return.
std::optional<int> StrictInt(const QVariant& V) {
  bool Ok = false;
  const int Value = V.toString().toInt(&Ok);
  if (!Ok) return std::nullopt;
  return Value;
}

// Accepts a real bool, or exactly "true" or "false" as text; anything else, such as "1", gives
// nullopt and the control keeps its current state.
std::optional<bool> StrictBool(const QVariant& V) {
  if (V.typeId() == QMetaType::Bool) return V.toBool();
  const QString S = V.toString();
  if (S == QStringLiteral("true")) return true;
  if (S == QStringLiteral("false")) return false;
  return std::nullopt;
}

}  // namespace

void SetNotPersisted(QWidget* Control) {
  Control->setProperty("tag", kTagNotPersisted);
}

// Walks the parent chain up to Root, keeping only Root and TPage names. If Root is not an
// ancestor, the walk runs to the top and only the pages are used.
QString PersistName(const QWidget* Control, const QWidget* Root) {
  QStringList Names{Control->objectName()};
  for (const QObject* O = Control->parent(); O; O = O->parent()) {
    // Only the form and the pages make up the name: containers in between
    // (panels, splitters, a tab widget and its stacked widget) do not, so a
    // control keeps its name when the layout around it changes.
    if (O == Root || O->inherits("TPage")) Names.prepend(O->objectName());
    if (O == Root) break;
  }
  // A page or form without an object name adds an empty entry; removing it keeps ".." out of the
  // key.
  Names.removeAll(QString());
  return Names.join(QLatin1Char('.'));
}

void SaveControls(QWidget* Root, QSettings& Settings) {
  // findChildren searches recursively, so controls nested in pages and containers are all visited.
  for (QWidget* W : Root->findChildren<QWidget*>()) {
    const TKind Kind = KindOf(W);
    // Without an object name a control has no stable key.
    if (Kind == TKind::None || W->objectName().isEmpty()) continue;
    const QString Name = PersistName(W, Root);
    switch (Kind) {
      case TKind::Spin:
        Settings.setValue(Name, static_cast<QSpinBox*>(W)->value());
        break;
      case TKind::Edit:
        Settings.setValue(Name, static_cast<QLineEdit*>(W)->text().left(kMaxPersistedText));
        break;
      case TKind::Memo:
        Settings.setValue(Name,
                          static_cast<QPlainTextEdit*>(W)->toPlainText().left(kMaxPersistedText));
        break;
      case TKind::Combo:
        // The index is stored, not the item text, so after the item list changes the same index
        // may show a different item.
        Settings.setValue(Name, static_cast<QComboBox*>(W)->currentIndex());
        break;
      case TKind::Check:
        Settings.setValue(Name, static_cast<QAbstractButton*>(W)->isChecked());
        break;
      case TKind::DateTime:
        Settings.setValue(Name, static_cast<QDateTimeEdit*>(W)->dateTime());
        break;
      case TKind::None:
        break;
    }
  }
}

void LoadControls(QWidget* Root, QSettings& Settings) {
  const auto All = Root->findChildren<QWidget*>();
  for (QWidget* W : All) {
    // The first pass resets every combo box that has items, including ones with no stored value or
    // not persisted at all, so the result does not depend on what was selected before loading.
    if (auto* Combo = qobject_cast<QComboBox*>(W); Combo && Combo->count() > 0) {
      Combo->setCurrentIndex(0);
    }
  }
  for (QWidget* W : All) {
    const TKind Kind = KindOf(W);
    if (Kind == TKind::None || W->objectName().isEmpty()) continue;
    const QString Name = PersistName(W, Root);
    // A missing key leaves the control as it is; a combo box stays at index 0 from the first pass.
    if (!Settings.contains(Name)) continue;
    const QVariant V = Settings.value(Name);
    switch (Kind) {
      case TKind::Spin:
        if (auto I = StrictInt(V)) static_cast<QSpinBox*>(W)->setValue(*I);
        break;
      case TKind::Edit:
        if (V.canConvert<QString>()) static_cast<QLineEdit*>(W)->setText(V.toString());
        break;
      case TKind::Memo:
        if (V.canConvert<QString>()) static_cast<QPlainTextEdit*>(W)->setPlainText(V.toString());
        break;
      case TKind::Combo: {
        auto* Combo = static_cast<QComboBox*>(W);
        const auto I = StrictInt(V);
        // A value that is not an integer, or an index out of range, falls back to 0. With 3 items,
        // a stored 5 gives 0 and a stored -1 gives 0.
        Combo->setCurrentIndex(I && *I >= 0 && *I < Combo->count() ? *I : 0);
        break;
      }
      case TKind::Check:
        if (auto B = StrictBool(V)) static_cast<QAbstractButton*>(W)->setChecked(*B);
        break;
      case TKind::DateTime:
        // Only a valid QDateTime value is applied; text or an invalid date-time leaves the editor
        // unchanged.
        if (V.typeId() == QMetaType::QDateTime && V.toDateTime().isValid()) {
          static_cast<QDateTimeEdit*>(W)->setDateTime(V.toDateTime());
        }
        break;
      case TKind::None:
        break;
    }
  }
}
