#pragma once
// TfmPrintAttribute ("Реквизиты"): one attribute, or attributes 0 ... 255 with a blank value.

#include "tesselbench/shell/PageEngine.h"

class TfmPrintAttribute : public TEnginePage {
  Q_OBJECT
 public:
  explicit TfmPrintAttribute(QWidget* Parent = nullptr);
};
