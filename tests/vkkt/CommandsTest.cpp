// The virtual KKT through command blocks, encoded and decoded by the driver's
// command table and codec, as the driver sends them.

#include <gtest/gtest.h>

#include <QVariant>
#include <initializer_list>
#include <set>
#include <utility>

#include "tessel/MarkingCommandCodes.h"
#include "tessel/GraphicsCommandCodes.h"
#include "tessel/PaymentCommandCodes.h"
#include "tessel/PrintCommandCodes.h"
#include "tessel/ServiceCommandCodes.h"
#include "tessel/Codec.h"
#include "tessel/CommandTable.h"
#include "tessel/PeripheralCommandCodes.h"
#include "tessel/vkkt/Device.h"
#include "tessel/vkkt/DeviceErrors.h"
#include "tests/support/KktWithoutSerial.h"
#include "tests/vkkt/CommandCall.h"

using namespace vkkt;
namespace cmd = tessel::cmd;

namespace {

using TValues = TCommandValues;

// TClient binds one device to one password, and each call goes through CallCommand, which encodes
// the request with the driver's command table and decodes the device's answer with its codec. The
// default password 30 passes the administrator checks that password 1 fails.
class TClient {
 public:
  explicit TClient(TDevice& Device, std::uint32_t Password = 30)
      : FDevice(Device), FPassword(Password) {}

  tessel::TAnswer Call(std::uint16_t Code, TValues Values = {}) {
    return CallCommand(FDevice, Code, Values, FPassword);
  }
  // Code keeps only the device's error byte from the decoded answer and drops the fields.
  int Code(std::uint16_t Command, TValues Values = {}) { return Call(Command, Values).Error; }

 private:
  TDevice& FDevice;
  std::uint32_t FPassword;
};

// M dereferences FromText without a check, so it must only be given text that parses as an amount.
TMoney M(const char* Text) {
  return *TMoney::FromText(QString::fromLatin1(Text));
}
QVariant Money(const char* Text) {
  return QVariant::fromValue(M(Text));
}

// The field is read by name, so the name must be one the command's answer has.
TMoney MoneyOf(const tessel::TAnswer& A, const char* Name) {
  return A.Fields.Money(Name);
}

}  // namespace

TEST(VkktCommands, AShiftWithTwoReceiptsThroughCommandBlocks) {
  TDevice D;
  // Cashier uses password 1, and the totals answer below reports operator number 1 back.
  TClient Cashier(D, 1);
  ASSERT_EQ(Cashier.Code(cmd::kOpenSession), kOk);
  ASSERT_EQ(Cashier.Code(cmd::kSale, {{"Quantity", 2.0},
                                      {"Price", Money("100.00")},
                                      {"Department", 1},
                                      {"Text", QString("Молоко")}}),
            kOk);
  ASSERT_EQ(
      Cashier.Code(cmd::kSale, {{"Quantity", 0.5}, {"Price", Money("12.34")}, {"Department", 2}}),
      kOk);
  // The subtotal is 2 × 100.00 plus 0.5 × 12.34, which is 200.00 + 6.17 = 206.17. Paying 300
  // leaves 93.83 in change.
  const tessel::TAnswer Sub = Cashier.Call(cmd::kSubTotal);
  ASSERT_EQ(Sub.Error, kOk);
  EXPECT_EQ(MoneyOf(Sub, "Subtotal"), M("206.17"));
  const tessel::TAnswer Close = Cashier.Call(cmd::kCloseCheck, {{"Summ1", Money("300")}});
  ASSERT_EQ(Close.Error, kOk);
  EXPECT_EQ(MoneyOf(Close, "Change"), M("93.83"));

  // The second receipt is 50 plus a charge of 5, which is 55, paid as 5 in Summ1 and 50 in Summ2.
  ASSERT_EQ(Cashier.Code(cmd::kOpenCheck, {{"CheckType", 0}}), kOk);
  ASSERT_EQ(Cashier.Code(cmd::kSale, {{"Quantity", 1.0}, {"Price", Money("50")}}), kOk);
  ASSERT_EQ(Cashier.Code(cmd::kCharge, {{"Summ", Money("5")}}), kOk);
  ASSERT_EQ(Cashier.Code(cmd::kCloseCheck, {{"Summ1", Money("5")}, {"Summ2", Money("50")}}), kOk);

  // Totals register 0 sums both receipts: 206.17 + 55 = 261.17. The cash in the drawer is 211.17,
  // which is the first receipt's 206.17 plus the 5 from Summ1, so the Summ2 payment does not count
  // as cash here.
  const tessel::TAnswer Totals = Cashier.Call(cmd::kCashReg, {{"Register", reg::ReceiptTotals(0)}});
  ASSERT_EQ(Totals.Error, kOk);
  EXPECT_EQ(MoneyOf(Totals, "Value"), M("261.17"));
  EXPECT_FALSE(Totals.Fields.Text("Name").isEmpty());
  const tessel::TAnswer Drawer = Cashier.Call(cmd::kCashReg, {{"Register", reg::CashInDrawer}});
  EXPECT_EQ(MoneyOf(Drawer, "Value"), M("211.17"));
  EXPECT_EQ(Totals.Fields.UInt("OperatorNumber"), 1u);
  // Closed receipts register 0 counts both closes, 2.
  const tessel::TAnswer Count =
      Cashier.Call(cmd::kOperationReg, {{"Register", reg::ReceiptsClosed(0)}});
  ASSERT_EQ(Count.Error, kOk);
  EXPECT_EQ(Count.Fields.UInt("Value"), 2u);
  // Register 300 is not a cash register the device has, so the answer is kNoSuchRegister.
  EXPECT_EQ(Cashier.Code(cmd::kCashReg, {{"Register", 300}}), kNoSuchRegister);

  // The Z report closes the shift, and the tape still holds the item text printed with the first
  // sale.
  ASSERT_EQ(Cashier.Code(cmd::kZReport), kOk);
  EXPECT_EQ(D.ECRMode(), kModeShiftClosed);
  EXPECT_TRUE(D.Tape().join('\n').contains("Молоко"));
}

