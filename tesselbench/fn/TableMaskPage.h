#pragma once
// A page that edits a bit mask held in one field of the device's tables as
// check boxes, one box a bit ("Минимизация ЭФ", "Печать реквизитов"). The
// value field shows the mask whole; a click recomputes it from the boxes.
// Writing keeps the bits the page has no box for as the device holds them,
// which the engine's BitMask kind (it writes the whole mask) does not.

#include <span>

#include "tesselbench/shell/PageEngine.h"
#include "tesselbench/shell/Report.h"

struct TTableMaskPage {
  const char* ObjectName;
  const char* Caption;     // message id
  const char* ValueLabel;  // message id of the value field's label
  int Table, Row, Field;
  std::span<const TBitText> Bits;  // the boxes, by bit and caption
};

TPageSpec TableMaskPageSpec(const TTableMaskPage& Page);
