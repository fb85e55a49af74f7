// The engine's parameter grid kind on a small model of its own: rows shown
// from the model, edits by keyboard reaching the model as one event per cell
// (a pick row by its code), headings that take no edit, the label as the
// grid's buddy and accessible name, Tab leaving the grid.
#include <gtest/gtest.h>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include "BenchFixture.h"
#include "TestPage.h"
#include "tesselbench/shell/EngineGrid.h"

namespace {

// The delegate commits and closes an editor queued: let it, and let the
// closed editor go.
void Settle() {
  QCoreApplication::processEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

class TThreeRows : public TGridModel {
 public:
  QString Text = QStringLiteral("5");
  int Code = 1;
  QStringList Events;  // "row=value" per edit taken

  int RowCount() const override { return 3; }
  TRowKind Kind(int Row) const override {
    return Row == 0 ? TRowKind::Separator : Row == 1 ? TRowKind::Plain : TRowKind::Pick;
  }
  QString Key(int Row) const override {
    return Row == 0 ? QStringLiteral("Основные") : Row == 1 ? QStringLiteral("Копии")
                                                             : QStringLiteral("Тип");
  }
  QString Value(int Row) const override {
    if (Row == 1) return Text;
    if (Row == 2) return Code == 1 ? QStringLiteral("Покупка") : QStringLiteral("Продажа");
    return {};
  }
  std::vector<TPick> Picks(int) const override {
    return {{0, QStringLiteral("Продажа")}, {1, QStringLiteral("Покупка")}};
  }
  int PickCode(int) const override { return Code; }
  bool EditText(int Row, const QString& T) override {
    if (Row != 1 || T.isEmpty()) return false;  // an empty text is refused
    Text = T;
    Events << QStringLiteral("%1=%2").arg(Row).arg(T);
    return true;
  }
  bool EditCode(int Row, int C) override {
    Code = C;
    Events << QStringLiteral("%1=#%2").arg(Row).arg(C);
    return true;
  }
};

using EngineGrid = TBenchTest;

// Types Text into the value cell of Row by keyboard (F2, the editor, Enter).
void TypeInto(QTableWidget& Grid, int Row, const QString& Text) {
  Grid.setCurrentCell(Row, 1);
  QTest::keyClick(&Grid, Qt::Key_F2);
  auto* Editor = Grid.findChild<QLineEdit*>();
  ASSERT_NE(Editor, nullptr);
  Editor->selectAll();
  QTest::keyClick(Editor, Qt::Key_Delete);
  QTest::keyClicks(Editor, Text);
  QTest::keyClick(Editor, Qt::Key_Return);
  Settle();
}

}  // namespace

TEST_F(EngineGrid, RowsAndKeyboardEditsGoThroughTheModel) {
  auto Model = std::make_shared<TThreeRows>();
  TPageSpec Spec = TestPageSpec(
      {ParamGridField({.Name = "vleParams", .Caption = "Параметры:", .Model = Model}),
       EditField({.Name = "edtAfter", .Caption = "После:"})},
      {});
  QStringList Changes;
  Spec.OnUserChange = [&](TEnginePage&, const QString& Name) { Changes << Name; };
  TEnginePage Page(std::move(Spec));
  Page.show();
  auto* Grid = qobject_cast<QTableWidget*>(Page.Control(QStringLiteral("vleParams")));
  ASSERT_NE(Grid, nullptr);

  // Rows as the model gives them; the label is the buddy and the name.
  ASSERT_EQ(Grid->rowCount(), 3);
  EXPECT_EQ(Grid->item(1, 0)->text(), QStringLiteral("Копии"));
  EXPECT_EQ(Grid->item(2, 1)->text(), QStringLiteral("Покупка"));
  EXPECT_EQ(Page.Label(QStringLiteral("vleParams"))->buddy(), Grid);
  EXPECT_EQ(Grid->accessibleName(), QStringLiteral("Параметры:"));
  EXPECT_FALSE(Grid->item(0, 1)->flags().testFlag(Qt::ItemIsEditable));
  EXPECT_FALSE(Grid->item(1, 0)->flags().testFlag(Qt::ItemIsEditable));

  // A plain row: typed, taken by the model, one user change of the grid.
  TypeInto(*Grid, 1, QStringLiteral("7"));
  EXPECT_EQ(Model->Text, QStringLiteral("7"));
  // A text the model refuses: the cell shows the model's value again, no event.
  TypeInto(*Grid, 1, QString());
  EXPECT_EQ(Grid->item(1, 1)->text(), QStringLiteral("7"));

  // A pick row: Enter opens the list of names, the code reaches the model.
  Grid->setCurrentCell(2, 1);
  QTest::keyClick(Grid, Qt::Key_Return);
  auto* Box = Grid->findChild<QComboBox*>();
  ASSERT_NE(Box, nullptr);
  EXPECT_EQ(Box->currentData().toInt(), 1);
  EXPECT_EQ(Box->accessibleName(), QStringLiteral("Тип"));
  Box->setCurrentIndex(Box->findData(0));
  QTest::keyClick(Box, Qt::Key_Return);
  Settle();
  EXPECT_EQ(Model->Code, 0);
  EXPECT_EQ(Grid->item(2, 1)->text(), QStringLiteral("Продажа"));
  EXPECT_EQ(Model->Events, QStringList({QStringLiteral("1=7"), QStringLiteral("2=#0")}));
  EXPECT_EQ(Changes, QStringList({QStringLiteral("vleParams"), QStringLiteral("vleParams")}));

  // A heading takes no edit.
  Grid->setCurrentCell(0, 1);
  QTest::keyClick(Grid, Qt::Key_F2);
  EXPECT_EQ(Grid->findChild<QLineEdit*>(), nullptr);

  // A change by code shows after ShowGridModel; the cursor stays on values.
  Model->Text = QStringLiteral("9");
  ShowGridModel(Page, QStringLiteral("vleParams"));
  EXPECT_EQ(Grid->item(1, 1)->text(), QStringLiteral("9"));
  Grid->setCurrentCell(1, 0);
  EXPECT_EQ(Grid->currentColumn(), 1);
}
