#pragma once
// TfmReports ("Отчеты"): the reports the KKT prints, opening the shift and
// the settlement state report.

#include "tesselbench/shell/PageEngine.h"

class TfmReports : public TEnginePage {
  Q_OBJECT
 public:
  explicit TfmReports(QWidget* Parent = nullptr);
};
