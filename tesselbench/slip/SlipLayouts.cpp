/*
 * Describes the slip pages' grids: which rows each page has, their defaults and the driver
 * properties they feed. BuildSlipGrid lays a page out as a heading, the main rows from
 * AddMainRows, a second heading, and one Int row per entry of the page's extended table. The
 * configure page gets a flat layout of its own. The extended tables are function-local statics
 * built on first use and shared by BuildSlipGrid and the name lookups. SlipMainRowCount and
 * SlipExtendedRowIndex find rows by position, so they hold only while they agree with AddMainRows.
 */
#include "tesselbench/slip/SlipLayouts.h"

#include "common/text/Intl.h"

using P = TPropertyId;

namespace {

// Translates a message id, for text needed translated at build time, unlike the N_ ids the grid
// keeps as keys.
QString Tr(const char* Id) {
  return QString::fromUtf8(_(Id));
}

// Each entry is a label id, the row's default number and the property the row feeds; entry order
// is both the row order under the second heading and the index the name lookups take.
const std::vector<TExtendedParam>& SlipOpenExParams() {
  static const std::vector<TExtendedParam> Params = {
      {N_("Шрифт клише"), 1, P::ClicheFont},
      {N_("Шрифт заголовка документа"), 1, P::HeaderFont},
      {N_("Шрифт номера ЭКЛЗ"), 1, P::EKLZFont},
      {N_("Шрифт КПК и номера КПК"), 1, P::KPKFont},
      {N_("Строка клише"), 1, P::ClicheStringNumber},
      {N_("Строка заголовка документа"), 3, P::HeaderStringNumber},
      {N_("Строка номера ЭКЛЗ"), 4, P::EKLZStringNumber},
      {N_("Строка признака повтора документа"), 5, P::FMStringNumber},
      {N_("Смещение клише"), 1, P::ClicheOffset},
      {N_("Смещение заголовка документа"), 1, P::HeaderOffset},
      {N_("Смещение номера ЭКЛЗ"), 1, P::EKLZOffset},
      {N_("Смещение КПК и номера КПК"), 1, P::KPKOffset},
      {N_("Смещение признака повтора документа"), 1, P::FMOffset},
  };
  return Params;
}

// Several properties here, such as TextFont and SummStringNumber, also appear in the discount and
// close tables with other defaults; each table keeps its own.
const std::vector<TExtendedParam>& SlipRegExParams() {
  static const std::vector<TExtendedParam> Params = {
      {N_("Формат целого кол-ва"), 1, P::QuantityFormat},
      {N_("Количество строк в операции"), 3, P::StringQuantityInOperation},
      {N_("Строка текста"), 1, P::TextStringNumber},
      {N_("Строка произведения кол-ва на цену"), 2, P::QuantityStringNumber},
      {N_("Строка суммы"), 3, P::SummStringNumber},
      {N_("Строка отдела"), 2, P::DepartmentStringNumber},
      {N_("Шрифт текста"), 1, P::TextFont},
      {N_("Шрифт кол-ва"), 1, P::QuantityFont},
      {N_("Шрифт знака умножения"), 1, P::MultiplicationFont},
      {N_("Шрифт цены"), 1, P::PriceFont},
      {N_("Шрифт суммы"), 1, P::SummFont},
      {N_("Шрифт отдела"), 1, P::DepartmentFont},
      {N_("Кол-во символов текста"), 40, P::TextSymbolNumber},
      {N_("Кол-во символов кол-ва"), 14, P::QuantitySymbolNumber},
      {N_("Кол-во символов цены"), 14, P::PriceSymbolNumber},
      {N_("Кол-во символов суммы"), 14, P::SummSymbolNumber},
      {N_("Кол-во символов отдела"), 40, P::DepartmentSymbolNumber},
      {N_("Смещение текста"), 1, P::TextOffset},
      {N_("Смещение произведения кол-ва на цену"), 20, P::QuantityOffset},
      {N_("Смещение суммы"), 1, P::SummOffset},
      {N_("Смещение отдела"), 1, P::DepartmentOffset},
  };
  return Params;
}

// 12 entries, placed right after this page's 6 main rows and the second heading.
const std::vector<TExtendedParam>& SlipDiscountExParams() {
  static const std::vector<TExtendedParam> Params = {
      {N_("Кол-во строк в операции"), 2, P::StringQuantityInOperation},
      {N_("Строка текста"), 0, P::TextStringNumber},
      {N_("Строка названия операции"), 1, P::OperationNameStringNumber},
      {N_("Строка суммы"), 2, P::SummStringNumber},
      {N_("Шрифт текста"), 1, P::TextFont},
      {N_("Шрифт названия операции"), 1, P::OperationNameFont},
      {N_("Шрифт суммы"), 1, P::SummFont},
      {N_("Кол-во символов текста"), 40, P::TextSymbolNumber},
      {N_("Кол-во символов суммы"), 40, P::SummSymbolNumber},
      {N_("Смещение текста"), 1, P::TextOffset},
      {N_("Смещение названия суммы"), 1, P::OperationNameOffset},
      {N_("Смещение суммы"), 1, P::SummOffset},
  };
  return Params;
}

// The longest table: after the operation line count come line numbers, then fonts, then symbol
// counts, then offsets.
const std::vector<TExtendedParam>& CloseSlipExParams() {
  static const std::vector<TExtendedParam> Params = {
      {N_("Количество строк в операции"), 17, P::StringQuantityInOperation},
      {N_("Строка итога"), 2, P::TotalStringNumber},
      {N_("Строка текста"), 1, P::TextStringNumber},
      {N_("Строка наличных"), 3, P::Summ1StringNumber},
      {N_("Строка оплаты 2"), 4, P::Summ2StringNumber},
      {N_("Строка оплаты 3"), 5, P::Summ3StringNumber},
      {N_("Строка оплаты 4"), 6, P::Summ4StringNumber},
      {N_("Строка сдачи"), 7, P::ChangeStringNumber},
      {N_("Строка оборота по налогу А"), 8, P::Tax1TurnOverStringNumber},
      {N_("Строка оборота по налогу Б"), 9, P::Tax2TurnOverStringNumber},
      {N_("Строка оборота по налогу В"), 10, P::Tax3TurnOverStringNumber},
      {N_("Строка оборота по налогу Г"), 11, P::Tax4TurnOverStringNumber},
      {N_("Строка суммы по налогу А"), 12, P::Tax1SumStringNumber},
      {N_("Строка суммы по налогу Б"), 13, P::Tax2SumStringNumber},
      {N_("Строка суммы по налогу В"), 14, P::Tax3SumStringNumber},
      {N_("Строка суммы по налогу Г"), 15, P::Tax4SumStringNumber},
      {N_("Строка суммы до начисления скидки"), 16, P::SubTotalStringNumber},
      {N_("Строка суммы скидки"), 17, P::DiscountOnCheckStringNumber},
      {N_("Шрифт текста"), 1, P::TextFont},
      {N_("Шрифт \"ИТОГ\""), 2, P::TotalFont},
      {N_("Шрифт суммы итога"), 2, P::TotalSumFont},
      {N_("Шрифт \"НАЛИЧНЫМИ\""), 1, P::Summ1NameFont},
      {N_("Шрифт суммы наличных"), 1, P::Summ1Font},
      {N_("Шрифт названия типа оплаты 2"), 1, P::Summ2NameFont},
      {N_("Шрифт суммы типа оплаты 2"), 1, P::Summ2Font},
      {N_("Шрифт названия типа оплаты 3"), 1, P::Summ3NameFont},
      {N_("Шрифт суммы типа оплаты 3"), 1, P::Summ3Font},
      {N_("Шрифт названия типа оплаты 4"), 1, P::Summ4NameFont},
      {N_("Шрифт суммы типа оплаты 4"), 1, P::Summ4Font},
      {N_("Шрифт \"СДАЧА\""), 1, P::ChangeFont},
      {N_("Шрифт суммы сдачи"), 1, P::ChangeSumFont},
      {N_("Шрифт названия налога А"), 1, P::Tax1NameFont},
      {N_("Шрифт оборота налога А"), 1, P::Tax1TurnOverFont},
      {N_("Шрифт ставки налога А"), 1, P::Tax1RateFont},
      {N_("Шрифт суммы налога А"), 1, P::Tax1SumFont},
      {N_("Шрифт названия налога Б"), 1, P::Tax2NameFont},
      {N_("Шрифт оборота налога Б"), 1, P::Tax2TurnOverFont},
      {N_("Шрифт ставки налога Б"), 1, P::Tax2RateFont},
      {N_("Шрифт суммы налога Б"), 1, P::Tax2SumFont},
      {N_("Шрифт названия налога В"), 1, P::Tax3NameFont},
      {N_("Шрифт оборота налога В"), 1, P::Tax3TurnOverFont},
      {N_("Шрифт ставки налога В"), 1, P::Tax3RateFont},
      {N_("Шрифт суммы налога В"), 1, P::Tax3SumFont},
      {N_("Шрифт названия налога Г"), 1, P::Tax4NameFont},
      {N_("Шрифт оборота налога Г"), 1, P::Tax4TurnOverFont},
      {N_("Шрифт ставки налога Г"), 1, P::Tax4RateFont},
      {N_("Шрифт суммы налога Г"), 1, P::Tax4SumFont},
      {N_("Шрифт \"ВСЕГО\""), 1, P::SubTotalFont},
      {N_("Шрифт суммы до начисления скидки"), 1, P::SubTotalSumFont},
      {N_("Шрифт скидки в %"), 1, P::DiscountOnCheckFont},
      {N_("Шрифт суммы скидки"), 1, P::DiscountOnCheckSumFont},
      {N_("Количество символов текста"), 40, P::TextSymbolNumber},
      {N_("Количество символов суммы итога"), 40, P::TotalSymbolNumber},
      {N_("Количество символов суммы наличных"), 40, P::Summ1SymbolNumber},
      {N_("Количество символов суммы типа оплаты 2"), 40, P::Summ2SymbolNumber},
      {N_("Количество символов суммы типа оплаты 3"), 40, P::Summ3SymbolNumber},
      {N_("Количество символов суммы типа оплаты 4"), 40, P::Summ4SymbolNumber},
      {N_("Количество символов суммы сдачи"), 40, P::ChangeSymbolNumber},
      {N_("Количество символов названия налога А"), 40, P::Tax1NameSymbolNumber},
      {N_("Количество символов оборота налога А"), 40, P::Tax1TurnOverSymbolNumber},
      {N_("Количество символов ставки налога А"), 40, P::Tax1RateSymbolNumber},
      {N_("Количество символов суммы налога А"), 40, P::Tax1SumSymbolNumber},
      {N_("Количество символов названия налога Б"), 40, P::Tax2NameSymbolNumber},
      {N_("Количество символов оборота налога Б"), 40, P::Tax2TurnOverSymbolNumber},
      {N_("Количество символов ставки налога Б"), 40, P::Tax2RateSymbolNumber},
      {N_("Количество символов суммы налога Б"), 40, P::Tax2SumSymbolNumber},
      {N_("Количество символов названия налога В"), 40, P::Tax3NameSymbolNumber},
      {N_("Количество символов оборота налога В"), 40, P::Tax3TurnOverSymbolNumber},
      {N_("Количество символов ставки налога В"), 40, P::Tax3RateSymbolNumber},
      {N_("Количество символов суммы налога В"), 40, P::Tax3SumSymbolNumber},
      {N_("Количество символов названия налога Г"), 40, P::Tax4NameSymbolNumber},
      {N_("Количество символов оборота налога Г"), 40, P::Tax4TurnOverSymbolNumber},
      {N_("Количество символов ставки налога Г"), 40, P::Tax4RateSymbolNumber},
      {N_("Количество символов суммы налога Г"), 40, P::Tax4SumSymbolNumber},
      {N_("Количество символов суммы до начисления скидки"), 40, P::SubTotalSymbolNumber},
      {N_("Количество символов скидки в %"), 40, P::DiscountOnCheckSymbolNumber},
      {N_("Количество символов суммы скидки"), 40, P::DiscountOnCheckSumSymbolNumber},
      {N_("Смещение текста"), 1, P::TextOffset},
      {N_("Смещение \"ИТОГ\""), 1, P::TotalOffset},
      {N_("Смещение суммы итога"), 10, P::TotalSumOffset},
      {N_("Смещение \"НАЛИЧНЫМИ\""), 2, P::Summ1NameOffset},
      {N_("Смещение суммы наличных"), 20, P::Summ1Offset},
      {N_("Смещение названия типа оплаты 2"), 2, P::Summ2NameOffset},
      {N_("Смещение суммы типа оплаты 2"), 20, P::Summ2Offset},
      {N_("Смещение названия типа оплаты 3"), 2, P::Summ3NameOffset},
      {N_("Смещение суммы типа оплаты 3"), 20, P::Summ3Offset},
      {N_("Смещение названия типа оплаты 4"), 2, P::Summ4NameOffset},
      {N_("Смещение суммы типа оплаты 4"), 20, P::Summ4Offset},
      {N_("Смещение \"СДАЧА\""), 1, P::ChangeOffset},
      {N_("Смещение суммы сдачи"), 20, P::ChangeSumOffset},
      {N_("Смещение названия налога А"), 1, P::Tax1NameOffset},
      {N_("Смещение оборота налога А"), 1, P::Tax1TurnOverOffset},
      {N_("Смещение ставки налога А"), 1, P::Tax1RateOffset},
      {N_("Смещение суммы налога А"), 1, P::Tax1SumOffset},
      {N_("Смещение названия налога Б"), 1, P::Tax2NameOffset},
      {N_("Смещение оборота налога Б"), 1, P::Tax2TurnOverOffset},
      {N_("Смещение ставки налога Б"), 1, P::Tax2RateOffset},
      {N_("Смещение суммы налога Б"), 1, P::Tax2SumOffset},
      {N_("Смещение названия налога В"), 1, P::Tax3NameOffset},
      {N_("Смещение оборота налога В"), 1, P::Tax3TurnOverOffset},
      {N_("Смещение ставки налога В"), 1, P::Tax3RateOffset},
      {N_("Смещение суммы налога В"), 1, P::Tax3SumOffset},
      {N_("Смещение названия налога Г"), 1, P::Tax4NameOffset},
      {N_("Смещение оборота налога Г"), 1, P::Tax4TurnOverOffset},
      {N_("Смещение ставки налога Г"), 1, P::Tax4RateOffset},
      {N_("Смещение суммы налога Г"), 1, P::Tax4SumOffset},
      {N_("Смещение \"ВСЕГО\""), 1, P::SubTotalOffset},
      {N_("Смещение суммы до начисления скидки"), 20, P::SubTotalSumOffset},
      {N_("Смещение скидки в %"), 1, P::DiscountOnCheckOffset},
      {N_("Смещение суммы скидки"), 20, P::DiscountOnCheckSumOffset},
  };
  return Params;
}

// The empty table returned for a page with no extended rows; it lives at namespace scope so the
// returned reference stays valid.
const std::vector<TExtendedParam> kNoParams;

QString NameOf(const std::vector<TExtendedParam>& Params, int Index) {
  // An index outside the table gives a fixed translated fallback text instead of failing, so any
  // position still yields a caption.
  if (Index < 0 || Index >= static_cast<int>(Params.size())) return Tr("Описание недоступно");
  return Tr(Params[static_cast<std::size_t>(Index)].Name);
}

void AddTaxes(TSlipGrid& Grid) {
  // All four tax rows share the SlipTaxItems list and start on code 0, which that list has, so
  // each begins as a pick row with a code set.
  Grid.AddPickProperty(N_("Налог 1"), 0, SlipTaxItems(), P::Tax1);
  Grid.AddPickProperty(N_("Налог 2"), 0, SlipTaxItems(), P::Tax2);
  Grid.AddPickProperty(N_("Налог 3"), 0, SlipTaxItems(), P::Tax3);
  Grid.AddPickProperty(N_("Налог 4"), 0, SlipTaxItems(), P::Tax4);
}

void AddStringForPrinting(TSlipGrid& Grid) {
  // The key is an untranslated id, but the default value is that id translated when the grid is
  // built, so the default text depends on the language at that moment.
  Grid.AddProperty(N_("Строка для печати"), Tr("Строка для печати"), TSlipConv::Text,
                   P::StringForPrinting);
}

void AddMainRows(TSlipPage Page, TSlipGrid& Grid) {
  switch (Page) {
    case TSlipPage::Open:
      // Open: check type and copy type picks, the number of copies and five copy offsets, the 8
      // rows SlipMainRowCount counts for it.
      Grid.AddPickProperty(N_("Тип чека"), 0,
                           {{0, N_("Продажа")},
                            {1, N_("Покупка")},
                            {2, N_("Возврат продажи")},
                            {3, N_("Возврат покупки")}},
                           P::CheckType);
      Grid.AddPickProperty(N_("Дублирование печати"), 0,
                           {{0, N_("Колонки")}, {1, N_("Блоки строк")}}, P::CopyType);
      // Copy count and offsets are Int rows; a non-integer entry raises EUserError when copied to
      // the driver.
      Grid.AddProperty(N_("Количество копий"), QStringLiteral("1"), TSlipConv::Int,
                       P::NumberOfCopies);
      Grid.AddProperty(N_("Смещение 1"), QStringLiteral("1"), TSlipConv::Int, P::CopyOffset1);
      Grid.AddProperty(N_("Смещение 2"), QStringLiteral("1"), TSlipConv::Int, P::CopyOffset2);
      Grid.AddProperty(N_("Смещение 3"), QStringLiteral("1"), TSlipConv::Int, P::CopyOffset3);
      Grid.AddProperty(N_("Смещение 4"), QStringLiteral("5"), TSlipConv::Int, P::CopyOffset4);
      Grid.AddProperty(N_("Смещение 5"), QStringLiteral("7"), TSlipConv::Int, P::CopyOffset5);
      return;
    case TSlipPage::Registration:
      // Registration: quantity, price, department, four taxes and the printed string make 8 rows;
      // quantity converts as Double and price as Money.
      Grid.AddProperty(N_("Количество"), QStringLiteral("1"), TSlipConv::Double, P::Quantity);
      Grid.AddProperty(N_("Цена"), QStringLiteral("100"), TSlipConv::Money, P::Price);
      Grid.AddProperty(N_("Отдел"), QStringLiteral("0"), TSlipConv::Int, P::Department);
      AddTaxes(Grid);
      AddStringForPrinting(Grid);
      return;
    case TSlipPage::DiscountCharge:
      // Discount/charge: one sum, four taxes and the printed string, 6 rows.
      Grid.AddProperty(N_("Сумма 1"), QStringLiteral("100"), TSlipConv::Money, P::Summ1);
      AddTaxes(Grid);
      AddStringForPrinting(Grid);
      return;
    case TSlipPage::Close:
      // Close: four sums, the check discount, four taxes and the printed string, 10 rows.
      Grid.AddProperty(N_("Сумма 1"), QStringLiteral("100"), TSlipConv::Money, P::Summ1);
      Grid.AddProperty(N_("Сумма 2"), QStringLiteral("0"), TSlipConv::Money, P::Summ2);
      Grid.AddProperty(N_("Сумма 3"), QStringLiteral("0"), TSlipConv::Money, P::Summ3);
      Grid.AddProperty(N_("Сумма 4"), QStringLiteral("0"), TSlipConv::Money, P::Summ4);
      // The check discount converts as Double, not Money.
      Grid.AddProperty(N_("Скидка на чек"), QStringLiteral("0"), TSlipConv::Double,
                       P::DiscountOnCheck);
      AddTaxes(Grid);
      AddStringForPrinting(Grid);
      return;
    // Configure is laid out entirely in BuildSlipGrid and adds nothing here.
    case TSlipPage::Configure:
      return;
  }
}

}  // namespace

