#pragma once
// TfmTadjikistan ("Таджикистан"): the Tajik variant's registration number.

#include "tesselbench/shell/PageEngine.h"

class TfmTadjikistan : public TEnginePage {
  Q_OBJECT
 public:
  explicit TfmTadjikistan(QWidget* Parent = nullptr);
};
