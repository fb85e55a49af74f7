#pragma once
// TfmExtendedService ("Расширенное"): raw service commands and settings of
// the service table.

#include "tesselbench/shell/PageEngine.h"

class TfmExtendedService : public TEnginePage {
  Q_OBJECT
 public:
  explicit TfmExtendedService(QWidget* Parent = nullptr);
};
