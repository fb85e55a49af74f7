#pragma once
// The page "Беларусь": the receipt commands of the Belarusian models,
// annulment and the close with discounts and charges per tax. Every button
// releases the port afterwards; the device's answer is shown, not checked.

#include "tesselbench/shell/PageEngine.h"

TPageSpec RBRegSpec();

class TfmRBReg : public TEnginePage {
  Q_OBJECT
 public:
  explicit TfmRBReg(QWidget* Parent = nullptr) : TEnginePage(RBRegSpec(), Parent) {}
};
