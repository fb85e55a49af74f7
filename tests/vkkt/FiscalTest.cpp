// The virtual KKT's fiscal storage through the driver, as Kestrel and
// TesselBench meet it: registration and re-registration, the documents of a
// shift read back item by item, the OFD queue, the settlement report, the
// closed archive and the fiscal sign.

#include <gtest/gtest.h>

#include <memory>

#include "common/text/Crc.h"
#include "tessel/DeviceErrors.h"
#include "tessel/FfdTags.h"
#include "tessel/KktDevice.h"
#include "tessel/Tessel.h"
#include "tessel/Tlv.h"
#include "tessel/vkkt/Device.h"

namespace tlv = tessel::tlv;
namespace ffd = tessel::ffd;
namespace err = tessel::err;

namespace {

// The device of the test behind the driver's in-process transport, so that
// the test can move its clock and replace its FN.
class TSharedDevice : public tessel::IKktDevice {
 public:
  explicit TSharedDevice(std::shared_ptr<vkkt::TDevice> Device) : FDevice(std::move(Device)) {}
  std::string Execute(const std::string& Command) override {
    const QByteArray A =
        FDevice->Execute(QByteArray(Command.data(), static_cast<qsizetype>(Command.size())));
    return std::string(A.constData(), static_cast<std::size_t>(A.size()));
  }

 private:
  std::shared_ptr<vkkt::TDevice> FDevice;
};

// A registration number for the device's serial number: ten digits, then
// the CRC-16/CCITT-FALSE of number, taxpayer number and serial, padded.
QString RegistrationNumber(const QString& Number, const QString& INN, const QString& Serial) {
  const QByteArray Data =
      (Number + INN.rightJustified(12, '0') + Serial.rightJustified(20, '0')).toLatin1();
  const std::uint16_t Crc =
      varkon::Crc16Ccitt(std::string_view(Data.constData(), static_cast<std::size_t>(Data.size())));
  return Number + QString::number(Crc).rightJustified(6, '0');
}

TMoney Rub(const char* Text) {
  return *TMoney::FromText(QString::fromLatin1(Text));
}

constexpr auto kINN = "7707083893";

class FiscalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FDevice = std::make_shared<vkkt::TDevice>();
    tessel::SetInProcessDeviceFactory(
        [Device = FDevice] { return std::make_shared<TSharedDevice>(Device); });
    Driver.SetPassword(30);
  }
  void TearDown() override { tessel::SetInProcessDeviceFactory({}); }

  // Fails the test with the driver's description of a non-zero result.
  void Ok(int Code) { ASSERT_EQ(Code, 0) << Driver.ResultCodeDescription().toStdString(); }

  void WriteText(int Table, int Field, const QString& Value) {
    Driver.SetTableNumber(Table);
    Driver.SetRowNumber(1);
    Driver.SetFieldNumber(Field);
    Driver.SetValueOfFieldString(Value);
    Ok(Driver.WriteTable());
  }
  void WriteInt(int Table, int Field, qint64 Value) {
    Driver.SetTableNumber(Table);
    Driver.SetRowNumber(1);
    Driver.SetFieldNumber(Field);
    Driver.SetValueOfFieldInteger(Value);
    Driver.SetValueOfFieldString(QString::number(Value));
    Ok(Driver.WriteTable());
  }

  QString Serial() { return FDevice->Identity().SerialNumber; }

  // Registers the device as Kestrel does: data in table 18, the report begun,
  // the cashier's taxpayer number as a tag, the report built.
  void Register(int TaxSystems = 0x01 | 0x04, int WorkMode = 0x08) {
    WriteText(18, 7, QStringLiteral("ООО Ромашка"));
    WriteText(18, 8, QStringLiteral("Иванова А. А."));
    WriteText(18, 9, QStringLiteral("г. Москва, ул. Тверская, 1"));
    WriteOfd();
    Driver.SetReportTypeInt(0);
    Ok(Driver.FNBeginRegistrationReport());
    SendTag(1203, QStringLiteral("500100732259"));
    Driver.SetINN(kINN);
    Driver.SetKKTRegistrationNumber(RegistrationNumber("0000000001", kINN, Serial()));
    Driver.SetTaxType(TaxSystems);
    Driver.SetWorkMode(WorkMode);
    Ok(Driver.FNBuildRegistrationReport());
    Driver.SetTaxType(0);  // receipts: the first registered system
  }

  // The OFD's name and INN, which a registration without the autonomous mode needs.
  void WriteOfd() {
    WriteText(18, 10, QStringLiteral("ООО ОФД"));
    WriteText(18, 12, QStringLiteral("7704211201"));
  }

  // The basis of a correction (1174): the order's number and date.
  void SendBasis() {
    Driver.SetTagNumber(1174);
    Ok(Driver.FNBeginSTLVTag());
    Driver.SetTagNumber(1179);
    Driver.SetTagType(7);
    Driver.SetTagValueStr(QStringLiteral("123-П"));
    Ok(Driver.FNAddTag());
    Driver.SetTagNumber(1178);
    Driver.SetTagType(6);
    Driver.SetTagValueDateTime(QDateTime(QDate(2026, 1, 10), QTime(0, 0)));
    Ok(Driver.FNAddTag());
    Driver.SetTagNumber(1174);
    Ok(Driver.FNSendSTLVTag());
  }

  void SendTag(int Tag, const QString& Value) {
    Driver.SetTagNumber(Tag);
    Driver.SetTagType(7);
    Driver.SetTagValueStr(Value);
    Ok(Driver.FNSendTag());
  }

  // The whole document through the FN's TLV reading, as the data page reads it.
  tlv::TItems ReadDocument(int Number, int* Type = nullptr) {
    Driver.SetDocumentNumber(Number);
    EXPECT_EQ(Driver.FNRequestFiscalDocumentTLV(), 0);
    if (Type) *Type = Driver.DocumentType();
    const int Length = Driver.DataLength();
    QByteArray All;
    for (int Reads = 0; Reads < 100; ++Reads) {
      const int Code = Driver.FNReadFiscalDocumentTLV();
      if (Code == err::kEndOfData) break;
      EXPECT_EQ(Code, 0);
      EXPECT_LE(Driver.TLVData().size(), 240);
      All += Driver.TLVData();
    }
    EXPECT_EQ(All.size(), Length);
    return tlv::Parse(All).value_or(tlv::TItems{});
  }

  static std::uint64_t Number(const tlv::TItems& Items, std::uint16_t Tag) {
    const tlv::TItem* I = tlv::Find(Items, Tag);
    return I ? tlv::ToUInt(I->Value).value_or(~0ull) : ~0ull;
  }
  static QString Text(const tlv::TItems& Items, std::uint16_t Tag) {
    const tlv::TItem* I = tlv::Find(Items, Tag);
    return I ? tlv::ToString(I->Value) : QStringLiteral("<none>");
  }

  std::shared_ptr<vkkt::TDevice> FDevice;
  TTessel Driver;
};

