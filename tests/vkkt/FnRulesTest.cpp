// The virtual FN refuses what a real one refuses: tags it forms itself, tags
// a document does not take or takes once, wrong taxpayer numbers, changes of
// the registration data outside a re-registration, documents dated before the
// last one and new documents once the OFD has waited 30 days. After a
// refusal nothing is stored and the document numbers stay.

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "common/text/Crc.h"
#include "tessel/FfdTags.h"
#include "tessel/Tlv.h"
#include "tessel/vkkt/Device.h"
#include "tessel/vkkt/DeviceErrors.h"

using namespace vkkt;
namespace tlv = tessel::tlv;
namespace ffd = tessel::ffd;

namespace {

constexpr std::uint32_t kAdmin = 30;
constexpr std::uint32_t kCashier = 1;

QByteArray Str(std::uint16_t Tag, const char* Text) {
  return tlv::Encode(Tag, tlv::String(QString::fromUtf8(Text)));
}
QByteArray Byte(std::uint16_t Tag, int Value) {
  return tlv::Encode(Tag, tlv::UInt(static_cast<std::uint64_t>(Value), 1));
}

class FnRulesTest : public ::testing::Test {
 protected:
  void SetUp() override { Register(); }

  void Write(int Table, int Field, const QString& Value) {
    ASSERT_EQ(D.WriteTable(kAdmin, Table, 1, Field, Value), kOk) << Table << "," << Field;
  }
  void Write(int Table, int Field, std::int64_t Value) {
    ASSERT_EQ(D.WriteTable(kAdmin, Table, 1, Field, TFieldValue(Value)), kOk)
        << Table << "," << Field;
  }

  // The registration number the device takes for this INN.
  QString Rnm(const QString& INN) const {
    const QByteArray Data = (QStringLiteral("0000000001") + INN.rightJustified(12, '0') +
                             D.Identity().SerialNumber.rightJustified(20, '0'))
                                .toLatin1();
    return QStringLiteral("0000000001") +
           QString::number(varkon::Crc16Ccitt(std::string_view(Data.constData(), Data.size())))
               .rightJustified(6, '0');
  }

  void Register() {
    Write(18, 7, QStringLiteral("ООО Ромашка"));
    Write(18, 9, QStringLiteral("г. Москва, ул. Тверская, 1"));
    Write(18, 10, QStringLiteral("ООО ОФД"));
    Write(18, 12, QStringLiteral("7704211201"));
    TRegistrationData R{QStringLiteral("7707083893"), Rnm(QStringLiteral("7707083893")),
                        0x01 | 0x04, 0, 0};
    TDocumentResult Doc;
    ASSERT_EQ(D.FNBuildRegistration(kAdmin, R, false, Doc), kOk);
  }

  std::size_t Documents() const { return D.FN().Documents().size(); }
  tlv::TItems Document(std::size_t Number) const {
    const TFiscalStorage FN = D.FN();
    const TFNDocument* Doc = FN.Find(static_cast<std::uint32_t>(Number));
    return Doc ? tlv::Parse(Doc->Tlv).value_or(tlv::TItems{}) : tlv::TItems{};
  }
  static QString Text(const tlv::TItems& Items, std::uint16_t Tag) {
    const tlv::TItem* I = tlv::Find(Items, Tag);
    return I ? tlv::ToString(I->Value) : QStringLiteral("<none>");
  }
  static int Count(const tlv::TItems& Items, std::uint16_t Tag) {
    return static_cast<int>(
        std::count_if(Items.begin(), Items.end(), [Tag](const tlv::TItem& I) { return I.Tag == Tag; }));
  }

  // One item of 100.00 in an open receipt.
  void OpenReceiptWithItem() {
    ASSERT_EQ(D.OpenSession(kCashier), kOk);
    TFNOperation Op;
    Op.Price = 10000;
    Op.Name = QStringLiteral("Хлеб");
    ASSERT_EQ(D.FNOperation(kCashier, Op), kOk);
  }
  std::uint8_t Close(TMoneyUnits Cash = 10000) {
    TCloseParams P;
    P.Payments[0] = Cash;
    TMoneyUnits Change = 0;
    return D.CloseReceipt(kCashier, P, Change);
  }

