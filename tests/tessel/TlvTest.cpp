// The TLV encoding of fiscal documents: values by kind, lists that must
// split exactly into items, what fits which tag, and the text rendering.

#include <gtest/gtest.h>

#include "tessel/FfdTags.h"
#include "tessel/Tlv.h"

namespace tlv = tessel::tlv;
namespace ffd = tessel::ffd;

namespace {

// Turns hex text into bytes, so each case below reads as the bytes on the wire.
QByteArray Hex(const char* Text) {
  return QByteArray::fromHex(Text);
}

}  // namespace

// Numbers go least significant byte first: VLN 300 is 0x012C, written "2c01", and 2^32 needs a
// fifth byte. An FVLN is a byte giving the count of decimals, then the scaled integer: 0.333 is 3
// decimals with 333 = 0x014D, so "034d01". An item is a 2-byte tag, a 2-byte length and the value:
// 1030 = 0x0406 gives "0604", and length 2 gives "0200". Strings use CP866 at one byte per
// character.
TEST(Tlv, ValuesTakeTheirFormOnTheWire) {
  const struct {
    const char* Name;
    QByteArray Value;
    const char* Hex;
  } Cases[] = {
      {"VLN 0", tlv::Vln(0), "00"},
      {"VLN 300", tlv::Vln(300), "2c01"},
      {"VLN 2^32", tlv::Vln(0x100000000ull), "0000000001"},
      {"uint32", tlv::UInt(0x01020304, 4), "04030201"},
      {"FVLN 1.5", tlv::Fvln(*tlv::FvlnOf(1.5)), "010f"},
      {"FVLN 2", tlv::Fvln(*tlv::FvlnOf(2.0)), "0002"},
      {"FVLN 0.333", tlv::Fvln(*tlv::FvlnOf(0.333)), "034d01"},
      {"UnixTime", tlv::UnixTime(QDateTime(QDate(2026, 1, 15), QTime(10, 0), Qt::UTC)), "a0ba6869"},
      {"CP866", tlv::String(QStringLiteral("Яa")), "9f61"},
      {"item", tlv::Encode(1030, tlv::String(QStringLiteral("ab"))),
       "06040200"
       "6162"},
  };
  // A failing case reports its name.
  for (const auto& C : Cases) EXPECT_EQ(C.Value.toHex(), QByteArray(C.Hex)) << C.Name;
  // A negative number has no FVLN form.
  EXPECT_FALSE(tlv::FvlnOf(-1));
  // The readers turn the encoded bytes back into the values written above.
  EXPECT_EQ(tlv::ToDateTime(Hex("a0ba6869"))->toString(Qt::ISODate),
            QStringLiteral("2026-01-15T10:00:00Z"));
  EXPECT_EQ(tlv::ToString(Hex("9f61")), QStringLiteral("Яa"));
  EXPECT_EQ(tlv::FvlnValue(*tlv::ToFvln(Hex("034d01"))), 0.333);
}

TEST(Tlv, AListSplitsExactlyIntoItemsOrNotAtAll) {
  // The second item is tag 0x0400 = 1024 with length 0, so its value is empty.
  const auto Items = tlv::Parse(Hex("06040200616200040000"));
  ASSERT_TRUE(Items);
  ASSERT_EQ(Items->size(), 2u);
  EXPECT_EQ((*Items)[0].Tag, 1030);
  EXPECT_EQ((*Items)[1], (tlv::TItem{1024, {}}));
  // Empty input is an empty list, not a failure. Each bad input stops mid-item: half a tag, half a
  // length, one of two value bytes, or a 1-byte item followed by a header that is cut short.
  EXPECT_TRUE(tlv::Parse(QByteArray()));
  for (const char* Bad : {"06", "060402", "0604020061", "06040100616200"})
    EXPECT_FALSE(tlv::Parse(Hex(Bad))) << Bad;
}

