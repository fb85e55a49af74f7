// Kestrel's window is usable through the accessibility interface: every
// control Tab reaches on every page has a name, the window is named by the
// step it shows, and a list row selected as an assistive tool selects it
// counts as the page's choice.

#include <QAccessible>
#include <QListWidget>
#include <QPushButton>

#include "WizardFixture.h"
#include "support/FocusChain.h"

namespace {

class KestrelAccessibility : public WizardFixture {};

TEST_F(KestrelAccessibility, EveryFocusableControlOnEveryPageHasAName) {
  const QList<TParamPage*> Pages = FMain->findChildren<TParamPage*>();
  ASSERT_GT(Pages.size(), 5);
  for (TParamPage* Shown : Pages) {
    for (TParamPage* P : Pages) P->setVisible(P == Shown);
    EXPECT_EQ(UnnamedFocusableControls(FMain.get()), std::vector<std::string>())
        << Shown->metaObject()->className();
    EXPECT_EQ(TabOrderProblems(FMain.get()), std::vector<std::string>())
        << Shown->metaObject()->className();
  }
  // The icon-only buttons.
  EXPECT_EQ(FMain->findChild<QPushButton*>(QStringLiteral("btnHome"))->accessibleName(),
            QStringLiteral("Вернуться в начало"));
  EXPECT_EQ(FMain->findChild<QPushButton*>(QStringLiteral("btnMenu"))->accessibleName(),
            QStringLiteral("Настройки драйвера"));
}

TEST_F(KestrelAccessibility, TheWindowIsNamedByThePageAndAListRowSelectedCountsAsAClick) {
  ASSERT_TRUE(WaitFor([&] {
    return Controller().CurrentPage && Controller().CurrentPage->Caption() ==
                                           FMain->accessibleName();
  }));
  // A window (a frame through AT-SPI) named by its page, not a filler.
  QAccessibleInterface* Window = QAccessible::queryAccessibleInterface(FMain.get());
  ASSERT_NE(Window, nullptr);
  EXPECT_EQ(Window->role(), QAccessible::Window);
  EXPECT_EQ(Window->text(QAccessible::Name), FMain->accessibleName());
  TParamPage* PortType = Page("TfmSelectPortType");
  ASSERT_NE(PortType, nullptr);
  auto* List = PortType->findChild<QListWidget*>(QStringLiteral("lbPortType"));
  ASSERT_NE(List, nullptr);
  EXPECT_EQ(List->accessibleName(), PortType->Caption());
  List->setCurrentRow(0);
  // What AT-SPI's Selection.selectChild does: the selection alone changes.
  List->selectionModel()->select(List->model()->index(1, 0),
                                 QItemSelectionModel::ClearAndSelect);
  EXPECT_EQ(List->currentRow(), 1);
}

}  // namespace
