// The stand-in driver against a small device of the tests' own: commands and
// answers travel through the table, outputs land in their properties, raw
// blocks behave as the shared-port server expects, all instances reach one
// device, and every method without a command says so.

#include "tessel/Tessel.h"

#include <gtest/gtest.h>

#include <set>

#include "StandInDevice.h"
#include "driver/DriverFactory.h"
#include "driver/ResultCodes.h"
#include "tessel/DeviceErrors.h"
#include "tessel/KktDevice.h"

namespace {

// Each test gets a fresh TStandInDevice. Driver is a member constructed before SetUp installs the
// factory, yet it reaches that device. The tests therefore rely on the device being looked up when
// a method runs, not when the instance is made.
class TesselTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Device = std::make_shared<TStandInDevice>();
    // The lambda holds its own copy of the shared pointer, so every call hands out the same device
    // object that the test inspects through Device.
    tessel::SetInProcessDeviceFactory([D = Device] { return D; });
  }
  // Restoring the empty factory keeps this device from reaching tests in other files.
  void TearDown() override { tessel::SetInProcessDeviceFactory({}); }

  std::shared_ptr<TStandInDevice> Device;
  TTessel Driver;
};

TEST_F(TesselTest, ReportsAVersionThatPassesTheGate) {
  RegisterTesselDriver();
  QString Error;
  const std::unique_ptr<IDriver> Created = CreateDriver(&Error);
  // The factory registration is cleared before the assertion. A failed ASSERT_NE returns early,
  // and the clearing has to happen first so the registration does not leak into later tests.
  RegisterDriverFactory({});
  ASSERT_NE(Created, nullptr) << Error.toStdString();
  // The version is compared as a whole TDriverVersion against the gate's minimum. The major and
  // minor numbers are then checked on their own as well.
  EXPECT_GE(DriverVersionOf(*Created), (TDriverVersion{4, 13, 0, 594}));
  EXPECT_EQ(Created->DriverMajorVersion(), 4);
  EXPECT_GE(Created->DriverMinorVersion(), 15);
}

TEST_F(TesselTest, ConnectIdentifiesTheDeviceAndShowsTheBlocks) {
  EXPECT_FALSE(Driver.Connected());
  ASSERT_EQ(Driver.Connect(), 0) << Driver.ResultCodeDescription().toStdString();
  EXPECT_TRUE(Driver.Connected());
  // UModel and UDescription are filled from the device's identification answer during Connect.
  EXPECT_EQ(Driver.UModel(), 45);
  EXPECT_EQ(Driver.UDescription(), QStringLiteral("Стенд"));
  // ECRInput holds the last block sent as spaced hexadecimal. ECROutput holds the answer: the
  // command byte, then the error byte 00, then the data.
  EXPECT_EQ(Driver.ECRInput(), QStringLiteral("12"));
  EXPECT_TRUE(Driver.ECROutput().startsWith(QStringLiteral("12 00 ")));
  EXPECT_EQ(Driver.ResultCode(), 0);
  EXPECT_EQ(Driver.ResultCodeDescription(), QStringLiteral("Ошибок нет"));
  EXPECT_EQ(Driver.Disconnect(), 0);
  EXPECT_FALSE(Driver.Connected());
}