TEST(Tlv, WhatFitsWhichTag) {
  // A complete phone item (tag 1073) used as the contents of STLV tag 1223.
  const QByteArray Phone = tlv::Encode(1073, tlv::String(QStringLiteral("+79990000001")));
  const struct {
    int Tag;
    QByteArray Value;
    bool Fits;
  } Cases[] = {
      {1054, Hex("01"), true},
      {1054, Hex("0100"), false},  // byte
      {1038, Hex("01000000"), true},
      {1038, Hex("0100"), false},  // uint32
      {1020, Hex("00"), true},
      {1020, QByteArray(), false},
      {1020, QByteArray(7, '\1'), false},  // VLN of at most 6 bytes
      {1023, Hex("010f"), true},
      {1023, Hex("09ff"), false},  // FVLN: at most 8 decimals
      {1012, Hex("a0ba6869"), true},
      {1012, Hex("a0ba68"), false},
      {1203, QByteArray(12, '1'), true},
      {1203, QByteArray(13, '1'), false},
      {1223, Phone + Phone, true},
      {1223, Phone.left(5), false},  // STLV of fitting items
      {1223, tlv::Encode(1054, Hex("0102")), false},
      {2999, QByteArray(1024, 'x'), true},  // a tag the table lacks: any value up to 1 KiB
      {2999, QByteArray(1025, 'x'), false},
      {999, Hex("01"), false},
      {3000, Hex("01"), false},
  };
  // Each tag has a fixed shape. Byte tags take 1 byte and uint32 tags take 4. VLN takes 1 to 6
  // bytes, and FVLN at most 8 decimals. UnixTime takes 4 bytes, and tag 1203 a string of up to 12.
  // STLV values must parse into items that fit their own tags. A tag not in the table takes up to
  // 1024 bytes, and tags below 1000 or above 2999 take nothing.
  for (const auto& C : Cases)
    EXPECT_EQ(ffd::ValueFits(static_cast<std::uint16_t>(C.Tag), C.Value), C.Fits)
        << C.Tag << " " << C.Value.toHex().toStdString();

  // STLV items nest at most four deep.
  QByteArray Nested = tlv::Encode(1054, Hex("01"));
  // After four wraps there are four 1223 layers around the 1054 item. The parsed front value
  // strips one of them and is accepted. A fifth wrap is rejected.
  for (int Depth = 0; Depth < 4; ++Depth) Nested = tlv::Encode(1223, Nested);
  EXPECT_TRUE(ffd::ValueFits(1223, tlv::Parse(Nested)->front().Value));
  EXPECT_FALSE(ffd::ValueFits(1223, tlv::Encode(1223, Nested)));
}

TEST(Tlv, TheTableIsSortedAndDescribesItsKinds) {
  std::uint16_t Previous = 0;
  // Each tag must be greater than the one before, so the table has no duplicates.
  for (const ffd::TTagDef& T : ffd::AllTags()) {
    EXPECT_LT(Previous, T.Tag);
    Previous = T.Tag;
    // A kind turned into its type code and back must give the same kind.
    EXPECT_EQ(ffd::KindOfTagType(ffd::TagTypeCode(T.Kind)), T.Kind);
  }
  // Every tag a document type lists must be in the table.
  for (int Type : ffd::DocumentTypes())
    for (std::uint16_t Tag : ffd::DocumentTags(Type)) EXPECT_TRUE(ffd::FindTag(Tag)) << Tag;
  EXPECT_FALSE(ffd::KindOfTagType(4));
}