TEST_F(FiscalTest, ARegistrationWithTagsLeadsToFiscalModeAndReadsBack) {
  Driver.SetPassword(1);  // a cashier may not register
  Driver.SetReportTypeInt(0);
  EXPECT_EQ(Driver.FNBeginRegistrationReport(), err::kBadPassword);
  Driver.SetPassword(30);

  Register();
  EXPECT_EQ(Driver.DocumentNumber(), 1);
  const qint64 Sign = Driver.FiscalSign();
  EXPECT_NE(Sign, 0);
  EXPECT_EQ(Driver.FiscalSignAsString(), QString::number(Sign));

  Ok(Driver.FNGetStatus());
  EXPECT_EQ(Driver.FNLifeState(), 0x03);  // set up, fiscal mode
  EXPECT_EQ(Driver.FNCurrentDocument(), 0);
  EXPECT_EQ(Driver.DocumentNumber(), 1);

  Driver.SetINN(QString());
  Driver.SetFiscalSign(0);
  Ok(Driver.FNGetFiscalizationResult());
  EXPECT_EQ(Driver.INN().trimmed(), kINN);
  EXPECT_EQ(Driver.KKTRegistrationNumber().trimmed(),
            RegistrationNumber("0000000001", kINN, Serial()));
  EXPECT_EQ(Driver.INNOFD().trimmed(), QStringLiteral("7704211201"));
  EXPECT_EQ(Driver.TaxType(), 0x05);
  EXPECT_EQ(Driver.WorkMode(), 0x08);
  EXPECT_EQ(Driver.DocumentNumber(), 1);
  EXPECT_EQ(Driver.FiscalSign(), Sign);
  EXPECT_EQ(Driver.Date(), FDevice->Now().date());

  // The registration data are the device's now.
  Driver.SetTableNumber(18);
  Driver.SetFieldNumber(2);
  Ok(Driver.ReadTable());
  EXPECT_EQ(Driver.ValueOfFieldString(), kINN);

  // The document as text, with the tag the program sent.
  Driver.SetRequestDocumentType(1);
  Driver.SetRegistrationNumber(1);
  Driver.SetShowTagNumber(true);
  Ok(Driver.FNGetDocumentAsString());
  const QString Text = Driver.StringForPrinting();
  EXPECT_TRUE(Text.startsWith(QStringLiteral("ОТЧЕТ О РЕГИСТРАЦИИ\r\n"))) << Text.toStdString();
  EXPECT_TRUE(Text.contains(QStringLiteral("[1203] ИНН кассира: 500100732259")));
  EXPECT_TRUE(Text.contains(QStringLiteral("[1048] Наименование пользователя: ООО Ромашка")));
  EXPECT_TRUE(Text.contains(QStringLiteral("[1062] Системы налогообложения: 5")));

  Driver.SetTagNumber(1203);
  Ok(Driver.FNRequestRegistrationTLV());
  EXPECT_EQ(Driver.TLVData(), tlv::Encode(1203, tlv::String(QStringLiteral("500100732259"))));

  // A second registration of a fiscal FN is refused.
  EXPECT_EQ(Driver.FNBuildRegistrationReport(), err::kFNState);
}

