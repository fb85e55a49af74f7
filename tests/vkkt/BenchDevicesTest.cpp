// The slip station, tax officer functions, attached devices and receipt
// database of the virtual KKT, through the stand-in driver: every method the
// pages call answers as the device does (never the driver's "not
// supported"), a slip document is one fiscal receipt, and the database reads
// the device's own documents to their end (-41).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>

#include "common/text/Crc.h"
#include "driver/ResultCodes.h"
#include "support/TestKkt.h"
#include "tessel/KktDevice.h"
#include "tessel/DeviceErrors.h"
#include "tessel/Tessel.h"
#include "tessel/vkkt/BenchDevices.h"
#include "tessel/vkkt/Device.h"

using M = TMethodId;
namespace err = tessel::err;

namespace {

// The device factory hands the fixture's TTestKkt to each TTessel driver. A test can therefore
// call the driver and also inspect or change the same vkkt::TDevice directly through Kkt->Device.
class BenchDevicesTest : public ::testing::Test {
 protected:
  // Use can be called again in the middle of a test to switch models. It replaces Kkt and the
  // factory before it builds a new driver, then sets password 30, which the direct device calls in
  // this file pass as well.
  void Use(vkkt::TModel Model) {
    Kkt = std::make_shared<TTestKkt>(Model);
    tessel::SetInProcessDeviceFactory([K = Kkt] { return K; });
    Driver = std::make_unique<TTessel>();
    Driver->SetPassword(30);
  }
  void SetUp() override { Use(vkkt::TModel::FN); }
  // The driver is dropped first, and only then is the factory set back to empty.
  void TearDown() override {
    Driver.reset();
    tessel::SetInProcessDeviceFactory({});
  }
  // On failure, Ok prints the driver's description of its last result code next to the failed
  // assertion.
  void Ok(int Code) { ASSERT_EQ(Code, 0) << Driver->ResultCodeDescription().toStdString(); }

  // Registers the FN so that shifts and receipts become its documents.
  void RegisterFn() {
    // Fields 7, 8, 9, 10 and 12 of table 18, row 1, are written first, and each write must succeed
    // before the registration is built.
    vkkt::TDevice& D = Kkt->Device;
    for (const auto& [Field, Text] : std::vector<std::pair<int, const char*>>{
             {7, "ООО Ромашка"}, {8, "Иванова А. А."}, {9, "г. Москва"}, {10, "ООО ОФД"},
             {12, "7704211201"}}) {
      ASSERT_EQ(D.WriteTable(30, 18, 1, Field, QString::fromUtf8(Text)), 0);
    }
    vkkt::TRegistrationData Data;
    Data.INN = QStringLiteral("7707083893");
    const QString Number = QStringLiteral("0000000001");
    // The digits for the check value are the ten-digit number, then the INN padded to 12 with
    // leading zeros, then the device serial padded to 20.
    const QByteArray Digits = (Number + Data.INN.rightJustified(12, '0') +
                               D.Identity().SerialNumber.rightJustified(20, '0'))
                                  .toLatin1();
    // The CRC16-CCITT of those digits is printed in decimal and padded to six characters. A CRC of
    // 4660, for example, becomes "004660", which makes a 16-character registration number.
    Data.RegistrationNumber =
        Number + QString::number(varkon::Crc16Ccitt(std::string_view(
                                     Digits.constData(), static_cast<std::size_t>(Digits.size()))))
                     .rightJustified(6, '0');
    Data.TaxSystems = 1;
    Data.WorkMode = 8;
    vkkt::TDocumentResult Doc;
    ASSERT_EQ(D.FNBuildRegistration(30, Data, false, Doc), 0);
  }

  // Sell opens and closes one sale on the device directly, without the driver. Payment 0 equals
  // the price, so there is no change, and each call adds one document.
  void Sell(qint64 Kopecks) {
    vkkt::TItem Item;
    Item.Price = Kopecks;
    Item.Text = QStringLiteral("Товар");
    ASSERT_EQ(Kkt->Device.Register(30, vkkt::TReceiptType::Sale, Item), 0);
    vkkt::TCloseParams Close;
    Close.Payments[0] = Kopecks;
    vkkt::TMoneyUnits Change = 0;
    ASSERT_EQ(Kkt->Device.CloseReceipt(30, Close, Change), 0);
  }

