#pragma once
// The stand-in driver's table editor behind ShowTablesDlg: the device
// tables the driver read, one table at a time as a grid of rows and fields;
// the user changes values and confirms, and the driver writes the changed
// ones. Number fields take digits only.

#include <QDialog>
#include <vector>

#include "tessel/Tessel.h"

class QComboBox;
class QLabel;
class QTableWidget;

class TfmTablesEditor : public QDialog {
  Q_OBJECT
 public:
  explicit TfmTablesEditor(std::vector<TTableCell>& Cells, QWidget* Parent = nullptr);
  QComboBox* Tables() const { return FTables; }
  QTableWidget* Grid() const { return FGrid; }
  QLabel* Error() const { return FError; }
  // The grid's values back into the cells; false (and the cell selected)
  // for a number field whose text is not a number.
  bool TakeValues();
  void accept() override;

 private:
  void ShowTable(int Index);

  std::vector<TTableCell>& FCells;
  std::vector<int> FNumbers;  // the table number of each list entry
  QComboBox* FTables = nullptr;
  QTableWidget* FGrid = nullptr;
  QLabel* FError = nullptr;
  int FShown = -1;
};

// Makes the editor the dialog of ShowTablesDlg (the GUI programs, at start).
void RegisterTesselTablesDialog();
