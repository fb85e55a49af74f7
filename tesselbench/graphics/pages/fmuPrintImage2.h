#pragma once
// TfmPrintImage2 ("Изображение из файла"): the driver loads a bitmap file by
// name into the device's graphics memory, and the loaded lines are printed.

#include "tesselbench/shell/PageEngine.h"

class TfmPrintImage2 : public TEnginePage {
  Q_OBJECT
 public:
  explicit TfmPrintImage2(QWidget* Parent = nullptr);
};
