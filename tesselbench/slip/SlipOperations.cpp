/*
 * Runs the slip document operations against the driver and moves OperationBlockFirstString, the
 * first line of the next operation block, down the slip after each successful step. ReadTableDef
 * fetches one field of row 1 of a slip format table, or a default when the read fails.
 * AdvanceTableValue picks the field that belongs to an advance. RunSlipOperation adds that value,
 * or a count the driver reports after the call, once the call has succeeded. RunSlipTestCheck
 * chains the same steps by hand into one whole document, and the buffer helpers fill the unfiscal
 * lines and print, after which the block start returns to 0.
 */
#include "tesselbench/slip/SlipOperations.h"

#include "common/text/Intl.h"
#include "driver/IDriver.h"
#include "driver/Money.h"
#include "tesselbench/slip/SlipLayouts.h"

namespace {

// The table value an advance adds, read before the operation.
int AdvanceTableValue(IDriver& Driver, TSlipAdvance Advance) {
  // Only the four table-driven advances read a value here. HeaderPlus3 and StringQuantity depend
  // on values the driver holds after the call, so they yield 0 and RunSlipOperation works them out
  // itself.
  switch (Advance) {
    case TSlipAdvance::OpenTablePlus3:
      // Field 6 of table 12 (or 6 when the read fails) plus 3: a stored 6 moves the block by 9
      // lines.
      return ReadTableDef(Driver, kSlipOpenTable, 1, 6, 6) + 3;
    case TSlipAdvance::RegistrationTable:
      return ReadTableDef(Driver, kSlipRegistrationTable, 1, 3, 2);
    case TSlipAdvance::DiscountTable:
      return ReadTableDef(Driver, kSlipDiscountTable, 1, 2, 1);
    case TSlipAdvance::CloseTable:
      return ReadTableDef(Driver, kSlipCloseTable, 1, 17, 1);
    case TSlipAdvance::HeaderPlus3:
    case TSlipAdvance::StringQuantity:
      break;
  }
  return 0;
}

void Advance(IDriver& Driver, int By) {
  // Adds to the current block start rather than replacing it, so operations stack: at 9, a
  // registration advancing by 3 leaves 12.
  Driver.SetOperationBlockFirstString(Driver.OperationBlockFirstString() + By);
}

TMoney Money(std::int64_t Kopecks) {
  // One kopeck is a hundredth of kScale units, so 12734 gives 127.34.
  return TMoney::FromUnits(Kopecks * (TMoney::kScale / 100));
}

void SetTaxesNone(IDriver& Driver) {
  Driver.SetTax1(0);
  Driver.SetTax2(0);
  Driver.SetTax3(0);
  Driver.SetTax4(0);
}

}  // namespace

// Table, row and field are selected through driver properties before ReadTable, and any non-zero
// result yields Default. Note that Default comes before Field in the argument order.
int ReadTableDef(IDriver& Driver, int Table, int Row, int Default, int Field) {
  Driver.SetTableNumber(Table);
  Driver.SetRowNumber(Row);
  Driver.SetFieldNumber(Field);
  if (Driver.ReadTable() != 0) return Default;
  return Driver.ValueOfFieldInteger();
}

int RunSlipOperation(IDriver& Driver, const TSlipOperation& Operation) {
  // Read before Call so that the code and results the page shows afterwards belong to the
  // operation, not to this table read.
  const int TableValue = AdvanceTableValue(Driver, Operation.Advance);
  const int Code = Driver.Call(Operation.Method);
  // A failed call leaves the block start unchanged.
  if (Code != 0) return Code;
  switch (Operation.Advance) {
    case TSlipAdvance::HeaderPlus3:
      // HeaderStringNumber is read after the call: with 4 header lines the block moves by 7.
      Advance(Driver, Driver.HeaderStringNumber() + 3);
      break;
    case TSlipAdvance::StringQuantity:
      Advance(Driver, Driver.StringQuantityInOperation());
      break;
    default:
      Advance(Driver, TableValue);
      break;
  }
  return Code;
}