TEST(VkktCommands, StatusAnswersDecodeAsTheDriverReadsThem) {
  TDevice D;
  TClient Admin(D);
  // The sale opens a receipt, so the low four bits of ModeFr show receipt-open mode while
  // ShortStatus's PreviousMode shows the open shift. OperatorNumber is 30 because this client uses
  // password 30.
  ASSERT_EQ(Admin.Code(cmd::kOpenSession), kOk);
  ASSERT_EQ(Admin.Code(cmd::kSale, {{"Quantity", 1.0}, {"Price", Money("1")}}), kOk);
  const tessel::TAnswer S = Admin.Call(cmd::kStatus);
  ASSERT_EQ(S.Error, kOk);
  EXPECT_EQ(S.Fields.Text("VersionFR"), "D.1");
  // DateFR is a fixed value, while Date follows the device's clock.
  EXPECT_EQ(S.Fields.Date("DateFR"), QDate(2021, 3, 15));
  EXPECT_GE(S.Fields.Date("DateFR"), QDate(2018, 10, 24));
  EXPECT_EQ(S.Fields.UInt("ModeFr") & 0x0F, static_cast<std::uint64_t>(kModeReceiptOpen));
  EXPECT_EQ(S.Fields.Date("Date"), D.Now().date());
  EXPECT_EQ(S.Fields.UInt("OperatorNumber"), 30u);
  const tessel::TAnswer Short = Admin.Call(cmd::kShortStatus);
  ASSERT_EQ(Short.Error, kOk);
  EXPECT_EQ(Short.Fields.UInt("QuantityOfOperations"), 1u);
  EXPECT_EQ(Short.Fields.UInt("PreviousMode"), static_cast<std::uint64_t>(kModeShiftOpen));
  // From here the local M hides the money helper M for the rest of this test. DeviceMetrics
  // reports the device's model and description and the number of entries in ModelParams.
  const tessel::TAnswer M = Admin.Call(cmd::kDeviceMetrics);
  ASSERT_EQ(M.Error, kOk);
  EXPECT_EQ(M.Fields.UInt("Model"), static_cast<std::uint64_t>(D.Identity().UModel));
  EXPECT_EQ(M.Fields.Text("Description"), D.Identity().UDescription);
  EXPECT_EQ(M.Fields.UInt("ModelParamCount"), ModelParams().size());
}