TEST_F(FiscalTest, WrongRegistrationDataAreRefusedAndNothingChanges) {
  // The check digits as the registration number generator computes them:
  // number 1, taxpayer 7707083893, serial 123.
  ASSERT_EQ(FDevice->SetSerialNumber(30, QStringLiteral("123")), 0);
  struct TCase {
    const char* INN;
    const char* Number;
    int TaxSystems;
    int Error;
  } Cases[] = {
      {"7707083893", "0000000001012535", 1, err::kFNBadRegistrationNumber},
      {"7707083893", "000000000101253", 1, err::kFNBadRegistrationNumber},
      {"770708389", "0000000001012534", 1, err::kFNBadINN},
      {"77070838AB", "0000000001012534", 1, err::kFNBadINN},
      // The check digit of a 10-digit INN, both of a 12-digit one, no zeros.
      {"7707083894", "0000000001012534", 1, err::kFNBadINN},
      {"7700000000", "0000000001019288", 1, err::kFNBadINN},
      {"500100732258", "0000000001012534", 1, err::kFNBadINN},
      {"500100732269", "0000000001012534", 1, err::kFNBadINN},
      {"0000000000", "0000000001012534", 1, err::kFNBadINN},
      {"7707083893", "0000000001012534", 0, err::kBadParameter},
      {"7707083893", "0000000001012534", 64, err::kBadParameter},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.INN + std::string(" ") + C.Number);
    Driver.SetINN(QString::fromLatin1(C.INN));
    Driver.SetKKTRegistrationNumber(QString::fromLatin1(C.Number));
    Driver.SetTaxType(C.TaxSystems);
    EXPECT_EQ(Driver.FNBuildRegistrationReport(), C.Error);
    Ok(Driver.FNGetStatus());
    EXPECT_EQ(Driver.FNLifeState(), 0x01);
    EXPECT_EQ(Driver.DocumentNumber(), 0);
  }
  // Without the autonomous mode the OFD's name and a valid INN of it are needed.
  Driver.SetINN(QStringLiteral(" 7707083893 "));
  Driver.SetKKTRegistrationNumber(QStringLiteral("0000000001012534"));
  Driver.SetTaxType(1);
  Driver.SetWorkMode(0);
  EXPECT_EQ(Driver.FNBuildRegistrationReport(), err::kFNTagMissing);
  WriteText(18, 10, QStringLiteral("ООО ОФД"));
  WriteText(18, 12, QStringLiteral("7704211202"));
  EXPECT_EQ(Driver.FNBuildRegistrationReport(), err::kFNBadINN);
  Ok(Driver.FNGetStatus());
  EXPECT_EQ(Driver.FNLifeState(), 0x01);
  EXPECT_EQ(Driver.DocumentNumber(), 0);
  WriteOfd();
  Driver.SetTaxType(1);
  Ok(Driver.FNBuildRegistrationReport());
}

// Kestrel's path when the report fails after it was begun: the document is
// cancelled with its tags, and the next attempt starts clean.
TEST_F(FiscalTest, ACancelledReportLeavesNothingBehind) {
  WriteOfd();
  Driver.SetReportTypeInt(0);
  Ok(Driver.FNBeginRegistrationReport());
  SendTag(1203, QStringLiteral("500100732259"));
  Ok(Driver.FNGetStatus());
  EXPECT_EQ(Driver.FNCurrentDocument(), ffd::current::kRegistration);
  EXPECT_EQ(Driver.FNDocumentData(), 1);
  Driver.SetINN(kINN);
  Driver.SetKKTRegistrationNumber(QStringLiteral("0000000001000000"));
  Driver.SetTaxType(1);
  ASSERT_EQ(Driver.FNBuildRegistrationReport(), err::kFNBadRegistrationNumber);
  Ok(Driver.FNCancelDocument());
  Ok(Driver.FNGetStatus());
  EXPECT_EQ(Driver.FNCurrentDocument(), 0);
  EXPECT_EQ(Driver.FNDocumentData(), 0);
  // Tags need a document to go into.
  Driver.SetTagNumber(1203);
  Driver.SetTagType(7);
  EXPECT_EQ(Driver.FNSendTag(), err::kFNState);

  Driver.SetKKTRegistrationNumber(RegistrationNumber("0000000001", kINN, Serial()));
  Ok(Driver.FNBuildRegistrationReport());
  EXPECT_EQ(tlv::Find(ReadDocument(1), 1203), nullptr);
}

TEST_F(FiscalTest, AReregistrationWithReplacementOfTheFN) {
  Register();
  Ok(Driver.OpenSession());
  Ok(Driver.PrintReportWithCleaning());
  // The old FN's archive is closed, then a new FN goes in.
  Ok(Driver.FNCloseFiscalMode());
  Ok(Driver.FNGetSerial());
  const QString OldSerial = Driver.SerialNumber();
  ASSERT_EQ(FDevice->ReplaceFN(30), 0);
  Ok(Driver.FNGetStatus());
  EXPECT_EQ(Driver.FNLifeState(), 0x01);
  EXPECT_NE(Driver.SerialNumber(), OldSerial);
  EXPECT_EQ(Driver.DocumentNumber(), 0);

  // Kestrel, standard layout: report type 1, reason 1, the registration report.
  Driver.SetReportTypeInt(1);
  Ok(Driver.FNBeginRegistrationReport());
  Ok(Driver.FNGetStatus());
  EXPECT_EQ(Driver.FNCurrentDocument(), ffd::current::kReregistrationNewFN);
  Driver.SetINN(kINN);
  Driver.SetKKTRegistrationNumber(RegistrationNumber("0000000001", kINN, Serial()));
  Driver.SetTaxType(1);
  Driver.SetWorkMode(0);
  Driver.SetRegistrationReasonCode(1);
  Ok(Driver.FNBuildRegistrationReport());
  EXPECT_EQ(Driver.DocumentNumber(), 1);

  Ok(Driver.FNGetFiscalizationResult());
  EXPECT_EQ(Driver.DocumentType(), ffd::doc::kReregistration);
  EXPECT_EQ(Driver.RegistrationReasonCode(), 1);
  Ok(Driver.FNGetStatus());
  EXPECT_EQ(Driver.FNLifeState(), 0x03);
  // The shifts of the new FN are numbered from 1.
  Ok(Driver.OpenSession());
  Ok(Driver.FNGetCurrentSessionParams());
  EXPECT_EQ(Driver.SessionNumber(), 1);
}

