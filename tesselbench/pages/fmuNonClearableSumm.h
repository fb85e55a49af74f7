#pragma once
// TfmNonClearableSumm ("Необнуляемые суммы"): the FN's non-clearable totals,
// in short and by payment for each receipt type.

#include "tesselbench/shell/PageEngine.h"

class TfmNonClearableSumm : public TEnginePage {
  Q_OBJECT
 public:
  explicit TfmNonClearableSumm(QWidget* Parent = nullptr);
};
