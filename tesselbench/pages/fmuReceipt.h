#pragma once
// TfmReceipt ("Регистрация (устаревш.)"): one button per receipt operation of
// the older command set, all sharing one parameter step.

#include "tesselbench/shell/PageEngine.h"

class TfmReceipt : public TEnginePage {
  Q_OBJECT
 public:
  explicit TfmReceipt(QWidget* Parent = nullptr);
};
