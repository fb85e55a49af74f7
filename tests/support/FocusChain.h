#pragma once
// Walks a window's focus chain as Tab does and names the controls that an
// assistive tool could reach but not name: every control that takes focus
// must have an accessible name (its own, its label's as buddy, its text).

#include <QAccessible>
#include <QAbstractButton>
#include <QString>
#include <QWidget>

#include <string>
#include <vector>

// "<class> <objectName>" of each visible control in Window's focus chain
// that Tab reaches (or will reach once enabled) and whose accessible name is
// empty.
inline std::vector<std::string> UnnamedFocusableControls(QWidget* Window) {
  std::vector<std::string> Unnamed;
  QWidget* W = Window;
  for (int Guard = 0; Guard < 10000; ++Guard) {
    W = W->nextInFocusChain();
    if (!W || W == Window) break;
    if (W->window() != Window || !W->isVisibleTo(Window)) continue;
    if (!(W->focusPolicy() & Qt::TabFocus) || W->focusProxy()) continue;
    QAccessibleInterface* A = QAccessible::queryAccessibleInterface(W);
    const QString Name = A ? A->text(QAccessible::Name).trimmed() : QString();
    if (Name.isEmpty())
      Unnamed.push_back(std::string(W->metaObject()->className()) + ' ' +
                        W->objectName().toStdString());
  }
  return Unnamed;
}
