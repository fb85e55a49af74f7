#pragma once
// TfmPrintOperations ("Операции"): feeding, the test run, the cut and the control ribbon.

#include "tesselbench/shell/PageEngine.h"

class TfmPrintOperations : public TEnginePage {
  Q_OBJECT
 public:
  explicit TfmPrintOperations(QWidget* Parent = nullptr);
};
