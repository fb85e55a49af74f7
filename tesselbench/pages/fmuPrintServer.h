#pragma once
// TfmPrintServer ("Сервер печати"): the remote KKT server, its port lock, and
// the driver object itself.

#include "tesselbench/shell/PageEngine.h"

class TfmPrintServer : public TEnginePage {
  Q_OBJECT
 public:
  explicit TfmPrintServer(QWidget* Parent = nullptr);
};
