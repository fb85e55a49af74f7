#pragma once
// The dialog "Выберите диапазон документов": the first and the last number
// of the documents to read, both within 1..the last document of the FN. The
// first is never moved above the last nor the last below the first: such a
// change is refused and the field keeps its value.

#include <QSpinBox>

#include "tesselbench/shell/Page.h"

class TfmSelectFNDocumentRange : public TBaseForm {
  Q_OBJECT
 public:
  TfmSelectFNDocumentRange(int Available, QWidget* Parent = nullptr);

  QSpinBox* First() const { return FFirst; }
  QSpinBox* Last() const { return FLast; }

 private:
  QSpinBox* FFirst;
  QSpinBox* FLast;
  int FFirstValue = 1;
  int FLastValue = 1;
};

// Shows the dialog for an FN holding Available documents (at least 1), preset
// to 1..Available; true when it closed with OK, First and Last the chosen
// numbers (they are set after Cancel too).
bool QuerySelectFNDocumentRange(QWidget* Parent, int Available, int& First, int& Last);