TEST(VkktCommands, ModelParameters) {
  TDevice D;
  TClient Admin(D);
  struct TCase {
    int Number;
    std::uint64_t Type, Value;
  };
  // Each case gives the parameter number and the value type and value the device must report for
  // it. A number not in the list, such as 999, answers kNoSuchField.
  const TCase Cases[] = {{28, 1, 0},  {35, 1, 1},  {53, 0, 255}, {71, 1, 1},
                         {72, 0, 18}, {73, 0, 19}, {75, 0, 24}};
  for (const TCase& C : Cases) {
    const tessel::TAnswer A = Admin.Call(cmd::kModelParam, {{"ParamNumber", C.Number}});
    ASSERT_EQ(A.Error, kOk) << C.Number;
    EXPECT_EQ(A.Fields.UInt("ValueType"), C.Type) << C.Number;
    EXPECT_EQ(A.Fields.UInt("Value"), C.Value) << C.Number;
  }
  EXPECT_EQ(Admin.Code(cmd::kModelParam, {{"ParamNumber", 999}}), kNoSuchField);
  // Listing by index gives every parameter and ends with 93.
  const int Count = static_cast<int>(ModelParams().size());
  for (int I = 0; I < Count; ++I) {
    const tessel::TAnswer A = Admin.Call(cmd::kModelParamByIndex, {{"Index", I}});
    ASSERT_EQ(A.Error, kOk) << I;
    EXPECT_EQ(A.Fields.UInt("ParamNumber"), static_cast<std::uint64_t>(ModelParams()[I].Number));
    EXPECT_FALSE(A.Fields.Text("Description").isEmpty());
  }
  EXPECT_EQ(Admin.Code(cmd::kModelParamByIndex, {{"Index", Count}}), kNoSuchField);
}

TEST(VkktCommands, TablesThroughCommandBlocks) {
  TDevice D;
  TClient Admin(D);
  // Every structure and every value travels in its answer block.
  for (const TTableStruct& T : TableStructures()) {
    const tessel::TAnswer S = Admin.Call(cmd::kTableStruct, {{"Table", T.Number}});
    ASSERT_EQ(S.Error, kOk) << T.Number;
    EXPECT_EQ(S.Fields.Text("Name"), T.Name);
    EXPECT_EQ(S.Fields.UInt("Rows"), static_cast<std::uint64_t>(T.Rows));
    EXPECT_EQ(S.Fields.UInt("Fields"), T.Fields.size());
    for (int F = 1; F <= static_cast<int>(T.Fields.size()); ++F) {
      const tessel::TAnswer FS = Admin.Call(cmd::kFieldStruct, {{"Table", T.Number}, {"Field", F}});
      ASSERT_EQ(FS.Error, kOk) << T.Number << "." << F;
      EXPECT_EQ(FS.Fields.Text("Name"), T.Fields[F - 1].Name);
      EXPECT_EQ(FS.Fields.UInt("Type"), T.Fields[F - 1].IsString ? 1u : 0u);
      const tessel::TAnswer V =
          Admin.Call(cmd::kReadTable, {{"Table", T.Number}, {"Row", 1}, {"Field", F}});
      ASSERT_EQ(V.Error, kOk) << T.Number << "." << F;
    }
  }
  // Table 0 and the table one past the count of structures are both refused.
  EXPECT_EQ(Admin.Code(cmd::kTableStruct, {{"Table", 0}}), kNoSuchField);
  EXPECT_EQ(
      Admin.Code(cmd::kTableStruct, {{"Table", static_cast<int>(TableStructures().size()) + 1}}),
      kNoSuchField);
  // Field 40 of table 18 and field 32 of table 10 lie past the fields those tables have.
  EXPECT_EQ(Admin.Code(cmd::kReadTable, {{"Table", 18}, {"Row", 1}, {"Field", 40}}), kNoSuchField);
  EXPECT_EQ(Admin.Code(cmd::kFieldStruct, {{"Table", 10}, {"Field", 32}}), kNoSuchField);

  // A write reads back: the field's type picks the integer or the text.
  ASSERT_EQ(Admin.Code(cmd::kWriteTable, {{"Table", 18},
                                          {"Row", 1},
                                          {"Field", 9},
                                          {"Integer", 7},
                                          {"Text", QString("г. Тверь, ул. Новая, 1")}}),
            kOk);
  ASSERT_EQ(
      Admin.Code(
          cmd::kWriteTable,
          {{"Table", 21}, {"Row", 1}, {"Field", 4}, {"Integer", 5555}, {"Text", QString("x")}}),
      kOk);
  const tessel::TAnswer Address =
      Admin.Call(cmd::kReadTable, {{"Table", 18}, {"Row", 1}, {"Field", 9}});
  EXPECT_EQ(Address.Fields.Text("Text"), "г. Тверь, ул. Новая, 1");
  const tessel::TAnswer Port =
      Admin.Call(cmd::kReadTable, {{"Table", 21}, {"Row", 1}, {"Field", 4}});
  EXPECT_EQ(Port.Fields.UInt("Integer"), 5555u);
  // The integer field also answers its value as text, here "5555".
  EXPECT_EQ(Port.Fields.Text("Text"), "5555");
  // The same write with password 1 is refused with kNeedsAdministrator.
  EXPECT_EQ(TClient(D, 1).Code(cmd::kWriteTable, {{"Table", 21}, {"Row", 1}, {"Field", 4}}),
            kNeedsAdministrator);
}

