// The driver's table editor, offscreen: the cells of the chosen table in a
// grid, values kept across tables, a number field refusing text.

#include "tessel/ui/fmuTablesEditor.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QTableWidget>
#include <QTest>

#include "support/AccessKeys.h"

namespace {

void NeedApp() {
  if (QApplication::instance()) return;
  static int Argc = 1;
  static char Name[] = "test_tessel_ui";
  static char* Argv[] = {Name, nullptr};
  new QApplication(Argc, Argv);  // lives to the end
}

TTableCell Cell(int Table, int Row, int Field, bool IsText, const char* Value) {
  TTableCell C;
  C.Table = Table;
  C.Row = Row;
  C.Field = Field;
  C.TableName = QStringLiteral("T%1").arg(Table);
  C.FieldName = QStringLiteral("F%1").arg(Field);
  C.IsText = IsText;
  C.Value = QString::fromUtf8(Value);
  return C;
}

}  // namespace

TEST(TablesEditor, EditsAreKeptAcrossTablesAndNumbersTakeDigitsOnly) {
  NeedApp();
  std::vector<TTableCell> Cells = {Cell(1, 1, 1, false, "5"), Cell(1, 2, 1, false, "6"),
                                   Cell(2, 1, 1, false, "7"), Cell(2, 1, 2, true, "Кассир 1")};
  TfmTablesEditor Editor(Cells);
  ASSERT_EQ(Editor.Tables()->count(), 2);
  EXPECT_EQ(Editor.Tables()->itemText(1), "2. T2");
  EXPECT_EQ(Editor.Grid()->rowCount(), 2);
  Editor.Grid()->item(1, 0)->setText(QStringLiteral("60"));
  Editor.Tables()->setCurrentIndex(1);
  ASSERT_EQ(Editor.Grid()->columnCount(), 2);
  EXPECT_EQ(Editor.Grid()->horizontalHeaderItem(1)->text(), "F2");
  Editor.Grid()->item(0, 1)->setText(QStringLiteral("Иванов"));
  Editor.Grid()->item(0, 0)->setText(QStringLiteral("семь"));
  Editor.accept();
  EXPECT_EQ(Editor.result(), QDialog::Rejected);  // not accepted: the number is text
  EXPECT_FALSE(Editor.Error()->text().isEmpty());
  EXPECT_EQ(Cells[2].Value, "7");
  Editor.Grid()->item(0, 0)->setText(QStringLiteral("8"));
  Editor.accept();
  EXPECT_EQ(Editor.result(), QDialog::Accepted);
  EXPECT_EQ(Cells[1].Value, "60");
  EXPECT_EQ(Cells[2].Value, "8");
  EXPECT_EQ(Cells[3].Value, "Иванов");
}

// Alt and the table label's key chooses the table list, without a mouse.
TEST(TablesEditor, TheTableLabelsKeyFocusesTheList) {
  NeedApp();
  std::vector<TTableCell> Cells = {Cell(1, 1, 1, false, "5"), Cell(2, 1, 1, false, "7")};
  TfmTablesEditor Editor(Cells);
  Editor.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&Editor));
  Editor.Grid()->setFocus();
  EXPECT_EQ(AccessKeyProblems(&Editor), std::vector<std::string>());
  EXPECT_EQ(QApplication::focusWidget(), Editor.Tables());
}