  TDevice D;
};

TEST_F(FnRulesTest, TagsARealFNRefusesAreRefusedAndNotStored) {
  OpenReceiptWithItem();
  const QByteArray Stlv1256Bad =
      tlv::Encode(1256, tlv::Encode(tlv::TItems{{1227, tlv::String(QStringLiteral("Иванов"))},
                                                {1228, tlv::String(QStringLiteral("7707083894"))}}));
  const struct {
    const char* What;
    QByteArray Tlv;
    bool ToItem;
    std::uint8_t Error;
  } Cases[] = {
      {"date and time", tlv::Encode(1012, tlv::UnixTime(D.Now())), false, kFNTagFormedByFN},
      {"document number", tlv::Encode(1040, tlv::UInt(7, 4)), false, kFNTagFormedByFN},
      {"FN number", Str(1041, "9960440300112233"), false, kFNTagFormedByFN},
      {"fiscal sign", tlv::Encode(1077, QByteArray(6, '\0')), false, kFNTagFormedByFN},
      {"fiscal sign to the item", tlv::Encode(1077, QByteArray(6, '\0')), true, kFNTagFormedByFN},
      {"shift number", tlv::Encode(1038, tlv::UInt(1, 4)), false, kFNTagFormedByFN},
      {"an item's tag for the receipt", Str(1191, "пакет"), false, kFNTagNotTaken},
      {"a receipt's tag for the item", Str(1008, "+79990000000"), true, kFNTagNotTaken},
      {"a registration tag", Byte(1056, 0), false, kFNTagNotTaken},
      {"buyer phone", Str(1008, "+79990000000"), false, kOk},
      {"buyer phone again", Str(1008, "+79990000001"), false, kFNTagRepeated},
      {"two copies at once", Str(1192, "а") + Str(1192, "б"), false, kFNTagRepeated},
      {"agent phone", Str(1073, "+79990000002"), false, kOk},
      {"agent phone again: repeatable", Str(1073, "+79990000003"), false, kOk},
      {"cashier INN with wrong check digit", Str(1203, "500100732258"), false, kFNBadINN},
      {"buyer INN inside 1256", Stlv1256Bad, false, kFNBadINN},
      {"supplier INN of the item", Str(1226, "7707083893"), true, kOk},
      {"supplier INN again", Str(1226, "500100732259"), true, kFNTagRepeated},
      {"zero INN", Str(1228, "0000000000"), false, kFNBadINN},
      {"unregistered tax system", Byte(1055, 0x02), false, kFNTaxSystem},
      {"two tax systems", Byte(1055, 0x05), false, kFNTaxSystem},
      {"registered tax system", Byte(1055, 0x04), false, kOk},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.What);
    EXPECT_EQ(D.FNSendTags(kCashier, C.Tlv, C.ToItem), C.Error);
  }
  const std::size_t Before = Documents();
  ASSERT_EQ(Close(), kOk);
  ASSERT_EQ(Documents(), Before + 1);
  const tlv::TItems Receipt = Document(Documents());
  // The accepted tags, once each; the sent tax system stands in place of the device's.
  EXPECT_EQ(Count(Receipt, 1008), 1);
  EXPECT_EQ(Text(Receipt, 1008), QStringLiteral("+79990000000"));
  EXPECT_EQ(Count(Receipt, 1073), 2);
  EXPECT_EQ(Count(Receipt, 1192), 0);
  EXPECT_EQ(Count(Receipt, 1203), 0);
  EXPECT_EQ(Count(Receipt, 1256), 0);
  EXPECT_EQ(Count(Receipt, 1012), 1);
  EXPECT_EQ(Count(Receipt, 1040), 1);
  EXPECT_EQ(Count(Receipt, 1055), 1);
  EXPECT_EQ(tlv::ToUInt(tlv::Find(Receipt, 1055)->Value), 0x04u);
  const tlv::TItems Item = *tlv::Parse(tlv::Find(Receipt, 1059)->Value);
  EXPECT_EQ(Count(Item, 1226), 1);
  EXPECT_EQ(Text(Item, 1226), QStringLiteral("7707083893"));
  EXPECT_EQ(Count(Item, 1077), 0);
}

