#pragma once
// The register pages: TfmTotalizers ("Регистры") reads one register,
// TfmCashTotalizer ("Денежные регистры") and TfmWorkTotalizer
// ("Операционные регистры") list them all into a memo, with "Прервать".

#include "tesselbench/shell/PageEngine.h"

class TfmTotalizers : public TEnginePage {
  Q_OBJECT
 public:
  explicit TfmTotalizers(QWidget* Parent = nullptr);
};

class TfmCashTotalizer : public TEnginePage {
  Q_OBJECT
 public:
  explicit TfmCashTotalizer(QWidget* Parent = nullptr);
};

class TfmWorkTotalizer : public TEnginePage {
  Q_OBJECT
 public:
  explicit TfmWorkTotalizer(QWidget* Parent = nullptr);
};