TEST(VkktCommands, ClockAndPrinting) {
  TDevice D;
  TClient Admin(D);
  // The date is set and then confirmed with the same value, and the time is set. Now must then
  // return exactly that moment in UTC.
  ASSERT_EQ(Admin.Code(cmd::kSetDate, {{"Date", QDate(2026, 5, 4)}}), kOk);
  ASSERT_EQ(Admin.Code(cmd::kConfirmDate, {{"Date", QDate(2026, 5, 4)}}), kOk);
  ASSERT_EQ(Admin.Code(cmd::kSetTime, {{"Time", QTime(7, 8, 9)}}), kOk);
  EXPECT_EQ(D.Now(), QDateTime(QDate(2026, 5, 4), QTime(7, 8, 9), Qt::UTC));
  // The tape is emptied first, so only the two lines printed below remain on it.
  D.TakeTape();
  ASSERT_EQ(Admin.Code(cmd::kPrintString, {{"Text", QString("Первая строка")}}), kOk);
  ASSERT_EQ(Admin.Code(cmd::kPrintStringWithFont, {{"Font", 2}, {"Text", QString(40, 'x')}}), kOk);
  // Font 9 is refused and prints nothing, which is why the tape holds exactly two lines.
  EXPECT_EQ(Admin.Code(cmd::kPrintStringWithFont, {{"Font", 9}, {"Text", QString("y")}}),
            kBadParameter);
  const QStringList Tape = D.Tape();
  ASSERT_EQ(Tape.size(), 2);
  EXPECT_EQ(Tape[0], "Первая строка");
  EXPECT_EQ(Tape[1], QString(LineWidth(2), 'x'));  // cut at the width of font 2
}

TEST(VkktCommands, BlocksTheDeviceCannotRead) {
  TDevice D;
  struct TCase {
    const char* What;
    QByteArray Block, Answer;
  };
  // Each answer echoes the command code, one byte or 0xFF with a second byte, and then the error
  // byte. Command 0x50 fits with a four-byte password: two or five password bytes give kBadLength,
  // and a block of the right length with another password gives kWrongPassword. A lone 0xFF lacks
  // its second code byte.
  const TCase Cases[] = {
      {"unknown code", QByteArray::fromHex("7F1E000000"),
       QByteArray::fromHex("7F") + char(kUnknownCommand)},
      {"unknown two-byte code", QByteArray::fromHex("FF7F"),
       QByteArray::fromHex("FF7F") + char(kUnknownCommand)},
      {"short", QByteArray::fromHex("501E00"), QByteArray::fromHex("50") + char(kBadLength)},
      {"long", QByteArray::fromHex("501E00000000"), QByteArray::fromHex("50") + char(kBadLength)},
      {"wrong password", QByteArray::fromHex("5063000000"),
       QByteArray::fromHex("50") + char(kWrongPassword)},
      {"lone FF", QByteArray::fromHex("FF"), QByteArray::fromHex("FF") + char(kBadLength)},
  };
  for (const TCase& C : Cases) EXPECT_EQ(D.Execute(C.Block).toHex(), C.Answer.toHex()) << C.What;
}

