#pragma once
// TfmOnlinePay ("Онлайн платежи"): a payment through an external payment
// system, and the status and requisites of the last payment.

#include "tesselbench/shell/PageEngine.h"

class TfmOnlinePay : public TEnginePage {
  Q_OBJECT
 public:
  explicit TfmOnlinePay(QWidget* Parent = nullptr);
};