TEST_F(FiscalTest, ReregistrationsCountAgainstTheFNsLimit) {
  Register();
  Ok(Driver.FNGetExpirationTime());
  EXPECT_EQ(Driver.RegistrationNumber(), 1);
  EXPECT_EQ(Driver.FreeRegistration(), 29);
  Driver.SetTaxType(1);
  for (int N = 2; N <= 30; ++N) {
    Driver.SetRegistrationReasonCode(3);
    Ok(Driver.FNBuildReregistrationReport());
  }
  Ok(Driver.FNGetExpirationTime());
  EXPECT_EQ(Driver.FreeRegistration(), 0);
  EXPECT_EQ(Driver.FNBuildReregistrationReport(), err::kFNRegistrationsSpent);

  Driver.SetRegistrationNumber(30);
  Ok(Driver.FNGetFiscalizationResultByNumber());
  EXPECT_EQ(Driver.DocumentType(), ffd::doc::kReregistration);
  EXPECT_EQ(Driver.RegistrationReasonCode(), 3);
  Driver.SetRegistrationNumber(31);
  EXPECT_EQ(Driver.FNGetFiscalizationResultByNumber(), err::kFNNoData);
}

TEST_F(FiscalTest, AShiftWithReceiptsGivesDocumentsThatDecodeToTheAmounts) {
  Register();
  Ok(Driver.OpenSession());  // document 2

  // An FFD 1.2 receipt: 2 x 100.00 at 20%, one item of a given sum at 10%.
  Driver.SetCheckType(1);
  Driver.SetQuantity(2);
  Driver.SetPrice(Rub("100"));
  Driver.SetTax1(1);
  Driver.SetPaymentTypeSign(4);
  Driver.SetPaymentItemSign(1);
  Driver.SetMeasureUnit(0);
  Driver.SetStringForPrinting(QStringLiteral("Хлеб"));
  Ok(Driver.FNOperation());
  Driver.SetQuantity(1.5);
  Driver.SetPrice(Rub("33.33"));
  Driver.SetSumm1Enabled(true);
  Driver.SetSumm1(Rub("50"));
  Driver.SetTax1(2);
  Driver.SetStringForPrinting(QStringLiteral("Молоко"));
  Ok(Driver.FNOperation());
  Driver.SetSumm1(Rub("200"));
  Driver.SetSumm2(Rub("100"));
  Driver.SetTaxType(0);  // the registered system
  Driver.SetStringForPrinting(QString());
  Ok(Driver.FNCloseCheckEx());
  EXPECT_EQ(Driver.Change(), Rub("50"));
  EXPECT_EQ(Driver.DocumentNumber(), 3);

  int Type = 0;
  const tlv::TItems Receipt = ReadDocument(3, &Type);
  EXPECT_EQ(Type, ffd::doc::kReceipt);
  EXPECT_EQ(Number(Receipt, 1054), 1u);      // income
  EXPECT_EQ(Number(Receipt, 1055), 1u);      // the general tax system
  EXPECT_EQ(Number(Receipt, 1038), 1u);      // shift 1
  EXPECT_EQ(Number(Receipt, 1042), 1u);      // receipt 1 of the shift
  EXPECT_EQ(Number(Receipt, 1020), 25000u);  // 250.00
  EXPECT_EQ(Number(Receipt, 1031), 15000u);  // cash net of change
  EXPECT_EQ(Number(Receipt, 1081), 10000u);
  EXPECT_EQ(Number(Receipt, 1102), 3333u);  // VAT 20/120 of 200.00
  EXPECT_EQ(Number(Receipt, 1103), 455u);   // VAT 10/110 of 50.00
  std::vector<tlv::TItems> Items;
  for (const tlv::TItem& I : Receipt)
    if (I.Tag == 1059) Items.push_back(*tlv::Parse(I.Value));
  ASSERT_EQ(Items.size(), 2u);
  EXPECT_EQ(Text(Items[0], 1030), QStringLiteral("Хлеб"));
  EXPECT_EQ(Number(Items[0], 1079), 10000u);
  EXPECT_EQ(Number(Items[0], 1043), 20000u);
  EXPECT_EQ(tlv::FvlnValue(*tlv::ToFvln(tlv::Find(Items[0], 1023)->Value)), 2.0);
  EXPECT_EQ(Number(Items[0], 1199), 1u);
  EXPECT_EQ(Number(Items[0], 2108), 0u);
  EXPECT_EQ(Number(Items[1], 1043), 5000u);
  EXPECT_EQ(tlv::FvlnValue(*tlv::ToFvln(tlv::Find(Items[1], 1023)->Value)), 1.5);

  // A legacy receipt with a discount: the items carry it, so they add up.
  Driver.SetQuantity(3);
  Driver.SetPrice(Rub("10"));
  Driver.SetDepartment(1);
  Driver.SetTax1(0);
  Ok(Driver.Sale());
  Driver.SetSumm1(Rub("1"));
  Ok(Driver.Discount());
  Driver.SetSumm1(Rub("29"));
  Driver.SetSumm2(Rub("0"));
  Ok(Driver.CloseCheck());
  const tlv::TItems Legacy = ReadDocument(4);
  EXPECT_EQ(Number(Legacy, 1020), 2900u);
  EXPECT_EQ(Number(Legacy, 1042), 2u);
  EXPECT_EQ(Number(*tlv::Parse(tlv::Find(Legacy, 1059)->Value), 1043), 2900u);
  EXPECT_EQ(Number(*tlv::Parse(tlv::Find(Legacy, 1059)->Value), 1199), 6u);  // without VAT

  Driver.SetDocumentNumber(3);
  Ok(Driver.FNFindDocument());
  EXPECT_EQ(Driver.DocumentType(), ffd::doc::kReceipt);
  EXPECT_EQ(Driver.OperationType(), 1);
  EXPECT_EQ(Driver.Summ1(), Rub("250"));
  EXPECT_EQ(Driver.SessionNumber(), 1);

  Ok(Driver.PrintReportWithCleaning());
  Ok(Driver.FNGetStatus());
  EXPECT_EQ(Driver.DocumentNumber(), 5);
  const tlv::TItems Close = ReadDocument(5, &Type);
  EXPECT_EQ(Type, ffd::doc::kCloseShift);
  EXPECT_EQ(Number(Close, 1038), 1u);
  EXPECT_EQ(Number(Close, 1118), 2u);  // receipts of the shift
  EXPECT_EQ(Number(Close, 1111), 4u);  // its documents: opening, two receipts, closing
  Driver.SetDocumentNumber(2);
  Ok(Driver.FNFindDocument());
  EXPECT_EQ(Driver.DocumentType(), ffd::doc::kOpenShift);
  EXPECT_EQ(Driver.SessionNumber(), 1);
  EXPECT_EQ(Driver.FNReadFiscalDocumentTLV(), err::kEndOfData);
}

