#pragma once
// TfmPDF417 ("PDF417"): a PDF417 barcode of a data file's bytes printed by
// the printer, and a separate paper cut.

#include <QByteArray>
#include <optional>

#include "tesselbench/shell/PageEngine.h"

class TfmPDF417 : public TEnginePage {
  Q_OBJECT
 public:
  explicit TfmPDF417(QWidget* Parent = nullptr);

  // The data file's bytes; none before a file was opened.
  std::optional<QByteArray> Data;
};
