// The virtual KKT's command decoder: one command block in, one answer block
// out, both read and written by the driver's command table and codec, so
// that device and driver always agree on the layout.

#include <cmath>
#include <cstdint>

#include "tessel/Codec.h"
#include "tessel/CommandTable.h"
#include "tessel/FfdTags.h"
#include "tessel/ServiceCommandCodes.h"
#include "tessel/MarkingCommandCodes.h"
#include "tessel/PrintCommandCodes.h"
#include "tessel/vkkt/BenchDevices.h"
#include "tessel/GraphicsCommandCodes.h"
#include "tessel/PaymentCommandCodes.h"
#include "tessel/vkkt/Graphics.h"
#include "tessel/vkkt/Payments.h"
#include "tessel/vkkt/Registers.h"
#include "tessel/vkkt/ServiceCommands.h"
#include "tessel/vkkt/ServiceMemory.h"
#include "tessel/vkkt/Device.h"
#include "tessel/vkkt/CommandValues.h"
#include "tessel/vkkt/DeviceErrors.h"

namespace vkkt {

namespace {

using tessel::TFieldValues;
namespace cmd = tessel::cmd;
namespace ffd = tessel::ffd;
namespace tlv = tessel::tlv;

// The codec's output is copied by explicit length, so zero bytes inside an answer are kept rather
// than ending the copy.
QByteArray ToBytes(const std::string& S) {
  return QByteArray(S.data(), static_cast<qsizetype>(S.size()));
}

// An unknown code and a wrong length keep their own error bytes; every other codec failure is
// reported as kBadParameter.
std::uint8_t ErrorOf(const tessel::ECodecError& E) {
  switch (E.Kind()) {
    case tessel::ECodecError::TKind::UnknownCommand:
      return kUnknownCommand;
    case tessel::ECodecError::TKind::BadLength:
      return kBadLength;
    default:
      return kBadParameter;
  }
}

// Converts a registration command's fields into device units. A quantity of 1.5 becomes 1 500 000
// millionths, and the price becomes kopecks. The four tax fields are kept in order Tax1..Tax4.
TItem ItemOf(const TFieldValues& R) {
  TItem I;
  I.Quantity = Millionths(R.Quantity("Quantity"));
  I.Price = Kopecks(R.Money("Price"));
  I.Department = static_cast<int>(R.UInt("Department"));
  I.Taxes = {static_cast<int>(R.UInt("Tax1")), static_cast<int>(R.UInt("Tax2")),
             static_cast<int>(R.UInt("Tax3")), static_cast<int>(R.UInt("Tax4"))};
  I.Text = R.Text("Text");
  return I;
}

// A boolean parameter is answered with ValueType 1 and a value of 0 or 1. An integer parameter is
// answered with ValueType 0 and only its low 32 bits, so -1 goes out as 0xFFFFFFFF.
void SetParamValue(TFieldValues& A, const TModelParam& P) {
  if (const bool* B = std::get_if<bool>(&P.Value)) {
    A.Set("ValueType", 1);
    A.Set("Value", *B ? 1 : 0);
  } else {
    A.Set("ValueType", 0);
    A.Set("Value", static_cast<qulonglong>(std::get<std::int64_t>(P.Value) & 0xFFFFFFFF));
  }
}

}  // namespace

// Holds the device mutex for the whole command, so every handler reached from here runs under it.
QByteArray TDevice::Execute(const QByteArray& Command) {
  TLock L(FMutex);
  return ExecuteLocked(Command);
}

// A block the device cannot read is answered with its code and an error byte;
// an empty block gets an empty answer, as there is no code to answer with.
QByteArray TDevice::ExecuteLocked(const QByteArray& Command) {
  // The view borrows Command's bytes and is valid only while Command lives, which covers the whole
  // call.
  const std::string_view Block(Command.constData(), static_cast<std::size_t>(Command.size()));
  if (Block.empty()) return {};
  // A block that starts with the service prefix never reaches the command table; ExecuteService
  // answers it on its own.
  if (static_cast<std::uint8_t>(Command[0]) == tessel::cmd::kServicePrefix)
    return ExecuteService(Command);
  std::uint16_t Code = 0;
  try {
    Code = tessel::BlockCode(Block);
  } catch (const tessel::ECodecError&) {
    // Without a readable code, the answer echoes the block's first byte followed by kBadLength.
    return QByteArray(Command.left(1)) + char(kBadLength);  // a lone FF
  }
  tessel::TRequest Request;
  try {
    Request = tessel::DecodeRequest(Block);
  } catch (const tessel::ECodecError& E) {
    // Once the code is known, a decoding failure is answered with that code and the mapped error
    // byte.
    return ToBytes(tessel::ErrorAnswer(Code, ErrorOf(E)));
  }
  // Runs before each decoded command is handled, but not for empty, unreadable or service-prefixed
  // blocks.
  ServiceOfd();
  // The mode is sampled before handling, so a command that changes it records the old mode in
  // FPreviousMode, which kShortStatus reports. A command that leaves the mode alone keeps the
  // earlier previous mode.
  const int ModeBefore = ECRMode();
  // The answer starts from the command's answer layout, so Has() below tells whether this
  // command's answer has a given field at all.
  TFieldValues Answer(Request.Command->Answer);
  std::uint8_t Error = kOk;
  try {
    // Codec errors thrown while a handler reads or sets fields become error bytes instead of
    // leaving Execute.
    Error = Handle(Request, Answer);
  } catch (const tessel::ECodecError& E) {
    Error = ErrorOf(E);
  }
  if (ECRMode() != ModeBefore) FPreviousMode = ModeBefore;
  // Every answer to a command with a password names the operator it found.
  if (Error == kOk && Request.Command->HasPassword && Answer.Has("OperatorNumber"))
    Answer.Set("OperatorNumber", OperatorOf(Request.Password));
  try {
    // If the filled answer cannot be encoded, a plain error answer with the command's code
    // replaces it.
    return ToBytes(tessel::EncodeAnswer(*Request.Command, Error, Answer));
  } catch (const tessel::ECodecError& E) {
    return ToBytes(tessel::ErrorAnswer(Code, ErrorOf(E)));
  }
}

// Each case reads request fields from R and fills answer fields in A, then returns an error byte.
// The `if (E = ...) return E` pattern treats any nonzero byte as a failure and stops before the
// answer is filled.
std::uint8_t TDevice::Handle(const tessel::TRequest& Request, TFieldValues& A) {
  const TFieldValues& R = Request.Fields;
  const std::uint32_t Pw = Request.Password;
  switch (Request.Command->Code) {
    // ---- Status and device facts -------------------------------------------
    case cmd::kShortStatus: {
      // OperatorOf gives 0 for a password that no operator has. The operator found is remembered
      // in FLastOperator.
      const int Operator = OperatorOf(Pw);
      if (!Operator) return kWrongPassword;
      FLastOperator = Operator;
      A.Set("OperatorNumber", Operator);
      A.Set("Flags", kDeviceFlags);
      // The mode goes in the low nibble and its status in the high nibble. For example, mode 4
      // with status 2 gives 0x24.
      A.Set("Mode", (ECRMode() & 0x0F) | ((ECRModeStatus() & 0x0F) << 4));
      A.Set("AdvancedMode", ECRAdvancedMode());
      A.Set("QuantityOfOperations", OperationsInReceipt());
      // Battery, supply voltage and head temperature are fixed values; nothing in the device
      // changes them.
      A.Set("BatteryVoltage", 3.1);
      A.Set("PowerSourceVoltage", 24.0);
      A.Set("PreviousMode", FPreviousMode);
      A.Set("EKLZResultCode", FJournal.ResultCode);  // the journal model's; else 0
      A.Set("PrinterHeadTemperature", 32);
      return kOk;
    }
    case cmd::kStatus: {
      const int Operator = OperatorOf(Pw);
      if (!Operator) return kWrongPassword;
      FLastOperator = Operator;
      FillStatus(Operator, A);
      return kOk;
    }
    // No password is checked: any password gets the identity fields.
    case cmd::kDeviceMetrics:
      A.Set("MajorProtocolVersion", FIdentity.UMajorProtocolVersion);
      A.Set("MinorProtocolVersion", FIdentity.UMinorProtocolVersion);
      A.Set("MajorType", FIdentity.UMajorType);
      A.Set("MinorType", FIdentity.UMinorType);
      A.Set("Model", FIdentity.UModel);
      A.Set("CodePage", FIdentity.UCodePage);
      A.Set("ModelParamCount", static_cast<int>(ModelParams().size()));
      A.Set("CodePageText", QStringLiteral("Русский"));
      A.Set("Description", FIdentity.UDescription);
      return kOk;
    case cmd::kModelParam: {
      if (std::uint8_t E = Authenticate(Pw)) return E;
      TModelParam P{0, "", false};
      if (std::uint8_t E = ReadModelParam(static_cast<int>(R.UInt("ParamNumber")), P)) return E;
      SetParamValue(A, P);
      return kOk;
    }
    case cmd::kModelParamByIndex: {
      if (std::uint8_t E = Authenticate(Pw)) return E;
      TModelParam P{0, "", false};
      if (std::uint8_t E = ReadModelParamByIndex(static_cast<int>(R.UInt("Index")), P)) return E;
      A.Set("ParamNumber", P.Number);
      SetParamValue(A, P);
      A.Set("Description", QString::fromUtf8(P.Description));
      return kOk;
    }
    case cmd::kSerialNumber:
      if (std::uint8_t E = Authenticate(Pw)) return E;
      A.Set("SerialNumber", FIdentity.SerialNumber);
      return kOk;
    case cmd::kFontMetrics: {
      if (std::uint8_t E = Authenticate(Pw)) return E;
      // FontMetrics returns null for a font number it does not know, which is answered
      // kBadParameter.
      const TFontMetrics* M = FontMetrics(static_cast<int>(R.UInt("Font")));
      if (!M) return kBadParameter;
      A.Set("PrintWidth", M->PrintWidth);
      A.Set("CharWidth", M->CharWidth);
      A.Set("CharHeight", M->CharHeight);
      A.Set("FontCount", kFontCount);
      return kOk;
    }
    case cmd::kEKLZVersion:
      return HandleJournal(Request, A);  // the journal model's; an FN model answers 55
    case cmd::kBeep:
    case cmd::kOpenDrawer:
      // The beep and the drawer only check the password and report its result.
      return Authenticate(Pw);

    // ---- Device tables -------------------------------------------------------
    case cmd::kReadTable: {
      TFieldValue V;
      if (std::uint8_t E =
              ReadTable(Pw, static_cast<int>(R.UInt("Table")), static_cast<int>(R.UInt("Row")),
                        static_cast<int>(R.UInt("Field")), V))
        return E;
      // An integer field is answered in both forms, Integer and its decimal text. A string field
      // fills only Text.
      if (const auto* N = std::get_if<std::int64_t>(&V)) {
        A.Set("Integer", static_cast<qulonglong>(*N));
        A.Set("Text", QString::number(*N));
      } else {
        A.Set("Text", std::get<QString>(V));
      }
      return kOk;
    }
    case cmd::kWriteTable: {
      const int Table = static_cast<int>(R.UInt("Table"));
      const int Field = static_cast<int>(R.UInt("Field"));
      const TFieldStruct* F = nullptr;
      // The field's type decides which request field is read: a string field takes Text, any other
      // takes Integer. If the table or field cannot be looked up, Integer is read and WriteTable
      // judges the request.
      const bool IsString = FTables.GetFieldStruct(Table, Field, &F) == kOk && F->IsString;
      const TFieldValue V = IsString ? TFieldValue(R.Text("Text"))
                                     : TFieldValue(static_cast<std::int64_t>(R.UInt("Integer")));
      return WriteTable(Pw, Table, static_cast<int>(R.UInt("Row")), Field, V);
    }
    case cmd::kTableStruct: {
      TTableStruct T;
      if (std::uint8_t E = GetTableStruct(Pw, static_cast<int>(R.UInt("Table")), T)) return E;
      A.Set("Name", T.Name);
      A.Set("Rows", T.Rows);
      A.Set("Fields", static_cast<int>(T.Fields.size()));
      return kOk;
    }
    case cmd::kFieldStruct: {
      TFieldStruct F;
      if (std::uint8_t E = GetFieldStruct(Pw, static_cast<int>(R.UInt("Table")),
                                          static_cast<int>(R.UInt("Field")), F))
        return E;
      A.Set("Name", F.Name);
      // Type 1 means a string field and 0 a numeric one.
      A.Set("Type", F.IsString ? 1 : 0);
      A.Set("Size", F.Size);
      A.Set("Min", static_cast<qulonglong>(F.Min));
      A.Set("Max", static_cast<qulonglong>(F.Max));
      return kOk;
    }
    case cmd::kInitTables:
      return InitTables(Pw);

    // ---- Clock ---------------------------------------------------------------
    case cmd::kSetDate:
      return SetDate(Pw, R.Date("Date"));
    case cmd::kConfirmDate:
      return ConfirmDate(Pw, R.Date("Date"));
    case cmd::kSetTime:
      return SetTime(Pw, R.Time("Time"));

    // ---- Printing ------------------------------------------------------------
    case cmd::kPrintString:
      return PrintString(Pw, R.Text("Text"), 1);
    case cmd::kPrintStringWithFont:
      return PrintString(Pw, R.Text("Text"), static_cast<int>(R.UInt("Font")));
    case cmd::kPrintWideString:
      // kPrintString always uses font 1, and kPrintStringWithFont takes the font from the request.
      return PrintString(Pw, R.Text("Text"), 2);  // font 2 is the double-width one
    case cmd::kFeedDocument:
      return FeedDocument(Pw, static_cast<int>(R.UInt("Lines")));
    case cmd::kCutCheck:
      return CutCheck(Pw);
    case cmd::kOpenNonfiscalDocument:
    case cmd::kCloseNonfiscalDocument:
    case cmd::kPrintDocumentTitle:
    case cmd::kPrintCliche:
    case cmd::kPrintTrailer:
    case cmd::kPrintAttribute:
    case cmd::kPrintBufferLineCount:
    case cmd::kPrintBufferLine:
    case cmd::kClearPrintBuffer:
    case cmd::kTestRun:
    case cmd::kInterruptTest:
    case cmd::kJournalOperation:
    case cmd::kPrintLine:
    case cmd::kLoadFont:
    case cmd::kReadFontHash:
    case cmd::kResetFont:
      // These printing commands share one handler, which tells them apart by the request's code.
      return HandlePrinting(Request, A);

    // ---- Shifts and reports --------------------------------------------------
    case cmd::kOpenSession:
      return OpenSession(Pw);
    case cmd::kZReport:
      return PrintReportWithCleaning(Pw);
    case cmd::kXReport:
      return PrintReportWithoutCleaning(Pw);

    // ---- Cash and registers --------------------------------------------------
    case cmd::kCashIncome:
    case cmd::kCashOutcome: {
      // Income and outcome share the parsing, and the code picks the register operation.
      const TMoneyUnits Amount = Kopecks(R.Money("Summ"));
      const std::uint8_t E = Request.Command->Code == cmd::kCashIncome ? CashIncome(Pw, Amount)
                                                                       : CashOutcome(Pw, Amount);
      if (E) return E;
      // Only the low 16 bits of the document count fit. For example, document 70000 is answered as
      // 4464.
      A.Set("DocNumber", FDocuments & 0xFFFF);
      return kOk;
    }
    case cmd::kCashReg: {
      TMoneyUnits V = 0;
      QString Name;
      if (std::uint8_t E = CashRegister(Pw, static_cast<int>(R.UInt("Register")), V, Name))
        return E;
      A.Set("Value", QVariant::fromValue(ToMoney(V)));
      A.Set("Name", Name);
      return kOk;
    }
    case cmd::kCashRegEx: {
      const int Number = static_cast<int>(R.UInt("Register"));
      // The extended read refuses numbers below kFirstExtendedCashRegister with kNoSuchRegister;
      // kCashReg applies no such bound here.
      if (Number < kFirstExtendedCashRegister) return kNoSuchRegister;
      TMoneyUnits V = 0;
      QString Name;
      if (std::uint8_t E = CashRegister(Pw, Number, V, Name)) return E;
      A.Set("Value", QVariant::fromValue(ToMoney(V)));
      A.Set("Name", Name);
      return kOk;
    }
    case cmd::kOperationReg: {
      std::int64_t V = 0;
      QString Name;
      if (std::uint8_t E = OperationRegister(Pw, static_cast<int>(R.UInt("Register")), V, Name))
        return E;
      // For example, a register holding 65537 is answered as 1.
      A.Set("Value", static_cast<qulonglong>(V & 0xFFFF));  // 16-bit registers on the wire
      A.Set("Name", Name);
      return kOk;
    }

    // ---- Receipts --------------------------------------------------------------
    case cmd::kSale:
      // The four receipt types share ItemOf; only the type passed to Register differs.
      return Register(Pw, TReceiptType::Sale, ItemOf(R));
    case cmd::kBuy:
      return Register(Pw, TReceiptType::Buy, ItemOf(R));
    case cmd::kReturnSale:
      return Register(Pw, TReceiptType::ReturnSale, ItemOf(R));
    case cmd::kReturnBuy:
      return Register(Pw, TReceiptType::ReturnBuy, ItemOf(R));
    case cmd::kStorno:
      return Storno(Pw, ItemOf(R));
    case cmd::kCloseCheck:
    case cmd::kCloseCheckEx: {  // payment types 1..4, or 1..16
      TCloseParams P;
      // kCloseCheck reads Summ1..Summ4, and kCloseCheckEx reads Summ1 up to Summ of
      // kPaymentTypeCount. Payments not read keep TCloseParams' defaults.
      const int Types = Request.Command->Code == cmd::kCloseCheck ? 4 : kPaymentTypeCount;
      for (int K = 1; K <= Types; ++K)
        P.Payments[K - 1] = Kopecks(R.Money("Summ" + std::to_string(K)));
      const double Percent = R.Quantity("Discount");
      // The discount is limited to 0..99.99 percent and kept in hundredths of a percent. For
      // example, 5.25 becomes 525.
      if (Percent < 0 || Percent > 99.99) return kBadParameter;
      P.DiscountPercent = static_cast<int>(std::llround(Percent * 100.0));
      P.Text = R.Text("Text");
      TMoneyUnits Change = 0;
      if (std::uint8_t E = CloseReceipt(Pw, P, Change)) return E;
      A.Set("Change", QVariant::fromValue(ToMoney(Change)));
      return kOk;
    }
    case cmd::kDiscount:
      return Discount(Pw, Kopecks(R.Money("Summ")), R.Text("Text"));
    case cmd::kCharge:
      return Charge(Pw, Kopecks(R.Money("Summ")), R.Text("Text"));
    case cmd::kStornoDiscount:
      return StornoDiscount(Pw, Kopecks(R.Money("Summ")), R.Text("Text"));
    case cmd::kStornoCharge:
      return StornoCharge(Pw, Kopecks(R.Money("Summ")), R.Text("Text"));
    case cmd::kCancelCheck:
      return CancelReceipt(Pw);
    case cmd::kSubTotal: {
      TMoneyUnits Total = 0;
      if (std::uint8_t E = Subtotal(Pw, Total)) return E;
      A.Set("Subtotal", QVariant::fromValue(ToMoney(Total)));
      return kOk;
    }
    case cmd::kOpenCheck: {
      const std::uint64_t Type = R.UInt("CheckType");
      // Types 0..3 are cast to TReceiptType; anything above 3 is refused before the cast.
      if (Type > 3) return kBadParameter;
      return OpenReceipt(Pw, static_cast<TReceiptType>(Type));
    }

    // ---- Receipts of the older command set --------------------------------------
    case cmd::kSaleEx: {
      TItem Item = ItemOf(R);
      // Besides price and quantity, the older sale carries the exact amount taken from Summ.
      Item.ExactAmount = Kopecks(R.Money("Summ"));
      return Register(Pw, TReceiptType::Sale, Item);
    }
    case cmd::kRepeatDocument:
      return RepeatDocument(Pw);
    case cmd::kContinuePrint:
      return Authenticate(Pw);     // the paper never runs out here: nothing waits
    case cmd::kCloseCheckWithKPK:  // the old electronic journal's
    case cmd::kCloseCheckBel:      // models for Belarus
    case cmd::kExcisableOperation:
      return kNotSupported;

    // ---- Exchange parameters ---------------------------------------------------
    case cmd::kGetExchangeParam: {
      TExchangeParams P;
      if (std::uint8_t E = GetExchangeParams(Pw, static_cast<int>(R.UInt("Port")), P)) return E;
      A.Set("BaudRate", P.BaudRate);
      A.Set("Timeout", P.Timeout);
      A.Set("TCPPort", P.TCPPort);
      return kOk;
    }
    case cmd::kSetExchangeParam: {
      TExchangeParams P;
      // All three settings are taken from the request and written to the port it names.
      P.BaudRate = static_cast<int>(R.UInt("BaudRate"));
      P.Timeout = static_cast<int>(R.UInt("Timeout"));
      P.TCPPort = static_cast<int>(R.UInt("TCPPort"));
      return SetExchangeParams(Pw, static_cast<int>(R.UInt("Port")), P);
    }

    // ---- FN ------------------------------------------------------------------
    case cmd::kFNStatus:
    case cmd::kFNSerial:
    case cmd::kFNExpiration:
    case cmd::kFNVersion:
    case cmd::kFNFreeMemory:
    case cmd::kFNCancelDocument:
    case cmd::kFNBeginRegistration:
    case cmd::kFNBuildRegistration:
    case cmd::kFNBuildReregistration:
    case cmd::kFNRegistrationResult:
    case cmd::kFNRegistrationByNumber:
    case cmd::kFNSendTLV:
    case cmd::kFNSendTLVOperation:
    case cmd::kFNBeginOpenSession:
    case cmd::kFNBeginCloseSession:
    case cmd::kFNBeginCloseFiscalMode:
    case cmd::kFNBeginCalculationReport:
    case cmd::kFNBeginCorrection:
    case cmd::kFNSessionParams:
    case cmd::kFNCloseFiscalMode:
    case cmd::kFNCalculationReport:
    case cmd::kFNExchangeStatus:
    case cmd::kFNUnconfirmedCount:
    case cmd::kFNOfdTicket:
    case cmd::kFNFindDocument:
    case cmd::kFNRequestDocumentTLV:
    case cmd::kFNReadDocumentTLV:
    case cmd::kFNOperation:
    case cmd::kFNCloseCheckEx:
    case cmd::kFNBuildCorrection:
    case cmd::kFNBuildCorrection2:
    case cmd::kFNOpenCorrection:
      // All listed FN commands go to one handler, which tells them apart by the request's code.
      return HandleFNCommand(Request, A);

    case cmd::kFNReplace:
      return ReplaceFN(Pw);
    case cmd::kSetSerialNumber:
      return EnterSerialNumber(Pw, R.Text("SerialNumber"));
    case cmd::kPrintStringWithWrap:
      return PrintStringWithWrap(Pw, R.Text("Text"), static_cast<int>(R.UInt("Font")));
    case cmd::kFNOSUSupport: {
      int Status = 0;
      if (std::uint8_t E = FNOSUSupportStatus(Pw, Status)) return E;
      A.Set("OSUSupportStatus", Status);
      return kOk;
    }
    case cmd::kResetECR:
      return ResetState(Pw);

    case cmd::kRebootKKT:
    case cmd::kLoaderVersion:
      return HandleServiceCommand(*this, Request.Command->Code, Pw, A);
    case cmd::kDepartmentReport:
    case cmd::kTaxReport:
    case cmd::kOperationRegReport:
    case cmd::kWareReport:
      return PrintRequestedReport(*this, Request.Command->Code, Pw);
    case cmd::kFNNonClearableSumm: {
      if (std::uint8_t E = Authenticate(Pw)) return E;
      // Names and Types are paired by index, in the order Sale, ReturnSale, Buy, ReturnBuy.
      // CashRegister's result is not checked, and V starts at 0 for each register.
      const char* Names[] = {"Sale", "ReturnSale", "Buy", "ReturnBuy"};
      const TReceiptType Types[] = {TReceiptType::Sale, TReceiptType::ReturnSale,
                                    TReceiptType::Buy, TReceiptType::ReturnBuy};
      for (int I = 0; I < 4; ++I) {
        TMoneyUnits V = 0;
        QString Name;
        CashRegister(Pw, reg::NonClearable(static_cast<int>(Types[I])), V, Name);
        A.Set(Names[I], QVariant::fromValue(ToMoney(V)));
      }
      return kOk;
    }

    case cmd::kDumpRequest:
    case cmd::kDumpData:
    case cmd::kDumpInterrupt:
      // These groups are handled by free functions that take the device and the whole request.
      return HandleDumpCommand(*this, Request, A);
    case cmd::kFirmwareBegin:
    case cmd::kFirmwareBlock:
    case cmd::kFirmwareEnd:
    case cmd::kFirmwareCancel:
    case cmd::kSDCardBlock:
      return HandleFirmwareCommand(*this, Request, A);
    case cmd::kReadWare:
    case cmd::kUpdateWare:
    case cmd::kRemoveWare:
    case cmd::kWareCashRegs:
    case cmd::kFMRecordsSum:
    case cmd::kLastFMRecordDate:
    case cmd::kInitFM:
    case cmd::kCheckFM:
      return HandleWareCommand(*this, Request, A);
    case cmd::kMCSendCode:
    case cmd::kMCCheckCode:
    case cmd::kMCAccept:
    case cmd::kMCDecline:
    case cmd::kMCClearResults:
    case cmd::kMCWorkStatus:
    case cmd::kMCItemCodeData:
    case cmd::kNotificationBegin:
    case cmd::kNotificationBlock:
    case cmd::kNotificationConfirm:
    case cmd::kCustomerEmail:
    case cmd::kSenderEmail:
    case cmd::kUserAttribute:
    case cmd::kMCScanner:
    case cmd::kAnnulment:
      return HandleMarkingCommand(*this, Request, A);

    case cmd::kZelvoCreatePayData:
    case cmd::kZelvoCreatePayDataByCode:
    case cmd::kZelvoCreateCashRegisterCode:
    case cmd::kZelvoGetPayStatus:
    case cmd::kZelvoCancel:
    case cmd::kZelvoRefund:
    case cmd::kOnlinePay:
    case cmd::kOPGetLastStatus:
    case cmd::kOPGetLastRequisite:
    case cmd::kReadLastReceipt:
    case cmd::kReadLastReceiptLine:
    case cmd::kReadLastReceiptMac:
    case cmd::kKintalClearBuffer:
    case cmd::kKintalAddTextBlock:
    case cmd::kKintalCreateMac:
      return HandlePaymentCommand(*this, Request, A);
    case cmd::kLoadLineData:
    case cmd::kLoadLineDataEx:
    case cmd::kLoadGraphics512:
    case cmd::kDraw:
    case cmd::kDrawEx:
    case cmd::kDrawScale:
    case cmd::kPrintGraphics512:
    case cmd::kLoadBlockData:
    case cmd::kPrint2DBarcode:
    case cmd::kPrintBarcodeLine:
    case cmd::kPrintBarcodeGraph:
    case cmd::kPrintBarCode:
    case cmd::kPrintBarcodeUsingPrinter:
      return HandleGraphicsCommand(*this, Request, A);

    default:
      // The checks run in this order, so a code in the bench ranges is never passed to the journal
      // handler, and HandleFNService receives every code left over.
      if (IsBenchCommand(Request.Command->Code)) return HandleBenchCommand(*this, Request, A);
      if (IsJournalCommand(Request.Command->Code)) return HandleJournal(Request, A);
      // The FN pages' commands, else a command of the driver's set that this
      // model does not carry out.
      return HandleFNService(Request, A);
  }
}

}  // namespace vkkt