TEST_F(TesselTest, StatusFillsItsOutputs) {
  Driver.SetPassword(30);
  ASSERT_EQ(Driver.GetECRStatus(), 0) << Driver.ResultCodeDescription().toStdString();
  // Password 30 goes out after command 0x11 as four bytes, low byte first: 1E 00 00 00.
  EXPECT_EQ(Driver.ECRInput(), QStringLiteral("11 1E 00 00 00"));
  EXPECT_EQ(Driver.OperatorNumber(), 30);
  EXPECT_EQ(Driver.ECRMode(), 4);
  EXPECT_EQ(Driver.ECRModeDescription(), QStringLiteral("Смена закрыта"));
  EXPECT_EQ(Driver.ECRSoftVersion(), QStringLiteral("C.3"));
  EXPECT_EQ(Driver.ECRSoftDate(), QDate(2019, 3, 1));
  EXPECT_EQ(Driver.Date(), QDate(2026, 1, 15));
  EXPECT_EQ(Driver.Time(), QTime(10, 0, 0));
  EXPECT_EQ(Driver.SerialNumber(), QStringLiteral("123456"));
  EXPECT_EQ(Driver.INN(), QStringLiteral("7701234567"));
  EXPECT_EQ(Driver.ECRFlags(), 0x11);
  EXPECT_TRUE(Driver.ReceiptRibbonIsPresent());
  EXPECT_TRUE(Driver.PointPosition());
  EXPECT_FALSE(Driver.JournalRibbonIsPresent());
  EXPECT_TRUE(Driver.FM1IsPresent());
  // The flags and FN facts below are all taken from the same status answer as ECRFlags.
  EXPECT_TRUE(Driver.IsFMSessionOpen());
  EXPECT_FALSE(Driver.IsFM24HoursOver());

  // A receipt: mode 8 with the receipt type in the high four bits.
  Device->Mode = 8;
  // Device->Mode was changed between the two calls. The new mode shows that each GetECRStatus
  // reads the device again rather than reusing the earlier answer.
  ASSERT_EQ(Driver.GetECRStatus(), 0);
  EXPECT_EQ(Driver.ECRMode(), 8);
  EXPECT_EQ(Driver.ECRModeStatus(), 1);
}

TEST_F(TesselTest, DeviceErrorsBecomeTheResultAndLeaveOutputsAlone) {
  Driver.SetTableNumber(18);
  Driver.SetRowNumber(1);
  Driver.SetFieldNumber(1);
  ASSERT_EQ(Driver.ReadTable(), 0);
  EXPECT_EQ(Driver.ValueOfFieldString(), QStringLiteral("ООО Ромашка"));
  Driver.SetTableNumber(99);
  // Table 99 is refused by the device. Its error becomes the return value and ResultCode, and its
  // text becomes ResultCodeDescription.
  EXPECT_EQ(Driver.ReadTable(), kResultFieldMissing);
  EXPECT_EQ(Driver.ResultCode(), kResultFieldMissing);
  EXPECT_EQ(Driver.ResultCodeDescription(), QStringLiteral("Нет такой таблицы или поля"));
  // The short answer is just the command byte and error byte 0x5D, which ReadErrorDescription
  // later shows has the same text. ValueOfFieldString keeps the value from the earlier successful
  // read.
  EXPECT_EQ(Driver.ECROutput(), QStringLiteral("20 5D"));
  EXPECT_EQ(Driver.ValueOfFieldString(), QStringLiteral("ООО Ромашка"));

  Driver.SetPassword(7);
  // A password the device does not accept makes even Beep fail with the device's own code.
  EXPECT_EQ(Driver.Beep(), tessel::err::kBadPassword);
  EXPECT_EQ(Driver.ResultCodeDescription(), QStringLiteral("Неверный пароль"));
}

TEST_F(TesselTest, ATableWriteReadsBack) {
  Driver.SetTableNumber(18);
  Driver.SetRowNumber(1);
  Driver.SetFieldNumber(7);
  Driver.SetValueOfFieldString(QStringLiteral("ИП Иванов"));
  ASSERT_EQ(Driver.WriteTable(), 0);
  // The field is cleared before the read, so the expected text can only have come back from the
  // device.
  Driver.SetValueOfFieldString(QString());
  ASSERT_EQ(Driver.ReadTable(), 0);
  EXPECT_EQ(Driver.ValueOfFieldString(), QStringLiteral("ИП Иванов"));
}

TEST_F(TesselTest, ModelParametersComeAsBooleanOrInteger) {
  Driver.SetModelParamNumber(28);
  ASSERT_EQ(Driver.ReadModelParamValue(), 0);
  // Parameter 28 comes back as a boolean QVariant and parameter 53 as an integer one, so the
  // comparison checks the type as well as the value.
  EXPECT_EQ(Driver.ModelParamValue(), QVariant(false));
  Driver.SetModelParamNumber(53);
  ASSERT_EQ(Driver.ReadModelParamValue(), 0);
  EXPECT_EQ(Driver.ModelParamValue(), QVariant(255));
}

