#pragma once
// Keyboard use of the windows: access keys ("mnemonics") added to the shown
// captions of menus and buttons, and the quit and cancel keys of a window.
//
// The captions are message ids and stay as they are; the access key is put
// into the translated text when it is shown: before its first letter that no
// other item of the same menu or button row uses yet. A caption that already
// carries an access key keeps it.

#include <QChar>
#include <QList>
#include <QSet>
#include <QString>

class QAbstractButton;
class QAction;
class QMenu;
class QMenuBar;
class QTabWidget;
class QWidget;

namespace varkon {

// The access key of a caption ("&Выход" -> 'в', lower case), or a null
// QChar when it has none ("&&" is a plain ampersand).
QChar MnemonicOf(const QString& Caption);

// Caption with an access key: kept when it has one (its key is added to
// Used), else '&' before the first letter not in Used (which then gains it).
// Unchanged when every letter is taken.
QString WithMnemonic(const QString& Caption, QSet<QChar>& Used);

// Gives every item of the menu (not separators) an access key, distinct
// within the menu; items that have one keep it and are served first.
void AddMnemonics(QMenu* Menu);
// The menu bar's menus' titles, and the items of each menu.
void AddMnemonics(QMenuBar* Bar);
// A row of buttons, distinct within the row.
void AddMnemonics(const QList<QAbstractButton*>& Buttons);
// The tabs' captions.
void AddMnemonics(QTabWidget* Tabs);

// One page or panel: its buttons (check boxes too) and the labels that
// have a buddy, each shown with Caption (the translated text without an
// engine-given key), with access keys distinct across all of them and from
// Reserved. Items come in their order of preference; a caption with its
// own key keeps it. Alt and a label's key focuses its buddy.
struct TKeyedItem {
  QWidget* Widget;  // a QAbstractButton or a QLabel
  QString Caption;
};
void AddMnemonicsTo(const QList<TKeyedItem>& Items, QSet<QChar> Reserved = {});
// The access keys the window of Inside uses outside Inside: the menu bar's
// titles, the tabs, the buttons and the buddy labels shown beside it.
QSet<QChar> MnemonicsAround(QWidget* Inside);

// Every captioned button inside Inside (push buttons first, then check
// and radio buttons) and every label that has a buddy (its field) gets an
// access key: distinct from each other, from the keys of the tabs inside
// Inside and from MnemonicsAround(Inside). Alt and a label's key focuses its
// field. Each is keyed by its caption as set by the program (a key given
// here is not taken for its own; a key the program wrote is kept), so
// calling again after a caption changed, or when a page is shown, assigns
// the keys afresh.
void AddMnemonicsInside(QWidget* Inside);

// A top-level window made of a plain QWidget reports itself to assistive
// technology as a frame (a window, its name the window title), as a main
// window does, instead of as a filler.
void ReportAsWindow(QWidget* Window);

// Ctrl+Q and Alt+F4 close the window (whose close event decides what
// closing means); returns the action that carries them.
QAction* AddQuitKeys(QWidget* Window);

}  // namespace varkon
