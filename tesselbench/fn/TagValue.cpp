/*
 * Checks the text of the tag page's value fields against the picked tag type and turns it into the
 * properties for the driver; a failed check throws EUserError naming the field. TagProperties
 * finds the type's entry in kItems and, by its field kind, calls the matching parser below.
 */
#include "tesselbench/fn/TagValue.h"

#include <QRegularExpression>
#include <cmath>
#include <limits>

#include "common/text/Intl.h"
#include "tesselbench/shell/TextValues.h"

namespace {

// The item texts as the list shows them, with their stray quotes.
constexpr TTagTypeItem kItems[] = {
    {N_("0. Тип Byte"), 0, TTagField::Int},
    {N_("1. Тип Uint16"), 1, TTagField::Int},
    {N_("2. Тип UInt32"), 2, TTagField::Int},
    {N_("3. Тип VLN"), 3, TTagField::Bin},
    {N_("11. Тип FVLN"), 11, TTagField::Fvln},
    {N_("5. Тип \"битовое поле\""), 5, TTagField::Bin},
    {N_("6. Тип UnixTime\""), 6, TTagField::DateTime},
    {N_("7. Тип \"строка\"\""), 7, TTagField::Str},
    {N_("8. Тип STLV"), 8, TTagField::None},
    {N_("9. Тип ByteArray"), 9, TTagField::None},
};

[[noreturn]] void Refuse(const char* Field) {
  throw EUserError(QString::fromUtf8(_("Некорректное значение в поле \"%1\""))
                       .arg(QString::fromUtf8(_(Field))));
}

// Decimal digits only, no sign, no blanks inside.
std::optional<quint64> Unsigned(const QString& Text) {
  const QString T = Text.trimmed();
  // Twenty digits is the most a 64-bit value can have; longer text is refused without parsing, and
  // 20-digit text above the maximum fails toULongLong.
  if (T.isEmpty() || T.size() > 20) return std::nullopt;
  for (QChar C : T)
    if (C < QLatin1Char('0') || C > QLatin1Char('9')) return std::nullopt;
  bool Ok = false;
  const quint64 V = T.toULongLong(&Ok);
  if (!Ok) return std::nullopt;
  return V;
}

constexpr const char* kIntField = N_("Значение тега INT:");
constexpr const char* kBinField = N_("Значение тега BIN:");
constexpr const char* kFvlnField = N_("Значение тега FVLN:");
constexpr const char* kLengthField = N_("Длина значеня тега, байт:");

}  // namespace

std::span<const TTagTypeItem> TagTypeItems() {
  return kItems;
}

const TTagTypeItem* TagTypeItem(int Code) {
  for (const TTagTypeItem& I : kItems)
    if (I.Code == Code) return &I;
  return nullptr;
}

int TagIntValue(const QString& Text, int TypeCode) {
  const auto V = Unsigned(Text);
  // Any code but 0 and 1 gets the 32-bit limit.
  const quint64 Max = TypeCode == 0 ? 0xFF : TypeCode == 1 ? 0xFFFF : 0xFFFFFFFFull;
  if (!V || *V > Max) Refuse(kIntField);
  // 4294967295 for type 2 returns -1, the same 32-bit pattern.
  return static_cast<int>(static_cast<quint32>(*V));
}

int TagValueLength(const QString& Text) {
  const auto V = Unsigned(Text);
  if (!V || *V < 1 || *V > 8) Refuse(kLengthField);
  return static_cast<int>(*V);
}

QByteArray TagBinValue(const QString& Text, int Length) {
  const auto V = Unsigned(Text);
  if (!V || Length < 1 || Length > 8) Refuse(kBinField);
  // Length 8 skips the check, as every 64-bit value fits and a shift by 64 bits would be
  // undefined; 256 in one byte is refused.
  if (Length < 8 && (*V >> (8 * Length)) != 0) Refuse(kBinField);
  QByteArray Out;
  for (int I = 0; I < Length; ++I) Out.append(static_cast<char>((*V >> (8 * I)) & 0xFF));
  return Out;
}

double TagFvlnValue(const QString& Text) {
  // Up to 12 integer digits and 6 decimals; no sign or exponent.
  static const QRegularExpression Form(QStringLiteral("^[0-9]{1,12}([.,][0-9]{1,6})?$"));
  const QString T = Text.trimmed();
  if (!Form.match(T).hasMatch()) Refuse(kFvlnField);
  QString Point = T;
  Point.replace(QLatin1Char(','), QLatin1Char('.'));
  bool Ok = false;
  const double V = Point.toDouble(&Ok);  // QString reads the C form whatever the locale
  if (!Ok || !std::isfinite(V)) Refuse(kFvlnField);
  return V;
}

int FvlnSize(double Value) {
  // The driver keeps at most six decimals and drops trailing zeros.
  auto Digits = static_cast<quint64>(std::llround(Value * 1e6));
  while (Digits != 0 && Digits % 10 == 0) Digits /= 10;
  // 1.5 gives 1500000, stripped to 15: one byte, so 2 in all; 300 takes two bytes, 3 in all. Zero
  // still takes one byte.
  int Bytes = 1;
  while (Digits >>= 8) ++Bytes;
  return 1 + Bytes;
}

TTagProperties TagProperties(const TTagInput& Input) {
  const TTagTypeItem* Item = TagTypeItem(Input.TypeCode);
  TTagProperties Out;
  // An unknown type code yields all properties empty, without an error.
  if (!Item) return Out;
  switch (Item->Field) {
    case TTagField::Int:
      Out.Int = TagIntValue(Input.IntText, Input.TypeCode);
      break;
    case TTagField::Str:
      Out.Str = Input.StrText;
      break;
    // The number is checked before the length, so a bad number is reported even when the length is
    // bad too; the Bin case reads the length first.
    case TTagField::Fvln: {
      const double V = TagFvlnValue(Input.FvlnText);
      const int Length = TagValueLength(Input.LengthText);
      if (V > 1e12 || FvlnSize(V) > Length) Refuse(kFvlnField);
      Out.Fvln = V;
      Out.Length = Length;
      break;
    }
    case TTagField::Bin: {
      const int Length = TagValueLength(Input.LengthText);
      Out.Bin = TagBinValue(Input.BinText, Length);
      Out.Length = Length;
      break;
    }
    case TTagField::DateTime:
      // Milliseconds of the time are dropped.
      Out.DateTime = QDateTime(Input.Date, QTime(Input.Time.hour(), Input.Time.minute(),
                                                 Input.Time.second()));
      break;
    case TTagField::None:
      break;
  }
  return Out;
}
