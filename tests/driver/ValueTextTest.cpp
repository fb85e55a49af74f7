// Values read from text as a script gives them: each type's forms, the texts
// it refuses, and the way back from what ValueToText writes.
#include <gtest/gtest.h>

#include "driver/ValueType.h"

namespace {

// One row of the table: the type to read as, the text a script would give, and the value that
// should come out.
struct TCase {
  TValueType Type;
  const char* Text;
  QVariant Expected;  // invalid: refused
};

TEST(ValueFromText, EachTypeReadsItsFormsAndRefusesTheRest) {
  // A default QVariant is invalid; a row holding it expects ValueFromText to give no value at all.
  const QVariant No;
  // Money "12.34" equals FromUnits(123400), so one unit is a ten-thousandth. Padding spaces are
  // refused for Int but kept for Text, and Bytes wants whole pairs of hex digits.
  const TCase Cases[] = {
      {TValueType::Int, "42", 42},
      {TValueType::Int, "-7", -7},
      {TValueType::Int, "4.5", No},
      {TValueType::Int, " 4", No},
      {TValueType::Int, "3000000000", No},
      {TValueType::Int, "", No},
      {TValueType::Int64, "3000000000", QVariant::fromValue<qint64>(3000000000LL)},
      {TValueType::Bool, "true", true},
      {TValueType::Bool, "0", false},
      {TValueType::Bool, "yes", No},
      {TValueType::Text, " as it is ", QStringLiteral(" as it is ")},
      {TValueType::Money, "12.34", QVariant::fromValue(TMoney::FromUnits(123400))},
      {TValueType::Money, "12,34", No},
      {TValueType::Double, "0.5", 0.5},
      {TValueType::Double, "-3", -3.0},
      {TValueType::Double, "1,5", No},
      {TValueType::Double, "inf", No},
      {TValueType::Date, "2026-01-15", QDate(2026, 1, 15)},
      {TValueType::Date, "15.01.2026", QDate(2026, 1, 15)},
      {TValueType::Date, "2026-02-30", No},
      {TValueType::Time, "10:00", QTime(10, 0)},
      {TValueType::Time, "23:59:58", QTime(23, 59, 58)},
      {TValueType::Time, "25:00", No},
      {TValueType::DateTime, "2026-01-15 10:00:00", QDateTime(QDate(2026, 1, 15), QTime(10, 0))},
      {TValueType::Bytes, "01 A0 ff", QVariant::fromValue(QByteArray("\x01\xA0\xFF", 3))},
      {TValueType::Bytes, "01a", No},
      {TValueType::Bytes, "0G", No},
  };
  for (const TCase& C : Cases) {
    // The trace names the type and the text, so a failing row can be told apart from the others.
    SCOPED_TRACE(std::string(ValueTypeName(C.Type)) + " " + C.Text);
    const auto Got = ValueFromText(C.Type, QString::fromUtf8(C.Text));
    if (!C.Expected.isValid()) {
      EXPECT_FALSE(Got.has_value());
    } else {
      ASSERT_TRUE(Got.has_value());
      EXPECT_EQ(*Got, C.Expected);
      // The type is compared as well as the value, so Int64 "3000000000" must come back as qint64
      // and not as another number type that compares equal.
      EXPECT_EQ(Got->metaType(), C.Expected.metaType());
    }
  }
}

TEST(ValueFromText, ReadsBackWhatValueToTextWrites) {
  const std::pair<TValueType, QVariant> Values[] = {
      {TValueType::Int, -12},
      {TValueType::Bool, true},
      {TValueType::Money, QVariant::fromValue(TMoney::FromUnits(-5))},
      {TValueType::Double, 0.1},
      {TValueType::Date, QDate(2025, 12, 31)},
      {TValueType::Time, QTime(7, 8, 9, 10)},
      {TValueType::DateTime, QDateTime(QDate(2025, 12, 31), QTime(23, 0))},
      {TValueType::Bytes, QVariant::fromValue(QByteArray("\x00\x8F", 2))},
  };
  for (const auto& [Type, Value] : Values) {
    SCOPED_TRACE(ValueToText(Value).toStdString());
    // The text written by ValueToText, read back as the same type, must equal the value, including
    // a time with milliseconds (07:08:09.010) and bytes that hold a zero byte.
    const auto Back = ValueFromText(Type, ValueToText(Value));
    ASSERT_TRUE(Back.has_value());
    EXPECT_EQ(*Back, Value);
  }
}

}  // namespace