  std::shared_ptr<TTestKkt> Kkt;
  std::unique_ptr<TTessel> Driver;
};

// kMethods lists the driver methods for the slip station, the tax officer's functions, the IBM,
// the cash acceptor, the modem, the ping, the token and the receipt database. The first test calls
// each of them with the driver's default properties.
const M kMethods[] = {
    M::OpenFiscalSlipDocument, M::OpenStandardFiscalSlipDocument, M::RegistrationOnSlipDocument,
    M::StandardRegistrationOnSlipDocument, M::DiscountOnSlipDocument, M::ChargeOnSlipDocument,
    M::StandardDiscountOnSlipDocument, M::StandardChargeOnSlipDocument,
    M::CloseCheckOnSlipDocument, M::StandardCloseCheckOnSlipDocument, M::ConfigureSlipDocument,
    M::ConfigureStandardSlipDocument, M::ClearSlipDocumentBuffer,
    M::ClearSlipDocumentBufferString, M::FillSlipDocumentWithUnfiscalInfo, M::PrintSlipDocument,
    M::ReprintSlipDocument, M::EjectSlipDocument, M::Fiscalization, M::FiscalizationWithLongRNM,
    M::GetFiscalizationParameters, M::GetRangeDatesAndSessions, M::FiscalReportForDatesRange,
    M::FiscalReportForSessionRange, M::InterruptFullReport, M::PrintOperationalTaxReport,
    M::GetShortReportInSessionRange, M::GetShortReportInDatesRange,
    M::ReadEKLZActivizationParams, M::GetLongSerialNumberAndLongRNM, M::SetLongSerialNumber,
    M::WriteRNMTj, M::ReadRNMTj, M::OutputReceipt, M::OpenScreen, M::CloseScreen,
    M::GetIBMStatus, M::GetShortIBMStatus, M::GetCashAcceptorStatus,
    M::GetCashAcceptorRegisters, M::ReadBanknoteCount, M::CashAcceptorReport,
    M::ReadModemParameter, M::WriteModemParameter, M::Ping, M::GenerateMonoToken,
    M::DBFindDocument, M::DBPrintDocument, M::DBQueryDocumentsInSession,
    M::DBPrintNextDocument, M::DBGetNextDocument};

}  // namespace

TEST_F(BenchDevicesTest, EveryMethodIsAnsweredByTheDevice) {
  // Both models must answer every method with a device code and never with kResultNotSupported.
  // Results must be 0 or higher, except that the two "next document" reads may return -41 when the
  // database has nothing to give.
  for (vkkt::TModel Model : {vkkt::TModel::FN, vkkt::TModel::Journal}) {
    Use(Model);
    Driver->SetURL(QStringLiteral("ofd.example"));
    for (M Method : kMethods) {
      const int Code = Driver->Call(Method);
      EXPECT_NE(Code, kResultNotSupported) << MethodName(Method);
      EXPECT_GE(Code, Method == M::DBPrintNextDocument || Method == M::DBGetNextDocument ? -41 : 0)
          << MethodName(Method);
    }
  }
  // The FN model has no slip station: the device's own "not supported".
  Use(vkkt::TModel::FN);
  EXPECT_EQ(Driver->ClearSlipDocumentBuffer(), kResultCommandNotSupported);
  EXPECT_EQ(Driver->OutputReceipt(), kResultCommandNotSupported);
}