TEST_F(TesselTest, AReceiptThroughTheDriver) {
  ASSERT_EQ(Driver.OpenSession(), 0);
  Driver.SetQuantity(2);
  Driver.SetPrice(TMoney::FromUnits(150000));  // 15.00
  Driver.SetDepartment(1);
  Driver.SetStringForPrinting(QStringLiteral("Хлеб"));
  ASSERT_EQ(Driver.Sale(), 0);
  // Two at 15.00 make 30.00. The device counts in hundredths, so its total is 3000, while TMoney
  // units here are ten-thousandths: 150000 is 15.00.
  EXPECT_EQ(Device->ReceiptTotal, 3000u);
  Driver.SetSumm1(TMoney::FromUnits(200000));
  // 20.00 does not cover 30.00, and the device's shortage code is returned. Paying 50.00 then
  // closes the receipt with 20.00 change, 200000 units.
  EXPECT_EQ(Driver.CloseCheck(), tessel::err::kPaymentShort);
  Driver.SetSumm1(TMoney::FromUnits(500000));
  ASSERT_EQ(Driver.CloseCheck(), 0);
  EXPECT_EQ(Driver.Change(), TMoney::FromUnits(200000));
}

// The server of shared ports sends 0x11 and 0x88 as raw blocks and reads the
// mode at offset 15 of the status data; the answers come back in
// TransferBytes, the error byte as the result.
TEST_F(TesselTest, RawStatusAndCancelBehaveAsTheServerExpects) {
  Device->Mode = 8;
  // BinaryConversion 1 makes TransferBytes carry hexadecimal text in both directions.
  Driver.SetBinaryConversion(1);
  Driver.SetTransferBytes(QStringLiteral("11 1E 00 00 00"));
  ASSERT_EQ(Driver.ExchangeBytes(), 0);
  const QStringList Status = Driver.TransferBytes().split(' ');
  // 52 items: the command byte, the error byte, then 50 bytes of status data. Index 2 + 15 is
  // therefore offset 15 of the data, whose low four bits hold mode 8.
  ASSERT_EQ(Status.size(), 52);
  EXPECT_EQ(Status[0], QStringLiteral("11"));
  EXPECT_EQ(Status[1], QStringLiteral("00"));
  EXPECT_EQ(Status[2 + 15].toInt(nullptr, 16) & 0x0F, 8);
  EXPECT_EQ(Driver.ECRInput(), QStringLiteral("11 1E 00 00 00"));

  // The same block is accepted without spaces and in lower case. The answer comes back spaced and
  // upper case, and the cancel returns the device to mode 2.
  Driver.SetTransferBytes(QStringLiteral("881e000000"));
  ASSERT_EQ(Driver.ExchangeBytes(), 0);
  EXPECT_EQ(Driver.TransferBytes(), QStringLiteral("88 00 1E"));
  EXPECT_EQ(Device->Mode, 2);

  // Nothing to cancel now: the device's error byte is the result.
  Driver.SetTransferBytes(QStringLiteral("88 1E 00 00 00"));
  // With no receipt open, the result is the device's error byte. The answer shrinks to the command
  // byte and that error byte.
  EXPECT_EQ(Driver.ExchangeBytes(), tessel::err::kNoReceipt);
  EXPECT_EQ(Driver.TransferBytes(), QStringLiteral("88 14"));
  // A command the device does not know.
  Driver.SetTransferBytes(QStringLiteral("FE"));
  // A command byte the device does not know gives the driver's not-supported code, not a device
  // byte.
  EXPECT_EQ(Driver.ExchangeBytes(), kResultCommandNotSupported);
}

TEST_F(TesselTest, RawBlocksThatCannotBeSentAreRefused) {
  // Empty text, an odd digit count, a lone half byte and non-hexadecimal digits are each refused.
  for (const char* Text : {"", "1", "11 1", "zz", "11 GG 00"}) {
    SCOPED_TRACE(Text);
    Driver.SetTransferBytes(QString::fromLatin1(Text));
    EXPECT_EQ(Driver.ExchangeBytes(), kResultBadValue);
  }
  Driver.SetTransferBytes(QString(512, QChar('0')));
  // A well-formed block of 256 zero bytes is refused as well. Device->Commands stays 0, so none of
  // these attempts reached the device.
  EXPECT_EQ(Driver.ExchangeBytes(), kResultBadValue);
  EXPECT_EQ(Device->Commands, 0);
}