TEST_F(FiscalTest, TagsForAnItemAndForTheReceiptGoWhereTheyBelong) {
  Register();
  Driver.SetCheckType(1);
  Driver.SetQuantity(1);
  Driver.SetPrice(Rub("10"));
  Driver.SetTax1(6);
  Driver.SetPaymentTypeSign(4);
  Driver.SetPaymentItemSign(1);
  Driver.SetStringForPrinting(QStringLiteral("Услуга"));
  Ok(Driver.FNOperation());
  // Agent data of the item as an STLV built in the driver, and the item's sign.
  Driver.SetTagNumber(1223);
  Ok(Driver.FNBeginSTLVTag());
  for (const char* Phone : {"+79990000001", "+79990000002"}) {
    Driver.SetTagNumber(1073);
    Driver.SetTagType(7);
    Driver.SetTagValueStr(QString::fromLatin1(Phone));
    Ok(Driver.FNAddTag());
  }
  Ok(Driver.FNSendSTLVTagOperation());
  Driver.SetTagNumber(1222);
  Driver.SetTagType(0);
  Driver.SetTagValueInt(64);
  Ok(Driver.FNSendTagOperation());
  // A buyer's name long enough to travel in two commands.
  SendTag(1227, QString(250, QChar(u'Я')));
  // A malformed block is refused whole.
  Driver.SetTLVData(QByteArray::fromHex("2704050041"));
  EXPECT_EQ(Driver.FNSendTLV(), err::kFNBadTag);
  Driver.SetSumm1(Rub("10"));
  Ok(Driver.FNCloseCheckEx());

  const tlv::TItems Receipt = ReadDocument(Driver.DocumentNumber());
  EXPECT_EQ(Text(Receipt, 1227), QString(250, QChar(u'Я')));
  const tlv::TItems Item = *tlv::Parse(tlv::Find(Receipt, 1059)->Value);
  EXPECT_EQ(Number(Item, 1222), 64u);
  const tlv::TItems Agent = *tlv::Parse(tlv::Find(Item, 1223)->Value);
  ASSERT_EQ(Agent.size(), 2u);
  EXPECT_EQ(tlv::ToString(Agent[1].Value), QStringLiteral("+79990000002"));
  // The last item of the document is its fiscal sign.
  EXPECT_EQ(Receipt.back().Tag, 1077);
}

