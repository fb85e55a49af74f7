// The field rules of the registration pages and the captions of their bit sets.

#include "kestrel/pages/RegRules.h"

#include <gtest/gtest.h>

#include "kestrel/framework/KestrelError.h"

namespace {

// The cases show that a wrong length is reported ahead of a bad character: "1234567894 " has
// eleven characters and one of them is a space, yet the verdict is BadLength. IsValidINN is
// checked against the same table and must be true only where the verdict is Valid.
TEST(INNTest, CheckDigitsOfTenAndTwelveDigitNumbers) {
  struct TCase {
    const char* INN;
    TINNCheck Expected;
  };
  const TCase Cases[] = {
      {"1234567894", TINNCheck::Valid},
      {"7707083893", TINNCheck::Valid},
      {"1234567895", TINNCheck::BadCheckDigit},
      {"123456789047", TINNCheck::Valid},
      {"500100732259", TINNCheck::Valid},
      {"123456789057", TINNCheck::BadCheckDigit},  // 11th digit wrong
      {"123456789046", TINNCheck::BadCheckDigit},  // 12th digit wrong
      {"12345678904", TINNCheck::BadLength},
      {"123456789", TINNCheck::BadLength},
      {"", TINNCheck::BadLength},
      {"1234567894 ", TINNCheck::BadLength},
      {"12345678a4", TINNCheck::NotDigits},
      {"123456789O47", TINNCheck::NotDigits},
      {"123456789-", TINNCheck::NotDigits},
      {"１２３４５６７８９４", TINNCheck::NotDigits},  // full-width digits are not digits here
  };
  for (const TCase& C : Cases) {
    // The full-width line is nine bytes too long as UTF-8 (ten characters of three bytes each).
    // Converting it gives ten QChars, so that case passes the length check and reaches the digit
    // test.
    const QString INN = QString::fromUtf8(C.INN);
    // Streaming the literal names the failing case in the test output.
    EXPECT_EQ(CheckINN(INN), C.Expected) << C.INN;
    EXPECT_EQ(IsValidINN(INN), C.Expected == TINNCheck::Valid) << C.INN;
  }
}

// Each result has sixteen characters: the ten-character order number, then six characters. The
// false IsRNMCorrect cases below show that those six depend on both the INN and the serial.
TEST(RNMTest, OrderNumberAndCrcOfOrderInnAndSerial) {
  EXPECT_EQ(MakeRNM(QStringLiteral("0000000001"), QStringLiteral("1234567894"), QStringLiteral("1")),
            QStringLiteral("0000000001020223"));
  // The order number is the first ten characters, whatever follows them.
  EXPECT_EQ(MakeRNM(QStringLiteral("0000000001999999"), QStringLiteral("1234567894"),
                    QStringLiteral("1")),
            QStringLiteral("0000000001020223"));
  // A short order number is padded with zeros on the left.
  EXPECT_EQ(MakeRNM(QStringLiteral("1"), QStringLiteral("1234567894"), QStringLiteral("1")),
            QStringLiteral("0000000001020223"));
  // The RNM was made from serial "1", yet it is accepted with the serial written as twenty
  // characters. Leading zeros of the serial therefore do not change the check.
  EXPECT_TRUE(IsRNMCorrect(QStringLiteral("0000000001020223"), QStringLiteral("1234567894"),
                           QStringLiteral("00000000000000000001")));
  // A wrong last character, a different INN or a different serial each makes the check fail.
  EXPECT_FALSE(IsRNMCorrect(QStringLiteral("0000000001020224"), QStringLiteral("1234567894"),
                            QStringLiteral("1")));
  EXPECT_FALSE(IsRNMCorrect(QStringLiteral("0000000001020223"), QStringLiteral("7707083893"),
                            QStringLiteral("1")));
  EXPECT_FALSE(IsRNMCorrect(QStringLiteral("0000000001020223"), QStringLiteral("1234567894"),
                            QStringLiteral("2")));
  // The check value of CRC-16/CCITT-FALSE.
  EXPECT_EQ(Crc16CcittFalse(QStringLiteral("123456789")), 0x29B1);
}

// Only the first '@' is judged. It needs at least one character before it and one after it, and
// any later '@' is ordinary text. So "a@@" passes and "@a@b" fails.
TEST(EmailTest, FirstAtNeedsTextOnBothSides) {
  struct TCase {
    const char* Email;
    bool Valid;
  };
  const TCase Cases[] = {{"a@b", true},         {"kassa@shop.ru", true}, {"@shop.ru", false},
                         {"kassa@", false},     {"kassa.shop.ru", false}, {"", false},
                         {"a@@", true},         {"@a@b", false},          {"a@b@", true}};
  for (const TCase& C : Cases) EXPECT_EQ(IsValidEmail(QString::fromUtf8(C.Email)), C.Valid) << C.Email;
}

// RequireField returns the value without its outer blanks. A null string, spaces only or a tab all
// count as empty and throw EKestrelError, whose message quotes the caption passed in.
TEST(RequiredFieldTest, BlanksCountAsEmptyAndValuesComeTrimmed) {
  EXPECT_EQ(RequireField(QStringLiteral("  ООО Ромашка "), QStringLiteral("Имя")),
            QStringLiteral("ООО Ромашка"));
  for (const QString& Empty : {QString(), QStringLiteral("   "), QStringLiteral("\t")}) {
    try {
      RequireField(Empty, QStringLiteral("Имя оператора"));
      // This line runs only when RequireField returned instead of throwing. The loop then goes on
      // to the next empty value.
      ADD_FAILURE() << "no error for " << Empty.toStdString();
    } catch (const EKestrelError& E) {
      EXPECT_EQ(E.Message(), QStringLiteral("Введите значение \"Имя оператора\"!"));
    }
  }
}

// An input with at least three ';'-separated fields gives its third field. Any other input gives
// itself without outer blanks, so "a;b" comes back unchanged. IsValidSerial then takes one to
// twenty digits: twenty pass, twenty-one fail, and empty fails.
TEST(SerialInputTest, ScannedLabelsGiveTheirThirdFieldThenDigitsOnly) {
  struct TCase {
    const char* Input;
    const char* Serial;
    bool Valid;
  };
  const TCase Cases[] = {
      {"0012345678", "0012345678", true},
      // A scanned label is longer than the serial field; its third field counts.
      {"KKT;MODEL-0042;00106700001234;2026-12-13;ABCDEFGHIJKLMNOP", "00106700001234", true},
      {"a;b;12345678901234567890", "12345678901234567890", true},
      {"a;b;123456789012345678901", "123456789012345678901", false},
      {"a;b", "a;b", false},
      {"12AB34", "12AB34", false},
      {"", "", false},
      {" 42 ", "42", true},
  };
  for (const TCase& C : Cases) {
    const QString Serial = SerialFromInput(QString::fromUtf8(C.Input));
    EXPECT_EQ(Serial, QString::fromUtf8(C.Serial)) << C.Input;
    EXPECT_EQ(IsValidSerial(Serial), C.Valid) << C.Input;
  }
  // A serial made only of zeros counts as not entered, the same as an empty one. A single non-zero
  // digit is enough to count as entered.
  EXPECT_FALSE(IsSerialEntered(QStringLiteral("0000000000")));
  EXPECT_FALSE(IsSerialEntered(QString()));
  EXPECT_TRUE(IsSerialEntered(QStringLiteral("0000000010")));
}

// The whole 32-bit unsigned range is accepted, up to 4294967295. Input is refused when it is
// empty, blank, one past the top (4294967296), carries a sign of either kind, uses an exponent or
// has a trailing letter.
TEST(ReasonCodesTest, ParsedUnsignedUpToBit31) {
  EXPECT_EQ(ParseReasonCodes(QStringLiteral("0")), 0u);
  EXPECT_EQ(ParseReasonCodes(QStringLiteral("2147483648")), 0x80000000u);
  EXPECT_EQ(ParseReasonCodes(QStringLiteral("4294967295")), 0xFFFFFFFFu);
  for (const char* Bad : {"", " ", "4294967296", "99999999999999999999", "-1", "+1", "1e3", "12a"})
    EXPECT_FALSE(ParseReasonCodes(QString::fromUtf8(Bad)).has_value()) << Bad;
}

// ReasonName takes a bit index, not the reason's number. Bit 22 has no caption here and gives an
// empty string.
TEST(BitCaptionsTest, ReasonNamesAreTheDialogCaptionsWithoutNumbers) {
  EXPECT_EQ(ReasonName(0), QStringLiteral("Замена фискального накопителя"));
  EXPECT_EQ(ReasonName(21), QStringLiteral("Изменение версии ФФД"));
  EXPECT_EQ(ReasonName(31), QStringLiteral("Иные причины"));
  EXPECT_EQ(ReasonName(22), QString());
  // Every caption is numbered by its bit: reason r is bit r - 1.
  for (const TBitCaption& B : ReasonBoxes())
    EXPECT_TRUE(QString::fromUtf8(B.Caption).startsWith(QString::number(B.Bit + 1) + QStringLiteral(". ")))
        << B.Caption;
}

// Masking 0xFF shows which bits each FFD keeps. With FFD 2, 0x3F keeps work-mode bits 0–5, 0x0F
// keeps extended bits 0–3, and 0x7F keeps agent bits 0–6. With FFD 4 all work-mode bits are kept
// and every agent bit is cleared. The box-enabled functions must agree with the masks bit by bit.
TEST(BitMaskTest, BoxesOfTheOtherFfdAreNeverStored) {
  struct TCase {
    int FFD;
    std::uint8_t WorkMode, WorkModeEx, Agent;
  };
  const TCase Cases[] = {{2, 0x3F, 0x0F, 0x7F}, {4, 0xFF, 0xFF, 0x00}};
  for (const TCase& C : Cases) {
    EXPECT_EQ(MaskWorkMode(0xFF, C.FFD), C.WorkMode) << C.FFD;
    EXPECT_EQ(MaskWorkModeEx(0xFF, C.FFD), C.WorkModeEx) << C.FFD;
    EXPECT_EQ(MaskAgent(0xFF, C.FFD), C.Agent) << C.FFD;
    for (int Bit = 0; Bit < 8; ++Bit) {
      // The shifted bit is 0 or 1 and is compared with the bool. For example, with FFD 2 and bit
      // 6, 0x3F >> 6 is 0, so the box must be disabled.
      EXPECT_EQ(WorkModeBoxEnabled(Bit, C.FFD), (C.WorkMode >> Bit) & 1) << C.FFD << " " << Bit;
      EXPECT_EQ(WorkModeExBoxEnabled(Bit, C.FFD), (C.WorkModeEx >> Bit) & 1) << C.FFD << " " << Bit;
    }
    // There is one agent box, and it is enabled whenever the FFD keeps any agent bit.
    EXPECT_EQ(AgentBoxEnabled(C.FFD), C.Agent != 0);
  }
  // The tax-system mask does not depend on the FFD. 0x37 keeps bits 0, 1, 2, 4 and 5 and clears
  // bits 3, 6 and 7.
  EXPECT_EQ(MaskTaxSystem(0xFF), 0x37);
}

}  // namespace
