#pragma once
// TfmPrintBarcodePrinter ("Штрихкод 2"): barcodes the printer draws itself,
// one or every symbology of its table in turn.

#include "tesselbench/shell/PageEngine.h"

class TfmPrintBarcodePrinter : public TEnginePage {
  Q_OBJECT
 public:
  explicit TfmPrintBarcodePrinter(QWidget* Parent = nullptr);
};