// A whole working day on the strict FN, as a shop's program does it: every
// step is accepted and every document follows the last.
TEST_F(FiscalTest, AWholeWorkingDayPassesOnTheStrictFN) {
  Register();
  Ok(Driver.OpenSession());
  Driver.SetSumm1(Rub("1000"));
  Ok(Driver.CashIncome());
  // An FFD 1.2 receipt with buyer data and an item's code.
  Driver.SetCheckType(1);
  Driver.SetQuantity(3);
  Driver.SetPrice(Rub("49.90"));
  Driver.SetTax1(1);
  Driver.SetPaymentTypeSign(4);
  Driver.SetPaymentItemSign(1);
  Driver.SetMeasureUnit(0);
  Driver.SetStringForPrinting(QStringLiteral("Кофе"));
  Ok(Driver.FNOperation());
  Driver.SetTagNumber(1162);
  Driver.SetTagType(9);
  Driver.SetTagValueBin(QByteArray::fromHex("444d0001"));
  Ok(Driver.FNSendTagOperation());
  SendTag(1008, QStringLiteral("buyer@example.ru"));
  SendTag(1228, QStringLiteral("500100732259"));
  Driver.SetSumm1(Rub("200"));
  Driver.SetTaxType(0);
  Driver.SetStringForPrinting(QString());
  Ok(Driver.FNCloseCheckEx());
  // A legacy sale with a discount, a return, an X report.
  Driver.SetQuantity(1);
  Driver.SetPrice(Rub("35"));
  Driver.SetDepartment(1);
  Driver.SetTax1(0);
  Ok(Driver.Sale());
  Driver.SetSumm1(Rub("5"));
  Ok(Driver.Discount());
  Driver.SetSumm1(Rub("30"));
  Ok(Driver.CloseCheck());
  Driver.SetPrice(Rub("10"));
  Ok(Driver.ReturnSale());
  Driver.SetSumm1(Rub("10"));
  Ok(Driver.CloseCheck());
  Driver.SetSumm1(Rub("100"));
  Ok(Driver.CashOutcome());
  Ok(Driver.PrintReportWithoutCleaning());
  // A correction with its basis, the shift's end, the settlement report.
  Ok(Driver.FNBeginCorrectionReceipt());
  SendBasis();
  Driver.SetCorrectionType(1);
  Driver.SetCalculationSign(1);
  Driver.SetSumm1(Rub("15"));
  Driver.SetSumm2(Rub("15"));
  Ok(Driver.FNBuildCorrectionReceipt2());
  Ok(Driver.PrintReportWithCleaning());
  Ok(Driver.FNBuildCalculationStateReport());
  Ok(Driver.FNGetStatus());
  EXPECT_EQ(Driver.DocumentNumber(), 8);  // registration, opening, 3 receipts, correction, closing, report

  QDateTime Previous;
  for (int N = 1; N <= 8; ++N) {
    const QDateTime Time = *tlv::ToDateTime(tlv::Find(ReadDocument(N), 1012)->Value);
    EXPECT_LE(Previous, Time) << N;
    Previous = Time;
  }
  int Type = 0;
  const tlv::TItems Close = ReadDocument(7, &Type);
  EXPECT_EQ(Type, ffd::doc::kCloseShift);
  EXPECT_EQ(Number(Close, 1118), 4u);  // three receipts and the correction
  const tlv::TItems Counters = *tlv::Parse(tlv::Find(Close, 1194)->Value);
  EXPECT_EQ(Number(Counters, 1134), 4u);
  const tlv::TItems Income = *tlv::Parse(tlv::Find(Counters, 1129)->Value);
  EXPECT_EQ(Number(Income, 1135), 3u);
  EXPECT_EQ(Number(Income, 1201), 14970u + 3000u + 1500u);
  const tlv::TItems Returns = *tlv::Parse(tlv::Find(Counters, 1130)->Value);
  EXPECT_EQ(Number(Returns, 1201), 1000u);
}

// Text the FN could not carry is refused, not stored as "?" or as bytes.
TEST_F(FiscalTest, TextsTheFNCannotCarryAreRefused) {
  Register();
  Ok(Driver.OpenSession());
  Driver.SetCheckType(1);
  Driver.SetQuantity(1);
  Driver.SetPrice(Rub("10"));
  Driver.SetTax1(4);
  Driver.SetPaymentTypeSign(4);
  Driver.SetPaymentItemSign(1);
  Driver.SetStringForPrinting(QStringLiteral("Чай"));
  Ok(Driver.FNOperation());
  Driver.SetTagNumber(1008);
  Driver.SetTagType(7);
  Driver.SetTagValueStr(QStringLiteral("снеговик ☃"));
  EXPECT_EQ(Driver.FNSendTag(), err::kFNBadText);
  Driver.SetTLVData(tlv::Encode(1008, QByteArray("\x01\x02\x03", 3)));
  EXPECT_EQ(Driver.FNSendTLV(), err::kFNBadText);
  EXPECT_FALSE(Driver.ResultCodeDescription().isEmpty());
  Driver.SetTagValueStr(QStringLiteral("+79990000000"));
  Ok(Driver.FNSendTag());
  Driver.SetSumm1(Rub("10"));
  Ok(Driver.FNCloseCheckEx());
  const tlv::TItems Receipt = ReadDocument(Driver.DocumentNumber());
  EXPECT_EQ(Text(Receipt, 1008), QStringLiteral("+79990000000"));
}

