#pragma once
// TfmPrintBarcode ("Штрихкод"): a linear or 2D barcode printed as a dot line
// or as graphics, an EAN-13 barcode, and the printer's width test.

#include "tesselbench/shell/PageEngine.h"

class TfmPrintBarcode : public TEnginePage {
  Q_OBJECT
 public:
  explicit TfmPrintBarcode(QWidget* Parent = nullptr);
};
