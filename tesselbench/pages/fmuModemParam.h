#pragma once
// TfmModemParam ("Модем"): the modem's parameters read and written one by
// one, or all readable ones listed.

#include "tesselbench/shell/PageEngine.h"

class TfmModemParam : public TEnginePage {
  Q_OBJECT
 public:
  explicit TfmModemParam(QWidget* Parent = nullptr);
};