TEST_F(FiscalTest, CorrectionReceipts) {
  Register();
  Ok(Driver.OpenSession());
  // With a basis sent first, and sums that must add up.
  Ok(Driver.FNBeginCorrectionReceipt());
  Driver.SetCorrectionType(1);
  Driver.SetCalculationSign(3);
  Driver.SetSumm1(Rub("120"));
  Driver.SetSumm2(Rub("100"));
  Driver.SetSumm3(Rub("10"));
  Driver.SetSumm7(Rub("20"));
  Driver.SetSumm3(Rub("20"));
  // FFD 1.2: no correction without its basis (1174).
  EXPECT_EQ(Driver.FNBuildCorrectionReceipt2(), err::kFNTagMissing);
  SendBasis();
  Driver.SetSumm3(Rub("10"));
  EXPECT_EQ(Driver.FNBuildCorrectionReceipt2(), err::kBadParameter);  // 110 paid of 120
  Driver.SetSumm3(Rub("20"));
  Ok(Driver.FNBuildCorrectionReceipt2());
  EXPECT_EQ(Driver.ReceiptNumber(), 1);
  int Type = 0;
  const tlv::TItems Doc = ReadDocument(Driver.DocumentNumber(), &Type);
  EXPECT_EQ(Type, ffd::doc::kCorrectionReceipt);
  EXPECT_EQ(Number(Doc, 1173), 1u);
  EXPECT_EQ(Number(Doc, 1054), 3u);
  EXPECT_EQ(Number(Doc, 1020), 12000u);
  EXPECT_EQ(Number(Doc, 1031), 10000u);
  EXPECT_EQ(Number(Doc, 1081), 2000u);
  EXPECT_EQ(Number(Doc, 1102), 2000u);
  ASSERT_NE(tlv::Find(Doc, 1174), nullptr);
  const tlv::TItems Basis = *tlv::Parse(tlv::Find(Doc, 1174)->Value);
  EXPECT_EQ(Text(Basis, 1179), QStringLiteral("123-П"));
  EXPECT_EQ(tlv::ToDateTime(tlv::Find(Basis, 1178)->Value)->date(), QDate(2026, 1, 10));

  // Item by item: the receipt corrects the fiscal data, not the cash in the drawer.
  Driver.SetRegisterNumber(241);
  Ok(Driver.GetCashReg());
  const TMoney Cash = Driver.ContentsOfCashRegister();
  Driver.SetCheckType(0);
  Driver.SetCorrectionType(0);
  Ok(Driver.FNOpenCheckCorrection());
  Driver.SetCheckType(1);
  Driver.SetQuantity(1);
  Driver.SetPrice(Rub("7"));
  Driver.SetSumm1Enabled(false);
  Driver.SetTax1(4);
  Driver.SetPaymentTypeSign(4);
  Driver.SetPaymentItemSign(1);
  Ok(Driver.FNOperation());
  SendBasis();
  Driver.SetSumm3(Rub("0"));
  Driver.SetSumm7(Rub("0"));
  Driver.SetSumm1(Rub("7"));
  Driver.SetSumm2(Rub("0"));
  Ok(Driver.FNCloseCheckEx());
  const tlv::TItems Items = ReadDocument(Driver.DocumentNumber(), &Type);
  EXPECT_EQ(Type, ffd::doc::kCorrectionReceipt);
  EXPECT_EQ(Number(Items, 1173), 0u);
  EXPECT_EQ(Number(Items, 1020), 700u);
  EXPECT_NE(tlv::Find(Items, 1059), nullptr);
  Ok(Driver.GetCashReg());
  EXPECT_EQ(Driver.ContentsOfCashRegister(), Cash);
}

TEST_F(FiscalTest, TheSettlementReportAndTheOFDQueue) {
  WriteInt(19, 7, 1);  // the OFD cannot be reached: documents wait
  Register();
  Ok(Driver.OpenSession());
  Driver.SetCheckType(1);
  Driver.SetQuantity(1);
  Driver.SetPrice(Rub("5"));
  Driver.SetTax1(4);
  Driver.SetPaymentTypeSign(4);
  Driver.SetPaymentItemSign(1);
  Ok(Driver.FNOperation());
  Driver.SetSumm1(Rub("5"));
  Ok(Driver.FNCloseCheckEx());
  FDevice->AdvanceClock(3600);

  Ok(Driver.FNBuildCalculationStateReport());
  EXPECT_EQ(Driver.DocumentNumber(), 4);
  EXPECT_EQ(Driver.DocumentCount(), 3);  // registration, shift, receipt
  const QDateTime Registered = FDevice->Now().addSecs(-3600);
  EXPECT_EQ(Driver.Date(), Registered.date());
  EXPECT_EQ(Driver.Time(), Registered.time());
  const tlv::TItems Report = ReadDocument(4);
  EXPECT_EQ(Number(Report, 1097), 3u);
  EXPECT_EQ(Number(Report, 1116), 1u);

  Ok(Driver.FNGetInfoExchangeStatus());
  EXPECT_EQ(Driver.MessageCount(), 4);
  EXPECT_EQ(Driver.DocumentNumber(), 1);
  EXPECT_EQ(Driver.InfoExchangeStatus(), 0x02);  // a message waits, no connection
  Driver.SetDocumentNumber(1);
  EXPECT_EQ(Driver.FNGetOFDTicketByDocNumber(), err::kFNNoData);

  // Answering at once: the queue empties with the next command.
  WriteInt(19, 7, 0);
  Ok(Driver.FNGetInfoExchangeStatus());
  EXPECT_EQ(Driver.MessageCount(), 0);
  EXPECT_EQ(Driver.InfoExchangeStatus(), 0);
  Driver.SetDocumentNumber(1);
  Ok(Driver.FNGetOFDTicketByDocNumber());
  EXPECT_EQ(Driver.FiscalSignOFD().size(), 18);
  EXPECT_EQ(Driver.Date(), FDevice->Now().date());
  Ok(Driver.FNFindDocument());
  EXPECT_TRUE(Driver.OFDTicketReceived());

  // Paced by the exchange interval: a document waits that long for its ticket.
  WriteInt(19, 4, 60);
  WriteInt(19, 7, 2);
  Ok(Driver.PrintReportWithCleaning());
  Ok(Driver.FNGetUnconfirmedDocCount());
  EXPECT_EQ(Driver.DocumentCount(), 1);
  FDevice->AdvanceClock(59);
  Ok(Driver.FNGetUnconfirmedDocCount());
  EXPECT_EQ(Driver.DocumentCount(), 1);
  FDevice->AdvanceClock(1);
  Ok(Driver.FNGetUnconfirmedDocCount());
  EXPECT_EQ(Driver.DocumentCount(), 0);
}

