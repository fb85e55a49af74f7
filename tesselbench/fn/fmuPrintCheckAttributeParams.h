#pragma once
// The page "Печать реквизитов": which requisites receipts print, the bit
// mask of table 17, row 1, field 12, as check boxes. Writing keeps the
// bits the page has no box for as the device holds them.

#include "tesselbench/shell/PageEngine.h"

TPageSpec PrintCheckAttributeParamsSpec();

class TfmPrintCheckAttributeParams : public TEnginePage {
  Q_OBJECT
 public:
  explicit TfmPrintCheckAttributeParams(QWidget* Parent = nullptr)
      : TEnginePage(PrintCheckAttributeParamsSpec(), Parent) {}
};
