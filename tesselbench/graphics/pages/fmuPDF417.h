#pragma once
// TfmPDF417 ("PDF417"): a PDF417 barcode of a data file's bytes printed by
// the printer, and a separate paper cut.

#include "tesselbench/graphics/pages/BarcodeFilePage.h"

class TfmPDF417 : public TBarcodeFilePage {
  Q_OBJECT
 public:
  explicit TfmPDF417(QWidget* Parent = nullptr);
};