// The commands this device carries out answer with something else than "not
// supported"; any other command of the driver's set answers exactly that,
// never success.
TEST(VkktCommands, TheCommandsTheDeviceCarriesOut) {
  // Handled must name every command the device carries out, and the loop below first checks that
  // each one is in the driver's table.
  const std::set<std::uint16_t> Handled = {
      cmd::kShortStatus,
      cmd::kStatus,
      cmd::kDeviceMetrics,
      cmd::kModelParam,
      cmd::kModelParamByIndex,
      cmd::kSerialNumber,
      cmd::kBeep,
      cmd::kGetExchangeParam,
      cmd::kSetExchangeParam,
      cmd::kReadTable,
      cmd::kWriteTable,
      cmd::kTableStruct,
      cmd::kFieldStruct,
      cmd::kInitTables,
      cmd::kSetDate,
      cmd::kConfirmDate,
      cmd::kSetTime,
      cmd::kPrintString,
      cmd::kPrintStringWithFont,
      cmd::kPrintWideString,
      cmd::kFeedDocument,
      cmd::kCutCheck,
      cmd::kOpenSession,
      cmd::kZReport,
      cmd::kXReport,
      cmd::kCashIncome,
      cmd::kCashOutcome,
      cmd::kCashReg,
      cmd::kOperationReg,
      cmd::kOpenDrawer,
      cmd::kSale,
      cmd::kBuy,
      cmd::kReturnSale,
      cmd::kReturnBuy,
      cmd::kStorno,
      cmd::kCloseCheck,
      cmd::kDiscount,
      cmd::kCharge,
      cmd::kCancelCheck,
      cmd::kSubTotal,
      cmd::kOpenCheck,
      cmd::kStornoDiscount,
      cmd::kStornoCharge,
      cmd::kSaleEx,
      cmd::kCloseCheckEx,
      cmd::kRepeatDocument,
      cmd::kContinuePrint,
      cmd::kResetECR,
      cmd::kFNStatus,
      cmd::kFNSerial,
      cmd::kFNExpiration,
      cmd::kFNVersion,
      cmd::kFNFreeMemory,
      cmd::kFNCancelDocument,
      cmd::kFNBeginRegistration,
      cmd::kFNBuildRegistration,
      cmd::kFNBuildReregistration,
      cmd::kFNRegistrationResult,
      cmd::kFNRegistrationByNumber,
      cmd::kFNSendTLV,
      cmd::kFNSendTLVOperation,
      cmd::kFNBeginOpenSession,
      cmd::kFNBeginCloseSession,
      cmd::kFNSessionParams,
      cmd::kFNBeginCloseFiscalMode,
      cmd::kFNCloseFiscalMode,
      cmd::kFNBeginCalculationReport,
      cmd::kFNCalculationReport,
      cmd::kFNExchangeStatus,
      cmd::kFNUnconfirmedCount,
      cmd::kFNOfdTicket,
      cmd::kFNFindDocument,
      cmd::kFNRequestDocumentTLV,
      cmd::kFNReadDocumentTLV,
      cmd::kFNOperation,
      cmd::kFNCloseCheckEx,
      cmd::kFNBeginCorrection,
      cmd::kFNBuildCorrection,
      cmd::kFNBuildCorrection2,
      cmd::kFNOpenCorrection,
      cmd::kFNReplace,
      cmd::kFontMetrics,
      cmd::kCashRegEx,
      cmd::kRebootKKT,
      cmd::kLoaderVersion,
      cmd::kDepartmentReport,
      cmd::kTaxReport,
      cmd::kOperationRegReport,
      cmd::kFNNonClearableSumm,
      // The FN pages' commands; a serial FN refuses kFNResetState as unsupported.
      cmd::kFinishDocument,
      cmd::kFNImplementation,
      cmd::kFNDocumentSize,
      cmd::kFNCountersSync,
      cmd::kFNPrintOperatorConfirm,
      cmd::kFNNotificationStatus,
      cmd::kFNPrintDocument,
      cmd::kSetSerialNumber,
      cmd::kFNOSUSupport,
      cmd::kPrintStringWithWrap,
      // Dumps, firmware, SD card, wares and the fiscal memory's read-outs
      // (a dump of memory 0, the fiscal memory's check, answers 55 here).
      cmd::kDumpData,
      cmd::kDumpInterrupt,
      cmd::kFirmwareBegin,
      cmd::kFirmwareBlock,
      cmd::kFirmwareEnd,
      cmd::kFirmwareCancel,
      cmd::kSDCardBlock,
      cmd::kReadWare,
      cmd::kUpdateWare,
      cmd::kRemoveWare,
      cmd::kWareCashRegs,
      cmd::kFMRecordsSum,
      cmd::kLastFMRecordDate,
      cmd::kWareReport,
      // The printing pages' commands; the control ribbon and the user font
      // are functions this model lacks.
      cmd::kOpenNonfiscalDocument,
      cmd::kCloseNonfiscalDocument,
      cmd::kPrintDocumentTitle,
      cmd::kPrintCliche,
      cmd::kPrintTrailer,
      cmd::kPrintAttribute,
      cmd::kPrintBufferLineCount,
      cmd::kPrintBufferLine,
      cmd::kClearPrintBuffer,
      cmd::kTestRun,
      cmd::kInterruptTest,
      cmd::kPrintLine,
      // The tax officer's read-outs of the FN, the IBM status, the modem, the
      // ping and the receipt database (the slip station is the journal
      // model's; presenter, bill acceptor and payment token this model lacks).
      cmd::kTaxFiscalizationParams,
      cmd::kTaxRangeDatesAndSessions,
      cmd::kTaxReportDates,
      cmd::kTaxReportSessions,
      cmd::kTaxInterruptReport,
      cmd::kLongSerialAndRNM,
      cmd::kSetLongSerial,
      cmd::kIBMStatus,
      cmd::kIBMShortStatus,
      cmd::kReadModemParameter,
      cmd::kWriteModemParameter,
      cmd::kPing,
      cmd::kDBFindDocument,
      cmd::kDBPrintDocument,
      cmd::kDBQuerySession,
      cmd::kDBPrintNext,
      cmd::kDBGetNext,
      // Marking codes, their notifications and the receipt attributes.
      cmd::kMCSendCode,
      cmd::kMCCheckCode,
      cmd::kMCAccept,
      cmd::kMCDecline,
      cmd::kMCClearResults,
      cmd::kMCWorkStatus,
      cmd::kMCItemCodeData,
      cmd::kNotificationBegin,
      cmd::kNotificationBlock,
      cmd::kNotificationConfirm,
      cmd::kCustomerEmail,
      cmd::kSenderEmail,
      cmd::kUserAttribute,
      // The payment terminal, the graphics memories and the barcodes.
      cmd::kZelvoCreatePayData,
      cmd::kZelvoCreatePayDataByCode,
      cmd::kZelvoCreateCashRegisterCode,
      cmd::kZelvoGetPayStatus,
      cmd::kZelvoCancel,
      cmd::kZelvoRefund,
      cmd::kOnlinePay,
      cmd::kOPGetLastStatus,
      cmd::kOPGetLastRequisite,
      cmd::kReadLastReceipt,
      cmd::kReadLastReceiptLine,
      cmd::kReadLastReceiptMac,
      cmd::kKintalClearBuffer,
      cmd::kKintalAddTextBlock,
      cmd::kKintalCreateMac,
      cmd::kLoadLineData,
      cmd::kLoadLineDataEx,
      cmd::kLoadGraphics512,
      cmd::kDraw,
      cmd::kDrawEx,
      cmd::kDrawScale,
      cmd::kPrintGraphics512,
      cmd::kLoadBlockData,
      cmd::kPrint2DBarcode,
      cmd::kPrintBarcodeLine,
      cmd::kPrintBarcodeGraph,
      cmd::kPrintBarCode,
      cmd::kPrintBarcodeUsingPrinter,
  };
  for (std::uint16_t Code : Handled) EXPECT_TRUE(tessel::FindCommand(Code)) << Code;
  // Every command in the driver's set goes to a fresh device, so no earlier command's state can
  // change its answer. The request uses default field values and password 30.
  for (const tessel::TCommandDef& Def : tessel::AllCommands()) {
    TDevice D;
    const tessel::TFieldValues Fields(Def.Request);
    const std::string Block = tessel::EncodeRequest(Def, 30, Fields);
    const QByteArray A = D.Execute(QByteArray(Block.data(), static_cast<qsizetype>(Block.size())));
    // The error byte follows the code, so it sits at index 2 for two-byte codes above 0xFF and at
    // index 1 otherwise.
    ASSERT_GE(A.size(), Def.Code > 0xFF ? 3 : 2) << Def.Name;
    const auto Error = static_cast<std::uint8_t>(A[Def.Code > 0xFF ? 2 : 1]);
    // A handled command need only avoid kNotSupported, since default fields may be refused for
    // other reasons. Any command not listed must answer exactly kNotSupported.
    if (Handled.count(Def.Code))
      EXPECT_NE(Error, kNotSupported) << Def.Name;
    else
      EXPECT_EQ(Error, kNotSupported) << Def.Name;
  }
}

