/*
 * A dialog edits a caller's list of table cells in place, one table at a time. The constructor
 * puts the distinct table numbers into the combo in ascending order, and ShowTable lays the chosen
 * table's cells out as a grid of rows and fields. TakeValues copies the shown grid back into the
 * cells and refuses a number field that does not hold a non-negative integer. Changing the table
 * and pressing OK both call it first, and a refusal keeps the current table or keeps the dialog
 * open. RegisterTesselTablesDialog hands SetTablesDialog a function that runs the editor and
 * reports whether it was accepted.
 */
#include "tessel/ui/fmuTablesEditor.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <map>

#include "common/keys/Keyboard.h"
#include "common/text/Intl.h"

namespace {

QString Tr(const char* Text) {
  return QString::fromUtf8(_(Text));
}

}  // namespace

// FCells refers to the caller's vector, which must outlive the dialog; values taken when the table
// is switched are already in it before OK or Cancel is pressed.
TfmTablesEditor::TfmTablesEditor(std::vector<TTableCell>& Cells, QWidget* Parent)
    : QDialog(Parent), FCells(Cells) {
  setObjectName(QStringLiteral("fmTablesEditor"));
  setWindowTitle(Tr(N_("Таблицы")));
  auto* Layout = new QVBoxLayout(this);
  auto* Label = new QLabel(Tr(N_("&Таблица:")), this);
  FTables = new QComboBox(this);
  FTables->setObjectName(QStringLiteral("cbTable"));
  Label->setBuddy(FTables);
  // The map drops repeated table numbers, keeps the first name seen for each and sorts them, so
  // FNumbers[i] is the table of combo entry i: cells of tables 3, 1 and 3 give entries 1 and 3.
  std::map<int, QString> Names;
  for (const TTableCell& C : FCells) Names.emplace(C.Table, C.TableName);
  for (const auto& [Number, Name] : Names) {
    FNumbers.push_back(Number);
    FTables->addItem(QStringLiteral("%1. %2").arg(Number).arg(Name));
  }
  FGrid = new QTableWidget(this);
  FGrid->setObjectName(QStringLiteral("grdTable"));
  FGrid->setAccessibleName(Tr(N_("Значения полей")));
  Layout->addWidget(Label);
  Layout->addWidget(FTables);
  Layout->addWidget(FGrid);
  // Why a value was refused, read out by screen readers as it changes.
  FError = new QLabel(this);
  FError->setObjectName(QStringLiteral("lblError"));
  FError->setAccessibleName(Tr(N_("Ошибка")));
  Layout->addWidget(FError);
  auto* Buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  Buttons->button(QDialogButtonBox::Ok)->setDefault(true);
  connect(Buttons, &QDialogButtonBox::accepted, this, &TfmTablesEditor::accept);
  connect(Buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  Layout->addWidget(Buttons);
  varkon::AddMnemonicsInside(this);
  connect(FTables, &QComboBox::currentIndexChanged, this, [this](int Index) {
    // The values typed so far stay when another table is chosen.
    if (!TakeValues()) {
      // Blocking the combo's signals stops the restored index from running this handler again.
      const QSignalBlocker Block(FTables);
      FTables->setCurrentIndex(FShown);
      return;
    }
    ShowTable(Index);
  });
  // With no cells the index is -1 and the grid stays empty.
  ShowTable(FTables->currentIndex());
  resize(640, 420);
}

void TfmTablesEditor::ShowTable(int Index) {
  // Recorded even for an invalid index, so TakeValues then takes nothing.
  FShown = Index;
  FGrid->clear();
  if (Index < 0 || Index >= static_cast<int>(FNumbers.size())) return;
  const int Table = FNumbers[static_cast<std::size_t>(Index)];
  int Rows = 0, Fields = 0;
  std::map<int, QString> FieldNames;
  for (const TTableCell& C : FCells) {
    if (C.Table != Table) continue;
    // The grid's size is the highest row and field number of the table, both counted from 1: cells
    // up to row 3 and field 2 make a 3 by 2 grid, and gaps stay empty.
    Rows = std::max(Rows, C.Row);
    Fields = std::max(Fields, C.Field);
    FieldNames.emplace(C.Field, C.FieldName);
  }
  FGrid->setRowCount(Rows);
  FGrid->setColumnCount(Fields);
  QStringList Titles;
  // A field number that no cell has gets an empty title, since operator[] inserts one.
  for (int F = 1; F <= Fields; ++F) Titles << FieldNames[F];
  FGrid->setHorizontalHeaderLabels(Titles);
  for (const TTableCell& C : FCells) {
    if (C.Table == Table) FGrid->setItem(C.Row - 1, C.Field - 1, new QTableWidgetItem(C.Value));
  }
  FGrid->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
}

bool TfmTablesEditor::TakeValues() {
  if (FShown < 0 || FShown >= static_cast<int>(FNumbers.size())) return true;
  const int Table = FNumbers[static_cast<std::size_t>(FShown)];
  for (TTableCell& C : FCells) {
    if (C.Table != Table) continue;
    const QTableWidgetItem* Item = FGrid->item(C.Row - 1, C.Field - 1);
    // A cell whose grid item is missing keeps its old value.
    if (!Item) continue;
    const QString Text = Item->text();
    if (!C.IsText) {
      bool Ok = false;
      // The text is trimmed and must be a non-negative integer: " 42 " is stored as "42", while
      // "-5" or "4x" is refused.
      const qlonglong Value = Text.trimmed().toLongLong(&Ok);
      if (!Ok || Value < 0) {
        FGrid->setCurrentCell(C.Row - 1, C.Field - 1);
        FGrid->setFocus();
        FError->setText(Tr(N_("Поле \"%1\" ряда %2 принимает только число"))
                            .arg(C.FieldName)
                            .arg(C.Row));
        return false;
      }
      C.Value = QString::number(Value);
      continue;
    }
    // Text fields are stored as typed, without trimming.
    C.Value = Text;
  }
  // Clears the message left by an earlier refusal.
  FError->clear();
  return true;
}

void TfmTablesEditor::accept() {
  // OK closes the dialog only after every value of the shown table is taken.
  if (TakeValues()) QDialog::accept();
}

void RegisterTesselTablesDialog() {
  SetTablesDialog([](std::vector<TTableCell>& Cells) {
    TfmTablesEditor Editor(Cells);
    // Only OK reports true.
    return Editor.exec() == QDialog::Accepted;
  });
}