// A report takes only the tags of its kind; a sent cashier replaces the
// device's own.
TEST_F(FnRulesTest, AReportTakesTheTagsOfItsKind) {
  ASSERT_EQ(D.FNBegin(kCashier, ffd::current::kOpenShift), kOk);
  EXPECT_EQ(D.FNSendTags(kCashier, Str(1008, "+79990000000"), false), kFNTagNotTaken);
  EXPECT_EQ(D.FNSendTags(kCashier, Str(1021, "Петрова"), false), kOk);
  EXPECT_EQ(D.FNSendTags(kCashier, Str(1021, "Сидорова"), false), kFNTagRepeated);
  EXPECT_EQ(D.FNSendTags(kCashier, Str(1203, "500100732259"), false), kOk);
  ASSERT_EQ(D.OpenSession(kCashier), kOk);
  const tlv::TItems Open = Document(Documents());
  EXPECT_EQ(Count(Open, 1021), 1);
  EXPECT_EQ(Text(Open, 1021), QStringLiteral("Петрова"));
  EXPECT_EQ(Text(Open, 1203), QStringLiteral("500100732259"));
}

// The registration's fields that only a report writes are locked while the
// FN is fiscal; the others may be written for the next re-registration, but
// the documents take them from the registration until that report.
TEST_F(FnRulesTest, RegistrationDataChangeOnlyByAReregistration) {
  for (int Field : {2, 3, 5, 6, 17}) {
    SCOPED_TRACE(Field);
    TFieldValue Before;
    ASSERT_EQ(D.ReadTable(kAdmin, 18, 1, Field, Before), kOk);
    const TFieldValue New = Field == 2 || Field == 3 ? TFieldValue(QStringLiteral("500100732259"))
                                                     : TFieldValue(std::int64_t{1});
    EXPECT_EQ(D.WriteTable(kAdmin, 18, 1, Field, New), kFNRegistrationData);
    TFieldValue After;
    ASSERT_EQ(D.ReadTable(kAdmin, 18, 1, Field, After), kOk);
    EXPECT_EQ(After, Before);
  }

  // Kestrel's re-registration: the table first, then the report.
  Write(18, 7, QStringLiteral("ООО Лютик"));
  Write(18, 9, QStringLiteral("г. Тверь, ул. Советская, 2"));
  ASSERT_EQ(D.OpenSession(kCashier), kOk);
  const tlv::TItems Open = Document(Documents());
  EXPECT_EQ(Text(Open, 1048), QStringLiteral("ООО Ромашка"));
  EXPECT_EQ(Text(Open, 1009), QStringLiteral("г. Москва, ул. Тверская, 1"));
  EXPECT_EQ(Text(Open, 1018), QStringLiteral("7707083893"));
  ASSERT_EQ(D.PrintReportWithCleaning(kAdmin), kOk);

  ASSERT_EQ(D.FNBeginRegistration(kAdmin, static_cast<int>(TReportType::Reregistration)), kOk);
  Write(18, 22, std::int64_t{4});
  TRegistrationData R{QStringLiteral("7707083893"), Rnm(QStringLiteral("7707083893")), 0x01, 0,
                      3};
  TDocumentResult Doc;
  ASSERT_EQ(D.FNBuildRegistration(kAdmin, R, true, Doc), kOk);
  EXPECT_EQ(Text(Document(Doc.Number), 1048), QStringLiteral("ООО Лютик"));
  ASSERT_EQ(D.OpenSession(kCashier), kOk);
  const tlv::TItems Reopened = Document(Documents());
  EXPECT_EQ(Text(Reopened, 1048), QStringLiteral("ООО Лютик"));
  EXPECT_EQ(Text(Reopened, 1009), QStringLiteral("г. Тверь, ул. Советская, 2"));
}

// A receipt's tax system (1055) is one the FN registered, however it comes.
TEST_F(FnRulesTest, TheTaxSystemOfAReceiptIsARegisteredOne) {
  OpenReceiptWithItem();
  TCloseParams P;
  P.Payments[0] = 10000;
  P.TaxSystem = 0x08;
  TMoneyUnits Change = 0;
  const std::size_t Before = Documents();
  EXPECT_EQ(D.CloseReceipt(kCashier, P, Change), kFNTaxSystem);
  EXPECT_EQ(Documents(), Before);
  P.TaxSystem = 0x04;
  EXPECT_EQ(D.CloseReceipt(kCashier, P, Change), kOk);
}

