#pragma once
// TfmCashControl ("CashControl"): a listener for text that a cash register
// pushes over the network, shown in a memo that keeps its last lines.

#include "tesselbench/pages/CashControl.h"
#include "tesselbench/shell/PageEngine.h"

class TfmCashControl : public TEnginePage {
  Q_OBJECT
 public:
  explicit TfmCashControl(QWidget* Parent = nullptr);
  TCashControlListener& Listener() { return *FListener; }
  // The most lines the memo keeps; older ones leave it.
  static constexpr int kMemoLines = 10000;

 private:
  void Receive(const QByteArray& Bytes);
  TCashControlListener* FListener;
};
