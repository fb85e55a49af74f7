#pragma once
// TfmBillAcceptor ("Купюроприемник"): the bill acceptor's status, its
// banknote registers and its report.

#include "tesselbench/shell/PageEngine.h"

class TfmBillAcceptor : public TEnginePage {
  Q_OBJECT
 public:
  explicit TfmBillAcceptor(QWidget* Parent = nullptr);
};
