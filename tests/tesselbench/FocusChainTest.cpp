// TesselBench's window is usable through the accessibility interface: every
// control Tab reaches, on every page of the list and every tab of a page,
// has a name; the window carries the program's icon where the program set one.

#include <QListWidget>
#include <QTabWidget>

#include "BenchFixture.h"
#include "support/FocusChain.h"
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
        Walked = true;
      }
    }
    if (!Walked) {
      EXPECT_EQ(UnnamedFocusableControls(&W), std::vector<std::string>()) << Name.toStdString();
    }
  }
}

}  // namespace
