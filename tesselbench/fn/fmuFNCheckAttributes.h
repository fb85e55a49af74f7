#pragma once
// The page "Атрибуты чека": the attributes of the receipt being made, sent
// to the FN: the customer's and the sender's contacts, the user's own
// attribute, correction data, the customer's data, the operational
// requisite and the industry requisites of the receipt and of the item.

#include "tesselbench/shell/PageEngine.h"

TPageSpec FNCheckAttributesSpec();

class TfmFNCheckAttributes : public TEnginePage {
  Q_OBJECT
 public:
  explicit TfmFNCheckAttributes(QWidget* Parent = nullptr)
      : TEnginePage(FNCheckAttributesSpec(), Parent) {}
};
