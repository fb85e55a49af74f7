#pragma once
// TfmPrintLine ("Линия"): a dot line from hexadecimal data, and a black line checked against the
// paper's width.

#include "tesselbench/shell/PageEngine.h"

class TfmPrintLine : public TEnginePage {
  Q_OBJECT
 public:
  explicit TfmPrintLine(QWidget* Parent = nullptr);
};
