#pragma once
// The driver call sequences of the slip document pages: an operation with
// the advance of OperationBlockFirstString that follows it, and the
// "Тестовый чек" of the print page.

#include <QStringList>

#include "driver/Catalogue.h"

class IDriver;

// How OperationBlockFirstString grows after a successful operation.
enum class TSlipAdvance {
  HeaderPlus3,       // + HeaderStringNumber + 3 (open)
  OpenTablePlus3,    // + table 12 field 6 (default 6) + 3 (standard open)
  StringQuantity,    // + StringQuantityInOperation
  RegistrationTable, // + table 13 field 2 (default 3) (standard registration)
  DiscountTable,     // + table 15 field 1 (default 2) (standard discount and charge)
  CloseTable         // + table 14 field 1 (default 17) (standard close)
};

struct TSlipOperation {
  TMethodId Method;
  TSlipAdvance Advance;
};

// Row 1's field of a device table, or Default when the read fails.
int ReadTableDef(IDriver& Driver, int Table, int Row, int Default, int Field);

// Calls the method and, after success, advances OperationBlockFirstString.
// A table value the advance needs is read before the operation, so that the
// result the page shows is the operation's own. Returns the method's code.
int RunSlipOperation(IDriver& Driver, const TSlipOperation& Operation);

// "Тестовый чек": a complete slip document with fixed values. Every checked
// call that fails ends the sequence with its code; 0 when it printed. The
// discount and charge advance by table 15's line count (what the standard
// operations print), and OperationBlockFirstString returns to 0 once the
// document is printed.
int RunSlipTestCheck(IDriver& Driver);

// "Заполнить текст" of the buffer page: N lines "Текстовая строка 1" ...
QStringList SlipBufferSampleText(int Lines);

// "Заполнить буфер": line i (from 0) of the text into buffer line i + 1;
// the first failing fill ends it with its code.
int FillSlipBuffer(IDriver& Driver, const QStringList& Lines);

// "Печатать" and "Допечатать": the print, and after success the next
// document's first line back at 0.
int PrintSlip(IDriver& Driver, bool Reprint);