TEST(VkktCommands, FnFactsAndExchangeParameters) {
  TDevice D;
  TClient Admin(D);
  // The FN serial read through the command must match the device's FN object, and the expiry date
  // below must match too.
  const tessel::TAnswer Serial = Admin.Call(cmd::kFNSerial);
  ASSERT_EQ(Serial.Error, kOk);
  EXPECT_EQ(Serial.Fields.Text("SerialNumber"), D.FN().Serial());
  ASSERT_EQ(Admin.Code(cmd::kOpenSession), kOk);
  const tessel::TAnswer Status = Admin.Call(cmd::kFNStatus);
  ASSERT_EQ(Status.Error, kOk);
  EXPECT_EQ(Status.Fields.UInt("SessionState"), 1u);
  EXPECT_EQ(Status.Fields.UInt("LifeState"), 1u);  // ready for its registration
  EXPECT_EQ(Status.Fields.UInt("DocumentNumber"), 0u);  // a training shift makes no FN document
  const tessel::TAnswer Valid = Admin.Call(cmd::kFNExpiration);
  EXPECT_EQ(Valid.Fields.Date("Date"), D.FN().ValidUntil());

  // The values set for port 2 read back as they were written. Port 0 still reports TCP port 7778,
  // which it never had set, and port 9 is refused.
  ASSERT_EQ(Admin.Code(cmd::kSetExchangeParam,
                       {{"Port", 2}, {"BaudRate", 3}, {"Timeout", 500}, {"TCPPort", 7000}}),
            kOk);
  const tessel::TAnswer P = Admin.Call(cmd::kGetExchangeParam, {{"Port", 2}});
  ASSERT_EQ(P.Error, kOk);
  EXPECT_EQ(P.Fields.UInt("BaudRate"), 3u);
  EXPECT_EQ(P.Fields.UInt("Timeout"), 500u);
  EXPECT_EQ(P.Fields.UInt("TCPPort"), 7000u);
  EXPECT_EQ(Admin.Call(cmd::kGetExchangeParam, {{"Port", 0}}).Fields.UInt("TCPPort"), 7778u);
  EXPECT_EQ(Admin.Code(cmd::kGetExchangeParam, {{"Port", 9}}), kBadParameter);
  // Password 1 cannot change exchange parameters.
  EXPECT_EQ(
      TClient(D, 1).Code(cmd::kSetExchangeParam, {{"Port", 0}, {"Timeout", 1}, {"TCPPort", 1}}),
      kNeedsAdministrator);
}

