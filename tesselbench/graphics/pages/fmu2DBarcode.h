#pragma once
// Tfm2DBarcode ("2D штрихкод"): a 2D barcode printed from a text, or from a
// data file uploaded to the device in blocks.

#include "tesselbench/graphics/pages/BarcodeFilePage.h"

class Tfm2DBarcode : public TBarcodeFilePage {
  Q_OBJECT
 public:
  explicit Tfm2DBarcode(QWidget* Parent = nullptr);
};
