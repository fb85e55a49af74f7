// The command table: printing: strings, documents, attributes, the print buffer, dot lines, fonts.

#include "tessel/commands/Groups.h"

namespace tessel::commands {

// Appends the printing entries to T. Most of the print entries send Ribbons() first and then their
// own fields.
void AddPrintingCommands(std::vector<TCommandDef>& T) {
  // ---- Printing ------------------------------------------------------------
  T.push_back({cmd::kPrintString,
               "Print line",
               true,
               {Ribbons(), Text("Text", 0, {P::StringForPrinting})},
               {},
               {M::PrintString},
               "One line in the default font; the device cuts it at the line width."});
  // The font byte comes between the ribbons and the text, the same layout used by the wrapped
  // print.
  T.push_back({cmd::kPrintStringWithFont,
               "Print line in a font",
               true,
               {Ribbons(), UInt("Font", 1, {P::FontType}), Text("Text", 0, {P::StringForPrinting})},
               {},
               {M::PrintStringWithFont},
               ""});
  T.push_back({cmd::kPrintWideString,
               "Print wide line",
               true,
               {Ribbons(), Text("Text", 0, {P::StringForPrinting})},
               {},
               {M::PrintWideString},
               "Double-width characters."});
  // Lines is one byte, so a single feed moves at most 255 lines.
  T.push_back({cmd::kFeedDocument,
               "Feed",
               true,
               {Ribbons(), UInt("Lines", 1, {P::StringQuantity})},
               {},
               {M::FeedDocument},
               ""});
  T.push_back({cmd::kCutCheck,
               "Cut",
               true,
               {UInt("Partial", 1, {P::CutType}, "1 partial cut, 0 full cut")},
               {},
               {M::CutCheck},
               ""});

  // ---- Documents, attributes, print buffer, dot lines, fonts -----------------
  T.push_back({cmd::kOpenNonfiscalDocument, "Open non-fiscal document", true, {}, {},
               {M::OpenNonfiscalDocument},
               "Lines printed until it is closed form one document; refused while a receipt or "
               "another non-fiscal document is open."});
  // It pairs with the open entry above; both have empty lists.
  T.push_back({cmd::kCloseNonfiscalDocument, "Close non-fiscal document", true, {}, {},
               {M::CloseNonFiscalDocument},
               "Prints the document's footer (cashier, time, number); error 0x04 with none open."});
  // The answer's DocNumber binds OpenDocumentNumber, not the DocumentNumber the request sends.
  T.push_back({cmd::kPrintDocumentTitle,
               "Print document title",
               true,
               {UInt("DocumentNumber", 2, {P::DocumentNumber}, "0: printed without a number"),
                Text("DocumentName", 0, {P::DocumentName})},
               {UInt("DocNumber", 2, {P::OpenDocumentNumber}, "the document's through number")},
               {M::PrintDocumentTitle},
               "Starts a document with its title; refused while a receipt is open."});
  T.push_back({cmd::kPrintCliche, "Print cliche", true, {}, {}, {M::PrintCliche},
               "The lines of table 4 that are not empty."});
  T.push_back({cmd::kPrintTrailer, "Print advertising text", true, {}, {}, {M::PrintTrailer},
               "The lines of table 11 that are not empty."});
  // Number is one byte, so 0..255 covers every value the field can take.
  T.push_back({cmd::kPrintAttribute,
               "Print attribute",
               true,
               {UInt("Number", 1, {P::AttributeNumber}, "0..255"),
                Text("Value", 0, {P::AttributeValue})},
               {},
               {M::PrintAttribute},
               "One line: the attribute's number and value; error 0x02 for an empty value."});
  // Example: after 1500 lines printed since power-on, PrintedLines reads 1500 and BufferLines
  // reads 1000, the buffer's limit.
  T.push_back({cmd::kPrintBufferLineCount,
               "Print buffer line count",
               true,
               {},
               {UInt("BufferLines", 2, {P::PrintBufferLineNumber}, "lines the buffer holds"),
                UInt("PrintedLines", 4, {P::LineNumber}, "lines printed since power-on")},
               {M::ReadPrintBufferLineNumber},
               "The buffer keeps the last 1000 lines printed."});
  // Line counts from 0, so with 1000 lines held the valid numbers are 0 to 999. Line binds
  // LineNumber, as the count entry's PrintedLines does.
  T.push_back({cmd::kPrintBufferLine,
               "Print buffer line",
               true,
               {UInt("Line", 2, {P::LineNumber}, "from 0"),
                UInt("Format", 1, {P::PrintBufferFormat},
                     "0 as printed, 1 text only (no trailing blanks), 2 every character")},
               {Text("Text", 0, {P::StringForPrinting})},
               {M::ReadPrintBufferLine},
               "Error 0x02 for a line the buffer does not hold."});
  T.push_back({cmd::kClearPrintBuffer, "Clear print buffer", true, {}, {}, {M::ClearPrintBuffer},
               ""});
  // Period is one byte, but only 0 to 99 minutes are allowed.
  T.push_back({cmd::kTestRun,
               "Test run",
               true,
               {UInt("Period", 1, {P::RunningPeriod}, "minutes, 0..99")},
               {},
               {M::Test},
               "Prints the test run's lines; refused while a receipt is open."});
  T.push_back({cmd::kInterruptTest, "Interrupt test run", true, {}, {}, {M::InterruptTest},
               "Ends a test run; nothing running is no error."});
  // The one-byte Operation picks print or clear, and FN models refuse both.
  T.push_back({cmd::kJournalOperation,
               "Control ribbon operation",
               true,
               {UInt("Operation", 1, {P::OperationType}, "0 print, 1 clear")},
               {},
               {M::JournalOperation},
               "FN models have no control ribbon: error 0x37."});
  // Example: 72 bytes give 576 dots, the widest row allowed, and a Repeat of 10 prints that row
  // ten times. Repeat binds LineNumber, like the buffer entries do.
  T.push_back({cmd::kPrintLine,
               "Print dot line",
               true,
               {Ribbons(), UInt("Repeat", 2, {P::LineNumber}, "times the line is printed, 1..65535"),
                UInt("Swap", 1, {P::LineSwapBytes}, "1: the bits of each byte reversed"),
                {"Data", W::Bytes, 0, {P::LineData}, "8 dots a byte, at most 72 bytes"}},
               {},
               {M::PrintLine},
               "One dot row printed Repeat times; error 0x02 for no data or more than the "
               "paper's width."});
  // All three user font entries get the same 0x37 refusal; only the hash entry declares an answer
  // field.
  T.push_back({cmd::kLoadFont, "Load user font", true, {}, {}, {M::LoadFont},
               "This model keeps no user font: error 0x37."});
  T.push_back({cmd::kReadFontHash,
               "User font hash",
               true,
               {},
               {Text("Hash", 0, {P::FontHashHex})},
               {M::ReadFontHash},
               "This model keeps no user font: error 0x37."});
  // Like the load entry, this sends nothing and names one method.
  T.push_back({cmd::kResetFont, "Reset user font", true, {}, {}, {M::ResetFont},
               "This model keeps no user font: error 0x37."});
}

}  // namespace tessel::commands
