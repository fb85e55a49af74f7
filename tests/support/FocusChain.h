#pragma once
// Walks a window's focus chain as Tab does and names the controls that an
// assistive tool could reach but not name: every control that takes focus
// must have an accessible name (its own, its label's as buddy, its text),
// and Tab goes in the order the controls are seen.

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QRect>
#include <QString>
#include <QWidget>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

// The visible controls of Window that Tab reaches (or will reach once
// enabled), in the focus chain's order from the window on.
inline std::vector<QWidget*> TabChain(QWidget* Window) {
  std::vector<QWidget*> Chain;
  QWidget* W = Window;
  for (int Guard = 0; Guard < 10000; ++Guard) {
    W = W->nextInFocusChain();
    if (!W || W == Window) break;
    if (W->window() != Window || !W->isVisibleTo(Window)) continue;
    if (!(W->focusPolicy() & Qt::TabFocus) || W->focusProxy()) continue;
    Chain.push_back(W);
  }
  return Chain;
}

// "<class> <objectName>" of each control of the chain whose accessible name
// is empty.
inline std::vector<std::string> UnnamedFocusableControls(QWidget* Window) {
  std::vector<std::string> Unnamed;
  for (QWidget* W : TabChain(Window)) {
    QAccessibleInterface* A = QAccessible::queryAccessibleInterface(W);
    const QString Name = A ? A->text(QAccessible::Name).trimmed() : QString();
    if (Name.isEmpty())
      Unnamed.push_back(std::string(W->metaObject()->className()) + ' ' +
                        W->objectName().toStdString());
  }
  return Unnamed;
}

// Where Tab goes against the order the controls are seen: a control that Tab
// reaches after another but that stands wholly above it in the same column
// (their horizontal extents overlap), or wholly left of it in the same row.
// Moving on to the top of the next column is fine. "<earlier> -> <later>" by
// object name for each such step.
inline std::vector<std::string> TabOrderProblems(QWidget* Window) {
  QApplication::processEvents();  // lays out what was just shown
  std::vector<QWidget*> Chain = TabChain(Window);
  // Controls scrolled out of sight are not seen anywhere.
  Chain.erase(std::remove_if(Chain.begin(), Chain.end(),
                             [](QWidget* W) { return W->visibleRegion().isEmpty(); }),
              Chain.end());
  const auto RectOf = [Window](QWidget* C) {
    return QRect(C->mapTo(Window, QPoint(0, 0)), C->size());
  };
  // Tab goes round: the walk starts at the control seen first (top, left).
  const auto First = std::min_element(Chain.begin(), Chain.end(), [&](QWidget* L, QWidget* R) {
    const QRect A = RectOf(L), B = RectOf(R);
    return std::pair(A.top(), A.left()) < std::pair(B.top(), B.left());
  });
  std::rotate(Chain.begin(), First, Chain.end());
  std::vector<std::string> Problems;
  for (std::size_t i = 1; i < Chain.size(); ++i) {
    const QRect A = RectOf(Chain[i - 1]), B = RectOf(Chain[i]);
    const bool SameColumn = B.left() <= A.right() && A.left() <= B.right();
    const bool SameRow = B.top() <= A.bottom() && A.top() <= B.bottom();
    if ((SameColumn && B.bottom() < A.top()) || (SameRow && B.right() < A.left()))
      Problems.push_back(Chain[i - 1]->objectName().toStdString() + " -> " +
                         Chain[i]->objectName().toStdString());
  }
  return Problems;
}
