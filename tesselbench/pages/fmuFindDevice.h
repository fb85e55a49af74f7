#pragma once
// TfmFindDevice ("Поиск устройства"): the driver's device search and what it
// found.

#include "tesselbench/shell/PageEngine.h"

class TfmFindDevice : public TEnginePage {
  Q_OBJECT
 public:
  explicit TfmFindDevice(QWidget* Parent = nullptr);
};