TEST_F(TesselTest, AllInstancesReachOneDevice) {
  // Driver opens the shift and Other sells and is destroyed. Later is made afterwards, yet both
  // Later and Driver see mode 8, because the receipt lives in the one shared device, not in any
  // instance.
  ASSERT_EQ(Driver.OpenSession(), 0);
  {
    TTessel Other;
    Other.SetPrice(TMoney::FromUnits(10000));
    Other.SetQuantity(1);
    ASSERT_EQ(Other.Sale(), 0);
  }
  TTessel Later;
  ASSERT_EQ(Later.GetECRStatus(), 0);
  EXPECT_EQ(Later.ECRMode(), 8);
  ASSERT_EQ(Driver.GetECRStatus(), 0);
  EXPECT_EQ(Driver.ECRMode(), 8);
}

TEST_F(TesselTest, FailuresOfTheDriverAndTheLinkHaveCodesAndTexts) {
  // An input that does not fit its field is never sent.
  Driver.SetTableNumber(300);
  // Table number 300 is caught by the driver before sending, so Device->Commands is still 0.
  EXPECT_EQ(Driver.ReadTable(), kResultBadValue);
  EXPECT_EQ(Driver.ResultCodeDescription(), QStringLiteral("Недопустимое значение параметра"));
  EXPECT_EQ(Device->Commands, 0);

  // An answer that does not fit the command.
  Driver.SetTableNumber(18);
  // The device is scripted to answer with command 0x20, error 0 and a single data byte, which is
  // too short for a table read. The driver reports kResultBadAnswer but still exposes the raw
  // bytes in ECROutput.
  Device->ScriptedAnswer = std::string("\x20\x00\x01", 3);
  EXPECT_EQ(Driver.ReadTable(), kResultBadAnswer);
  EXPECT_EQ(Driver.ECROutput(), QStringLiteral("20 00 01"));
  EXPECT_FALSE(Driver.ResultCodeDescription().isEmpty());

  // A connection type without a transport.
  TTessel Unknown;
  Unknown.SetConnectionType(5);
  // Connection type 5 has no transport. Connect refuses it with the same text the settings dialog
  // gives for that type.
  EXPECT_EQ(Unknown.Connect(), kResultConnectionType);
  EXPECT_EQ(Unknown.ResultCodeDescription(), QStringLiteral("Тип подключения не поддерживается"));

  // No device in the process.
  tessel::SetInProcessDeviceFactory([] { return tessel::PKktDevice(); });
  TTessel Lonely;
  EXPECT_EQ(Lonely.Connect(), -2);
  EXPECT_FALSE(Lonely.Connected());
}

TEST_F(TesselTest, ErrorDescriptionsForEveryCode) {
  Driver.SetErrorCode(0x5D);
  // ReadErrorDescription covers both device error bytes, such as 0x5D, and the driver's own codes,
  // such as kResultNotSupported.
  ASSERT_EQ(Driver.ReadErrorDescription(), 0);
  EXPECT_EQ(Driver.ErrorDescription(), QStringLiteral("Нет такой таблицы или поля"));
  Driver.SetErrorCode(kResultNotSupported);
  ASSERT_EQ(Driver.ReadErrorDescription(), 0);
  EXPECT_EQ(Driver.ErrorDescription(), QStringLiteral("Метод не поддерживается драйвером"));
}

