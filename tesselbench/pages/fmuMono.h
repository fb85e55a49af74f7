#pragma once
// TfmMono ("Моно"): a token for the Mono payment service.

#include "tesselbench/shell/PageEngine.h"

class TfmMono : public TEnginePage {
  Q_OBJECT
 public:
  explicit TfmMono(QWidget* Parent = nullptr);
};
