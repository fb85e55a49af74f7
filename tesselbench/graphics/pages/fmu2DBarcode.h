#pragma once
// Tfm2DBarcode ("2D штрихкод"): a 2D barcode printed from a text, or from a
// data file uploaded to the device in blocks.

#include <QByteArray>
#include <optional>

#include "tesselbench/shell/PageEngine.h"

class Tfm2DBarcode : public TEnginePage {
  Q_OBJECT
 public:
  explicit Tfm2DBarcode(QWidget* Parent = nullptr);

  // The data file's bytes; none before a file was opened.
  std::optional<QByteArray> Data;
};
