#pragma once
// TfmDateTime ("Дата и время"): sets the KKT's clock from pickers or from the
// computer's clock.

#include "tesselbench/shell/PageEngine.h"

class TfmDateTime : public TEnginePage {
  Q_OBJECT
 public:
  explicit TfmDateTime(QWidget* Parent = nullptr);
};
