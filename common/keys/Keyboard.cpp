#include "common/keys/Keyboard.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QAction>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTabWidget>
#include <QVariant>
#include <QWidget>

#include <functional>

namespace varkon {

QChar MnemonicOf(const QString& Caption) {
  for (qsizetype i = 0; i + 1 < Caption.size(); ++i) {
    if (Caption[i] != u'&') continue;
    if (Caption[i + 1] == u'&') {
      ++i;
      continue;
    }
    return Caption[i + 1].toLower();
  }
  return {};
}

QString WithMnemonic(const QString& Caption, QSet<QChar>& Used) {
  const QChar Own = MnemonicOf(Caption);
  if (!Own.isNull()) {
    Used.insert(Own);
    return Caption;
  }
  for (qsizetype i = 0; i < Caption.size(); ++i) {
    const QChar C = Caption[i];
    if (!C.isLetterOrNumber() || Used.contains(C.toLower())) continue;
    Used.insert(C.toLower());
    QString Result = Caption;
    Result.insert(i, u'&');
    return Result;
  }
  return Caption;
}

namespace {

// Two passes: the captions with their own key claim it first, so that an
// earlier item does not take a letter a later one was given.
void Assign(qsizetype Count, const std::function<QString(qsizetype)>& Get,
            const std::function<void(qsizetype, const QString&)>& Set) {
  QSet<QChar> Used;
  for (qsizetype i = 0; i < Count; ++i) {
    const QChar Own = MnemonicOf(Get(i));
    if (!Own.isNull()) Used.insert(Own);
  }
  for (qsizetype i = 0; i < Count; ++i) {
    const QString Caption = Get(i);
    if (Caption.isEmpty() || !MnemonicOf(Caption).isNull()) continue;
    Set(i, WithMnemonic(Caption, Used));
  }
}

}  // namespace

void AddMnemonics(QMenu* Menu) {
  QList<QAction*> Items;
  for (QAction* A : Menu->actions())
    if (!A->isSeparator()) Items.append(A);
  Assign(
      Items.size(), [&](qsizetype i) { return Items[i]->text(); },
      [&](qsizetype i, const QString& T) { Items[i]->setText(T); });
}

void AddMnemonics(QMenuBar* Bar) {
  QList<QMenu*> Menus;
  for (QAction* A : Bar->actions())
    if (A->menu()) Menus.append(A->menu());
  Assign(
      Menus.size(), [&](qsizetype i) { return Menus[i]->title(); },
      [&](qsizetype i, const QString& T) { Menus[i]->setTitle(T); });
  for (QMenu* M : Menus) AddMnemonics(M);
}

void AddMnemonics(const QList<QAbstractButton*>& Buttons) {
  Assign(
      Buttons.size(), [&](qsizetype i) { return Buttons[i]->text(); },
      [&](qsizetype i, const QString& T) { Buttons[i]->setText(T); });
}

void AddMnemonics(QTabWidget* Tabs) {
  Assign(
      Tabs->count(), [&](qsizetype i) { return Tabs->tabText(static_cast<int>(i)); },
      [&](qsizetype i, const QString& T) { Tabs->setTabText(static_cast<int>(i), T); });
}

void AddMnemonicsTo(const QList<TKeyedItem>& Items, QSet<QChar> Reserved) {
  QList<TKeyedItem> Shown;
  for (const TKeyedItem& I : Items)
    if (I.Widget && !I.Caption.isEmpty()) Shown.append(I);
  // Captions with their own key claim it first, as in a row of buttons.
  QSet<QChar>& Used = Reserved;
  for (const TKeyedItem& I : Shown) {
    const QChar Own = MnemonicOf(I.Caption);
    if (!Own.isNull()) Used.insert(Own);
  }
  for (const TKeyedItem& I : Shown) {
    const QString Text = MnemonicOf(I.Caption).isNull() ? WithMnemonic(I.Caption, Used) : I.Caption;
    if (auto* B = qobject_cast<QAbstractButton*>(I.Widget))
      B->setText(Text);
    else if (auto* L = qobject_cast<QLabel*>(I.Widget))
      L->setText(Text);
  }
}

QSet<QChar> MnemonicsAround(QWidget* Inside) {
  QSet<QChar> Keys;
  QWidget* Window = Inside->window();
  if (Window == Inside) return Keys;
  const auto Add = [&](const QString& Caption) {
    const QChar K = MnemonicOf(Caption);
    if (!K.isNull()) Keys.insert(K);
  };
  const auto Outside = [&](QWidget* W) {
    return W != Inside && !Inside->isAncestorOf(W) && W->isVisibleTo(Window);
  };
  for (QMenuBar* Bar : Window->findChildren<QMenuBar*>())
    for (QAction* A : Bar->actions()) Add(A->text());
  for (QAbstractButton* B : Window->findChildren<QAbstractButton*>())
    if (Outside(B)) Add(B->text());
  for (QLabel* L : Window->findChildren<QLabel*>())
    if (L->buddy() && Outside(L)) Add(L->text());
  for (QTabWidget* T : Window->findChildren<QTabWidget*>())
    if (Outside(T))
      for (int i = 0; i < T->count(); ++i) Add(T->tabText(i));
  return Keys;
}

namespace {

// A button's or label's caption as the program set it, and its text as
// keyed here: a text that is still the keyed one stands for the caption
// remembered, any other text is the program's own (new) caption.
constexpr const char* kCaption = "varkonCaption";
constexpr const char* kKeyed = "varkonKeyed";

QString TextOf(QWidget* W) {
  if (auto* B = qobject_cast<QAbstractButton*>(W)) return B->text();
  return static_cast<QLabel*>(W)->text();
}

QString CaptionOf(QWidget* W) {
  const QString Text = TextOf(W);
  const QVariant Keyed = W->property(kKeyed);
  if (Keyed.isValid() && Keyed.toString() == Text) return W->property(kCaption).toString();
  W->setProperty(kCaption, Text);
  return Text;
}

}  // namespace

void AddMnemonicsInside(QWidget* Inside) {
  QSet<QChar> Reserved = MnemonicsAround(Inside);
  for (QTabWidget* T : Inside->findChildren<QTabWidget*>())
    for (int i = 0; i < T->count(); ++i)
      if (const QChar K = MnemonicOf(T->tabText(i)); !K.isNull()) Reserved.insert(K);
  // Push buttons first, then check and radio buttons, then the labels.
  QList<TKeyedItem> Buttons, Boxes, Labels;
  for (QAbstractButton* B : Inside->findChildren<QAbstractButton*>()) {
    const QString Caption = CaptionOf(B);
    if (Caption.isEmpty()) continue;
    (B->isCheckable() && !qobject_cast<QPushButton*>(B) ? Boxes : Buttons).append({B, Caption});
  }
  for (QLabel* L : Inside->findChildren<QLabel*>())
    if (L->buddy() && L->textFormat() != Qt::RichText) Labels.append({L, CaptionOf(L)});
  const QList<TKeyedItem> Items = Buttons + Boxes + Labels;
  AddMnemonicsTo(Items, Reserved);
  for (const TKeyedItem& I : Items) I.Widget->setProperty(kKeyed, TextOf(I.Widget));
}

namespace {

constexpr const char* kWindowRole = "varkonWindowRole";

// Asked for every class of an object, its own first: only a marked window,
// and only for its own class, gets the window's interface; every other
// object goes on to Qt's own.
QAccessibleInterface* WindowFactory(const QString& ClassName, QObject* Object) {
  auto* W = qobject_cast<QWidget*>(Object);
  if (!W || !W->isWindow() || !W->property(kWindowRole).toBool() ||
      ClassName != QLatin1String(W->metaObject()->className()))
    return nullptr;
  return new QAccessibleWidget(W, QAccessible::Window);
}

}  // namespace

void ReportAsWindow(QWidget* Window) {
  static const bool Installed = [] {
    QAccessible::installFactory(WindowFactory);
    return true;
  }();
  (void)Installed;
  Window->setProperty(kWindowRole, true);
  // An interface made before the mark is dropped, so the next one is the window's.
  if (QAccessibleInterface* A = QAccessible::queryAccessibleInterface(Window);
      A && A->role() != QAccessible::Window)
    QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(A));
}

QAction* AddQuitKeys(QWidget* Window) {
  auto* Quit = new QAction(Window);
  Quit->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Q), QKeySequence(Qt::ALT | Qt::Key_F4)});
  Quit->setShortcutContext(Qt::WindowShortcut);
  Window->addAction(Quit);
  QObject::connect(Quit, &QAction::triggered, Window, &QWidget::close);
  return Quit;
}

}  // namespace varkon
