#pragma once
// TfmPresenter ("Презентер"): the receipt presenter's output, screen and
// paper sensors.

#include "tesselbench/shell/PageEngine.h"

class TfmPresenter : public TEnginePage {
  Q_OBJECT
 public:
  explicit TfmPresenter(QWidget* Parent = nullptr);
};
