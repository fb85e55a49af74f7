// The marking-code parsers and texts without widgets: the bracketed form of
// GS1 element strings, the classifier and its statuses, the GTIN, the text
// forms of the group separator, and the result texts.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "tesselbench/fn/marking/GS1Barcode.h"
#include "tesselbench/fn/marking/MarkingTexts.h"
#include "tesselbench/fn/marking/gs1_parser.h"

namespace {

using namespace gs1;
using namespace std::string_literals;

const std::string GS(1, '\x1D');

TEST(GS1DecodeBraces, WritesEachElementWithItsIdentifierInParentheses) {
  struct TCase {
    std::string Raw, Braces;
  };
  const TCase Cases[] = {
      {"0104601234567893" "21ABC" + GS + "93XYZ1", "(01)04601234567893(21)ABC(93)XYZ1"},
      {"(01)04601234567893", "(01)04601234567893"},  // already bracketed
      {"", ""},
      // A serial of its longest (20) with no separator: the next identifier
      // starts right after it and is not lost.
      {"21" + std::string(20, 'S') + "93XYZ1", "(21)" + std::string(20, 'S') + "(93)XYZ1"},
      // The same followed by a separator: the separator ends the field.
      {"21" + std::string(20, 'S') + GS + "93XYZ1", "(21)" + std::string(20, 'S') + "(93)XYZ1"},
      // A fixed value cut short by the end shows what there is.
      {"01046012", "(01)046012"},
      // Characters that never form an identifier are dropped up to the
      // separator that clears them.
      {"ABC01" + std::string(14, '7'), ""},
      {"AB" + GS + "01" + std::string(14, '7'), "(01)" + std::string(14, '7')},
      // A separator right after a variable identifier: an empty value.
      {"10" + GS + "17260101", "(10)(17)260101"},
  };
  for (const TCase& C : Cases) EXPECT_EQ(GS1DecodeBraces(C.Raw), C.Braces) << C.Raw;
}

TEST(GS1DecodeBraces, KnowsTheIdentifierTableInItsOrder) {
  const auto T = AITable();
  ASSERT_EQ(T.size(), 156u);
  EXPECT_STREQ(T.front().id, "00");
  EXPECT_STREQ(T.back().id, "99");
  // 30 is a fixed length of 8.
  const auto Thirty = std::find_if(T.begin(), T.end(), [](const TAIRec& R) { return R.id == "30"s; });
  ASSERT_NE(Thirty, T.end());
  EXPECT_EQ(Thirty->min, 8);
  EXPECT_EQ(Thirty->max, 8);
}

struct TParse {
  std::string Code;
  int Status;
  int Type;
};

TEST(ParseGs1, ClassifiesByLengthAndStatus) {
  const TParse Cases[] = {
      {"46012345", 0, kTypeEan8},
      {"4601234567893", 0, kTypeEan13},
      {"14601234567890", 0, kTypeItf14},
      {"AB-123456-CDEFGHIJKL", 0, kTypeFur},
      {"AB1123456-CDEFGHIJKL", kParseBadFur, 0},
      {"AB-1234567CDEFGHIJKL", kParseBadFur, 0},
      {"A104601234567893" "21ABC", kParseBadAI, kTypeDataMatrix},   // a letter first
      {"0104601234567893" "99ABC", kParseBadAI, kTypeDataMatrix},   // 99 is not taken
      {"010460123456", kParseBadValue, kTypeDataMatrix},           // AI 01 cut short
      {"0104601234567893" "21", kParseBadValue, kTypeDataMatrix},   // an empty serial
      {"0104601234567893" "21" + GS, kParseBadValue, kTypeDataMatrix},
      {"0104601234567893" "1", kParseBadAI, kTypeDataMatrix},       // half an identifier
      {"0104601234567893" "9", kParseBadAI, kTypeDataMatrix},
      {"0104601234567893" "80", kParseBadAI, kTypeDataMatrix},      // 4-digit AI cut short
      {"0104601234567893" "94", kParseBadValue, kTypeDataMatrix},   // fixed 94 cut short
  };
  for (const TParse& C : Cases) {
    TMarkingDesc D;
    EXPECT_EQ(parse_gs1(C.Code, D), C.Status) << C.Code;
    if (C.Status == 0 || C.Type != 0) {
      EXPECT_EQ(D.code_type, C.Type) << C.Code;
    }
  }
}

TEST(ParseGs1, LocatesTheElementsAndStopsAt92) {
  const std::string Code = "0104601234567893" "215ABC" + GS + "91EE06" + GS + "92" +
                           std::string(44, 'k') + "NOT-GS1-ANY-MORE";
  TMarkingDesc D;
  ASSERT_EQ(parse_gs1(Code, D), 0);
  EXPECT_EQ(D.code_type, kTypeDataMatrix);
  EXPECT_TRUE(D.ai01);
  EXPECT_EQ(D.gtin_pos, 0);
  EXPECT_TRUE(D.ai21);
  EXPECT_EQ(D.ai21_pos, 16);
  EXPECT_EQ(D.ai21_len, 4);
  EXPECT_TRUE(D.ai91);
  EXPECT_EQ(D.ai91_pos, 23);
  EXPECT_EQ(D.ai92_pos, 30);
  EXPECT_EQ(GetGTIN(Code), "04601234567893");
}

TEST(ParseGs1, AFieldOfItsLongestFollowedByASeparatorIsValid) {
  // A tyre's 20-character serial, a 20-character batch, a 6-character 8005.
  for (const std::string& Tail :
       {"21" + std::string(20, 'T') + GS + "93ABCD", "10" + std::string(20, 'B') + GS + "17260101",
        "8005" + std::string(6, '1') + GS + "93ABCD"}) {
    const std::string Code = "0104601234567893" + Tail;
    TMarkingDesc D;
    EXPECT_EQ(parse_gs1(Code, D), 0) << Code;
    if (Tail.starts_with("21")) {
      EXPECT_EQ(D.ai21_len, 20);
    }
    if (Tail.starts_with("8005")) {
      EXPECT_EQ(D.ai8005_len, 6);
    }
    EXPECT_EQ(GS1DecodeBraces(Code).find("()"), std::string::npos);
  }
}

TEST(ParseGs1, ATwentyNineCharacterCodeIsTakenWhole) {
  const std::string Code = "04601234567893" "ABCDEFG" "HIJKLMNO";
  ASSERT_EQ(Code.size(), 29u);
  TMarkingDesc D;
  EXPECT_EQ(parse_gs1(Code, D), 0);
  EXPECT_TRUE(D.is29);
  EXPECT_EQ(D.code_type, kTypeDataMatrix);
  EXPECT_EQ(GetGTIN(Code), "04601234567893");
}

TEST(GetGTIN, IsEmptyWithoutAnAI01) {
  for (const std::string& Code :
       {"00" + std::string(18, '1') + "21ABC" + GS + "93XYZ1",  // an SSCC, no GTIN
        "21ABCDEFGH" + GS + "93XYZ1", "010460123456"s,           // truncated 01
        "4601234567893"s, "0104601"s, "A104601234567893"s}) {
    EXPECT_EQ(GetGTIN(Code), "") << Code;
  }
  // With AI 00 first and 01 after it the GTIN is 01's.
  EXPECT_EQ(GetGTIN("00" + std::string(18, '1') + "0104601234567893"), "04601234567893");
}

TEST(GroupSeparatorText, ConvertsInEitherCaseAndBack) {
  EXPECT_EQ(GSTextToCode("01<0x1D>21<0X1d>93<0x1d"), "01" + GS + "21" + GS + "93<0x1d");
  EXPECT_EQ(GSCodeToText("21A" + GS + "93"), "21A<0x1D>93");
  EXPECT_EQ(GSTextToCode(GSCodeToText("a" + GS + GS + "b")), "a" + GS + GS + "b");
  EXPECT_EQ(StrToGS1Barcode("01{gs}21\r\n{GS}9{Gs"), "01" + GS + "21" + GS + "9{Gs");
}

TEST(MarkingTexts, NamesTypesResultsAndStatuses) {
  EXPECT_EQ(MarkingTypeName(17677), "Код EAN-13, UPC-A");
  EXPECT_EQ(MarkingTypeName(20238), "ОСУ GTIN ITF14");
  EXPECT_EQ(MarkingTypeName(12345), "Неизвестный тип");
  EXPECT_EQ(MarkingTypeName(17485, 2), "Код GS1 Data Matrix: Табачный");
  EXPECT_EQ(MarkingTypeName(17485, 7), "Код GS1 Data Matrix");
  EXPECT_EQ(ItemCodeTypeText(ItemCodeTypes()[2]), "Код EAN-13, UPC-A (17677)");

  EXPECT_EQ(CheckItemLocalResultText(0),
            "  \"код маркировки не может быть проверен фискальным накопителем с использованием "
            "ключа проверки КП\"");
  EXPECT_EQ(CheckItemLocalResultText(1),
            "  \"код маркировки проверен фискальным накопителем с использованием ключа проверки "
            "КП\"\r\n  \"результат проверки КП КМ фискальным накопителем с использованием ключа "
            "проверки КП отрицательный\"");
  EXPECT_THAT(CheckItemLocalResultText(3), ::testing::EndsWith("положительный\""));
  const std::string Status = KMServerCheckingStatusText(0b10101);
  EXPECT_EQ(std::count(Status.begin(), Status.end(), '\n'), 4);
  EXPECT_THAT(Status, ::testing::StartsWith("  \"код маркировки проверен\"\r\n  \"результат "
                                            "проверки КП КМ отрицательный"));
  EXPECT_THAT(Status, ::testing::EndsWith("в автономном режиме\""));

  EXPECT_EQ(CheckItemLocalErrorText(9), "неизвестное значение");
  EXPECT_EQ(MarkingType2Text(255), "КМ не подлежит проверке");
  EXPECT_EQ(KMServerErrorCodeText(32), "");
  EXPECT_EQ(KMServerErrorReasonText(6), "неизвестное значение");
  EXPECT_EQ(MCCheckStatusText(2), "передан КМ в команде B1h");
  EXPECT_EQ(MCStorageSizeText(3), "более чем 90%");
}

TEST(MarkingTexts, MeasureUnitsCarryTheirLeadingCodes) {
  const auto Units = MeasureUnits();
  ASSERT_EQ(Units.size(), 24u);
  for (const TMeasureUnit& U : Units) EXPECT_EQ(LeadingCode(U.text), U.code) << U.text;
  EXPECT_EQ(LeadingCode("10.НДС 7/107"), 10);
  EXPECT_EQ(LeadingCode("отдел"), -1);
}

}  // namespace
