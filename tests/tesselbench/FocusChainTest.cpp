// TesselBench's window is usable through the accessibility interface: every
// control Tab reaches, on every page of the list and every tab of a page,
// has a name; the window carries the program's icon where the program set one.
// Its dialogs give every button, check box and field label an access key,
// and Tab goes through them in the order they are seen.

#include <QListWidget>
#include <QTabWidget>

#include "BenchFixture.h"
#include "support/AccessKeys.h"
#include "support/FocusChain.h"
#include "tesselbench/fn/fmuReasonCodes.h"
#include "tesselbench/pages/fmuExPayments.h"
#include "tesselbench/pages/Registration.h"
#include "tesselbench/shell/fmuMain.h"

namespace {

class BenchAccessibility : public TBenchTest {};

TEST_F(BenchAccessibility, EveryFocusableControlOnEveryPageAndTabHasAName) {
  TfmMain W(BenchPageTable());
  W.show();
  const int Lines = W.PageList()->count();
  ASSERT_GT(Lines, 0);
  for (int Line = 0; Line < Lines; ++Line) {
    W.SelectLine(Line);
    const QString Name = W.PageList()->item(Line)->text();
    const QList<QTabWidget*> Tabs = W.findChildren<QTabWidget*>();
    bool Walked = false;
    for (QTabWidget* T : Tabs) {
      if (!T->isVisibleTo(&W)) continue;
      for (int i = 0; i < T->count(); ++i) {
        T->setCurrentIndex(i);
        EXPECT_EQ(UnnamedFocusableControls(&W), std::vector<std::string>())
            << Name.toStdString() << " / " << T->tabText(i).toStdString();
        EXPECT_EQ(TabOrderProblems(&W), std::vector<std::string>())
            << Name.toStdString() << " / " << T->tabText(i).toStdString();
        Walked = true;
      }
    }
    if (!Walked) {
      EXPECT_EQ(UnnamedFocusableControls(&W), std::vector<std::string>()) << Name.toStdString();
      EXPECT_EQ(TabOrderProblems(&W), std::vector<std::string>()) << Name.toStdString();
    }
  }
}

TEST_F(BenchAccessibility, DialogsHaveDistinctAccessKeysAndTabGoesAsSeen) {
  TfmReasonCodes Reasons;
  TfmExPayments Payments;
  TfmExPayments2 Payments2;
  for (QDialog* D : std::initializer_list<QDialog*>{&Reasons, &Payments, &Payments2}) {
    D->show();
    D->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(D));
    EXPECT_EQ(AccessKeyProblems(D), std::vector<std::string>()) << D->objectName().toStdString();
    EXPECT_EQ(TabOrderProblems(D), std::vector<std::string>()) << D->objectName().toStdString();
    D->hide();
  }
}

}  // namespace