// No document is dated before the last one, however the clock was set back.
TEST_F(FnRulesTest, NoDocumentIsDatedBeforeTheLastOne) {
  const QDateTime Registered = D.Now();
  D.SetClock(Registered.addSecs(-3600));
  const std::size_t Before = Documents();
  EXPECT_EQ(D.OpenSession(kCashier), kDateBeforeLast);
  EXPECT_EQ(Documents(), Before);
  EXPECT_EQ(D.CurrentShift(), 0);

  // A date set and confirmed backwards does not help either.
  D.SetClock(Registered.addDays(2));
  ASSERT_EQ(D.SetDate(kAdmin, Registered.date().addDays(-1)), kOk);
  ASSERT_EQ(D.ConfirmDate(kAdmin, Registered.date().addDays(-1)), kOk);
  EXPECT_EQ(D.OpenSession(kCashier), kDateBeforeLast);
  TDocumentResult Doc;
  int Unconfirmed = 0;
  QDateTime First;
  EXPECT_EQ(D.FNCalculationReport(kCashier, Doc, Unconfirmed, First), kDateBeforeLast);
  EXPECT_EQ(Documents(), Before);

  // The same second as the last document is no earlier.
  D.SetClock(Registered);
  EXPECT_EQ(D.OpenSession(kCashier), kOk);
  EXPECT_EQ(Documents(), Before + 1);
}

// With documents unsent for more than 30 days the FN makes no new shift or
// receipt; reports and closing the shift still work, and the OFD answering
// again lifts the limit.
TEST_F(FnRulesTest, TheOfdLimitOf30DaysIsReachedAndLifted) {
  Write(19, 7, std::int64_t{1});  // no link to the OFD
  ASSERT_EQ(D.OpenSession(kCashier), kOk);
  D.AdvanceClock(3600);
  ASSERT_EQ(D.PrintReportWithCleaning(kAdmin), kOk);
  D.AdvanceClock(29 * 86400);
  ASSERT_EQ(D.OpenSession(kCashier), kOk);  // day 29: still allowed
  D.AdvanceClock(3600);
  ASSERT_EQ(D.PrintReportWithCleaning(kAdmin), kOk);

  D.AdvanceClock(2 * 86400);
  const std::size_t Before = Documents();
  EXPECT_EQ(D.OpenSession(kCashier), kFNOfdOverdue);
  TItem Item;
  Item.Price = 100;
  EXPECT_EQ(D.Register(kCashier, TReceiptType::Sale, Item), kFNOfdOverdue);
  EXPECT_EQ(Documents(), Before);
  TDocumentResult Doc;
  int Unconfirmed = 0;
  QDateTime First;
  EXPECT_EQ(D.FNCalculationReport(kCashier, Doc, Unconfirmed, First), kOk);
  EXPECT_EQ(Unconfirmed, static_cast<int>(Before));

  // The OFD answers again: its exchange runs with the next command.
  Write(19, 7, std::int64_t{0});
  ASSERT_FALSE(D.Execute(QByteArray::fromHex("111E000000")).isEmpty());  // the status
  EXPECT_EQ(D.FN().UnconfirmedCount(), 0);
  EXPECT_EQ(D.OpenSession(kCashier), kOk);
}

// Tax1 of an item goes into the document as tag 1199 numbers the rate.
TEST_F(FnRulesTest, AnItemsVatRateIsStoredInTheDocumentsNumbering) {
  ASSERT_EQ(D.OpenSession(kCashier), kOk);
  for (int Rate = 1; Rate <= 10; ++Rate) {
    TFNOperation Op;
    Op.Price = 1000;
    Op.VatRate = Rate;
    Op.Name = QStringLiteral("Товар %1").arg(Rate);
    ASSERT_EQ(D.FNOperation(kCashier, Op), kOk) << Rate;
  }
  ASSERT_EQ(Close(10000), kOk);
  int Rate = 0;
  for (const tlv::TItem& I : Document(Documents())) {
    if (I.Tag != 1059) continue;
    ++Rate;
    const tlv::TItems Item = *tlv::Parse(I.Value);
    EXPECT_EQ(tlv::ToUInt(tlv::Find(Item, 1199)->Value),
              static_cast<std::uint64_t>(ffd::FfdVatCode(Rate)))
        << Rate;
  }
  EXPECT_EQ(Rate, 10);
}