// The methods the stand-in implements. Every other catalogued method must
// answer the not-supported code, so that nothing passes for done by
// answering 0; a method added here must be added to the table or the driver.
const std::set<TMethodId>& Implemented() {
  using M = TMethodId;
  // A function-local static builds the set once and shares it between the two tests below.
  static const std::set<TMethodId> Set = {
      // connection and raw commands (the driver's own)
      M::Connect, M::Disconnect, M::ExchangeBytes, M::WaitForPrinting, M::ReadErrorDescription,
      M::ClearResult, M::WaitConnection, M::WaitForCheckClose, M::LockPort, M::UnlockPort,
      M::FindDevice, M::AdminUnlockPort, M::AdminUnlockPorts, M::ServerConnect,
      M::ServerDisconnect, M::ShowProperties, M::SaveParams,
      // logical devices (the driver's own)
      M::AddLD, M::DeleteLD, M::GetCountLD, M::EnumLD, M::SetParamLD, M::GetParamLD, M::SetActiveLD,
      M::GetActiveLD,
      // status, device facts
      M::GetShortECRStatus, M::GetECRStatus, M::GetDeviceMetrics, M::ReadModelParamValue,
      M::ReadModelParam, M::ReadSerialNumber, M::Beep, M::GetFontMetrics, M::GetCashRegEx,
      M::GetEKLZVersion, M::GetExchangeParam, M::SetExchangeParam,
      // tables
      M::ReadTable, M::WriteTable, M::GetTableStruct, M::GetFieldStruct, M::InitTable,
      // clock
      M::SetDate, M::ConfirmDate, M::SetTime,
      // printing
      M::PrintString, M::PrintStringWithFont, M::PrintWideString, M::FeedDocument, M::CutCheck,
      // shifts and reports
      M::OpenSession, M::PrintReportWithCleaning, M::PrintReportWithoutCleaning,
      // cash and registers
      M::CashIncome, M::CashOutcome, M::GetCashReg, M::GetOperationReg, M::OpenDrawer,
      // receipts
      M::Sale, M::Buy, M::ReturnSale, M::ReturnBuy, M::Storno, M::CloseCheck, M::Discount,
      M::Charge, M::CancelCheck, M::SysAdminCancelCheck, M::CheckSubTotal, M::OpenCheck,
      M::StornoDiscount, M::StornoCharge, M::SaleEx, M::CloseCheckEx, M::CloseCheckWithKPK,
      M::CloseCheckBel, M::ExcisableOperation, M::RepeatDocument, M::ContinuePrint, M::ResetECR,
      // FN
      M::FNGetStatus, M::FNGetSerial, M::FNGetExpirationTime, M::FNGetVersion,
      M::FNGetFreeMemoryResource, M::FNCancelDocument, M::FNBeginRegistrationReport,
      M::FNBuildRegistrationReport, M::FNBuildReregistrationReport, M::FNGetFiscalizationResult,
      M::FNGetFiscalizationResultByNumber, M::FNBeginOpenSession, M::FNBeginCloseSession,
      M::FNGetCurrentSessionParams, M::FNBeginCloseFiscalMode, M::FNCloseFiscalMode,
      M::FNBeginCalculationStateReport, M::FNBuildCalculationStateReport,
      M::FNGetInfoExchangeStatus, M::FNGetUnconfirmedDocCount, M::FNGetOFDTicketByDocNumber,
      M::FNFindDocument, M::FNRequestFiscalDocumentTLV, M::FNReadFiscalDocumentTLV, M::FNOperation,
      M::FNCloseCheckEx, M::FNBeginCorrectionReceipt, M::FNBuildCorrectionReceipt,
      M::FNBuildCorrectionReceipt2, M::FNOpenCheckCorrection,
      // FN tags and documents composed by the driver
      M::FNSendTLV, M::FNSendTLVOperation, M::FNSendTag, M::FNSendTagOperation, M::GetTagAsTLV,
      M::FNBeginSTLVTag, M::FNAddTag, M::FNSendSTLVTag, M::FNSendSTLVTagOperation,
      M::FNGetTagDescription, M::FNGetDocumentAsString, M::FNRequestRegistrationTLV,
      // device maintenance
      M::ResetSettings, M::ResetSummary, M::InitEEPROM, M::RebootKKT,
      M::ReadLoaderVersion, M::SetPointPosition, M::SetSCPassword,
      // reports on request
      M::PrintDepartmentReport, M::PrintTaxReport, M::PrintOperationReg, M::PrintCashierReport,
      M::PrintHourlyReport, M::PrintWareReport, M::PrintZReportInBuffer,
      M::PrintZReportFromBuffer, M::FNGetNonClearableSumm, M::FNGetNonClearableSummEx,
      // the FN pages' service, notification, printing and archive methods
      M::FinishDocument, M::ResetECR, M::FNGetImplementation, M::FNResetState,
      M::FNGetDocumentSize, M::FNGetOSUSupportStatus, M::FNCountersSync,
      M::FNPrintOperatorConfirm, M::FNGetKMServerExchangeStatus, M::FNPrintDocument,
      M::FNReadFiscalBarcode, M::FNBeginReadArchive, M::FNReadArchiveItem, M::FNSaveArchive,
      // the registration pages' service functions
      M::SetSerialNumber, M::PrintStringWithWrap,
      // dumps, firmware, SD card, wares, fiscal memory, the tables as a whole
      M::DampRequest, M::GetData, M::InterruptDataStream, M::UpdateFirmware,
      M::CancelFirmwareUpdate, M::LoadBlockOnSDCard, M::ReadWare, M::UpdateWare, M::RemoveWare,
      M::GetWareBaseCashRegs, M::GetFMRecordsSum, M::GetLastFMRecordDate, M::InitFM, M::CheckFM,
      M::ExportTables, M::ImportTables, M::ShowTablesDlg,
      // the older model's electronic journal
      M::GetEKLZCode1Report, M::GetEKLZCode2Report, M::GetEKLZCode3Report,
      M::GetEKLZSerialNumber, M::GetEKLZActivizationResult, M::InitEKLZArchive,
      M::EKLZActivization, M::EKLZActivizationResult, M::CloseEKLZArchive,
      M::TestEKLZArchiveIntegrity, M::EKLZInterrupt, M::SetEKLZResultCode, M::GetEKLZData,
      M::StopEKLZDocumentPrinting, M::EKLZDepartmentReportInDatesRange,
      M::GetEKLZDepartmentReportInDatesRange, M::EKLZDepartmentReportInSessionsRange,
      M::GetEKLZDepartmentReportInSessionsRange, M::EKLZSessionReportInDatesRange,
      M::GetEKLZSessionReportInDatesRange, M::EKLZSessionReportInSessionsRange,
      M::GetEKLZSessionReportInSessionsRange, M::ReadEKLZSessionTotal, M::GetEKLZSessionTotal,
      M::EKLZJournalOnSessionNumber, M::GetEKLZJournal, M::ReadEKLZDocumentOnKPK,
      M::GetEKLZDocument,
      // the printing pages: documents, attributes, print buffer, test run, dot lines, fonts
      M::OpenNonfiscalDocument, M::CloseNonFiscalDocument, M::PrintDocumentTitle,
      M::PrintCliche, M::PrintTrailer, M::PrintAttribute, M::ReadPrintBufferLineNumber,
      M::ReadPrintBufferLine, M::ClearPrintBuffer, M::Test, M::InterruptTest,
      M::JournalOperation, M::PrintLine, M::LoadFont, M::ReadFontHash, M::ResetFont,
      // slip station, tax officer, attached devices, modem, receipt database
      M::OpenFiscalSlipDocument, M::OpenStandardFiscalSlipDocument,
      M::RegistrationOnSlipDocument, M::StandardRegistrationOnSlipDocument,
      M::DiscountOnSlipDocument, M::ChargeOnSlipDocument, M::StandardDiscountOnSlipDocument,
      M::StandardChargeOnSlipDocument, M::CloseCheckOnSlipDocument,
      M::StandardCloseCheckOnSlipDocument, M::ConfigureSlipDocument,
      M::ConfigureStandardSlipDocument, M::ClearSlipDocumentBuffer,
      M::ClearSlipDocumentBufferString, M::FillSlipDocumentWithUnfiscalInfo,
      M::PrintSlipDocument, M::ReprintSlipDocument, M::EjectSlipDocument, M::Fiscalization,
      M::FiscalizationWithLongRNM, M::GetFiscalizationParameters, M::GetRangeDatesAndSessions,
      M::FiscalReportForDatesRange, M::FiscalReportForSessionRange, M::InterruptFullReport,
      M::PrintOperationalTaxReport, M::GetShortReportInSessionRange,
      M::GetShortReportInDatesRange, M::ReadEKLZActivizationParams,
      M::GetLongSerialNumberAndLongRNM, M::SetLongSerialNumber, M::WriteRNMTj, M::ReadRNMTj,
      M::OutputReceipt, M::OpenScreen, M::CloseScreen, M::GetIBMStatus, M::GetShortIBMStatus,
      M::GetCashAcceptorStatus, M::GetCashAcceptorRegisters, M::ReadBanknoteCount,
      M::CashAcceptorReport, M::ReadModemParameter, M::WriteModemParameter, M::Ping,
      M::GenerateMonoToken, M::DBFindDocument, M::DBPrintDocument,
      M::DBQueryDocumentsInSession, M::DBPrintNextDocument, M::DBGetNextDocument,
      // marking codes, notifications, receipt attributes; the scanner and the
      // annulment answer the device's "not supported"
      M::FNSendItemBarcode, M::FNCheckItemBarcode, M::FNAcceptMakringCode,
      M::FNDeclineMarkingCode, M::FNMarkingClearBuffer, M::FNGetMarkingCodeWorkStatus,
      M::FNSendItemCodeData, M::FNBeginReadNotifications, M::FNReadNotificationBlock,
      M::FNConfirmNotificationRead, M::FNSendCustomerEmail, M::FNSendSenderEmail,
      M::FNSendUserAttribute, M::MCScannerSearchDevice, M::MCScannerReadDeviceStatus,
      M::MCScannerReadKey, M::MCScannerKeyAgreement, M::MCScannerGetLastMCStatus,
      M::MCScannerSendMCStatus, M::Annulment, M::AnnulmentRB,
      // payments: Zelvo, online payments, the Kintal terminal
      M::ZelvoCreatePayData, M::ZelvoCreatePayDataByCode, M::ZelvoCreateCashRegisterCode,
      M::ZelvoGetPayStatus, M::ZelvoCancel, M::ZelvoRefund, M::OnlinePay, M::OPGetLastStatus,
      M::OPGetLastRequisite, M::ReadLastReceipt, M::ReadLastReceiptLine, M::ReadLastReceiptMac,
      M::KintalClearBuffer, M::KintalAddTextBlock, M::KintalCreateMac,
      // barcodes and graphics (some composed by the driver from several commands)
      M::LoadAndPrint2DBarcode, M::LoadBlockData, M::Print2DBarcode, M::PrintBarcodeLine,
      M::PrintBarcodeGraph, M::PrintBarCode, M::PrintBarcodeUsingPrinter, M::LoadLineData,
      M::LoadLineDataEx, M::WideLoadLineData, M::LoadGraphics512, M::Draw, M::DrawEx,
      M::DrawScale, M::PrintGraphics512, M::LoadImage};
  return Set;
}