TEST_F(BenchDevicesTest, ASlipDocumentIsOneFiscalReceiptAndTheSheetPrintsIt) {
  Use(vkkt::TModel::Journal);
  vkkt::TDevice& D = Kkt->Device;
  // Line intervals are bytes as they stand, 0 and those above 127 included.
  QString Intervals;
  // K runs from 1 to 199 and stores 0 in place of 1. The last character is therefore 199, which
  // reads back as the byte 0xC7 at index 198.
  for (int K = 1; K <= 199; ++K) Intervals += QChar(K == 1 ? 0 : K);
  Driver->SetSlipStringIntervals(Intervals);
  Driver->SetPrintingAlignment(2);
  Ok(Driver->ConfigureSlipDocument());
  EXPECT_EQ(D.BenchDevices().Slip.Intervals[198], '\xC7');
  EXPECT_EQ(D.BenchDevices().Slip.Intervals[0], '\0');
  // A character above 255 is refused with kResultBadValue, and the configuration already set,
  // orientation 2 included, stays as it was.
  Driver->SetSlipStringIntervals(QString(QChar(0x0416)));
  EXPECT_EQ(Driver->ConfigureSlipDocument(), kResultBadValue);
  EXPECT_EQ(D.BenchDevices().Slip.Orientation, 2);

  Driver->SetStringNumber(1);
  Driver->SetStringForPrinting(QStringLiteral("Строка 1"));
  Ok(Driver->FillSlipDocumentWithUnfiscalInfo());
  Driver->SetStringNumber(201);
  EXPECT_EQ(Driver->FillSlipDocumentWithUnfiscalInfo(), err::kBadParameter);  // beyond the buffer

  // Without an open slip document there is nothing to register.
  EXPECT_NE(Driver->StandardRegistrationOnSlipDocument(), 0);
  ASSERT_EQ(D.OpenSession(30), 0);
  // Before is read after the shift opens, so the single increment checked below counts only the
  // slip receipt.
  const int Before = D.DocumentNumber();
  Driver->SetCheckType(0);
  Ok(Driver->OpenStandardFiscalSlipDocument());
  // In TMoney units the receipt is 2 × 100000 less the 20000 discount, which is 180000. The close
  // pays 200000 in Summ1.
  Driver->SetQuantity(2);
  Driver->SetPrice(TMoney::FromUnits(100000));
  Driver->SetDepartment(1);
  Driver->SetStringForPrinting(QStringLiteral("Товар"));
  Ok(Driver->StandardRegistrationOnSlipDocument());
  Driver->SetSumm1(TMoney::FromUnits(20000));
  Driver->SetStringForPrinting(QString());
  Ok(Driver->StandardDiscountOnSlipDocument());
  EXPECT_EQ(Driver->PrintSlipDocument(), err::kReceiptOpen);  // still open
  Driver->SetSumm1(TMoney::FromUnits(200000));
  Driver->SetDiscountOnCheck(0);
  Ok(Driver->StandardCloseCheckOnSlipDocument());
  // Closing the slip document adds exactly one document and takes the device out of receipt-open
  // mode.
  EXPECT_EQ(D.DocumentNumber(), Before + 1);
  EXPECT_NE(D.ECRMode(), vkkt::kModeReceiptOpen);
  // A second close finds no document.
  EXPECT_NE(Driver->StandardCloseCheckOnSlipDocument(), 0);
  EXPECT_EQ(D.DocumentNumber(), Before + 1);

  // This TakeTape call empties the tape, so Sheet below holds only what PrintSlipDocument prints.
  D.TakeTape();
  // With IsClearUnfiscalInfo set, printing empties the buffer, which is why Buffer[0] is empty
  // afterwards. Reprinting must still produce the same sheet.
  Driver->SetIsClearUnfiscalInfo(true);
  Driver->SetInfoType(2);
  Ok(Driver->PrintSlipDocument());
  const QStringList Sheet = D.TakeTape();
  EXPECT_TRUE(Sheet.contains(QStringLiteral("Строка 1")));
  EXPECT_GT(Sheet.size(), 3);
  EXPECT_TRUE(D.BenchDevices().Slip.Buffer[0].isEmpty());
  Ok(Driver->ReprintSlipDocument());
  EXPECT_EQ(D.TakeTape(), Sheet);

  // The sheet's configuration is kept across power-off.
  QString Why;
  // The state is saved and loaded back, and on failure Why receives the reason, which the
  // assertion prints.
  const auto Back = vkkt::TDevice::LoadState(D.SaveState(), Why);
  ASSERT_TRUE(Back) << Why.toStdString();
  EXPECT_EQ(Back->BenchDevices().Slip.Intervals, D.BenchDevices().Slip.Intervals);
  EXPECT_EQ(Back->BenchDevices().Slip.Orientation, 2);
}

