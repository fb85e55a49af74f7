#pragma once
// The parameter grids of the five slip pages with their built-in defaults,
// and where each row goes: a driver property and, for the extended rows and
// the configuration, a field of a slip format table.
//
// Document pages lay their grid out as: separator "Основные", M main rows,
// separator "Дополнительные", the extended rows. Extended parameter i
// (from 0) is row M + 3 + i (row 1 being the first) and field i + 1 of row 1
// of the page's table. The configuration grid has no separators: rows 1..3
// are fields 1..3 of table 10, rows 4..202 rows 1..199 of table 11 (field 1).

#include <QString>
#include <vector>

#include "driver/Catalogue.h"
#include "tesselbench/slip/SlipGrid.h"

enum class TSlipPage { Open, Registration, DiscountCharge, Close, Configure };

struct TExtendedParam {
  const char* Name;  // message id
  int Default;
  TPropertyId Property;
};

// The slip format tables.
inline constexpr int kSlipConfigTable = 10;
inline constexpr int kSlipIntervalTable = 11;
inline constexpr int kSlipOpenTable = 12;
inline constexpr int kSlipRegistrationTable = 13;
inline constexpr int kSlipCloseTable = 14;
inline constexpr int kSlipDiscountTable = 15;
// Line intervals of the configuration: between lines k and k + 1, k = 1..199.
inline constexpr int kSlipIntervalCount = 199;

// The grid of the page with its built-in defaults.
void BuildSlipGrid(TSlipPage Page, TSlipGrid& Grid);
// The table of the page's extended rows (12..15); 0 for the configuration.
int SlipTableOf(TSlipPage Page);
// The number of main rows (M) of a document page.
int SlipMainRowCount(TSlipPage Page);
// The page's extended parameters (none for the configuration).
const std::vector<TExtendedParam>& SlipExtendedParams(TSlipPage Page);
// The grid index (row - 1) of extended parameter I of a document page.
int SlipExtendedRowIndex(TSlipPage Page, int I);

// The names of the extended parameters; "Описание недоступно" for an index
// outside the table.
QString GetSlipOpenExParamName(int Index);
QString GetSlipRegExParamName(int Index);
QString GetSlipDiscountExParamName(int Index);
QString GetCloseSlipExParamName(int Index);

// The tax pick list of "Налог 1" .. "Налог 4".
const std::vector<TPickItem>& SlipTaxItems();
