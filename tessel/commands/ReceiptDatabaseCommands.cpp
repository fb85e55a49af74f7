// The command table: the receipt database, which the stand-in device keeps
// of its own fiscal documents (the FN's archive). A database of another FN
// (SerialNumber given and not this FN's) has no documents.

#include "tessel/PeripheralCommandCodes.h"
#include "tessel/commands/Groups.h"

namespace tessel::commands {

// Appends five database commands. The find, print and shift-query commands each begin with the FN
// serial. The two "next" commands take nothing: they step through the list that the shift query
// starts, so the query must come first.
void AddReceiptDatabaseCommands(std::vector<TCommandDef>& T) {
  // One field definition is reused at the head of three requests. Per the file's header, naming
  // another FN's serial reaches a database with no documents.
  const TFieldDef Serial = Text("FNSerial", 16, {P::SerialNumber}, "empty: the FN in the device");
  // The reply shared by four commands: type, shift, number, date, time, fiscal sign and total.
  // Type 0 marks a document that is not a receipt.
  const std::vector<TFieldDef> Document = {
      UInt("Type", 1, {P::DBDocType}, "1..4 receipt type, 0 another document"),
      UInt("Shift", 2, {P::SessionNumber}), UInt("Number", 4, {P::DocumentNumber}),
      Date("Date", {P::Date}), Time("Time", {P::Time}), UInt("FiscalSign", 4, {P::FiscalSign}),
      Money("Total", {P::Summ1})};
  // The find command returns the shared document fields plus the printed text. The text, being
  // zero-width, is appended last.
  T.push_back({cmd::kDBFindDocument, "Database: find document", true,
               {Serial, UInt("Number", 4, {P::DocumentNumber})},
               Join({Document, {Text("Text", 0, {P::StringForPrinting}, "the document as printed")}}),
               {M::DBFindDocument}, "08 for a number the database does not hold."});
  T.push_back({cmd::kDBPrintDocument, "Database: print document", true,
               {Serial, UInt("Number", 4, {P::DocumentNumber})}, Document, {M::DBPrintDocument},
               "Prints the document as a copy; 08 for a number the database does not hold."});
  // Count has no property binding ({}), so the number of documents found is returned only as a
  // field.
  T.push_back({cmd::kDBQuerySession, "Database: documents of a shift", true,
               {Serial, UInt("Shift", 2, {P::SessionNumber})}, {UInt("Count", 4, {}, "documents found")},
               {M::DBQueryDocumentsInSession},
               "Starts reading the shift's documents; 08 for a shift without documents."});
  T.push_back({cmd::kDBPrintNext, "Database: print next document", true, {}, Document,
               {M::DBPrintNextDocument}, "08 after the last one (the driver's -41)."});
  // It reads the same next document as the print-next command above but does not print it. Both
  // answer 08 once the list is used up.
  T.push_back({cmd::kDBGetNext, "Database: next document", true, {}, Document,
               {M::DBGetNextDocument}, "08 after the last one (the driver's -41)."});
}

}  // namespace tessel::commands
