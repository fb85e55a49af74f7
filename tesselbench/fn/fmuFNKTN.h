#pragma once
// The page "КТ": the older item-code page. An item code of a chosen type is
// sent to the FN (a Data Matrix code as its serial number and GTIN); the
// code field takes a scanner's input with the group separator written as
// "{GS}" and shows the code's GS1 elements.

#include "tesselbench/shell/PageEngine.h"

TPageSpec FNKTNSpec();

class TfmFNKTN : public TEnginePage {
  Q_OBJECT
 public:
  explicit TfmFNKTN(QWidget* Parent = nullptr) : TEnginePage(FNKTNSpec(), Parent) {}
};
