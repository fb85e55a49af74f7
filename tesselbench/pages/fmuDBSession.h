#pragma once
// TfmDBSession ("Контрольная лента"): a shift's documents of the receipt
// database printed one after the other, or their receipt totals listed.

#include "tesselbench/shell/PageEngine.h"

class TfmDBSession : public TEnginePage {
  Q_OBJECT
 public:
  explicit TfmDBSession(QWidget* Parent = nullptr);
};
