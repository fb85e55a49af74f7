#pragma once
// TfmTestReceipt ("Тестовый чек"): one fixed receipt of tiny sales, each
// followed by text lines.

#include "tesselbench/pages/ReceiptGenerator.h"
#include "tesselbench/shell/PageEngine.h"

class TfmTestReceipt : public TEnginePage {
  Q_OBJECT
 public:
  explicit TfmTestReceipt(QWidget* Parent = nullptr);

  // The button's work inside the protocol, and the release of the port
  // lock once the result panel shows the outcome.
  void Run();
  void Unlock();

 private:
  std::unique_ptr<TPortLock> FLock;
};