const std::vector<TPickItem>& SlipTaxItems() {
  // Codes 0 to 4 in order; code 0 is the start of every tax row AddTaxes builds.
  static const std::vector<TPickItem> Items = {{0, N_("Нет")},
                                               {1, N_("1 группа")},
                                               {2, N_("2 группа")},
                                               {3, N_("3 группа")},
                                               {4, N_("4 группа")}};
  return Items;
}

// Returns a reference to a static table, which callers may keep for the life of the program.
const std::vector<TExtendedParam>& SlipExtendedParams(TSlipPage Page) {
  switch (Page) {
    case TSlipPage::Open:
      return SlipOpenExParams();
    case TSlipPage::Registration:
      return SlipRegExParams();
    case TSlipPage::DiscountCharge:
      return SlipDiscountExParams();
    case TSlipPage::Close:
      return CloseSlipExParams();
    case TSlipPage::Configure:
      break;
  }
  return kNoParams;
}

// The device table a page's values belong to; 0 for Configure.
int SlipTableOf(TSlipPage Page) {
  switch (Page) {
    case TSlipPage::Open:
      return kSlipOpenTable;
    case TSlipPage::Registration:
      return kSlipRegistrationTable;
    case TSlipPage::DiscountCharge:
      return kSlipDiscountTable;
    case TSlipPage::Close:
      return kSlipCloseTable;
    case TSlipPage::Configure:
      break;
  }
  return 0;
}

