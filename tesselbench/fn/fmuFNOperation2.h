#pragma once
// The page "Чек коррекции (ФФД 1.05)": correction receipts, the old single
// sum form and the FFD 1.05 form with all its sums, with or without the
// document the correction is based on.

#include "tesselbench/shell/PageEngine.h"

TPageSpec FNOperation2Spec();

class TfmFNOperation2 : public TEnginePage {
  Q_OBJECT
 public:
  explicit TfmFNOperation2(QWidget* Parent = nullptr) : TEnginePage(FNOperation2Spec(), Parent) {}
};