TEST_F(TesselTest, EveryOtherMethodAnswersNotSupported) {
  // The settings dialog as the GUI programs have it (here cancelled).
  SetPropertiesDialog([](TDriverSettings&) { return false; });
  for (const TMethodInfo& Info : AllMethods()) {
    SCOPED_TRACE(Info.Name);
    TTessel Fresh;
    // Each method runs once on a fresh instance with default inputs. Implemented methods may fail
    // with other codes; only the not-supported code is checked.
    const int Code = Fresh.Call(Info.Id);
    if (Implemented().count(Info.Id)) {
      EXPECT_NE(Code, kResultNotSupported);
    } else {
      EXPECT_EQ(Code, kResultNotSupported);
      EXPECT_EQ(Fresh.ResultCode(), kResultNotSupported);
      EXPECT_EQ(Fresh.ResultCodeDescription(), QStringLiteral("Метод не поддерживается драйвером"));
    }
  }
  // EXPECT failures do not return early, so the dialog is always cleared here for the tests that
  // follow.
  SetPropertiesDialog({});
}

TEST_F(TesselTest, EveryCommandOfTheTableHasAnImplementedMethod) {
  for (const tessel::TCommandDef& C : tessel::AllCommands()) {
    // Together with the previous test, this means no command of the table belongs to a method that
    // answers not supported.
    for (TMethodId M : C.Methods) EXPECT_TRUE(Implemented().count(M)) << MethodName(M);
  }
}

}  // namespace

// Each error byte means one thing: the table lists every byte once, in
// ascending order, each with a text of its own.
TEST(DeviceErrors, EveryByteHasOneMeaningAndItsOwnText) {
  // Starting at -1 lets a first code of 0 or more pass the strict ascending check.
  int Previous = -1;
  std::set<QString> Texts;
  for (int Code : tessel::err::KnownDeviceErrors()) {
    EXPECT_LT(Previous, Code);
    Previous = Code;
    // insert reports false for a text already seen, which catches two bytes sharing one
    // description.
    EXPECT_TRUE(Texts.insert(tessel::err::DeviceErrorDescription(Code)).second) << Code;
  }
  // 0xFE is expected to give the device's generic unknown-error text.
  EXPECT_EQ(tessel::err::DeviceErrorDescription(0xFE),
            QString::fromUtf8("Неизвестная ошибка устройства"));
}
