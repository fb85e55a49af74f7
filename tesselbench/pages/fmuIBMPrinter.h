#pragma once
// TfmIBMPrinter ("Принтер IBM"): the long and short status of an
// IBM-compatible printer.

#include "tesselbench/shell/PageEngine.h"

class TfmIBMPrinter : public TEnginePage {
  Q_OBJECT
 public:
  explicit TfmIBMPrinter(QWidget* Parent = nullptr);
};