TEST(Tlv, ADocumentRendersAsText) {
  const tlv::TItems Items{
      {1048, tlv::String(QStringLiteral("ООО Ромашка"))},
      {1020, tlv::Vln(12345)},
      {1059, tlv::Encode(tlv::TItems{{1030, tlv::String(QStringLiteral("Хлеб"))},
                                     {1023, tlv::Fvln(*tlv::FvlnOf(1.5))}})},
      {2500, Hex("0a1b")},
  };
  // The title line comes first, then each item's table name and value, with CRLF line ends. Tag
  // 1020 shows VLN 12345 as 123.45. STLV children are indented two spaces. Unknown tag 2500 shows
  // its number and its bytes in uppercase hex.
  EXPECT_EQ(ffd::DocumentText(ffd::doc::kReceipt, Items, false),
            QStringLiteral("КАССОВЫЙ ЧЕК\r\n"
                           "Наименование пользователя: ООО Ромашка\r\n"
                           "Сумма расчета, указанного в чеке (БСО): 123.45\r\n"
                           "Предмет расчета:\r\n"
                           "  Наименование предмета расчета: Хлеб\r\n"
                           "  Количество предмета расчета: 1.5\r\n"
                           "2500: 0A 1B\r\n"));
  // With true, each name is prefixed by its tag number in brackets.
  EXPECT_TRUE(ffd::DocumentText(ffd::doc::kReceipt, Items, true)
                  .contains(QStringLiteral("  [1030] Наименование предмета расчета: Хлеб\r\n")));
}

// The driver's Tax1 and tag 1199 number the rates differently; the table maps
// both ways and names the rate in the rendered document.
TEST(Tlv, VatRatesMapBetweenTheDriverAndTheDocument) {
  const struct {
    int Driver, Ffd;
    const char* Name;
  } Cases[] = {{1, 1, "НДС 20%"},    {2, 2, "НДС 10%"},     {3, 5, "НДС 0%"},
               {4, 6, "БЕЗ НДС"},    {5, 3, "НДС 20/120"},  {6, 4, "НДС 10/110"},
               {7, 7, "НДС 5%"},     {8, 8, "НДС 7%"},      {9, 9, "НДС 5/105"},
               {10, 10, "НДС 7/107"}};
  // Most rates keep their number. Driver 3 and 4 become 5 and 6, and driver 5 and 6 become 3 and
  // 4.
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Driver);
    EXPECT_EQ(ffd::FfdVatCode(C.Driver), C.Ffd);
    EXPECT_EQ(ffd::DriverVatRate(C.Ffd), C.Driver);
    EXPECT_EQ(ffd::ValueText(1199, tlv::UInt(static_cast<std::uint64_t>(C.Ffd), 1)),
              QString::fromUtf8(C.Name));
  }
  // Codes outside 1 to 10 map to 0 in both directions.
  for (int NoRate : {0, 11, 255}) {
    EXPECT_EQ(ffd::FfdVatCode(NoRate), 0);
    EXPECT_EQ(ffd::DriverVatRate(NoRate), 0);
  }
  // A code with no name renders as its number.
  EXPECT_EQ(ffd::ValueText(1199, tlv::UInt(11, 1)), QStringLiteral("11"));
}

// The parts of a fractional quantity are counts; the marking and unit tags
// are known by name.
TEST(Tlv, CountsAndTheNewerTagsRenderAsWhatTheyAre) {
  const tlv::TItems Items{
      {1291, tlv::Encode(tlv::TItems{{1292, tlv::String(QStringLiteral("1/3"))},
                                     {1293, tlv::Vln(1)},
                                     {1294, tlv::Vln(3)}})},
      {1197, tlv::String(QStringLiteral("кг"))},
      {2000, tlv::String(QStringLiteral("0104600000000000"))},
  };
  // The VLN values of 1293 and 1294 render as plain counts 1 and 3, not scaled like tag 1020.
  EXPECT_EQ(ffd::DocumentText(ffd::doc::kReceipt, Items, true),
            QStringLiteral("КАССОВЫЙ ЧЕК\r\n"
                           "[1291] Дробное количество маркированного товара:\r\n"
                           "  [1292] Дробная часть: 1/3\r\n"
                           "  [1293] Числитель: 1\r\n"
                           "  [1294] Знаменатель: 3\r\n"
                           "[1197] Единица измерения предмета расчета: кг\r\n"
                           "[2000] Код маркировки: 0104600000000000\r\n"));
  for (std::uint16_t Tag : {1163, 1194, 2100, 2110}) EXPECT_NE(ffd::FindTag(Tag), nullptr) << Tag;
}