TEST_F(BenchDevicesTest, TheDatabaseReadsTheShiftsDocumentsToTheirEnd) {
  // The FN is registered first so that the shift and both sales become FN documents.
  RegisterFn();
  ASSERT_EQ(Kkt->Device.OpenSession(30), 0);
  Sell(10000);
  Sell(25050);
  // An empty SerialNumber is answered from the device's own FN, while another FN's serial below
  // finds nothing.
  Driver->SetSerialNumber(QString());
  Driver->SetSessionNumber(1);
  Ok(Driver->DBQueryDocumentsInSession());
  std::vector<int> Types;
  int Code = 0;
  while ((Code = Driver->DBGetNextDocument()) == 0) Types.push_back(Driver->DBDocType());
  EXPECT_EQ(Code, kResultNoMoreDocuments);
  EXPECT_FALSE(Driver->ResultCodeDescription().isEmpty());
  // The shift's opening, then two sales (income).
  EXPECT_THAT(Types, testing::ElementsAre(0, 1, 1));
  EXPECT_EQ(Driver->Summ1().Units(), 2505000);

  // Document 3 is the first sale, 10000 kopecks as 1000000 units. It comes after the registration
  // and the shift's opening, and 99 is past the last document.
  Driver->SetDocumentNumber(3);
  Ok(Driver->DBFindDocument());
  EXPECT_EQ(Driver->Summ1().Units(), 1000000);
  EXPECT_TRUE(Driver->StringForPrinting().contains(QStringLiteral("Товар")));
  EXPECT_FALSE(Driver->FiscalSignAsString().isEmpty());
  Driver->SetDocumentNumber(99);
  EXPECT_EQ(Driver->DBFindDocument(), err::kFNNoData);
  // Another FN's database holds nothing here.
  Driver->SetSerialNumber(QStringLiteral("9999000011112222"));
  Driver->SetDocumentNumber(3);
  EXPECT_EQ(Driver->DBFindDocument(), err::kFNNoData);

  // Tax officer read-outs from the same FN.
  Driver->SetRegistrationNumber(1);
  Ok(Driver->GetFiscalizationParameters());
  EXPECT_EQ(Driver->INN().trimmed(), QStringLiteral("7707083893"));
  // GetRangeDatesAndSessions answers kFNNoData until a shift is closed. After
  // PrintReportWithCleaning, shift 1 is both the first and the last in the range.
  EXPECT_EQ(Driver->GetRangeDatesAndSessions(), err::kFNNoData);  // no shift closed yet
  ASSERT_EQ(Kkt->Device.PrintReportWithCleaning(30), 0);
  Ok(Driver->GetRangeDatesAndSessions());
  EXPECT_EQ(Driver->FirstSessionNumber(), 1);
  EXPECT_EQ(Driver->LastSessionNumber(), 1);
  Driver->SetFirstSessionNumber(1);
  Driver->SetLastSessionNumber(1);
  Ok(Driver->FiscalReportForSessionRange());
}

TEST_F(BenchDevicesTest, ModemParametersKeepTheirAccess) {
  // Parameter 2 can be both written and read back. Parameter 0 refuses writes, 214 refuses reads
  // and 100 refuses both, each with kBadParameter.
  Driver->SetParameterNumber(2);
  Driver->SetParameterValue(QStringLiteral("apn.example"));
  Ok(Driver->WriteModemParameter());
  Driver->SetParameterValue(QString());
  Ok(Driver->ReadModemParameter());
  EXPECT_EQ(Driver->ParameterValue(), QStringLiteral("apn.example"));
  Driver->SetParameterNumber(0);  // read only
  EXPECT_EQ(Driver->WriteModemParameter(), err::kBadParameter);
  Driver->SetParameterNumber(214);  // write only
  EXPECT_EQ(Driver->ReadModemParameter(), err::kBadParameter);
  Driver->SetParameterNumber(100);  // none
  EXPECT_EQ(Driver->ReadModemParameter(), err::kBadParameter);
  Ok(Driver->GetIBMStatus());
  // Bit 0 of IBMFlags must be set.
  EXPECT_EQ(Driver->IBMFlags() & 1, 1);  // serialised
}
