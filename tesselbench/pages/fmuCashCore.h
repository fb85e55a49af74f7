#pragma once
// TfmCashCore ("CashCore"): the device's text for an error code.

#include "tesselbench/shell/PageEngine.h"

class TfmCashCore : public TEnginePage {
  Q_OBJECT
 public:
  explicit TfmCashCore(QWidget* Parent = nullptr);
};
