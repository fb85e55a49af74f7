#pragma once
// The page "КТ 2": a marking code sent to the FN and recognised, checked by
// the FN and the marking server (with the item's measure and quantity),
// accepted or declined; the marking work status, and the notifications read
// and confirmed step by step. The code field shows the group separator as
// "<0x1D>": a separator pasted or typed into it is written so.

#include "tesselbench/shell/PageEngine.h"

TPageSpec FNKTN2Spec();

class TfmFNKTN2 : public TEnginePage {
  Q_OBJECT
 public:
  explicit TfmFNKTN2(QWidget* Parent = nullptr) : TEnginePage(FNKTN2Spec(), Parent) {}
};