TEST_F(FiscalTest, ClosingTheArchiveRefusesFurtherReceipts) {
  // Before the registration the device trades without fiscal documents.
  Driver.SetQuantity(1);
  Driver.SetPrice(Rub("1"));
  Ok(Driver.Sale());
  Driver.SetSumm1(Rub("1"));
  Ok(Driver.CloseCheck());
  Ok(Driver.PrintReportWithCleaning());
  Ok(Driver.FNGetStatus());
  EXPECT_EQ(Driver.DocumentNumber(), 0);

  Register();
  Ok(Driver.OpenSession());
  EXPECT_EQ(Driver.FNCloseFiscalMode(), err::kShiftOpen);
  Ok(Driver.PrintReportWithCleaning());
  Driver.SetPassword(1);
  EXPECT_EQ(Driver.FNCloseFiscalMode(), err::kBadPassword);
  Driver.SetPassword(30);
  Ok(Driver.FNCloseFiscalMode());
  EXPECT_EQ(Driver.DocumentNumber(), 4);
  Ok(Driver.FNGetStatus());
  EXPECT_EQ(Driver.FNLifeState(), 0x0F);  // closed, every document sent

  Driver.SetQuantity(1);
  Driver.SetPrice(Rub("1"));
  EXPECT_EQ(Driver.Sale(), err::kFNArchiveClosed);
  EXPECT_EQ(Driver.OpenSession(), err::kFNArchiveClosed);
  Driver.SetCheckType(1);
  Driver.SetTax1(4);
  Driver.SetPaymentTypeSign(4);
  Driver.SetPaymentItemSign(1);
  EXPECT_EQ(Driver.FNOperation(), err::kFNArchiveClosed);
  Driver.SetSumm1(Rub("1"));
  EXPECT_EQ(Driver.CashIncome(), err::kFNArchiveClosed);
  EXPECT_EQ(Driver.FNBuildReregistrationReport(), err::kFNArchiveClosed);
  // What is stored can still be read.
  Ok(Driver.GetECRStatus());
  Driver.SetDocumentNumber(4);
  Ok(Driver.FNFindDocument());
  EXPECT_EQ(Driver.DocumentType(), ffd::doc::kCloseFN);
}

// The fiscal sign of every document is the CRC-32 of the FN's number, the
// document's number and its items before the sign; tag 1077 holds it.
TEST_F(FiscalTest, TheFiscalSignIsPredictable) {
  Register();
  Ok(Driver.OpenSession());
  Driver.SetQuantity(1);
  Driver.SetPrice(Rub("12.34"));
  Ok(Driver.Sale());
  Driver.SetSumm1(Rub("20"));
  Ok(Driver.CloseCheck());
  Driver.SetSumm1(Rub("5"));
  Driver.SetCheckType(1);
  Ok(Driver.FNBeginCorrectionReceipt());
  SendBasis();
  Ok(Driver.FNBuildCorrectionReceipt());
  Ok(Driver.PrintReportWithCleaning());
  Ok(Driver.FNGetSerial());
  const std::string Serial = Driver.SerialNumber().toStdString();
  Ok(Driver.FNGetStatus());
  const int Last = Driver.DocumentNumber();
  ASSERT_EQ(Last, 5);
  for (int N = 1; N <= Last; ++N) {
    SCOPED_TRACE(N);
    const tlv::TItems Items = ReadDocument(N);
    ASSERT_FALSE(Items.empty());
    ASSERT_EQ(Items.back().Tag, 1077);
    tlv::TItems Signed(Items.begin(), Items.end() - 1);
    const QByteArray Bytes = tlv::Encode(Signed);
    std::uint32_t Crc = varkon::Crc32(Serial);
    const QByteArray NumberBytes = tlv::UInt(static_cast<std::uint64_t>(N), 4);
    Crc = varkon::Crc32(std::string_view(NumberBytes.constData(), 4), Crc);
    Crc = varkon::Crc32(std::string_view(Bytes.constData(), static_cast<std::size_t>(Bytes.size())),
                        Crc);
    Driver.SetDocumentNumber(N);
    Ok(Driver.FNFindDocument());
    EXPECT_EQ(static_cast<std::uint32_t>(Driver.FiscalSign()), Crc);
    const QByteArray Stored = Items.back().Value;
    EXPECT_EQ(Stored, QByteArray(2, '\0') +
                          QByteArray::fromHex(QByteArray::number(Crc, 16).rightJustified(8, '0')));
  }
}

}  // namespace