TEST(VkktCommands, FontsExtendedRegistersAndTheMissingJournal) {
  TDevice D;
  TClient Admin(D);
  // Each font from 1 to kFontCount reports the print width from FontMetrics and the total font
  // count. Font 0 and kFontCount + 1 are refused.
  for (int Font = 1; Font <= kFontCount; ++Font) {
    const tessel::TAnswer F = Admin.Call(cmd::kFontMetrics, {{"Font", Font}});
    ASSERT_EQ(F.Error, kOk) << Font;
    EXPECT_EQ(F.Fields.UInt("PrintWidth"),
              static_cast<std::uint64_t>(FontMetrics(Font)->PrintWidth));
    EXPECT_EQ(F.Fields.UInt("FontCount"), static_cast<std::uint64_t>(kFontCount));
  }
  // Font 1 gives the 48 characters the programs print receipts with.
  const tessel::TAnswer F1 = Admin.Call(cmd::kFontMetrics, {{"Font", 1}});
  // Characters per line are PrintWidth divided by CharWidth, which must come to 48 for font 1.
  EXPECT_EQ(F1.Fields.UInt("PrintWidth") / F1.Fields.UInt("CharWidth"), 48u);
  EXPECT_EQ(Admin.Code(cmd::kFontMetrics, {{"Font", 0}}), kBadParameter);
  EXPECT_EQ(Admin.Code(cmd::kFontMetrics, {{"Font", kFontCount + 1}}), kBadParameter);

  // The first and the last extended cash register, and 4229 taken as one between them, all read
  // zero on a fresh device. Register 10 and the one past the last are refused.
  for (int N : {kFirstExtendedCashRegister, 4229, kLastExtendedCashRegister}) {
    const tessel::TAnswer X = Admin.Call(cmd::kCashRegEx, {{"Register", N}});
    ASSERT_EQ(X.Error, kOk) << N;
    EXPECT_EQ(X.Fields.Money("Value"), TMoney());
  }
  EXPECT_EQ(Admin.Code(cmd::kCashRegEx, {{"Register", 10}}), kNoSuchRegister);
  EXPECT_EQ(Admin.Code(cmd::kCashRegEx, {{"Register", kLastExtendedCashRegister + 1}}),
            kNoSuchRegister);

  // The old electronic journal: the device's own "not supported".
  EXPECT_EQ(Admin.Code(cmd::kEKLZVersion), kNotSupported);
}