int RunSlipTestCheck(IDriver& Driver) {
  // 1
  if (const int Code = Driver.WaitForPrinting()) return Code;
  if (const int Code = Driver.ClearSlipDocumentBuffer()) return Code;
  // 2: the two lines of unfiscal information are not checked.
  Driver.SetStringNumber(1);
  Driver.SetStringForPrinting(QStringLiteral("Строка 1"));
  Driver.FillSlipDocumentWithUnfiscalInfo();
  Driver.SetStringNumber(2);
  Driver.SetStringForPrinting(QStringLiteral("Строка 2"));
  Driver.FillSlipDocumentWithUnfiscalInfo();
  // 3
  Driver.SetCheckType(0);
  // Copies are off: the type, the count and all five offsets are zero.
  Driver.SetCopyType(0);
  Driver.SetNumberOfCopies(0);
  Driver.SetCopyOffset1(0);
  Driver.SetCopyOffset2(0);
  Driver.SetCopyOffset3(0);
  Driver.SetCopyOffset4(0);
  Driver.SetCopyOffset5(0);
  if (const int Code = Driver.OpenStandardFiscalSlipDocument()) return Code;
  // 4
  Driver.SetOperationBlockFirstString(ReadTableDef(Driver, kSlipOpenTable, 1, 6, 6) +
                                      Driver.OperationBlockFirstString() + 3);
  // The open has advanced the block as OpenTablePlus3 does, adding table 12 field 6 (default 6)
  // plus 3 to the current start. Printing must finish before the registration.
  if (const int Code = Driver.WaitForPrinting()) return Code;
  // 5
  Driver.SetQuantity(1.25);
  // Registers 1.25 at 127.34 in department 1, with no tax.
  Driver.SetPrice(Money(12734));
  Driver.SetDepartment(1);
  SetTaxesNone(Driver);
  Driver.SetStringForPrinting(QStringLiteral("Строка для печати"));
  if (const int Code = Driver.StandardRegistrationOnSlipDocument()) return Code;
  // 6
  Advance(Driver, ReadTableDef(Driver, kSlipRegistrationTable, 1, 3, 2));
  // The registration advanced by table 13 field 2 (default 3), the same as the RegistrationTable
  // advance.
  if (const int Code = Driver.WaitForPrinting()) return Code;
  // 7, 8: the standard discount and charge print as many lines as table 15 says.
  for (const TMethodId Method :
       {TMethodId::StandardDiscountOnSlipDocument, TMethodId::StandardChargeOnSlipDocument}) {
    // Applies 1450 kopecks (14.50) for each of the discount and the charge, with an empty printing
    // string.
    Driver.SetSumm1(Money(1450));
    SetTaxesNone(Driver);
    Driver.SetStringForPrinting(QString());
    if (const int Code = Driver.Call(Method)) return Code;
    Advance(Driver, ReadTableDef(Driver, kSlipDiscountTable, 1, 2, 1));
    if (const int Code = Driver.WaitForPrinting()) return Code;
  }
  // 9
  Driver.SetSumm1(Money(123500));
  // Only Summ1 is paid (1235.00), with a check discount of 2.35.
  Driver.SetSumm2(Money(0));
  Driver.SetSumm3(Money(0));
  Driver.SetSumm4(Money(0));
  Driver.SetDiscountOnCheck(2.35);
  SetTaxesNone(Driver);
  Driver.SetStringForPrinting(QString());
  if (const int Code = Driver.StandardCloseCheckOnSlipDocument()) return Code;
  if (const int Code = Driver.WaitForPrinting()) return Code;
  // 10: the printed document starts the next one at line 0.
  Driver.SetIsClearUnfiscalInfo(true);
  Driver.SetInfoType(2);
  // Unfiscal information is cleared by this print; info type 2 is passed as it stands.
  if (const int Code = Driver.PrintSlipDocument()) return Code;
  // The reset happens only after PrintSlipDocument returned 0; the final wait's code becomes the
  // sequence's result.
  Driver.SetOperationBlockFirstString(0);
  return Driver.WaitForPrinting();
}

QStringList SlipBufferSampleText(int Lines) {
  QStringList Text;
  const QString Line = QString::fromUtf8(_("Текстовая строка "));
  // A count of 0 or less gives an empty list; 3 gives lines ending in 1, 2 and 3.
  for (int I = 1; I <= Lines; ++I) Text.append(Line + QString::number(I));
  return Text;
}

int FillSlipBuffer(IDriver& Driver, const QStringList& Lines) {
  // An empty list makes no call and returns 0. Lines already filled stay in the buffer when a
  // later one fails.
  for (qsizetype I = 0; I < Lines.size(); ++I) {
    Driver.SetStringNumber(static_cast<int>(I) + 1);
    Driver.SetStringForPrinting(Lines[I]);
    if (const int Code = Driver.FillSlipDocumentWithUnfiscalInfo()) return Code;
  }
  return 0;
}

int PrintSlip(IDriver& Driver, bool Reprint) {
  const int Code = Reprint ? Driver.ReprintSlipDocument() : Driver.PrintSlipDocument();
  // A failed print leaves the block start where it was.
  if (Code == 0) Driver.SetOperationBlockFirstString(0);
  return Code;
}