// Counts of the rows AddMainRows adds per page; they must change with it, or every extended row
// index shifts.
int SlipMainRowCount(TSlipPage Page) {
  switch (Page) {
    case TSlipPage::Open:
    case TSlipPage::Registration:
      return 8;
    case TSlipPage::DiscountCharge:
      return 6;
    case TSlipPage::Close:
      return 10;
    case TSlipPage::Configure:
      break;
  }
  return 0;
}

int SlipExtendedRowIndex(TSlipPage Page, int I) {
  // Skips both headings: for Open, with 8 main rows, extended entry 0 is row 8 + 2 + 0 = 10 (row 0
  // heading, rows 1 to 8 main, row 9 heading).
  return SlipMainRowCount(Page) + 2 + I;
}

void BuildSlipGrid(TSlipPage Page, TSlipGrid& Grid) {
  // The grid is rebuilt from empty each time, so calling this again restores every default.
  Grid.Clear();
  if (Page == TSlipPage::Configure) {
    // Configure has no headings: width and length, the orientation pick, then one row per
    // interval.
    Grid.AddProperty(N_("Ширина"), QStringLiteral("0"), TSlipConv::Int, P::SlipDocumentWidth);
    Grid.AddProperty(N_("Длина"), QStringLiteral("0"), TSlipConv::Int, P::SlipDocumentLength);
    // A four-item pick starting on code 0; its stored lines hold codes 0 to 3, since a numeric
    // line is looked up only by code.
    Grid.AddPickProperty(N_("Ориентация"), 0,
                         {{0, N_("0")}, {1, N_("90")}, {2, N_("180")}, {3, N_("270")}},
                         P::PrintingAlignment);
    // Interval K gets KeyArgs {K, K + 1} for the label's two %d places; these rows have Conv None
    // and no property, so RowDriverValue never sends them to the driver.
    for (int K = 1; K <= kSlipIntervalCount; ++K) {
      Grid.AddProperty(N_("Межстрочный интервал между строками: %d и %d"), QStringLiteral("24"),
                       TSlipConv::None, std::nullopt, {K, K + 1});
    }
    return;
  }
  // Headings are separator rows, stored as empty lines.
  Grid.AddSeparator(N_("Основные"));
  AddMainRows(Page, Grid);
  Grid.AddSeparator(N_("Дополнительные"));
  // Each extended row is an Int row whose text is the table default in decimal and whose property
  // comes from the table.
  for (const TExtendedParam& Param : SlipExtendedParams(Page))
    Grid.AddProperty(Param.Name, QString::number(Param.Default), TSlipConv::Int, Param.Property);
}

// Each lookup returns the translated label of an extended entry by its position in the page's
// table, through NameOf.
QString GetSlipOpenExParamName(int Index) {
  return NameOf(SlipOpenExParams(), Index);
}

QString GetSlipRegExParamName(int Index) {
  return NameOf(SlipRegExParams(), Index);
}

QString GetSlipDiscountExParamName(int Index) {
  return NameOf(SlipDiscountExParams(), Index);
}

QString GetCloseSlipExParamName(int Index) {
  return NameOf(CloseSlipExParams(), Index);
}
