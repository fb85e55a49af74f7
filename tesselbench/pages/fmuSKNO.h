#pragma once
// TfmSKNO ("Беларусь (СКНО)"): registration with the control unit СКНО and
// its status, date and time and unique identifier.

#include "tesselbench/shell/PageEngine.h"

class TfmSKNO : public TEnginePage {
  Q_OBJECT
 public:
  explicit TfmSKNO(QWidget* Parent = nullptr);
};