// Item values a real FN refuses; nothing of a refused item is kept.
TEST_F(FnRulesTest, ItemValuesThatContradictTheFormatAreRefused) {
  ASSERT_EQ(D.OpenSession(kCashier), kOk);
  const auto Op = [](std::int64_t Quantity, TMoneyUnits Price, std::optional<TMoneyUnits> Amount) {
    TFNOperation O;
    O.Quantity = Quantity;
    O.Price = Price;
    O.Amount = Amount;
    O.Name = QStringLiteral("Товар");
    return O;
  };
  TFNOperation VatWithoutVat = Op(1'000'000, 1000, std::nullopt);
  VatWithoutVat.VatRate = 4;
  VatWithoutVat.VatSum = 100;
  TFNOperation VatAtZero = VatWithoutVat;
  VatAtZero.VatRate = 3;
  TFNOperation NoVatSumWithoutVat = VatWithoutVat;
  NoVatSumWithoutVat.VatSum = 0;
  TFNOperation Grams = Op(1'000'000, 1000, std::nullopt);
  Grams.MeasureUnit = 11;
  TFNOperation NoSuchMeasure = Grams;
  NoSuchMeasure.MeasureUnit = 13;
  TFNOperation LongName = Op(1'000'000, 1000, std::nullopt);
  LongName.Name = QString(129, QChar(u'я'));
  const struct {
    const char* What;
    TFNOperation Operation;
    std::uint8_t Error;
  } Cases[] = {
      {"cost as price x quantity", Op(1'500'000, 3333, 4999), kOk},
      {"cost within a kopeck's rounding", Op(1'500'000, 3333, 5000), kOk},
      {"cost two kopecks off", Op(1'500'000, 3333, 5001), kFNBadValue},
      {"cost far below", Op(2'000'000, 10000, 15000), kFNBadValue},
      {"VAT sum without VAT", VatWithoutVat, kFNBadValue},
      {"VAT sum at 0%", VatAtZero, kFNBadValue},
      {"zero VAT sum without VAT", NoVatSumWithoutVat, kOk},
      {"grams", Grams, kOk},
      {"no such measure", NoSuchMeasure, kFNBadValue},
      {"a name of 129 characters", LongName, kBadParameter},
  };
  int Accepted = 0;
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.What);
    EXPECT_EQ(D.FNOperation(kCashier, C.Operation), C.Error);
    if (C.Error == kOk) ++Accepted;
  }
  EXPECT_EQ(D.OperationsInReceipt(), Accepted);

  // The legacy sale refuses a name too long as well, instead of cutting it.
  TItem Item;
  Item.Price = 100;
  Item.Text = QString(129, QChar(u'я'));
  EXPECT_EQ(D.Register(kCashier, TReceiptType::Sale, Item), kBadParameter);
  EXPECT_EQ(D.OperationsInReceipt(), Accepted);
}

// Receipts a real FN refuses, and the correction's basis of FFD 1.2.
TEST_F(FnRulesTest, ReceiptsThatContradictTheFormatAreRefused) {
  ASSERT_EQ(D.OpenSession(kCashier), kOk);
  const std::size_t Before = Documents();
  // A total of 0.
  TFNOperation Free;
  Free.Price = 0;
  Free.Name = QStringLiteral("Подарок");
  ASSERT_EQ(D.FNOperation(kCashier, Free), kOk);
  EXPECT_EQ(Close(0), kFNBadValue);
  ASSERT_EQ(D.CancelReceipt(kCashier), kOk);

  // An advance offset paying for a full prepayment.
  TFNOperation Prepayment;
  Prepayment.Price = 10000;
  Prepayment.PaymentTypeSign = 1;
  Prepayment.Name = QStringLiteral("Предоплата");
  ASSERT_EQ(D.FNOperation(kCashier, Prepayment), kOk);
  TCloseParams P;
  P.Payments[13] = 10000;
  TMoneyUnits Change = 0;
  EXPECT_EQ(D.CloseReceipt(kCashier, P, Change), kFNBadValue);
  P.Payments[13] = 0;
  P.Payments[0] = 10000;
  EXPECT_EQ(D.CloseReceipt(kCashier, P, Change), kOk);
  EXPECT_EQ(Documents(), Before + 1);

  // A correction receipt needs its basis.
  ASSERT_EQ(D.FNOpenCorrection(kCashier, TReceiptType::Sale, 0), kOk);
  TFNOperation Corrected;
  Corrected.Price = 500;
  Corrected.Name = QStringLiteral("Товар");
  ASSERT_EQ(D.FNOperation(kCashier, Corrected), kOk);
  EXPECT_EQ(Close(500), kFNTagMissing);
  EXPECT_EQ(Documents(), Before + 1);
  const QByteArray Basis = tlv::Encode(
      1174, tlv::Encode(tlv::TItems{{1177, tlv::String(QStringLiteral("Не пробит чек"))},
                                    {1178, tlv::UnixTime(D.Now())}}));
  ASSERT_EQ(D.FNSendTags(kCashier, Basis, false), kOk);
  EXPECT_EQ(Close(500), kOk);
  EXPECT_EQ(Documents(), Before + 2);
  EXPECT_NE(tlv::Find(Document(Documents()), 1174), nullptr);
}