namespace {

// NewDeviceWithoutSerial gives a device whose serial is all zeros. Entering a serial needs
// password 30 and digits only, and 21 digits are refused. Once a serial is set, any further entry
// answers kWrongMode and keeps the number.
TEST(VkktService, TheSerialNumberIsEnteredOnceWithTheAdministratorsPassword) {
  auto D = NewDeviceWithoutSerial();
  ASSERT_EQ(D->Identity().SerialNumber, QStringLiteral("0000000000000000"));
  EXPECT_EQ(D->EnterSerialNumber(1, QStringLiteral("123")), kNeedsAdministrator);
  EXPECT_EQ(D->EnterSerialNumber(30, QStringLiteral("12A")), kBadParameter);
  EXPECT_EQ(D->EnterSerialNumber(30, QStringLiteral("123456789012345678901")), kBadParameter);
  EXPECT_EQ(D->EnterSerialNumber(30, QStringLiteral("00106700001234")), kOk);
  EXPECT_EQ(D->Identity().SerialNumber, QStringLiteral("00106700001234"));
  EXPECT_EQ(D->EnterSerialNumber(30, QStringLiteral("555")), kWrongMode);
  EXPECT_EQ(D->Identity().SerialNumber, QStringLiteral("00106700001234"));
  // The factory's number of a new device counts as entered.
  TDevice Default;
  EXPECT_EQ(Default.EnterSerialNumber(30, QStringLiteral("555")), kWrongMode);
  // FNOSUSupportStatus reports 1 with password 30 and refuses an unknown password with
  // kWrongPassword.
  int Status = 0;
  EXPECT_EQ(D->FNOSUSupportStatus(30, Status), kOk);
  EXPECT_EQ(Status, 1);
  EXPECT_EQ(D->FNOSUSupportStatus(12345, Status), kWrongPassword);
}

TEST(VkktService, WrappedTextIsCutAtTheFontsWidthAndAtLineBreaks) {
  TDevice D;
  const int Width = LineWidth(1);
  D.TakeTape();
  // The text runs two characters past the line width, so the first line holds Width of 'a' and
  // "bc" wraps to the next line. The double line break then gives one empty line before "линия".
  const QString Long = QString(Width, QLatin1Char('a')) + QStringLiteral("bc");
  ASSERT_EQ(D.PrintStringWithWrap(30, Long + QStringLiteral("\n\nлиния"), 1), kOk);
  EXPECT_EQ(D.TakeTape(), (QStringList{QString(Width, QLatin1Char('a')), QStringLiteral("bc"), QString(),
                                       QStringLiteral("линия")}));
  // Font 99 and a wrong password are both refused, and neither prints anything, so the tape stays
  // empty.
  EXPECT_EQ(D.PrintStringWithWrap(30, QStringLiteral("x"), 99), kBadParameter);
  EXPECT_EQ(D.PrintStringWithWrap(12345, QStringLiteral("x"), 1), kWrongPassword);
  EXPECT_TRUE(D.TakeTape().isEmpty());
}

}  // namespace
