#pragma once
// Checks a shown window's access keys as a keyboard user meets them: every
// visible button with a caption and every visible label that names a field
// (its buddy) has a key unless every letter of its caption is some other
// item's key already, no two visible
// captions of the window (menu titles, tabs, buttons, buddy labels) share
// one, and Alt with a label's key, sent as a real key event, puts the focus
// on its field.

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMenuBar>
#include <QString>
#include <QTabWidget>
#include <QTest>
#include <QWidget>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "common/keys/Keyboard.h"

// Alt and a letter, sent with its text as a keyboard layout sends it (a
// Cyrillic letter has no key code of its own).
inline void PressAlt(QWidget* To, QChar Letter) {
  const auto Code = static_cast<Qt::Key>(Letter.toUpper().unicode());
  QTest::sendKeyEvent(QTest::Press, To, Code, QString(Letter), Qt::AltModifier);
  QTest::sendKeyEvent(QTest::Release, To, Code, QString(Letter), Qt::AltModifier);
}

// What is wrong with the access keys of the window's visible part; empty
// when nothing is.
inline std::vector<std::string> AccessKeyProblems(QWidget* Window) {
  std::vector<std::string> Problems;
  std::map<QChar, QString> Owner;
  const auto Claim = [&](const QString& Caption) {
    const QChar K = varkon::MnemonicOf(Caption);
    if (K.isNull()) return;
    const auto [It, New] = Owner.emplace(K, Caption);
    if (!New)
      Problems.push_back((Caption + QStringLiteral(" shares its key with ") + It->second)
                             .toStdString());
  };
  std::vector<QString> Keyed;  // captions that should carry a key
  const auto Shown = [Window](QWidget* W) { return W->isVisibleTo(Window); };
  for (QMenuBar* Bar : Window->findChildren<QMenuBar*>())
    for (QAction* A : Bar->actions()) Claim(A->text());
  for (QTabWidget* T : Window->findChildren<QTabWidget*>())
    if (Shown(T))
      for (int i = 0; i < T->count(); ++i) Claim(T->tabText(i));
  for (QAbstractButton* B : Window->findChildren<QAbstractButton*>()) {
    if (!Shown(B)) continue;
    if (!B->text().isEmpty()) Keyed.push_back(B->text());
    Claim(B->text());
  }
  std::vector<QLabel*> Labels;
  for (QLabel* L : Window->findChildren<QLabel*>()) {
    if (!L->buddy() || !Shown(L)) continue;
    Keyed.push_back(L->text());
    Claim(L->text());
    Labels.push_back(L);
  }
  // A caption goes without a key only when its letters are all taken.
  for (const QString& Caption : Keyed) {
    if (!varkon::MnemonicOf(Caption).isNull()) continue;
    const bool FreeLetter = std::any_of(Caption.begin(), Caption.end(), [&](QChar C) {
      return C.isLetterOrNumber() && !Owner.count(C.toLower());
    });
    if (FreeLetter) Problems.push_back((Caption + QStringLiteral(" has no key")).toStdString());
  }
  for (QLabel* L : Labels) {
    QWidget* Field = L->buddy();
    const QChar K = varkon::MnemonicOf(L->text());
    if (K.isNull() || !Field->isEnabled() || Field->focusPolicy() == Qt::NoFocus) continue;
    PressAlt(Window, K);
    QWidget* Focused = QApplication::focusWidget();
    if (Focused != Field && !(Focused && Field->isAncestorOf(Focused)) &&
        !(Field->focusProxy() && Focused == Field->focusProxy()))
      Problems.push_back((L->text() + QStringLiteral(": Alt+") + K +
                          QStringLiteral(" focuses ") +
                          (Focused ? Focused->objectName() : QStringLiteral("nothing")))
                             .toStdString());
  }
  return Problems;
}