// The shift closing counts the shift's receipts by calculation sign, and a
// fiscal receipt's tape reads as a real one: its sign, INN, RN KKT, tax system.
TEST_F(FnRulesTest, TheShiftClosingCountsAndTheTapeReadsAsARealReceipt) {
  OpenReceiptWithItem();  // income of 100.00 without VAT
  ASSERT_EQ(Close(15000), kOk);
  TFNOperation Back;
  Back.CheckType = 2;  // return of income
  Back.Price = 2500;
  Back.VatRate = 4;
  Back.Name = QStringLiteral("Возврат");
  ASSERT_EQ(D.FNOperation(kCashier, Back), kOk);
  TCloseParams P;
  P.Payments[1] = 2500;  // electronic
  TMoneyUnits Change = 0;
  ASSERT_EQ(D.CloseReceipt(kCashier, P, Change), kOk);
  const QStringList Tape = D.TakeTape();
  const auto Printed = [&Tape](const QString& Line) {
    return std::any_of(Tape.begin(), Tape.end(),
                       [&Line](const QString& L) { return L.simplified() == Line; });
  };
  for (const char* Line : {"ПРИХОД", "ВОЗВРАТ ПРИХОДА", "ИНН 7707083893", "СНО ОСН"})
    EXPECT_TRUE(Printed(QString::fromUtf8(Line))) << Line << "\n" << Tape.join('\n').toStdString();
  EXPECT_TRUE(Printed(QStringLiteral("РН ККТ ") + Rnm(QStringLiteral("7707083893"))));
  EXPECT_FALSE(Printed(QStringLiteral("ПРОДАЖА")));

  ASSERT_EQ(D.PrintReportWithCleaning(kAdmin), kOk);
  const tlv::TItems Close = Document(Documents());
  ASSERT_NE(tlv::Find(Close, 1194), nullptr);
  const tlv::TItems Counters = *tlv::Parse(tlv::Find(Close, 1194)->Value);
  EXPECT_EQ(tlv::ToUInt(tlv::Find(Counters, 1134)->Value), 2u);
  const auto Counter = [&Counters](std::uint16_t Sign, std::uint16_t Tag) {
    const tlv::TItems Row = *tlv::Parse(tlv::Find(Counters, Sign)->Value);
    return *tlv::ToUInt(tlv::Find(Row, Tag)->Value);
  };
  EXPECT_EQ(Counter(1129, 1135), 1u);
  EXPECT_EQ(Counter(1129, 1201), 10000u);
  EXPECT_EQ(Counter(1129, 1136), 10000u);  // cash net of change
  EXPECT_EQ(Counter(1129, 1183), 10000u);  // without VAT
  EXPECT_EQ(Counter(1129, 1139), 0u);
  EXPECT_EQ(Counter(1130, 1135), 1u);
  EXPECT_EQ(Counter(1130, 1138), 2500u);
  EXPECT_EQ(Counter(1130, 1183), 2500u);  // without VAT
  EXPECT_EQ(Counter(1131, 1135), 0u);
  EXPECT_EQ(Counter(1132, 1201), 0u);
}

}  // namespace
