/*
 * Converts between command field values and the device's byte blocks. A command definition lists
 * its request and answer fields. TFieldValues holds one QVariant per field, and ToFieldValue
 * checks and normalises every value stored in it. Encoding and decoding walk the definitions in
 * order, with numbers little-endian: a field with a size uses that many bytes, and a size-0 field
 * takes the rest. A block starts with a one-byte code, or 0xFF plus a second byte. Requests may
 * add a 4-byte password, and answers add an error byte. The binding functions convert fields from
 * and to driver properties.
 */
#include "tessel/Codec.h"

#include <QDateTime>
#include <QStringList>
#include <cmath>
#include <limits>

#include "common/text/CodePage.h"
#include "common/text/Hex.h"
#include "driver/ValueType.h"

namespace tessel {

namespace {

using W = TWireType;

// Fail never returns, which lets callers use it where a value is expected.
[[noreturn]] void Fail(ECodecError::TKind Kind, const std::string& Message) {
  throw ECodecError(Kind, Message);
}

// The device's code page is Windows-1251, which leaves byte 0x98 without a
// character; a text carries that byte as U+0098, so that a page printing
// every code of the device (the font test) reaches it with each byte
// itself. Control codes below 0x20 and 0x7F pass as they are.
constexpr char16_t kUndefinedChar = 0x0098;
constexpr char kUndefinedByte = '\x98';

// The text is split on U+0098, so that character never reaches the converter, and each split point
// becomes the byte 0x98. For example, "A" + U+0098 + "B" gives the converted "A", the byte 0x98,
// then the converted "B".
std::string DeviceTextBytes(const QString& Text) {
  std::string Bytes;
  const QStringList Parts = Text.split(QChar(kUndefinedChar));
  for (qsizetype I = 0; I < Parts.size(); ++I) {
    if (I > 0) Bytes.push_back(kUndefinedByte);
    Bytes += varkon::Utf8ToCp1251(Parts[I].toStdString());
  }
  return Bytes;
}

// This is the inverse of DeviceTextBytes. When no 0x98 remains, At is npos and substr takes
// everything to the end, so the last piece is converted before returning.
QString DeviceTextOf(std::string_view Bytes) {
  QString Text;
  for (std::size_t From = 0;;) {
    const std::size_t At = Bytes.find(kUndefinedByte, From);
    Text += QString::fromStdString(varkon::Cp1251ToUtf8(Bytes.substr(From, At - From)));
    if (At == std::string_view::npos) return Text;
    Text += QChar(kUndefinedChar);
    From = At + 1;
  }
}

std::string FieldLabel(const TFieldDef& Field) {
  // Error messages name a field by its name alone.
  return Field.Name;
}

// Only integral types pass. Bool is handled before this check, and doubles and strings are
// rejected.
bool IsIntegerVariant(const QVariant& Value) {
  switch (Value.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
      return true;
    default:
      return false;
  }
}

// This gives the largest unsigned value of Size bytes: Size 2 gives 65535, Size 0 gives 0, and 8
// or more gives all ones. This avoids a 64-bit shift, which C++ leaves undefined.
std::uint64_t MaxOf(int Size) {
  return Size >= 8 ? std::numeric_limits<std::uint64_t>::max()
                   : (std::uint64_t{1} << (8 * Size)) - 1;
}

// A valid amount lies from -2^39 to 2^39-1 kopecks.
constexpr std::int64_t kMoneyLimit = std::int64_t{1} << 39;  // signed 5 bytes
// A scaled quantity must stay below 2^40, so quantities up to about 1099511.627775 fit.
constexpr std::int64_t kQuantityLimit = std::int64_t{1} << 40;
constexpr double kQuantityScale = 1000000.0;

// The value converted to the field's value type, or ECodecError.
QVariant ToFieldValue(const TFieldDef& Field, const QVariant& Value) {
  // Bad throws every time. Its QVariant return type only lets each case write "return Bad(...)".
  const auto Bad = [&](const char* Why) -> QVariant {
    Fail(ECodecError::TKind::BadValue, FieldLabel(Field) + ": " + Why);
  };
  switch (Field.Type) {
    case W::UInt:
    case W::Bits: {
      if (Value.metaType().id() == QMetaType::Bool) {
        // A bool becomes 1 or 0.
        return QVariant::fromValue<quint64>(Value.toBool() ? 1 : 0);
      }
      if (!IsIntegerVariant(Value)) return Bad("not an integer");
      std::uint64_t V = 0;
      // Unsigned types are read unsigned, so values above the int64 maximum survive. Signed types
      // are read as int64 and rejected when negative.
      if (Value.metaType().id() == QMetaType::ULongLong ||
          Value.metaType().id() == QMetaType::ULong || Value.metaType().id() == QMetaType::UInt) {
        V = Value.toULongLong();
      } else {
        const qint64 S = Value.toLongLong();
        if (S < 0) return Bad("negative");
        V = static_cast<std::uint64_t>(S);
      }
      // Bits always holds one byte, so its maximum is 255. A UInt of size 2 rejects 65536.
      if (V > MaxOf(Field.Type == W::Bits ? 1 : Field.Size)) return Bad("out of range");
      return QVariant::fromValue<quint64>(V);
    }
    case W::Money: {
      // Money is only converted here. Its range is checked when it is encoded.
      const auto M = ConvertValue(TValueType::Money, Value);
      if (!M) return Bad("not money");
      return *M;
    }
    case W::Quantity: {
      const auto D = ConvertValue(TValueType::Double, Value);
      if (!D) return Bad("not a number");
      const double Q = D->toDouble();
      // A quantity must be finite and non-negative, and scale below the limit. For example, 1.5
      // becomes 1500000 and passes.
      if (!std::isfinite(Q) || Q < 0 || std::llround(Q * kQuantityScale) >= kQuantityLimit) {
        return Bad("out of range");
      }
      return *D;
    }
    case W::Text: {
      if (Value.metaType().id() != QMetaType::QString) return Bad("not a text");
      return Value;
    }
    case W::Bytes: {
      if (Value.metaType().id() != QMetaType::QByteArray) return Bad("not bytes");
      // Size 0 means any length is accepted.
      if (Field.Size > 0 && Value.toByteArray().size() > Field.Size) return Bad("too long");
      return Value;
    }
    case W::Date: {
      if (Value.metaType().id() != QMetaType::QDate) return Bad("not a date");
      const QDate D = Value.toDate();
      // A null date is allowed and later encoded as three zero bytes. A valid date needs a year
      // from 2000 to 2099, because the year is stored as one byte offset from 2000.
      if (D.isValid() && (D.year() < 2000 || D.year() > 2099)) return Bad("year out of range");
      return Value;
    }
    case W::Time: {
      if (Value.metaType().id() != QMetaType::QTime) return Bad("not a time");
      return Value;
    }
  }
  // This is reached only for a Type outside the enum.
  return Bad("unknown wire type");
}

// The lowest byte goes first, and bits above Size bytes are dropped. For example, 0x1234 at size 2
// gives 34 12.
void PutUInt(std::string& Out, std::uint64_t V, int Size) {
  for (int I = 0; I < Size; ++I) {
    Out.push_back(static_cast<char>(V & 0xFF));
    V >>= 8;
  }
}

// This is the inverse of PutUInt, starting from In[Size-1]. In must hold at least Size bytes.
std::uint64_t GetUInt(std::string_view In, int Size) {
  std::uint64_t V = 0;
  for (int I = Size - 1; I >= 0; --I) V = (V << 8) | static_cast<unsigned char>(In[I]);
  return V;
}

void EncodeField(std::string& Out, const TFieldDef& Field, const QVariant& Value) {
  switch (Field.Type) {
    case W::UInt:
    case W::Bits:
      PutUInt(Out, Value.toULongLong(), Field.Type == W::Bits ? 1 : Field.Size);
      return;
    case W::Money: {
      const std::int64_t Units = Value.value<TMoney>().Units();
      // To kopecks, halves away from zero.
      const std::int64_t Kopecks = Units >= 0 ? (Units + 50) / 100 : -((-Units + 50) / 100);
      // The range is checked only here, when encoding, not when the value is set.
      if (Kopecks >= kMoneyLimit || Kopecks < -kMoneyLimit) {
        Fail(ECodecError::TKind::BadValue, Field.Name + ": out of range");
      }
      // A negative amount keeps its two's-complement low five bytes, so -1 is written as FF FF FF
      // FF FF.
      PutUInt(Out, static_cast<std::uint64_t>(Kopecks), 5);
      return;
    }
    case W::Quantity:
      // The value was range-checked when it was set. It is rounded to the nearest unit, so 2.5
      // gives 2500000.
      PutUInt(Out, static_cast<std::uint64_t>(std::llround(Value.toDouble() * kQuantityScale)), 5);
      return;
    case W::Text: {
      std::string Bytes = DeviceTextBytes(Value.toString());
      if (Field.Size > 0) {
        // A shorter text is padded with zero bytes. With size 0 the whole text is written with no
        // terminator.
        Bytes.resize(Field.Size, '\0');  // a longer text is cut at the field's length
      }
      Out += Bytes;
      return;
    }
    case W::Bytes: {
      const QByteArray B = Value.toByteArray();
      Out.append(B.constData(), B.size());
      // The "too long" check in ToFieldValue keeps this padding count from going negative.
      if (Field.Size > 0) Out.append(Field.Size - B.size(), '\0');
      return;
    }
    case W::Date: {
      const QDate D = Value.toDate();
      if (!D.isValid()) {
        // A null date is written as three zero bytes, which DecodeField maps back to a null date.
        Out.append(3, '\0');
      } else {
        Out.push_back(static_cast<char>(D.day()));
        Out.push_back(static_cast<char>(D.month()));
        // The bytes are day, month, then the year minus 2000.
        Out.push_back(static_cast<char>(D.year() - 2000));
      }
      return;
    }
    case W::Time: {
      const QTime T = Value.toTime();
      // An invalid time is written as 00:00:00.
      Out.push_back(static_cast<char>(T.isValid() ? T.hour() : 0));
      Out.push_back(static_cast<char>(T.isValid() ? T.minute() : 0));
      Out.push_back(static_cast<char>(T.isValid() ? T.second() : 0));
      return;
    }
  }
}

QVariant DecodeField(const TFieldDef& Field, std::string_view In) {
  switch (Field.Type) {
    case W::UInt:
    case W::Bits:
      // The whole slice is read, and DecodeFields makes it exactly the field's size.
      return QVariant::fromValue<quint64>(GetUInt(In, static_cast<int>(In.size())));
    case W::Money: {
      std::uint64_t Raw = GetUInt(In, 5);
      std::int64_t Kopecks = static_cast<std::int64_t>(Raw);
      // This sign-extends the 40-bit value: raw FF FF FF FF FF has bit 39 set, and subtracting
      // 2^40 gives -1 kopeck.
      if (Raw & (std::uint64_t{1} << 39)) Kopecks -= std::int64_t{1} << 40;
      return QVariant::fromValue(TMoney::FromUnits(Kopecks * 100));
    }
    case W::Quantity:
      // A raw 1500000 gives 1.5.
      return QVariant::fromValue(static_cast<double>(GetUInt(In, 5)) / kQuantityScale);
    case W::Text: {
      std::string_view T = In;
      // A fixed-size text ends at its first zero byte. A size-0 text keeps every byte.
      if (Field.Size > 0) {
        const auto End = T.find('\0');
        if (End != std::string_view::npos) T = T.substr(0, End);
      }
      return QVariant::fromValue(DeviceTextOf(T));
    }
    case W::Bytes:
      return QVariant::fromValue(QByteArray(In.data(), static_cast<qsizetype>(In.size())));
    case W::Date: {
      const int D = static_cast<unsigned char>(In[0]), M = static_cast<unsigned char>(In[1]),
                Y = static_cast<unsigned char>(In[2]);
      // Three zero bytes mean a null date, mirroring the encoder.
      if (D == 0 && M == 0 && Y == 0) return QVariant::fromValue(QDate());
      const QDate Date(2000 + Y, M, D);
      // A date that does not exist, or a year byte above 99, is rejected.
      if (!Date.isValid() || Y > 99) Fail(ECodecError::TKind::BadValue, Field.Name + ": bad date");
      return QVariant::fromValue(Date);
    }
    case W::Time: {
      const QTime Time(static_cast<unsigned char>(In[0]), static_cast<unsigned char>(In[1]),
                       static_cast<unsigned char>(In[2]));
      // Hour, minute and second outside QTime's ranges are rejected, while 00:00:00 is valid.
      if (!Time.isValid()) Fail(ECodecError::TKind::BadValue, Field.Name + ": bad time");
      return QVariant::fromValue(Time);
    }
  }
  // This is reached only for a Type outside the enum.
  return {};
}

// Values are written in definition order, one per definition, with nothing between them.
std::string EncodeFields(std::span<const TFieldDef> Defs, const TFieldValues& Fields) {
  std::string Out;
  for (std::size_t I = 0; I < Defs.size(); ++I)
    EncodeField(Out, Defs[I], Fields.At(static_cast<int>(I)));
  return Out;
}

TFieldValues DecodeFields(std::span<const TFieldDef> Defs, std::string_view In,
                          const std::string& Command) {
  // The output starts with each field's zero value.
  TFieldValues Out(Defs);
  std::size_t Pos = 0;
  for (std::size_t I = 0; I < Defs.size(); ++I) {
    const TFieldDef& D = Defs[I];
    const std::size_t Length =
        D.Size > 0 ? static_cast<std::size_t>(D.Size) : In.size() - std::min(Pos, In.size());
    if (Pos + Length > In.size()) {
      Fail(ECodecError::TKind::BadLength, Command + ": block too short at " + D.Name);
    }
    // SetAt also runs ToFieldValue, so decoded values face the same checks as values the caller
    // sets.
    Out.SetAt(static_cast<int>(I), DecodeField(D, In.substr(Pos, Length)));
    Pos += Length;
  }
  // Bytes left after the last field make the block too long.
  if (Pos != In.size()) Fail(ECodecError::TKind::BadLength, Command + ": block too long");
  return Out;
}

void CheckLength(const std::string& Block, const TCommandDef& Command) {
  // The block is checked only once it is fully built.
  if (Block.size() > static_cast<std::size_t>(kMaxBlockLength)) {
    Fail(ECodecError::TKind::TooLong, Command.Name + ": block longer than 255 bytes");
  }
}

}  // namespace

// ---- TFieldValues ----------------------------------------------------------

TFieldValues::TFieldValues(std::span<const TFieldDef> Fields) : FFields(Fields) {
  FValues.reserve(Fields.size());
  // Each field starts at its zero value, so every index is filled before SetAt is used.
  for (const TFieldDef& F : Fields) FValues.push_back(ZeroValue(F.Type));
}

int TFieldValues::IndexOf(std::string_view Name) const {
  // This is a linear search where the first match wins, giving -1 when the name is absent.
  for (std::size_t I = 0; I < FFields.size(); ++I) {
    if (FFields[I].Name == Name) return static_cast<int>(I);
  }
  return -1;
}

int TFieldValues::Require(std::string_view Name) const {
  const int I = IndexOf(Name);
  // A missing name is a programming error, so it throws invalid_argument rather than ECodecError.
  if (I < 0) throw std::invalid_argument("no field " + std::string(Name));
  return I;
}

const QVariant& TFieldValues::Get(std::string_view Name) const {
  return FValues[Require(Name)];
}

void TFieldValues::Set(std::string_view Name, const QVariant& Value) {
  SetAt(Require(Name), Value);
}

void TFieldValues::SetAt(int Index, const QVariant& Value) {
  // Index is not checked here. Callers pass Require's result or a definition index.
  FValues[Index] = ToFieldValue(FFields[Index], Value);
}

std::uint64_t TFieldValues::UInt(std::string_view Name) const {
  // The typed getters convert the stored value, and the name must exist.
  return Get(Name).toULongLong();
}
TMoney TFieldValues::Money(std::string_view Name) const {
  return Get(Name).value<TMoney>();
}
double TFieldValues::Quantity(std::string_view Name) const {
  return Get(Name).toDouble();
}
QString TFieldValues::Text(std::string_view Name) const {
  return Get(Name).toString();
}
QByteArray TFieldValues::Bytes(std::string_view Name) const {
  return Get(Name).toByteArray();
}
QDate TFieldValues::Date(std::string_view Name) const {
  return Get(Name).toDate();
}
QTime TFieldValues::Time(std::string_view Name) const {
  return Get(Name).toTime();
}

// ---- Blocks ----------------------------------------------------------------

QString HexText(std::string_view Bytes) {
  return QString::fromStdString(varkon::HexSpaced(Bytes));
}

QVariant ZeroValue(TWireType Type) {
  switch (Type) {
    case W::UInt:
    case W::Bits:
      return QVariant::fromValue<quint64>(0);
    case W::Money:
      return QVariant::fromValue(TMoney());
    case W::Quantity:
      return QVariant::fromValue(0.0);
    case W::Text:
      return QVariant::fromValue(QString());
    case W::Bytes:
      return QVariant::fromValue(QByteArray());
    case W::Date:
      return QVariant::fromValue(QDate());
    case W::Time:
      // A zero time is a valid 00:00, which encodes to the same zero bytes as a null date.
      return QVariant::fromValue(QTime(0, 0));
  }
  return {};
}

std::uint16_t BlockCode(std::string_view Block) {
  if (Block.empty()) Fail(ECodecError::TKind::BadLength, "empty block");
  const auto First = static_cast<unsigned char>(Block[0]);
  // A first byte below 0xFF is the whole code. 0xFF prefixes a second byte, so FF 4A gives 0xFF4A.
  // Callers skip two bytes whenever the code is above 0xFF.
  if (First != 0xFF) return First;
  if (Block.size() < 2) Fail(ECodecError::TKind::BadLength, "two-byte code cut short");
  return static_cast<std::uint16_t>(0xFF00 | static_cast<unsigned char>(Block[1]));
}

std::string EncodeRequest(const TCommandDef& Command, std::uint32_t Password,
                          const TFieldValues& Fields) {
  std::string Out = CodeBytes(Command.Code);
  // The password goes right after the code, as four little-endian bytes.
  if (Command.HasPassword) PutUInt(Out, Password, 4);
  Out += EncodeFields(Command.Request, Fields);
  CheckLength(Out, Command);
  return Out;
}

TRequest DecodeRequest(std::string_view Block) {
  const std::uint16_t Code = BlockCode(Block);
  const TCommandDef* Command = FindCommand(Code);
  // A code with no definition fails as UnknownCommand.
  if (!Command) Fail(ECodecError::TKind::UnknownCommand, "unknown command " + CodeText(Code));
  std::string_view Rest = Block.substr(Code > 0xFF ? 2 : 1);
  TRequest Out;
  Out.Command = Command;
  if (Command->HasPassword) {
    if (Rest.size() < 4) Fail(ECodecError::TKind::BadLength, Command->Name + ": no password");
    // The password is read as the same four little-endian bytes the encoder writes.
    Out.Password = static_cast<std::uint32_t>(GetUInt(Rest, 4));
    Rest.remove_prefix(4);
  }
  Out.Fields = DecodeFields(Command->Request, Rest, Command->Name);
  return Out;
}

std::string ErrorAnswer(std::uint16_t Code, int Error) {
  std::string Out = CodeBytes(Code);
  // Only the low byte of Error is kept, so 0x1A3 is written as 0xA3.
  Out.push_back(static_cast<char>(Error & 0xFF));
  return Out;
}

std::string EncodeAnswer(const TCommandDef& Command, int Error, const TFieldValues& Fields) {
  std::string Out = ErrorAnswer(Command.Code, Error);
  // Fields follow only on success. An error answer is just the code and the error byte.
  if (Error == 0) Out += EncodeFields(Command.Answer, Fields);
  CheckLength(Out, Command);
  return Out;
}

TAnswer DecodeAnswer(const TCommandDef& Command, std::string_view Block) {
  const std::uint16_t Code = BlockCode(Block);
  // A mismatched code is reported with the BadLength kind.
  if (Code != Command.Code) {
    Fail(ECodecError::TKind::BadLength,
         Command.Name + ": answer to another command " + CodeText(Code));
  }
  std::string_view Rest = Block.substr(Code > 0xFF ? 2 : 1);
  if (Rest.empty()) Fail(ECodecError::TKind::BadLength, Command.Name + ": no error byte");
  TAnswer Out;
  Out.Command = &Command;
  Out.Error = static_cast<unsigned char>(Rest[0]);
  Rest.remove_prefix(1);
  if (Out.Error != 0) {
    // An error answer gets zero-valued fields, and any bytes after the error byte are ignored.
    Out.Fields = TFieldValues(Command.Answer);
  } else {
    Out.Fields = DecodeFields(Command.Answer, Rest, Command.Name);
  }
  return Out;
}

// ---- Bindings --------------------------------------------------------------

namespace {

[[noreturn]] void BadBinding(const TFieldDef& Field, TPropertyId Id) {
  // A definition that binds incompatible types is a programming error, so this throws logic_error.
  throw std::logic_error("field " + Field.Name + " cannot bind to " + PropertyName(Id));
}

QVariant FromProperty(const TFieldDef& Field, TPropertyId Id, const QVariant& Value) {
  const TValueType Type = PropertyType(Id);
  switch (Field.Type) {
    case W::UInt:
      switch (Type) {
        case TValueType::Int:
          // A negative 32-bit property stands for its unsigned value.
          if (Value.toInt() < 0 && Field.Size >= 4) {
            return QVariant::fromValue<quint64>(static_cast<quint32>(Value.toInt()));
          }
          return Value;
        case TValueType::Int64:
        case TValueType::Bool:
          return Value;
        case TValueType::Variant:
          // A bool stays bool and becomes 1 or 0. Anything else is read as int64.
          return Value.metaType().id() == QMetaType::Bool ? Value
                                                          : QVariant::fromValue(Value.toLongLong());
        case TValueType::Double:
          // The double is rounded to the nearest integer.
          return QVariant::fromValue(static_cast<qint64>(std::llround(Value.toDouble())));
        case TValueType::Text: {
          const QString T = Value.toString().trimmed();
          // Blank text counts as 0.
          if (T.isEmpty()) return QVariant::fromValue<quint64>(0);
          bool Ok = false;
          const quint64 V = T.toULongLong(&Ok);
          if (!Ok) Fail(ECodecError::TKind::BadValue, Field.Name + ": not a number");
          return QVariant::fromValue(V);
        }
        default:
          break;
      }
      break;
    case W::Money:
      if (Type == TValueType::Money) return Value;
      break;
    case W::Quantity:
      if (Type == TValueType::Double) return Value;
      break;
    case W::Text:
      if (Type == TValueType::Text) return Value;
      break;
    case W::Bytes:
      if (Type == TValueType::Bytes) return Value;
      if (Type == TValueType::Text) {
        QString T = Value.toString();
        // Spaces are removed first, so "0A 1B" gives two bytes. An odd digit count is rejected.
        T.remove(QChar(' '));
        const auto B = varkon::HexDecodePairs(T.toStdString());
        if (!B || T.size() % 2 != 0) Fail(ECodecError::TKind::BadValue, Field.Name + ": not hex");
        return QVariant::fromValue(QByteArray(B->data(), static_cast<qsizetype>(B->size())));
      }
      break;
    case W::Date:
      if (Type == TValueType::Date) return Value;
      // The time part of a date-time is dropped.
      if (Type == TValueType::DateTime) return QVariant::fromValue(Value.toDateTime().date());
      break;
    case W::Time:
      if (Type == TValueType::Time) return Value;
      break;
    case W::Bits:
      // A Bits field cannot bind to a single property here. ReadBindings and WriteBindings handle
      // it bit by bit.
      break;
  }
  // Every field and property pair not returned above ends here.
  BadBinding(Field, Id);
}

QVariant ToProperty(const TFieldDef& Field, TPropertyId Id, const QVariant& Value) {
  const TValueType Type = PropertyType(Id);
  switch (Field.Type) {
    case W::UInt: {
      const quint64 V = Value.toULongLong();
      switch (Type) {
        case TValueType::Int:
          // The low 32 bits are reinterpreted as int, so 4294967295 becomes -1, the inverse of
          // FromProperty.
          return QVariant::fromValue(static_cast<int>(static_cast<quint32>(V)));
        case TValueType::Int64:
          return QVariant::fromValue(static_cast<qint64>(V));
        case TValueType::Bool:
          return QVariant::fromValue(V != 0);
        case TValueType::Text:
          return QVariant::fromValue(QString::number(V));
        case TValueType::Double:
          return QVariant::fromValue(static_cast<double>(V));
        case TValueType::Variant:
          return QVariant::fromValue(static_cast<qint64>(V));
        default:
          break;
      }
      break;
    }
    case W::Money:
      if (Type == TValueType::Money) return Value;
      break;
    case W::Quantity:
      if (Type == TValueType::Double) return Value;
      break;
    case W::Text:
      if (Type == TValueType::Text) return Value;
      break;
    case W::Bytes:
      if (Type == TValueType::Bytes) return Value;
      if (Type == TValueType::Text) {
        // Bytes become spaced hex text, which FromProperty reads back by removing the spaces.
        return QVariant::fromValue(HexText(Value.toByteArray()));
      }
      break;
    case W::Date:
      if (Type == TValueType::Date) return Value;
      if (Type == TValueType::DateTime) {
        // The date becomes that day at midnight.
        return QVariant::fromValue(QDateTime(Value.toDate(), QTime(0, 0)));
      }
      break;
    case W::Time:
      if (Type == TValueType::Time) return Value;
      break;
    case W::Bits:
      break;
  }
  BadBinding(Field, Id);
}

}  // namespace

// Each bound field is read through Get and stored with SetAt, so values are checked. For a Bits
// field, binding B sets bit B: with bindings a, b and c where a and c are true, the byte is 5. A
// ninth binding would make 256 and be rejected as out of range.
void ReadBindings(TFieldValues& Fields, const TPropertyGetter& Get) {
  const auto Defs = Fields.Fields();
  for (std::size_t I = 0; I < Defs.size(); ++I) {
    const TFieldDef& D = Defs[I];
    if (D.Bind.empty()) continue;
    if (D.Type == W::Bits) {
      quint64 Byte = 0;
      for (std::size_t B = 0; B < D.Bind.size(); ++B) {
        if (PropertyType(D.Bind[B]) != TValueType::Bool) BadBinding(D, D.Bind[B]);
        if (Get(D.Bind[B]).toBool()) Byte |= quint64{1} << B;
      }
      Fields.SetAt(static_cast<int>(I), QVariant::fromValue(Byte));
    } else {
      // A field other than Bits uses only its first binding.
      Fields.SetAt(static_cast<int>(I), FromProperty(D, D.Bind[0], Get(D.Bind[0])));
    }
  }
}

// This is the inverse of ReadBindings. For a Bits field, bit B of the stored byte goes to binding
// B as a bool.
void WriteBindings(const TFieldValues& Fields, const TPropertySetter& Set) {
  const auto Defs = Fields.Fields();
  for (std::size_t I = 0; I < Defs.size(); ++I) {
    const TFieldDef& D = Defs[I];
    if (D.Bind.empty()) continue;
    const QVariant& V = Fields.At(static_cast<int>(I));
    if (D.Type == W::Bits) {
      for (std::size_t B = 0; B < D.Bind.size(); ++B) {
        if (PropertyType(D.Bind[B]) != TValueType::Bool) BadBinding(D, D.Bind[B]);
        Set(D.Bind[B], QVariant::fromValue(((V.toULongLong() >> B) & 1) != 0));
      }
    } else {
      Set(D.Bind[0], ToProperty(D, D.Bind[0], V));
    }
  }
}

}  // namespace tessel
