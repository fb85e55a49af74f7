#include "tessel/CommandTable.h"
#include "tessel/ServiceCommandCodes.h"
#include "tessel/PrintCommandCodes.h"

#include <QString>
#include <algorithm>
#include <map>
#include <stdexcept>

namespace tessel {

namespace {

using P = TPropertyId;
using M = TMethodId;
using W = TWireType;

TFieldDef UInt(const char* Name, int Size, std::vector<P> Bind = {}, const char* Note = "") {
  return {Name, W::UInt, Size, std::move(Bind), Note};
}
TFieldDef Money(const char* Name, std::vector<P> Bind = {}, const char* Note = "") {
  return {Name, W::Money, 5, std::move(Bind), Note};
}
TFieldDef Quantity(const char* Name, std::vector<P> Bind = {}, const char* Note = "") {
  return {Name, W::Quantity, 5, std::move(Bind), Note};
}
TFieldDef Text(const char* Name, int Size, std::vector<P> Bind = {}, const char* Note = "") {
  return {Name, W::Text, Size, std::move(Bind), Note};
}
TFieldDef Date(const char* Name, std::vector<P> Bind = {}, const char* Note = "") {
  return {Name, W::Date, 3, std::move(Bind), Note};
}
TFieldDef Time(const char* Name, std::vector<P> Bind = {}, const char* Note = "") {
  return {Name, W::Time, 3, std::move(Bind), Note};
}
TFieldDef Bits(const char* Name, std::vector<P> Bind, const char* Note = "") {
  return {Name, W::Bits, 1, std::move(Bind), Note};
}

// The ribbons a print command uses: bit 0 receipt, bit 1 journal, bit 2 slip.
TFieldDef Ribbons() {
  return Bits("Ribbons", {P::UseReceiptRibbon, P::UseJournalRibbon, P::UseSlipDocument},
              "bit 0 receipt ribbon, bit 1 journal ribbon, bit 2 slip document");
}

std::vector<TFieldDef> Taxes() {
  return {UInt("Tax1", 1, {P::Tax1}, "tax group 0..4, 0 none"), UInt("Tax2", 1, {P::Tax2}),
          UInt("Tax3", 1, {P::Tax3}), UInt("Tax4", 1, {P::Tax4})};
}

std::vector<TFieldDef> Join(std::initializer_list<std::vector<TFieldDef>> Parts) {
  std::vector<TFieldDef> Out;
  for (const auto& Part : Parts) Out.insert(Out.end(), Part.begin(), Part.end());
  return Out;
}

// The request of every receipt item: quantity, price, department, taxes, text.
std::vector<TFieldDef> ItemRequest() {
  return Join({{Quantity("Quantity", {P::Quantity}), Money("Price", {P::Price}),
                UInt("Department", 1, {P::Department}, "department 0..16")},
               Taxes(),
               {Text("Text", 0, {P::StringForPrinting}, "item name as printed")}});
}

// A discount or charge on the receipt: sum, taxes, text.
std::vector<TFieldDef> AdjustmentRequest() {
  return Join({{Money("Summ", {P::Summ1})},
               Taxes(),
               {Text("Text", 0, {P::StringForPrinting}, "line printed with it")}});
}

std::vector<TCommandDef> BuildTable() {
  std::vector<TCommandDef> T;

  // ---- Status and device facts -------------------------------------------
  T.push_back(
      {cmd::kShortStatus,
       "Short status",
       true,
       {},
       {UInt("OperatorNumber", 1, {P::OperatorNumber}),
        UInt("Flags", 2, {P::ECRFlags}, "device flags, as in the status record"),
        UInt("Mode", 1, {}, "low four bits: mode (ECRMode); high four bits: ECRModeStatus"),
        UInt("AdvancedMode", 1, {P::ECRAdvancedMode}, "printer sub-mode"),
        UInt("QuantityOfOperations", 2, {P::QuantityOfOperations},
             "operations in the open receipt"),
        Quantity("BatteryVoltage", {P::BatteryVoltage}, "volts"),
        Quantity("PowerSourceVoltage", {P::PowerSourceVoltage}, "volts"),
        UInt("FMResultCode", 1, {P::FMResultCode}), UInt("EKLZResultCode", 1, {P::EKLZResultCode}),
        UInt("PreviousMode", 1, {P::PreviousECRMode}),
        UInt("PrinterHeadTemperature", 1, {P::PrinterHeadTemperature}, "degrees Celsius"),
        UInt("LastPrintResult", 1, {P::LastPrintResult})},
       {M::GetShortECRStatus, M::WaitForPrinting},
       "The state of the device in brief; WaitForPrinting repeats it while the "
       "printer sub-mode is a printing one."});

  T.push_back({cmd::kStatus,
               "Status",
               true,
               {},
               {UInt("OperatorNumber", 1, {P::OperatorNumber}),
                Text("VersionFR", 4, {P::ECRSoftVersion}, "firmware version, as \"C.3\""),
                UInt("BuildFR", 2, {P::ECRBuild}),
                Date("DateFR", {P::ECRSoftDate}, "firmware date"),
                UInt("LogicalNumber", 1, {P::LogicalNumber}),
                UInt("DocNumber", 2, {P::OpenDocumentNumber}, "number of the current document"),
                UInt("FlagsFR", 2, {P::ECRFlags},
                     "device flags; the driver also sets one Boolean property per bit"),
                UInt("ModeFr", 1, {},
                     "low four bits: mode (ECRMode; 8 a receipt is open); high four bits: "
                     "ECRModeStatus"),
                UInt("AdvansedModeFR", 1, {P::ECRAdvancedMode}),
                UInt("PortFR", 1, {P::PortNumber}, "interface the device is reached through"),
                Text("VersionFP", 4, {P::FMSoftVersion}),
                UInt("BuildFP", 2, {P::FMBuild}),
                Date("DateFP", {P::FMSoftDate}),
                Date("Date", {P::Date}, "device date"),
                Time("Time", {P::Time}, "device time"),
                UInt("FlagsFP", 1, {P::FMFlags}),
                UInt("SerialNumber", 4, {P::SerialNumber}),
                UInt("SessionNumber", 2, {P::SessionNumber}, "last closed shift"),
                UInt("FreeRecordInFM", 2, {P::FreeRecordInFM}),
                UInt("RegistrationNumber", 1, {P::RegistrationNumber}),
                UInt("FreeRegistration", 1, {P::FreeRegistration}),
                UInt("INN", 6, {P::INN}, "taxpayer number")},
               {M::GetECRStatus},
               "The 50-byte status record. The server of shared ports sends it itself to see "
               "whether a receipt is open (mode 8)."});

  T.push_back({cmd::kDeviceMetrics,
               "Device metrics",
               false,
               {},
               {UInt("MajorProtocolVersion", 1, {P::UMajorProtocolVersion}),
                UInt("MinorProtocolVersion", 1, {P::UMinorProtocolVersion}),
                UInt("MajorType", 1, {P::UMajorType}), UInt("MinorType", 1, {P::UMinorType}),
                UInt("Model", 1, {P::UModel}), UInt("CodePage", 1, {P::UCodePage}, "0 Russian"),
                UInt("ModelParamCount", 1, {P::ModelParamCount}),
                Text("CodePageText", 16, {P::UCodePageText}),
                Text("Description", 0, {P::UDescription}, "model description")},
               {M::GetDeviceMetrics, M::Connect},
               "What the device is. Carries no password, so that any program can identify "
               "the device; Connect sends it to check that a device answers."});

  T.push_back({cmd::kModelParam,
               "Model parameter",
               true,
               {UInt("ParamNumber", 2, {P::ModelParamNumber})},
               {UInt("ValueType", 1, {}, "0 integer, 1 Boolean"),
                UInt("Value", 4, {},
                     "the value; the driver stores it in ModelParamValue as an "
                     "integer or a Boolean by ValueType")},
               {M::ReadModelParamValue},
               "One model parameter by number; 93 for a number the model does not have."});

  T.push_back({cmd::kModelParamByIndex,
               "Model parameter by index",
               true,
               {UInt("Index", 2, {P::ModelParamIndex}, "0 .. ModelParamCount - 1")},
               {UInt("ParamNumber", 2, {P::ModelParamNumber}),
                UInt("ValueType", 1, {}, "0 integer, 1 Boolean"),
                UInt("Value", 4, {}, "as for the model parameter command"),
                Text("Description", 0, {P::ModelParamDescription})},
               {M::ReadModelParam},
               "The parameters of the model in order, for listing them; 93 past the last."});

  T.push_back({cmd::kSerialNumber,
               "Serial number",
               true,
               {},
               {Text("SerialNumber", 0, {P::SerialNumber}, "the full serial number")},
               {M::ReadSerialNumber},
               ""});

  T.push_back(
      {cmd::kFontMetrics,
       "Font metrics",
       true,
       {UInt("Font", 1, {P::FontType}, "font number from 1")},
       {UInt("PrintWidth", 2, {P::PrintWidth}, "dots across the paper"),
        UInt("CharWidth", 1, {P::CharWidth}, "dots"),
        UInt("CharHeight", 1, {P::CharHeight}, "dots"), UInt("FontCount", 1, {P::FontCount})},
       {M::GetFontMetrics},
       "The size of one font; error 0x02 for a font the device lacks."});

  T.push_back({cmd::kBeep, "Beep", true, {}, {}, {M::Beep}, "Sounds the device's beeper."});

  const auto ExchangeParams = [] {
    return std::vector<TFieldDef>{
        UInt("BaudRate", 1, {P::BaudRate}, "baud-rate code 0..9"),
        UInt("Timeout", 2, {P::Timeout}, "ms"),
        UInt("TCPPort", 2, {P::TCPPort}, "TCP port of a network interface")};
  };
  T.push_back({cmd::kGetExchangeParam,
               "Get exchange parameters",
               true,
               {UInt("Port", 1, {P::PortNumber}, "interface code")},
               ExchangeParams(),
               {M::GetExchangeParam},
               "The device's own settings of one of its interfaces; they replace the driver's "
               "BaudRate, Timeout and TCPPort, as the connection page shows them."});
  T.push_back({cmd::kSetExchangeParam,
               "Set exchange parameters",
               true,
               Join({{UInt("Port", 1, {P::PortNumber}, "interface code")}, ExchangeParams()}),
               {},
               {M::SetExchangeParam},
               ""});

  // ---- Device tables -------------------------------------------------------
  const auto Cell = [] {
    return std::vector<TFieldDef>{UInt("Table", 1, {P::TableNumber}),
                                  UInt("Row", 2, {P::RowNumber}, "from 1"),
                                  UInt("Field", 1, {P::FieldNumber}, "from 1")};
  };
  T.push_back({cmd::kReadTable,
               "Read table field",
               true,
               Cell(),
               {UInt("Integer", 8, {P::ValueOfFieldInteger}, "value of an integer field, else 0"),
                Text("Text", 0, {P::ValueOfFieldString},
                     "value of a text field; an integer field's value in decimal")},
               {M::ReadTable},
               "One field of one row; 93 for a table or field the model does not have."});
  T.push_back({cmd::kWriteTable,
               "Write table field",
               true,
               Join({Cell(),
                     {UInt("Integer", 8, {P::ValueOfFieldInteger}, "used for an integer field"),
                      Text("Text", 0, {P::ValueOfFieldString}, "used for a text field")}}),
               {},
               {M::WriteTable},
               "The device takes the value that fits the field's type and checks its limits."});
  T.push_back({cmd::kTableStruct,
               "Table structure",
               true,
               {UInt("Table", 1, {P::TableNumber})},
               {Text("Name", 40, {P::TableName}), UInt("Rows", 2, {P::RowNumber}, "row count"),
                UInt("Fields", 1, {P::FieldNumber}, "field count")},
               {M::GetTableStruct},
               "93 for a table the model does not have."});
  T.push_back(
      {cmd::kFieldStruct,
       "Field structure",
       true,
       {UInt("Table", 1, {P::TableNumber}), UInt("Field", 1, {P::FieldNumber})},
       {Text("Name", 40, {P::FieldName}), UInt("Type", 1, {P::FieldType}, "0 integer, 1 text"),
        UInt("Size", 1, {P::FieldSize}, "bytes"), UInt("Min", 8, {P::MINValueOfField}),
        UInt("Max", 8, {P::MAXValueOfField})},
       {M::GetFieldStruct},
       "93 for a table or field the model does not have."});
  T.push_back({cmd::kInitTables,
               "Initialise tables",
               true,
               {},
               {},
               {M::InitTable},
               "Every table back to its initial values; only while the shift is closed."});

  // ---- Clock ---------------------------------------------------------------
  T.push_back({cmd::kSetDate,
               "Set date",
               true,
               {Date("Date", {P::Date})},
               {},
               {M::SetDate},
               "The new date waits for its confirmation with the same date."});
  T.push_back({cmd::kConfirmDate,
               "Confirm date",
               true,
               {Date("Date", {P::Date})},
               {},
               {M::ConfirmDate},
               ""});
  T.push_back({cmd::kSetTime, "Set time", true, {Time("Time", {P::Time})}, {}, {M::SetTime}, ""});

  // ---- Printing ------------------------------------------------------------
  T.push_back({cmd::kPrintString,
               "Print line",
               true,
               {Ribbons(), Text("Text", 0, {P::StringForPrinting})},
               {},
               {M::PrintString},
               "One line in the default font; the device cuts it at the line width."});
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
  T.push_back({cmd::kCloseNonfiscalDocument, "Close non-fiscal document", true, {}, {},
               {M::CloseNonFiscalDocument},
               "Prints the document's footer (cashier, time, number); error 0x04 with none open."});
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
  T.push_back({cmd::kPrintAttribute,
               "Print attribute",
               true,
               {UInt("Number", 1, {P::AttributeNumber}, "0..255"),
                Text("Value", 0, {P::AttributeValue})},
               {},
               {M::PrintAttribute},
               "One line: the attribute's number and value; error 0x02 for an empty value."});
  T.push_back({cmd::kPrintBufferLineCount,
               "Print buffer line count",
               true,
               {},
               {UInt("BufferLines", 2, {P::PrintBufferLineNumber}, "lines the buffer holds"),
                UInt("PrintedLines", 4, {P::LineNumber}, "lines printed since power-on")},
               {M::ReadPrintBufferLineNumber},
               "The buffer keeps the last 1000 lines printed."});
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
  T.push_back({cmd::kTestRun,
               "Test run",
               true,
               {UInt("Period", 1, {P::RunningPeriod}, "minutes, 0..99")},
               {},
               {M::Test},
               "Prints the test run's lines; refused while a receipt is open."});
  T.push_back({cmd::kInterruptTest, "Interrupt test run", true, {}, {}, {M::InterruptTest},
               "Ends a test run; nothing running is no error."});
  T.push_back({cmd::kJournalOperation,
               "Control ribbon operation",
               true,
               {UInt("Operation", 1, {P::OperationType}, "0 print, 1 clear")},
               {},
               {M::JournalOperation},
               "FN models have no control ribbon: error 0x37."});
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
  T.push_back({cmd::kLoadFont, "Load user font", true, {}, {}, {M::LoadFont},
               "This model keeps no user font: error 0x37."});
  T.push_back({cmd::kReadFontHash,
               "User font hash",
               true,
               {},
               {Text("Hash", 0, {P::FontHashHex})},
               {M::ReadFontHash},
               "This model keeps no user font: error 0x37."});
  T.push_back({cmd::kResetFont, "Reset user font", true, {}, {}, {M::ResetFont},
               "This model keeps no user font: error 0x37."});

  // ---- Shifts and reports -------------------------------------------------
  T.push_back({cmd::kOpenSession, "Open shift", true, {}, {}, {M::OpenSession}, ""});
  T.push_back({cmd::kZReport,
               "Report with cleaning (close shift)",
               true,
               {},
               {},
               {M::PrintReportWithCleaning},
               "Prints the Z report and closes the shift."});
  T.push_back({cmd::kXReport,
               "Report without cleaning",
               true,
               {},
               {},
               {M::PrintReportWithoutCleaning},
               "Prints the X report; the shift stays open."});

  // ---- Cash and registers ----------------------------------------------------
  T.push_back({cmd::kCashIncome,
               "Cash in",
               true,
               {Money("Summ", {P::Summ1})},
               {UInt("DocNumber", 2, {P::OpenDocumentNumber})},
               {M::CashIncome},
               ""});
  T.push_back({cmd::kCashOutcome,
               "Cash out",
               true,
               {Money("Summ", {P::Summ1})},
               {UInt("DocNumber", 2, {P::OpenDocumentNumber})},
               {M::CashOutcome},
               "Not more than the cash in the drawer."});
  T.push_back({cmd::kCashReg,
               "Cash register",
               true,
               {UInt("Register", 2, {P::RegisterNumber})},
               {Money("Value", {P::ContentsOfCashRegister}), Text("Name", 0, {P::NameCashReg})},
               {M::GetCashReg},
               "The contents of a cash register; error 0x21 for a number the device lacks."});
  T.push_back(
      {cmd::kOperationReg,
       "Operation register",
       true,
       {UInt("Register", 2, {P::RegisterNumber})},
       {UInt("Value", 2, {P::ContentsOfOperationRegister}), Text("Name", 0, {P::NameOperationReg})},
       {M::GetOperationReg},
       ""});
  T.push_back({cmd::kOpenDrawer,
               "Open drawer",
               true,
               {UInt("Drawer", 1, {P::DrawerNumber})},
               {},
               {M::OpenDrawer},
               ""});

  T.push_back({cmd::kCashRegEx,
               "Extended cash register",
               true,
               {UInt("Register", 2, {P::RegisterNumber}, "4096 ..")},
               {Money("Value", {P::ContentsOfCashRegister}), Text("Name", 0, {P::NameCashRegEx})},
               {M::GetCashRegEx},
               "The extended cash registers; error 0x21 for a number the device lacks."});

  // ---- The old electronic journal ---------------------------------------------
  T.push_back({cmd::kEKLZVersion,
               "Electronic journal version",
               true,
               {},
               {Text("Version", 0, {P::EKLZVersion})},
               {M::GetEKLZVersion},
               "Only models with the old electronic journal carry it out; FN models answer 55."});

  // ---- Receipts --------------------------------------------------------------
  T.push_back({cmd::kSale,
               "Sale",
               true,
               ItemRequest(),
               {},
               {M::Sale},
               "Opens a sale receipt when none is open."});
  T.push_back({cmd::kBuy,
               "Buy",
               true,
               ItemRequest(),
               {},
               {M::Buy},
               "Opens a buy receipt when none is open."});
  T.push_back({cmd::kReturnSale,
               "Return of sale",
               true,
               ItemRequest(),
               {},
               {M::ReturnSale},
               "Opens a sale-return receipt when none is open."});
  T.push_back({cmd::kReturnBuy,
               "Return of buy",
               true,
               ItemRequest(),
               {},
               {M::ReturnBuy},
               "Opens a buy-return receipt when none is open."});
  T.push_back({cmd::kStorno,
               "Storno",
               true,
               ItemRequest(),
               {},
               {M::Storno},
               "Takes an item back out of the open receipt."});
  T.push_back({cmd::kCloseCheck,
               "Close receipt",
               true,
               Join({{Money("Summ1", {P::Summ1}, "cash"), Money("Summ2", {P::Summ2}),
                      Money("Summ3", {P::Summ3}), Money("Summ4", {P::Summ4}),
                      Quantity("Discount", {P::DiscountOnCheck}, "percent off the receipt")},
                     Taxes(),
                     {Text("Text", 0, {P::StringForPrinting})}}),
               {Money("Change", {P::Change})},
               {M::CloseCheck},
               "Payments by type (1 cash, 2..4 the others); the payments must cover the total; "
               "change is given from cash only."});
  T.push_back({cmd::kDiscount, "Discount", true, AdjustmentRequest(), {}, {M::Discount}, ""});
  T.push_back({cmd::kCharge, "Charge", true, AdjustmentRequest(), {}, {M::Charge}, ""});
  T.push_back({cmd::kCancelCheck,
               "Cancel receipt",
               true,
               {},
               {},
               {M::CancelCheck, M::SysAdminCancelCheck},
               "Cancels the open receipt. The server of shared ports sends it itself when a "
               "lock times out over an open receipt. SysAdminCancelCheck sends "
               "SysAdminPassword."});
  T.push_back({cmd::kSubTotal,
               "Subtotal",
               true,
               {},
               {Money("Subtotal", {P::Summ1})},
               {M::CheckSubTotal},
               "The total of the open receipt so far."});
  T.push_back({cmd::kOpenCheck,
               "Open receipt",
               true,
               {UInt("CheckType", 1, {P::CheckType}, "0 sale, 1 buy, 2 sale return, 3 buy return")},
               {},
               {M::OpenCheck},
               ""});
  T.push_back({cmd::kStornoDiscount,
               "Storno of a discount",
               true,
               AdjustmentRequest(),
               {},
               {M::StornoDiscount},
               ""});
  T.push_back({cmd::kStornoCharge,
               "Storno of a charge",
               true,
               AdjustmentRequest(),
               {},
               {M::StornoCharge},
               ""});

  // ---- FN (fiscal storage) ------------------------------------------------
  T.push_back({cmd::kFNStatus,
               "FN status",
               true,
               {},
               {UInt("LifeState", 1, {P::FNLifeState}, "bit mask of the FN's life phases"),
                UInt("CurrentDocument", 1, {P::FNCurrentDocument}, "type of the open document"),
                UInt("DocumentData", 1, {P::FNDocumentData}, "1: data of the document received"),
                UInt("SessionState", 1, {P::FNSessionState}, "0 shift closed, 1 open"),
                UInt("WarningFlags", 1, {P::FNWarningFlags}),
                Date("Date", {P::Date}, "date of the last document"), Time("Time", {P::Time}),
                Text("SerialNumber", 16, {P::SerialNumber}, "the FN's number"),
                UInt("DocumentNumber", 4, {P::DocumentNumber}, "number of the last document")},
               {M::FNGetStatus},
               ""});
  T.push_back({cmd::kFNSerial,
               "FN number",
               true,
               {},
               {Text("SerialNumber", 16, {P::SerialNumber})},
               {M::FNGetSerial},
               ""});
  T.push_back({cmd::kFNExpiration,
               "FN validity",
               true,
               {},
               {Date("Date", {P::Date}, "the last day the FN serves"),
                UInt("FreeRegistration", 1, {P::FreeRegistration}, "re-registrations left"),
                UInt("RegistrationNumber", 1, {P::RegistrationNumber}, "re-registrations done")},
               {M::FNGetExpirationTime},
               ""});
  T.push_back({cmd::kFNVersion,
               "FN version",
               true,
               {},
               {Text("SoftVersion", 16, {P::FNSoftVersion}),
                UInt("SoftType", 1, {P::FNSoftType}, "0 debugging, 1 serial")},
               {M::FNGetVersion},
               ""});
  T.push_back(
      {cmd::kFNFreeMemory,
       "FN free memory",
       true,
       {},
       {UInt("FiveYearResource", 4, {P::FN5YearResource}, "documents the archive can still take"),
        UInt("ThirtyDayResource", 4, {P::FN30DayResource},
             "kilobytes left for documents waiting for the OFD"),
        UInt("FreeMemory", 1, {P::FreeMemorySize}, "per cent of the archive still free"),
        UInt("MarkingFill", 1, {P::FNMarkingFillPercentage},
             "per cent of the marking notification storage in use")},
       {M::FNGetFreeMemoryResource},
       ""});
  T.push_back({cmd::kFNCancelDocument,
               "FN cancel document",
               true,
               {},
               {},
               {M::FNCancelDocument},
               "Drops the document begun in the FN with the tags sent for it, and an open "
               "receipt; with nothing open it does nothing."});

  // Registration.
  const auto DocumentResult = [] {
    return std::vector<TFieldDef>{
        UInt("DocumentNumber", 4, {P::DocumentNumber}, "number of the document made"),
        UInt("FiscalSign", 4, {P::FiscalSign},
             "its fiscal sign; the driver also sets FiscalSignAsString")};
  };
  // What the FN tells of one of its documents; the fields that do not belong
  // to the document's type are zero or empty.
  const auto DocumentRecord = [] {
    return std::vector<TFieldDef>{
        UInt("DocumentType", 1, {P::DocumentType},
             "1 registration, 2 shift opened, 3 receipt, ..."),
        UInt("OFDTicketReceived", 1, {P::OFDTicketReceived}, "1: the OFD's ticket arrived"),
        Date("Date", {P::Date}),
        Time("Time", {P::Time}),
        UInt("DocumentNumber", 4, {P::DocumentNumber}),
        UInt("FiscalSign", 4, {P::FiscalSign}),
        Text("INN", 12, {P::INN}, "registration, re-registration, FN closing"),
        Text("INNOFD", 12, {P::INNOFD}),
        Text("RegistrationNumber", 20, {P::KKTRegistrationNumber}),
        UInt("TaxType", 1, {P::TaxType}, "tax systems, bit mask"),
        UInt("WorkMode", 1, {P::WorkMode}, "bit mask"),
        UInt("WorkModeEx", 1, {P::WorkModeEx}, "bit mask"),
        UInt("ReasonCode", 1, {P::RegistrationReasonCode}, "re-registration"),
        UInt("ReasonCodeEx", 4, {P::RegistrationReasonCodeEx}, "re-registration, FFD 1.2"),
        UInt("SessionNumber", 4, {P::SessionNumber}, "shift reports and receipts"),
        UInt("OperationType", 1, {P::OperationType}, "receipts: 1 income .. 4 return of expense"),
        Money("Summ1", {P::Summ1}, "receipts: the sum"),
        UInt("DocumentCount", 4, {P::DocumentCount}, "settlement report: documents not sent"),
        Date("Date2", {P::Date2}, "settlement report: the first document not sent"),
        Time("Time2", {P::Time2})};
  };
  const auto RegistrationRequest = [] {
    return std::vector<TFieldDef>{
        Text("INN", 12, {P::INN}, "10 or 12 digits"),
        Text("RegistrationNumber", 20, {P::KKTRegistrationNumber}, "16 digits with check digits"),
        UInt("TaxType", 1, {P::TaxType}, "tax systems, bit mask"),
        UInt("WorkMode", 1, {P::WorkMode}, "bit mask"),
        UInt("ReasonCode", 1, {P::RegistrationReasonCode}, "reason of a re-registration")};
  };
  T.push_back({cmd::kFNBeginRegistration,
               "FN begin registration report",
               true,
               {UInt("ReportType", 1, {P::ReportTypeInt},
                     "0 registration, 1 re-registration with a new FN, 2 re-registration")},
               {},
               {M::FNBeginRegistrationReport},
               "Lets tags be sent for the report before it is built. Administrator."});
  T.push_back({cmd::kFNBuildRegistration,
               "FN registration report",
               true,
               RegistrationRequest(),
               DocumentResult(),
               {M::FNBuildRegistrationReport},
               "Builds the report begun, else the registration of a new FN. The other data of "
               "the report come from the device tables. Administrator, shift closed."});
  T.push_back({cmd::kFNBuildReregistration,
               "FN re-registration report",
               true,
               RegistrationRequest(),
               DocumentResult(),
               {M::FNBuildReregistrationReport},
               "Builds the report begun, else the report of changed registration data (or, on a "
               "new FN of a registered device, of the FN's replacement)."});
  T.push_back({cmd::kFNRegistrationResult,
               "FN registration result",
               true,
               {},
               DocumentRecord(),
               {M::FNGetFiscalizationResult},
               "The last registration report; no data before the registration."});
  T.push_back({cmd::kFNRegistrationByNumber,
               "FN registration result by number",
               true,
               {UInt("RegistrationNumber", 1, {P::RegistrationNumber}, "1 the registration, 2 ..")},
               DocumentRecord(),
               {M::FNGetFiscalizationResultByNumber},
               ""});

  // Tags.
  const auto TlvRequest = [] {
    return std::vector<TFieldDef>{UInt("Flags", 1, {}, "bit 0: more pieces of the TLV data follow"),
                                  {"Data", W::Bytes, 0, {P::TLVData}, "TLV data, whole items"}};
  };
  T.push_back({cmd::kFNSendTLV,
               "FN send TLV",
               true,
               TlvRequest(),
               {},
               {M::FNSendTLV},
               "Tags for the document being built (a begun document or the open receipt). The "
               "driver's FNSendTag and FNSendSTLVTag send them this way."});
  T.push_back({cmd::kFNSendTLVOperation,
               "FN send TLV of an item",
               true,
               TlvRequest(),
               {},
               {M::FNSendTLVOperation},
               "Tags for the last item of the open receipt (FNSendTagOperation, "
               "FNSendSTLVTagOperation)."});

  // Shifts, reports, closing.
  T.push_back({cmd::kFNBeginOpenSession,
               "FN begin opening the shift",
               true,
               {},
               {},
               {M::FNBeginOpenSession},
               ""});
  T.push_back({cmd::kFNBeginCloseSession,
               "FN begin closing the shift",
               true,
               {},
               {},
               {M::FNBeginCloseSession},
               ""});
  T.push_back({cmd::kFNSessionParams,
               "FN shift parameters",
               true,
               {},
               {UInt("SessionState", 1, {P::FNSessionState}, "0 closed, 1 open"),
                UInt("SessionNumber", 4, {P::SessionNumber}, "the open or the last shift"),
                UInt("ReceiptNumber", 2, {P::ReceiptNumber}, "receipts in the shift")},
               {M::FNGetCurrentSessionParams},
               ""});
  T.push_back({cmd::kFNBeginCloseFiscalMode,
               "FN begin closing the archive",
               true,
               {},
               {},
               {M::FNBeginCloseFiscalMode},
               "Administrator."});
  T.push_back({cmd::kFNCloseFiscalMode,
               "FN close the archive",
               true,
               {},
               DocumentResult(),
               {M::FNCloseFiscalMode},
               "The last document of the FN; afterwards the device makes no shifts or receipts. "
               "Administrator, shift closed."});
  T.push_back({cmd::kFNBeginCalculationReport,
               "FN begin the settlement report",
               true,
               {},
               {},
               {M::FNBeginCalculationStateReport},
               ""});
  T.push_back({cmd::kFNCalculationReport,
               "FN settlement report",
               true,
               {},
               Join({DocumentResult(),
                     {UInt("DocumentCount", 4, {P::DocumentCount}, "documents not sent to the OFD"),
                      Date("Date", {P::Date}, "the first of them"), Time("Time", {P::Time})}}),
               {M::FNBuildCalculationStateReport},
               "The report on the current state of settlements."});

  // The OFD exchange.
  T.push_back({cmd::kFNExchangeStatus,
               "FN OFD exchange status",
               true,
               {},
               {UInt("Status", 1, {P::InfoExchangeStatus},
                     "bit 0 connected, bit 1 a message waits, bit 2 waiting for the OFD's answer"),
                UInt("MessageState", 1, {P::MessageState}, "1: a message is being read"),
                UInt("MessageCount", 2, {P::MessageCount}, "documents waiting for the OFD"),
                UInt("DocumentNumber", 4, {P::DocumentNumber}, "the first of them"),
                Date("Date", {P::Date}), Time("Time", {P::Time})},
               {M::FNGetInfoExchangeStatus},
               "How the OFD answers is a setting of the device (table 19, field 7)."});
  T.push_back({cmd::kFNUnconfirmedCount,
               "FN documents without a ticket",
               true,
               {},
               {UInt("DocumentCount", 2, {P::DocumentCount})},
               {M::FNGetUnconfirmedDocCount},
               ""});
  T.push_back({cmd::kFNOfdTicket,
               "FN OFD ticket",
               true,
               {UInt("DocumentNumber", 4, {P::DocumentNumber})},
               {Date("Date", {P::Date}, "when the ticket arrived"),
                Time("Time", {P::Time}),
                {"OperatorSign", W::Bytes, 18, {P::FiscalSignOFD}, "the OFD's fiscal sign"},
                UInt("DocumentNumber", 4, {P::DocumentNumber})},
               {M::FNGetOFDTicketByDocNumber},
               "No data for a document still waiting."});

  // Documents.
  T.push_back({cmd::kFNFindDocument,
               "FN find document",
               true,
               {UInt("DocumentNumber", 4, {P::DocumentNumber})},
               DocumentRecord(),
               {M::FNFindDocument},
               ""});
  T.push_back({cmd::kFNRequestDocumentTLV,
               "FN request document TLV",
               true,
               {UInt("DocumentNumber", 4, {P::DocumentNumber})},
               {UInt("DocumentType", 1, {P::DocumentType}),
                UInt("DataLength", 4, {P::DataLength}, "bytes of the document's TLV items")},
               {M::FNRequestFiscalDocumentTLV},
               "Starts reading a document's items."});
  T.push_back(
      {cmd::kFNReadDocumentTLV,
       "FN read document TLV",
       true,
       {},
       {{"Data", W::Bytes, 0, {P::TLVData}, "the next item, or the next piece of a long one"}},
       {M::FNReadFiscalDocumentTLV},
       "Error 8 after the last item."});

  // Receipts.
  T.push_back(
      {cmd::kFNOperation,
       "FN item operation",
       true,
       {UInt("CheckType", 1, {P::CheckType},
             "1 income, 2 return of income, 3 expense, 4 return of expense"),
        Quantity("Quantity", {P::Quantity}), Money("Price", {P::Price}),
        Money("Summ1", {P::Summ1}, "the item's sum, when flag bit 0"),
        Money("TaxValue", {P::TaxValue}, "the item's VAT, when flag bit 1"),
        Bits("Flags", {P::Summ1Enabled, P::TaxValueEnabled, P::DivisionalQuantity},
             "bit 0 sum given, bit 1 VAT given, bit 2 fractional quantity"),
        UInt("Tax1", 1, {P::Tax1}, "VAT rate 1..10"), UInt("Department", 1, {P::Department}),
        UInt("PaymentTypeSign", 1, {P::PaymentTypeSign}, "settlement method 1..7"),
        UInt("PaymentItemSign", 1, {P::PaymentItemSign}, "subject of settlement 1..33"),
        UInt("MeasureUnit", 1, {P::MeasureUnit}), UInt("Numerator", 4, {P::Numerator}),
        UInt("Denominator", 4, {P::Denominator}),
        Text("Text", 0, {P::StringForPrinting}, "the item's name")},
       {},
       {M::FNOperation},
       "Adds an item, opening a receipt of the type when none is open."});
  {
    std::vector<TFieldDef> Close;
    const P Sums[] = {P::Summ1,  P::Summ2,  P::Summ3,  P::Summ4,  P::Summ5,  P::Summ6,
                      P::Summ7,  P::Summ8,  P::Summ9,  P::Summ10, P::Summ11, P::Summ12,
                      P::Summ13, P::Summ14, P::Summ15, P::Summ16};
    const P Taxes[] = {P::TaxValue1, P::TaxValue2, P::TaxValue3, P::TaxValue4, P::TaxValue5,
                       P::TaxValue6, P::TaxValue7, P::TaxValue8, P::TaxValue9, P::TaxValue10};
    for (int I = 0; I < 16; ++I) {
      Close.push_back(Money(("Summ" + std::to_string(I + 1)).c_str(), {Sums[I]},
                            I == 0    ? "cash"
                            : I < 13  ? "electronic payment types"
                            : I == 13 ? "prepayment"
                            : I == 14 ? "postpayment"
                                      : "counter-provision"));
    }
    for (int I = 0; I < 10; ++I) {
      Close.push_back(Money(("TaxValue" + std::to_string(I + 1)).c_str(), {Taxes[I]},
                            I == 0 ? "VAT sums: 20%, 10%, 0%, 20/120, none, 10/110, 5%, 7%, "
                                     "5/105, 7/107; 0 computed from the items"
                                   : ""));
    }
    Close.push_back(UInt("Rounding", 1, {P::RoundingSumm}, "kopecks off the total, 0..99"));
    Close.push_back(UInt("TaxType", 1, {P::TaxType}, "one tax system bit; 0 the registered one"));
    Close.push_back(Bits("Flags", {P::AddTaxesEnabled}, "bit 0: the sums of rates 7..10 apply"));
    Close.push_back(Text("Text", 0, {P::StringForPrinting}));
    T.push_back({cmd::kFNCloseCheckEx,
                 "FN close receipt",
                 true,
                 Close,
                 Join({{Money("Change", {P::Change})}, DocumentResult()}),
                 {M::FNCloseCheckEx},
                 "Closes the open receipt with payments of 16 kinds; change is given from cash."});
  }
  T.push_back({cmd::kFNBeginCorrection,
               "FN begin correction receipt",
               true,
               {},
               {},
               {M::FNBeginCorrectionReceipt},
               "Lets tags (1173, 1174, ...) be sent first."});
  T.push_back({cmd::kFNBuildCorrection,
               "FN correction receipt",
               true,
               {UInt("CheckType", 1, {P::CheckType}, "1 income, 3 expense"),
                Money("Summ1", {P::Summ1}, "the sum, paid in cash")},
               Join({{UInt("ReceiptNumber", 2, {P::ReceiptNumber})}, DocumentResult()}),
               {M::FNBuildCorrectionReceipt},
               ""});
  T.push_back({cmd::kFNBuildCorrection2,
               "FN correction receipt with sums",
               true,
               {UInt("CorrectionType", 1, {P::CorrectionType}, "0 own decision, 1 by order"),
                UInt("CalculationSign", 1, {P::CalculationSign}, "1 income, 3 expense"),
                UInt("TaxType", 1, {P::TaxType}),
                Bits("Flags", {P::AddTaxesEnabled}, "bit 0: the sums 17..20 apply"),
                Money("Summ1", {P::Summ1}, "the sum"),
                Money("Summ2", {P::Summ2}, "cash"),
                Money("Summ3", {P::Summ3}, "electronic"),
                Money("Summ4", {P::Summ4}, "prepayment"),
                Money("Summ5", {P::Summ5}, "postpayment"),
                Money("Summ6", {P::Summ6}, "counter-provision"),
                Money("Summ7", {P::Summ7}, "VAT 20%"),
                Money("Summ8", {P::Summ8}, "VAT 10%"),
                Money("Summ9", {P::Summ9}, "sum at 0%"),
                Money("Summ10", {P::Summ10}, "sum without VAT"),
                Money("Summ11", {P::Summ11}, "VAT 20/120"),
                Money("Summ12", {P::Summ12}, "VAT 10/110"),
                Money("Summ17", {P::Summ17}, "VAT 5%"),
                Money("Summ18", {P::Summ18}, "VAT 7%"),
                Money("Summ19", {P::Summ19}, "VAT 5/105"),
                Money("Summ20", {P::Summ20}, "VAT 7/107")},
               Join({{UInt("ReceiptNumber", 2, {P::ReceiptNumber})}, DocumentResult()}),
               {M::FNBuildCorrectionReceipt2},
               "The payments must add up to the sum."});
  T.push_back({cmd::kFNOpenCorrection,
               "FN open correction receipt",
               true,
               {UInt("CheckType", 1, {P::CheckType}, "0 sale, 1 buy, 2 sale return, 3 buy return"),
                UInt("CorrectionType", 1, {P::CorrectionType})},
               {},
               {M::FNOpenCheckCorrection},
               "A correction receipt that items and the FN receipt close complete."});
  T.push_back({cmd::kFNReplace,
               "Replace the FN (service)",
               true,
               {},
               {},
               {},
               "A new FN, ready for its registration, takes the place of the old one. "
               "Administrator, shift closed. No driver method sends it."});

  // ---- Receipts of the older command set --------------------------------------
  // What TesselBench's receipt page sends beside the receipt commands above.
  // The virtual KKT carries out the exact sale, the extended close, the copy
  // of the last document and the continue-printing command; the closes with
  // the journal's control code and for Belarus and the excise operation
  // belong to other models, and it refuses them as "not supported".
  T.push_back({cmd::kSaleEx,
               "Sale with an exact amount",
               true,
               Join({{Quantity("Quantity", {P::Quantity}), Money("Price", {P::Price}),
                      Money("Summ", {P::Summ1}, "the line's amount; 0: price times quantity"),
                      UInt("Department", 1, {P::Department}, "department 0..16")},
                     Taxes(),
                     {Text("Text", 0, {P::StringForPrinting}, "item name as printed")}}),
               {},
               {M::SaleEx},
               "A sale whose amount is given rather than worked out from price and quantity."});
  const auto Payments = [](int Count) {
    static const P Summs[] = {P::Summ1,  P::Summ2,  P::Summ3,  P::Summ4,  P::Summ5,  P::Summ6,
                              P::Summ7,  P::Summ8,  P::Summ9,  P::Summ10, P::Summ11, P::Summ12,
                              P::Summ13, P::Summ14, P::Summ15, P::Summ16};
    std::vector<TFieldDef> Fields;
    for (int K = 1; K <= Count; ++K) {
      const std::string Name = "Summ" + std::to_string(K);
      Fields.push_back(Money(Name.c_str(), {Summs[K - 1]}, K == 1 ? "cash" : ""));
    }
    return Fields;
  };
  const auto CloseTail = [] {
    return Join({{Quantity("Discount", {P::DiscountOnCheck}, "percent off the receipt")},
                 Taxes(),
                 {Text("Text", 0, {P::StringForPrinting})}});
  };
  T.push_back({cmd::kCloseCheckEx,
               "Close receipt, sixteen payment types",
               true,
               Join({Payments(16), CloseTail()}),
               {Money("Change", {P::Change})},
               {M::CloseCheckEx},
               "As the close of a receipt, with payment types 1..16."});
  T.push_back({cmd::kCloseCheckWithKPK,
               "Close receipt with the journal's control code",
               true,
               Join({Payments(4), CloseTail()}),
               {Money("Change", {P::Change}), Text("KPK", 0, {P::KPKStr}, "control code")},
               {M::CloseCheckWithKPK},
               "Models with the old electronic journal only."});
  T.push_back({cmd::kCloseCheckBel,
               "Close receipt (Belarus)",
               true,
               Join({Payments(4),
                     {Money("DiscountValue", {P::DiscountValue}, "amount off the receipt"),
                      Money("ChargeValue", {P::ChargeValue}, "amount added to the receipt"),
                      Quantity("Discount", {P::DiscountOnCheck}, "percent off the receipt")}}),
               {Money("Change", {P::Change})},
               {M::CloseCheckBel},
               "Models for Belarus only."});
  T.push_back({cmd::kExcisableOperation,
               "Excise operation",
               true,
               Join({{UInt("OperationType", 1, {P::OperationType},
                           "0 sale, 1 buy, 2 and 3 returns, 16..19 their storno"),
                      UInt("ExciseCode", 4, {P::ExciseCode}),
                      UInt("Department", 1, {P::Department}), Money("Price", {P::Price})},
                     Taxes(),
                     {Text("BarCode", 32, {P::BarCode}), Text("Text", 0, {P::StringForPrinting})}}),
               {},
               {M::ExcisableOperation},
               "Models with excise stamps only."});
  T.push_back({cmd::kRepeatDocument,
               "Copy of the last document",
               true,
               {},
               {},
               {M::RepeatDocument},
               "Prints the last document again under the title of a copy."});
  T.push_back({cmd::kContinuePrint,
               "Continue printing",
               true,
               {},
               {},
               {M::ContinuePrint},
               "Finishes a document interrupted by the end of the paper."});
  T.push_back({cmd::kSetSerialNumber,
               "Set serial number",
               true,
               {Text("SerialNumber", 0, {P::SerialNumber}, "1 to 20 digits")},
               {},
               {M::SetSerialNumber},
               "Enters the device's serial number with the administrator's password. Once a "
               "number other than zeros is entered, the device refuses another (error 0x04)."});
  T.push_back({cmd::kFNOSUSupport,
               "FN OSU support",
               true,
               {},
               {UInt("OSUSupportStatus", 1, {P::FNOSUSupportStatus},
                     "1: the FN keeps the data of the settlement device (OSU); 255: it does not")},
               {M::FNGetOSUSupportStatus},
               "Whether the FN supports the settlement device's data of FFD 1.2."});
  T.push_back({cmd::kPrintStringWithWrap,
               "Print wrapped text",
               true,
               {Ribbons(), UInt("Font", 1, {P::FontType}), Text("Text", 0, {P::StringForPrinting})},
               {},
               {M::PrintStringWithWrap},
               "Prints the text in the font, cut into lines of the font's width (and at line "
               "breaks); error 0x02 for a font the device lacks."});
  T.push_back({cmd::kResetECR,
               "Reset the state",
               true,
               {},
               {},
               {M::ResetECR},
               "Ends an interrupted print and the printer's error state; an open receipt and "
               "the shift stay as they are."});

  // ---- The FN pages' service, notification and printing commands ----------
  T.push_back({cmd::kFinishDocument,
               "Finish document",
               true,
               {UInt("Mode", 1, {P::FinishDocumentMode}, "1: with the advertising text")},
               {},
               {M::FinishDocument},
               "Prints the end of the document and cuts the paper."});
  T.push_back({cmd::kFNImplementation,
               "FN implementation",
               true,
               {},
               {Text("Implementation", 0, {P::FNImplementation})},
               {M::FNGetImplementation},
               ""});
  T.push_back({cmd::kFNResetState,
               "FN reset state",
               true,
               {UInt("RequestType", 1, {P::RequestType})},
               {},
               {M::FNResetState},
               "Debugging FNs only; a serial FN refuses it."});
  T.push_back({cmd::kFNDocumentSize,
               "FN document size",
               true,
               {},
               {UInt("DocumentSize", 2, {P::DocumentSize}, "bytes of the document being built"),
                UInt("NotificationSize", 2, {P::NotificationSize},
                     "bytes of the marking notification being built")},
               {M::FNGetDocumentSize},
               ""});
  T.push_back({cmd::kFNCountersSync,
               "FN counters sync",
               true,
               {},
               {},
               {M::FNCountersSync},
               "Administrator."});
  T.push_back({cmd::kFNPrintOperatorConfirm,
               "FN print operator confirmation",
               true,
               {UInt("DocumentNumber", 4, {P::DocumentNumber})},
               {},
               {M::FNPrintOperatorConfirm},
               "Prints the OFD's ticket of the document."});
  T.push_back({cmd::kFNNotificationStatus,
               "FN notification exchange status",
               true,
               {},
               {UInt("MessageState", 1, {P::MessageState},
                     "0 no exchange, 1 reading a notification, 2 waiting for its ticket"),
                UInt("MessageCount", 2, {P::MessageCount}, "notifications in the queue"),
                UInt("MessageNumber", 4, {P::MessageNumber}, "the current notification"),
                Date("Date", {P::Date}), Time("Time", {P::Time}),
                UInt("FreeMemorySize", 1, {P::FreeMemorySize},
                     "per cent of the notification storage in use")},
               {M::FNGetKMServerExchangeStatus},
               ""});
  T.push_back({cmd::kFNPrintDocument,
               "FN print document",
               true,
               {UInt("DocumentNumber", 4, {P::DocumentNumber})},
               {},
               {},
               "Prints a stored document (FNPrintDocument reads it first)."});

  // Every answer to a command with a password names the operator it found.
  for (TCommandDef& C : T) {
    if (C.HasPassword && (C.Answer.empty() || C.Answer.front().Name != "OperatorNumber")) {
      C.Answer.insert(C.Answer.begin(), UInt("OperatorNumber", 1, {P::OperatorNumber},
                                             "the operator whose password the command carried"));
    }
  }

  // ---- Device maintenance ----------------------------------------------------
  T.push_back({cmd::kResetSettings, "Technological reset", true, {}, {}, {M::ResetSettings},
               "FN models answer 55: the reset needs the service jumper."});
  T.push_back({cmd::kResetSummary, "General clearing", true, {}, {}, {M::ResetSummary},
               "FN models answer 55: the totals live in the FN."});
  T.push_back({cmd::kInitEEPROM, "Initialise EEPROM", true, {}, {}, {M::InitEEPROM},
               "FN models answer 55."});
  T.push_back({cmd::kRebootKKT, "Reboot", true, {}, {}, {M::RebootKKT},
               "Restarts the device; its state is kept."});
  T.push_back({cmd::kLoaderVersion,
               "Loader version",
               true,
               {},
               {Text("Version", 0, {P::LoaderVersion}, "the boot loader's version")},
               {M::ReadLoaderVersion},
               ""});
  T.push_back({cmd::kSetPointPosition,
               "Set point position",
               true,
               {Bits("Point", {P::PointPosition}, "bit 0: two decimals")},
               {},
               {M::SetPointPosition},
               "FN models answer 55: prices always have two decimals."});
  T.push_back({cmd::kSetSCPassword,
               "Set service centre password",
               true,
               {UInt("Password", 4, {P::SCPassword}), UInt("NewPassword", 4, {P::NewSCPassword})},
               {},
               {M::SetSCPassword},
               "FN models answer 55."});

  // ---- Reports on request ------------------------------------------------------
  T.push_back({cmd::kDepartmentReport, "Department report", true, {}, {},
               {M::PrintDepartmentReport}, "The shift's turnover of each department."});
  T.push_back({cmd::kTaxReport, "Tax report", true, {}, {}, {M::PrintTaxReport},
               "The shift's turnover and tax of each tax group."});
  T.push_back({cmd::kOperationRegReport, "Operation registers report", true, {}, {},
               {M::PrintOperationReg}, "The shift's counts of receipts, cash ins and outs."});
  T.push_back({cmd::kCashierReport, "Cashier report", true, {}, {}, {M::PrintCashierReport},
               "FN models answer 55."});
  T.push_back({cmd::kHourlyReport, "Hourly report", true, {}, {}, {M::PrintHourlyReport},
               "FN models answer 55."});
  T.push_back({cmd::kWareReport, "Ware report", true, {}, {}, {M::PrintWareReport},
               "The ware base: code, name and price of each ware."});
  T.push_back({cmd::kZReportInBuffer, "Shift closing report into the buffer", true, {}, {},
               {M::PrintZReportInBuffer}, "FN models answer 55."});
  T.push_back({cmd::kZReportFromBuffer, "Shift closing report from the buffer", true, {}, {},
               {M::PrintZReportFromBuffer}, "FN models answer 55."});

  // ---- Non-clearable totals ----------------------------------------------------
  T.push_back({cmd::kFNNonClearableSumm,
               "Non-clearable totals",
               true,
               {},
               {Money("Sale", {P::Summ1}), Money("ReturnSale", {P::Summ2}), Money("Buy", {P::Summ3}),
                Money("ReturnBuy", {P::Summ4})},
               {M::FNGetNonClearableSumm},
               "The totals of every receipt type since the FN was registered."});
  T.push_back({cmd::kFNNonClearableSummEx,
               "Non-clearable totals by payment",
               true,
               {UInt("CheckType", 1, {P::CheckType}, "1..5")},
               {},
               {M::FNGetNonClearableSummEx},
               "This FN model answers 55."});

  // ---- Memory dumps, firmware, SD card -----------------------------------------
  const auto Rest = [](const char* Name, std::vector<P> Bind, const char* Note) {
    return TFieldDef{Name, W::Bytes, 0, std::move(Bind), Note};
  };
  T.push_back({cmd::kDumpRequest,
               "Dump request",
               true,
               {UInt("DeviceCode", 1, {P::DeviceCode}, "the memory: 4 settings, 6 program, 7 RAM")},
               {UInt("BlockCount", 2, {P::DataBlockNumber}, "blocks of 32 bytes"),
                Text("Description", 0, {P::DeviceCodeDescription}, "the memory's name")},
               {M::DampRequest},
               "Starts the stream of a memory's blocks; needs the administrator. Memories the "
               "model lacks answer 55."});
  T.push_back({cmd::kDumpData,
               "Dump data",
               true,
               {},
               {UInt("BlockNumber", 2, {P::DataBlockNumber}, "1 for the first block"),
                Rest("Data", {P::DataBlock}, "the block's bytes (the last may be shorter)")},
               {M::GetData},
               "The next block of the stream; 8 after the last, 04 without a stream."});
  T.push_back({cmd::kDumpInterrupt, "Dump interrupt", true, {}, {}, {M::InterruptDataStream},
               "Ends the stream; 04 without one."});
  T.push_back({cmd::kFirmwareBegin,
               "Firmware upload begin",
               true,
               {UInt("Method", 1, {P::UpdateFirmwareMethod}, "0 DFU, 1 XMODEM"),
                UInt("Size", 4, {}, "the image's size in bytes")},
               {},
               {},
               "UpdateFirmware sends it first; needs the administrator and a closed shift."});
  T.push_back({cmd::kFirmwareBlock,
               "Firmware upload block",
               true,
               {UInt("Offset", 4, {}, "where the piece goes; pieces come in order"),
                Rest("Data", {}, "up to 240 bytes")},
               {},
               {},
               "A piece of the image begun by the upload."});
  T.push_back({cmd::kFirmwareEnd,
               "Firmware upload end",
               true,
               {UInt("Crc", 4, {}, "CRC-32 of the whole image")},
               {UInt("Status", 1, {P::UpdateFirmwareStatus}, "2: installed"),
                Text("Message", 0, {P::UpdateFirmwareStatusMessage})},
               {},
               "The device checks the size and the CRC and installs the image; on a mismatch "
               "it answers 02 and keeps its firmware."});
  T.push_back({cmd::kFirmwareCancel,
               "Firmware upload cancel",
               true,
               {},
               {UInt("Status", 1, {P::UpdateFirmwareStatus}, "4: cancelled"),
                Text("Message", 0, {P::UpdateFirmwareStatusMessage})},
               {M::CancelFirmwareUpdate},
               "Drops an upload begun and not ended; 04 when none is."});
  T.push_back({cmd::kSDCardBlock,
               "SD card block",
               true,
               {UInt("FileType", 1, {P::FileType}, "0 loader, 1 firmware"),
                UInt("BlockNumber", 2, {P::BlockNumber}, "0 starts the file"),
                Rest("Data", {P::BlockData}, "up to 128 bytes; empty ends the file")},
               {},
               {M::LoadBlockOnSDCard},
               "Blocks come in order, each but the last 128 bytes long; 02 otherwise."});

  // ---- Ware base and fiscal memory -----------------------------------------------
  const std::vector<TFieldDef> WareFields =
      Join({{UInt("Department", 1, {P::Department}), Money("Price", {P::Price})},
            Taxes(),
            {Text("Text", 0, {P::StringForPrinting})}});
  T.push_back({cmd::kReadWare, "Read ware", true,
               {UInt("WareCode", 4, {P::WareCode}, "1..9999")}, WareFields, {M::ReadWare},
               "02 for a code the base does not hold."});
  T.push_back({cmd::kUpdateWare, "Update ware", true,
               Join({{UInt("WareCode", 4, {P::WareCode}, "1..9999")}, WareFields}), {},
               {M::UpdateWare}, "Adds the ware or changes it; needs the administrator."});
  T.push_back({cmd::kRemoveWare, "Remove ware", true, {UInt("WareCode", 4, {P::WareCode})}, {},
               {M::RemoveWare}, "02 for a code the base does not hold."});
  T.push_back({cmd::kWareCashRegs,
               "Ware registers",
               true,
               {UInt("WareCode", 4, {P::WareCode})},
               {Money("SaleRec", {P::RegSaleRec}), Money("BuyRec", {P::RegBuyRec}),
                Money("SaleReturnRec", {P::RegSaleReturnRec}),
                Money("BuyReturnRec", {P::RegBuyReturnRec}),
                Money("SaleSession", {P::RegSaleSession}), Money("BuySession", {P::RegBuySession}),
                Money("SaleReturnSession", {P::RegSaleReturnSession}),
                Money("BuyReturnSession", {P::RegBuyReturnSession})},
               {M::GetWareBaseCashRegs},
               "The ware's totals in the open receipt and the shift."});
  T.push_back({cmd::kFMRecordsSum,
               "Fiscal memory totals",
               true,
               {Bits("Type", {P::TypeOfSumOfEntriesFM}, "bit 0: since the last registration")},
               {Money("Sale", {P::Summ1}), Money("ReturnSale", {P::Summ2}), Money("Buy", {P::Summ3}),
                Money("ReturnBuy", {P::Summ4})},
               {M::GetFMRecordsSum},
               "FN models total the shift reports their FN keeps."});
  T.push_back({cmd::kLastFMRecordDate,
               "Last fiscal memory record",
               true,
               {},
               {Bits("Type", {P::TypeOfLastEntryFM}, "bit 0: a shift total"),
                UInt("TypeEx", 1, {P::TypeOfLastEntryFMEx}, "2: an activation"),
                Date("Date", {P::Date})},
               {M::GetLastFMRecordDate},
               "FN models name the FN's last shift report or registration; 08 without one."});
  T.push_back({cmd::kInitFM, "Initialise fiscal memory", true, {}, {}, {M::InitFM},
               "FN models answer 55: the FN is never initialised."});
  T.push_back({cmd::kCheckFM,
               "Check fiscal memory",
               true,
               {UInt("CheckingType", 1, {P::CheckingType}, "0..4")},
               {UInt("RecordCount", 2, {P::RecordCount}, "records found damaged")},
               {M::CheckFM},
               "FN models answer 55: the FN checks itself."});
  // ---- The electronic control journal of the older model ---------------------
  {
    const char* FN55 = "FN models answer 55.";
    const auto Plain = [&](std::uint16_t Code, const char* Name, M Method, const char* Note) {
      T.push_back({Code, Name, true, {}, {}, {Method}, Note});
    };
    const std::vector<TFieldDef> Dates = {
        UInt("ReportType", 1, {P::ReportType}, "0 short, 1 full"),
        Date("FirstDate", {P::FirstSessionDate}), Date("LastDate", {P::LastSessionDate})};
    const std::vector<TFieldDef> Shifts = {
        UInt("ReportType", 1, {P::ReportType}, "0 short, 1 full"),
        UInt("FirstShift", 2, {P::FirstSessionNumber}), UInt("LastShift", 2, {P::LastSessionNumber})};
    const auto WithDepartment = [](std::vector<TFieldDef> F) {
      F.insert(F.begin() + 1, UInt("Department", 1, {P::Department}, "1..16"));
      return F;
    };
    const auto Report = [&](std::uint16_t Code, const char* Name, std::vector<TFieldDef> Request,
                            M Method, const char* Note) {
      T.push_back({Code, Name, true, std::move(Request), {}, {Method}, Note});
    };
    const TFieldDef Shift = UInt("Shift", 2, {P::SessionNumber});
    const TFieldDef Kpk = UInt("KPK", 4, {P::KPKNumber}, "the journal document's number");
    T.push_back({cmd::kEKLZCode1Report,
                 "Journal state by code 1",
                 true,
                 {},
                 {Date("Date", {P::LastKPKDate}), Time("Time", {P::LastKPKTime}),
                  Money("Total", {P::LastKPKDocumentResult}), UInt("KPK", 4, {P::LastKPKNumber}),
                  UInt("Flags", 1, {P::EKLZFlags},
                       "bits 0-1 document type, 2 archive open, 3 activated, 4 report mode, "
                       "5 document open, 6 shift open, 7 device error"),
                  Text("Number", 0, {P::EKLZNumber})},
                 {M::GetEKLZCode1Report},
                 "The journal's last document and flags. FN models answer 55."});
    T.push_back({cmd::kEKLZCode2Report,
                 "Journal state by code 2",
                 true,
                 {},
                 {UInt("Shift", 2, {P::SessionNumber}), Money("Sale", {P::Summ1}),
                  Money("Buy", {P::Summ2}), Money("ReturnSale", {P::Summ3}),
                  Money("ReturnBuy", {P::Summ4})},
                 {M::GetEKLZCode2Report},
                 "The current (or last) shift's totals in the journal. FN models answer 55."});
    T.push_back({cmd::kEKLZCode3Report,
                 "Journal state by code 3",
                 true,
                 {},
                 {UInt("Status", 1, {P::TransmitStatus}), UInt("Queue", 2, {P::TransmitQueueSize}),
                  UInt("Shift", 2, {P::TransmitSessionNumber}),
                  UInt("Document", 4, {P::TransmitDocumentNumber})},
                 {M::GetEKLZCode3Report},
                 "The journal's data transmission. FN models answer 55."});
    T.push_back({cmd::kEKLZSerialNumber,
                 "Journal registration number",
                 true,
                 {},
                 {Text("Number", 0, {P::EKLZNumber})},
                 {M::GetEKLZSerialNumber},
                 FN55});
    Plain(cmd::kEKLZActivationResultData, "Journal activation result as data",
          M::GetEKLZActivizationResult, "Starts the stream of the activation report's lines.");
    Plain(cmd::kEKLZInitArchive, "Journal archive initialisation", M::InitEKLZArchive,
          "Empties the archive of a journal not yet activated; needs the administrator.");
    Plain(cmd::kEKLZActivate, "Journal activation", M::EKLZActivization,
          "Activates the journal once; needs the administrator and a closed shift.");
    Plain(cmd::kEKLZPrintActivationResult, "Journal activation result", M::EKLZActivizationResult,
          "Prints the activation report.");
    Plain(cmd::kEKLZCloseArchive, "Journal archive closing", M::CloseEKLZArchive,
          "Closes the archive; no shift or receipt follows. Needs the administrator and a closed "
          "shift.");
    Plain(cmd::kEKLZTestArchive, "Journal archive test", M::TestEKLZArchiveIntegrity, FN55);
    Plain(cmd::kEKLZInterrupt, "Journal interrupt", M::EKLZInterrupt,
          "Ends the journal's data stream or printing.");
    T.push_back({cmd::kEKLZSetResultCode,
                 "Journal result code",
                 true,
                 {UInt("Code", 1, {P::EKLZResultCode})},
                 {},
                 {M::SetEKLZResultCode},
                 "Sets the journal's error code that the status shows (0: none)."});
    T.push_back({cmd::kEKLZData,
                 "Journal data",
                 true,
                 {},
                 {Text("Line", 0, {P::EKLZData})},
                 {M::GetEKLZData},
                 "The next line of the stream a data request started; error 169 at its end."});
    Plain(cmd::kEKLZStopPrinting, "Journal report printing stop", M::StopEKLZDocumentPrinting,
          FN55);
    Report(cmd::kEKLZDepartmentDates, "Journal department report by dates",
           WithDepartment(Dates), M::EKLZDepartmentReportInDatesRange, "Printed.");
    Report(cmd::kEKLZDepartmentDatesData, "Journal department report by dates as data",
           WithDepartment(Dates), M::GetEKLZDepartmentReportInDatesRange, "Starts the stream.");
    Report(cmd::kEKLZDepartmentShifts, "Journal department report by shifts",
           WithDepartment(Shifts), M::EKLZDepartmentReportInSessionsRange, "Printed.");
    Report(cmd::kEKLZDepartmentShiftsData, "Journal department report by shifts as data",
           WithDepartment(Shifts), M::GetEKLZDepartmentReportInSessionsRange, "Starts the stream.");
    Report(cmd::kEKLZShiftDates, "Journal shift report by dates", Dates,
           M::EKLZSessionReportInDatesRange, "Printed.");
    Report(cmd::kEKLZShiftDatesData, "Journal shift report by dates as data", Dates,
           M::GetEKLZSessionReportInDatesRange, "Starts the stream.");
    Report(cmd::kEKLZShiftShifts, "Journal shift report by shifts", Shifts,
           M::EKLZSessionReportInSessionsRange, "Printed.");
    Report(cmd::kEKLZShiftShiftsData, "Journal shift report by shifts as data", Shifts,
           M::GetEKLZSessionReportInSessionsRange, "Starts the stream.");
    Report(cmd::kEKLZPrintShiftTotal, "Journal shift totals", {Shift}, M::ReadEKLZSessionTotal,
           "Printed; a shift not yet closed has none (error A8).");
    Report(cmd::kEKLZShiftTotalData, "Journal shift totals as data", {Shift},
           M::GetEKLZSessionTotal, "Starts the stream.");
    Report(cmd::kEKLZPrintJournal, "Journal control tape of a shift", {Shift},
           M::EKLZJournalOnSessionNumber, "Printed.");
    Report(cmd::kEKLZJournalData, "Journal control tape of a shift as data", {Shift},
           M::GetEKLZJournal, "Starts the stream.");
    Report(cmd::kEKLZPrintDocument, "Journal document", {Kpk}, M::ReadEKLZDocumentOnKPK,
           "Printed.");
    Report(cmd::kEKLZDocumentData, "Journal document as data", {Kpk}, M::GetEKLZDocument,
           "Starts the stream.");
  }

  std::sort(T.begin(), T.end(),
            [](const TCommandDef& A, const TCommandDef& B) { return A.Code < B.Code; });
  return T;
}

// A table fault is a fault of this file: found by the first use and the tests.
void CheckTable(const std::vector<TCommandDef>& T) {
  std::map<TMethodId, std::uint16_t> Methods;
  for (std::size_t I = 0; I < T.size(); ++I) {
    const TCommandDef& C = T[I];
    if (I > 0 && T[I - 1].Code == C.Code) throw std::logic_error("duplicate command code");
    if (C.Code == 0xFF || (C.Code > 0xFF && (C.Code >> 8) != 0xFF)) {
      throw std::logic_error("bad command code " + C.Name);
    }
    for (TMethodId M : C.Methods) {
      if (!Methods.emplace(M, C.Code).second) {
        throw std::logic_error(std::string("method with two commands: ") + MethodName(M));
      }
    }
    for (const auto* Side : {&C.Request, &C.Answer}) {
      for (std::size_t F = 0; F < Side->size(); ++F) {
        const TFieldDef& D = (*Side)[F];
        const bool Rest = D.Size == 0;
        if (Rest && (F + 1 != Side->size() || (D.Type != W::Text && D.Type != W::Bytes))) {
          throw std::logic_error("a rest-of-block field must be the last text or bytes: " + C.Name +
                                 "." + D.Name);
        }
        if (D.Type == W::UInt && (D.Size < 1 || D.Size > 8)) {
          throw std::logic_error("bad integer size: " + C.Name + "." + D.Name);
        }
        if (D.Type != W::Bits && D.Bind.size() > 1) {
          throw std::logic_error("a field binds to one property: " + C.Name + "." + D.Name);
        }
        if (D.Type == W::Bits && D.Bind.size() > 8) {
          throw std::logic_error("more than 8 bits: " + C.Name + "." + D.Name);
        }
      }
    }
  }
}

const std::vector<TCommandDef>& Table() {
  static const std::vector<TCommandDef> Built = [] {
    std::vector<TCommandDef> T = BuildTable();
    CheckTable(T);
    return T;
  }();
  return Built;
}

}  // namespace

const char* WireTypeName(TWireType Type) {
  switch (Type) {
    case W::UInt:
      return "UInt";
    case W::Money:
      return "Money";
    case W::Quantity:
      return "Quantity";
    case W::Text:
      return "Text";
    case W::Bytes:
      return "Bytes";
    case W::Date:
      return "Date";
    case W::Time:
      return "Time";
    case W::Bits:
      return "Bits";
  }
  return "?";
}

std::span<const TCommandDef> AllCommands() {
  return Table();
}

std::span<const TFlagBit> ECRFlagBits() {
  static const TFlagBit Bits[] = {
      {0, P::ReceiptRibbonIsPresent},
      {1, P::JournalRibbonIsPresent},
      {2, P::SlipDocumentIsPresent},
      {3, P::SlipDocumentIsMoving},
      {4, P::PointPosition},
      {6, P::ReceiptRibbonOpticalSensor},
      {7, P::JournalRibbonOpticalSensor},
      {8, P::ReceiptRibbonLever},
      {9, P::JournalRibbonLever},
      {10, P::LidPositionSensor},
      {11, P::IsDrawerOpen},
      {12, P::PresenterOut},
      {13, P::PresenterIn},
      {14, P::IsEKLZOverflow},
      {15, P::QuantityPointPosition},
  };
  return Bits;
}

std::span<const TFlagBit> FMFlagBits() {
  static const TFlagBit Bits[] = {
      {0, P::FM1IsPresent}, {1, P::IsFMSessionOpen},         {2, P::IsFM24HoursOver},
      {3, P::FM2IsPresent}, {4, P::IsLastFMRecordCorrupted}, {5, P::IsBatteryLow},
      {6, P::FMOverflow},
  };
  return Bits;
}

const TCommandDef* FindCommand(std::uint16_t Code) {
  const auto& T = Table();
  const auto It = std::lower_bound(
      T.begin(), T.end(), Code, [](const TCommandDef& C, std::uint16_t V) { return C.Code < V; });
  return It != T.end() && It->Code == Code ? &*It : nullptr;
}

const TCommandDef* CommandOfMethod(TMethodId Method) {
  static const std::map<TMethodId, const TCommandDef*> Index = [] {
    std::map<TMethodId, const TCommandDef*> Out;
    for (const TCommandDef& C : Table()) {
      for (TMethodId M : C.Methods) Out[M] = &C;
    }
    return Out;
  }();
  const auto It = Index.find(Method);
  return It == Index.end() ? nullptr : It->second;
}

std::string CodeText(std::uint16_t Code) {
  if (Code > 0xFF)
    return QStringLiteral("FF %1").arg(Code & 0xFF, 2, 16, QChar('0')).toUpper().toStdString();
  return QStringLiteral("%1").arg(Code, 2, 16, QChar('0')).toUpper().toStdString();
}

std::string CodeBytes(std::uint16_t Code) {
  if (Code > 0xFF) return {'\xFF', static_cast<char>(Code & 0xFF)};
  return std::string(1, static_cast<char>(Code));
}

int FieldLength(const TFieldDef& Field) {
  return Field.Size;
}

}  // namespace tessel
