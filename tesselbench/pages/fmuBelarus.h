#pragma once
// TfmBelarus ("Беларусь"): long serial and registration numbers and the
// fiscalization with a long registration number.

#include "tesselbench/shell/PageEngine.h"

class TfmBelarus : public TEnginePage {
  Q_OBJECT
 public:
  explicit TfmBelarus(QWidget* Parent = nullptr);
};
