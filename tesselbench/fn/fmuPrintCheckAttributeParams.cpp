/*
 * Builds the check-box page for table 17, row 1, field 12. It has one box per bit in kBits, and
 * the box labels carry the related tag numbers.
 */
#include "tesselbench/fn/fmuPrintCheckAttributeParams.h"

#include "common/text/Intl.h"
#include "tesselbench/fn/TableMaskPage.h"

namespace {

// Bits 0 to 8 each get a box. A bit above 8 has no box on this page.
constexpr TBitText kBits[] = {
    {0, N_("(1048) Наименование пользователя")},
    {1, N_("(1009) Адрес расчетов")},
    {2, N_("(1178) Место расчетов")},
    {3, N_("(1117) Эл. почта отправителя")},
    {4, N_("(1008) Тел. или адр. покупателя")},
    {5, N_("(1212) Признак предмета расчета")},
    {6, N_("(1060) Не печатать сайт ФНС")},
    {7, N_(" (1102, 1103, 1104, 1105, 1106, 1107) Не печатать налог на весь чек целиком")},
    {8, N_(" (1199, 1200) Не печатать ставку и сумму НДС за предмет расчета")},
};

}  // namespace

// The value label names the table and field that this mask page reads and writes.
TPageSpec PrintCheckAttributeParamsSpec() {
  return TableMaskPageSpec({.ObjectName = "fmPrintCheckAttributeParams",
                            .Caption = N_("Печать реквизитов"),
                            .ValueLabel = N_("Значение Т17 П12:"),
                            .Table = 17, .Row = 1, .Field = 12,
                            .Bits = kBits});
}
