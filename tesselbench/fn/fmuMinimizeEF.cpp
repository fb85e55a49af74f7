#include "tesselbench/fn/fmuMinimizeEF.h"

#include "common/text/Intl.h"
#include "tesselbench/fn/FnFiscalization.h"
#include "tesselbench/fn/TableMaskPage.h"

// Builds the check-box page for table 17, row 1, field 28, with boxes for the bits that
// MinimizeBits lists.
TPageSpec MinimizeEFSpec() {
  return TableMaskPageSpec({.ObjectName = "fmMinimizeEF",
                            .Caption = N_("Минимизация ЭФ"),
                            .ValueLabel = N_("Значение Т17 П28:"),
                            .Table = 17, .Row = 1, .Field = 28,
                            .Bits = MinimizeBits()});
}
