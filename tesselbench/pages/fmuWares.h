#pragma once
// TfmWares ("Товары"): a ware of the KKT's ware base read, updated and
// removed, and its registers; TfmFiscalMemory ("ФП"): the fiscal memory's
// totals, last record, initialisation and check.

#include "tesselbench/shell/PageEngine.h"

class TfmWares : public TEnginePage {
  Q_OBJECT
 public:
  explicit TfmWares(QWidget* Parent = nullptr);
};

class TfmFiscalMemory : public TEnginePage {
  Q_OBJECT
 public:
  explicit TfmFiscalMemory(QWidget* Parent = nullptr);
};
