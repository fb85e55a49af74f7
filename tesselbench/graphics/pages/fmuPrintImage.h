#pragma once
// TfmPrintImage ("Изображение"): a picture converted to black and white on
// the page, loaded row by row into the device's graphics memory in one of its
// loading modes, and a range of loaded lines printed.

#include "tesselbench/shell/PageEngine.h"

class TfmPrintImage : public TEnginePage {
  Q_OBJECT
 public:
  explicit TfmPrintImage(QWidget* Parent = nullptr);
};
