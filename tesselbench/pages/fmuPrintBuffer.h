#pragma once
// TfmPrintBuffer ("Буфер"): the device's print buffer read back line by line, and cleared.

#include "tesselbench/shell/PageEngine.h"

class TfmPrintBuffer : public TEnginePage {
  Q_OBJECT
 public:
  explicit TfmPrintBuffer(QWidget* Parent = nullptr);
};
