/*
 * Converts between the property value types and QVariant. Checks on the variant's exact Qt
 * meta-type sort values into integers, floating values and exact types; ConvertValue uses them to
 * accept a value for a property type or refuse it, and ValueToText and ValueFromText carry values
 * through text in matching forms. Integers of any width are first brought to qint64 by IntegerOf,
 * so every range check works on one type. The converting functions answer none rather than
 * throwing when a value does not fit.
 */
#include "driver/ValueType.h"

#include <cctype>
#include <cmath>
#include <limits>

namespace {

// Bool is not listed, so a Boolean is never taken as an integer; the character types are.
bool IsInteger(const QVariant& Value) {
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

// Picks the values that IntegerOf reads through toULongLong.
bool IsUnsigned(const QVariant& Value) {
  switch (Value.metaType().id()) {
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::ULong:
    case QMetaType::UShort:
    case QMetaType::UChar:
      return true;
    default:
      return false;
  }
}

// An integer variant as qint64, none when it is no integer or beyond qint64.
std::optional<qint64> IntegerOf(const QVariant& Value) {
  if (!IsInteger(Value)) return std::nullopt;
  // Unsigned values are read as qulonglong so that one above qint64's maximum, such as a
  // qulonglong of 2^63, gives none instead of wrapping to a negative number.
  if (IsUnsigned(Value)) {
    const qulonglong U = Value.toULongLong();
    if (U > static_cast<qulonglong>(std::numeric_limits<qint64>::max())) return std::nullopt;
    return static_cast<qint64>(U);
  }
  return Value.toLongLong();
}

bool IsFloating(const QVariant& Value) {
  const int Id = Value.metaType().id();
  return Id == QMetaType::Double || Id == QMetaType::Float;
}

// Exact meta-type equality with no conversion: a QString holding digits does not count as an int.
template <typename T>
bool Holds(const QVariant& Value) {
  return Value.metaType() == QMetaType::fromType<T>();
}

}  // namespace

const char* ValueTypeName(TValueType Type) {
  switch (Type) {
    case TValueType::Int:
      return "Int";
    case TValueType::Int64:
      return "Int64";
    case TValueType::Bool:
      return "Bool";
    case TValueType::Text:
      return "Text";
    case TValueType::Money:
      return "Money";
    case TValueType::Double:
      return "Double";
    case TValueType::Date:
      return "Date";
    case TValueType::Time:
      return "Time";
    case TValueType::DateTime:
      return "DateTime";
    case TValueType::Bytes:
      return "Bytes";
    case TValueType::Variant:
      return "Variant";
  }
  // Reached only for a value outside the enumerators, which the switch does not cover.
  return "?";
}

QVariant DefaultValue(TValueType Type) {
  switch (Type) {
    case TValueType::Int:
      return QVariant::fromValue(0);
    case TValueType::Int64:
      return QVariant::fromValue(qint64(0));
    case TValueType::Bool:
      return QVariant::fromValue(false);
    case TValueType::Text:
      return QVariant::fromValue(QString());
    case TValueType::Money:
      return QVariant::fromValue(TMoney());
    case TValueType::Double:
      return QVariant::fromValue(0.0);
    case TValueType::Date:
      return QVariant::fromValue(QDate());
    case TValueType::Time:
      return QVariant::fromValue(QTime());
    case TValueType::DateTime:
      return QVariant::fromValue(QDateTime());
    case TValueType::Bytes:
      return QVariant::fromValue(QByteArray());
    case TValueType::Variant:
      return QVariant();
  }
  return QVariant();
}

std::optional<QVariant> ConvertValue(TValueType Type, const QVariant& Value) {
  switch (Type) {
    case TValueType::Int: {
      const auto I = IntegerOf(Value);
      // Every integer width arrives here as qint64, so a qint64 of 3000000000, for example, is
      // refused rather than truncated.
      if (!I || *I < std::numeric_limits<int>::min() || *I > std::numeric_limits<int>::max()) {
        return std::nullopt;
      }
      return QVariant::fromValue(static_cast<int>(*I));
    }
    case TValueType::Int64: {
      const auto I = IntegerOf(Value);
      if (!I) return std::nullopt;
      return QVariant::fromValue(static_cast<qint64>(*I));
    }
    case TValueType::Money: {
      // A TMoney passes unchanged; other inputs are tried as an integer, then as floating point,
      // then as text, and anything else (a Boolean, a date) leaves M empty.
      if (Holds<TMoney>(Value)) return Value;
      std::optional<TMoney> M;
      if (const auto I = IntegerOf(Value)) {
        // Dividing the limits by kScale tests before multiplying, so whole units that would
        // overflow qint64 once scaled give none instead of a wrapped amount.
        if (*I > std::numeric_limits<qint64>::max() / TMoney::kScale ||
            *I < std::numeric_limits<qint64>::min() / TMoney::kScale) {
          return std::nullopt;
        }
        M = TMoney::FromUnits(*I * TMoney::kScale);
      } else if (IsFloating(Value)) {
        M = TMoney::FromDouble(Value.toDouble());
      } else if (Holds<QString>(Value)) {
        M = TMoney::FromText(Value.toString());
      }
      // M is empty here when FromDouble or FromText refused the value or when no branch matched.
      if (!M) return std::nullopt;
      return QVariant::fromValue(*M);
    }
    case TValueType::Double: {
      if (IsFloating(Value)) return QVariant::fromValue(Value.toDouble());
      if (const auto I = IntegerOf(Value)) return QVariant::fromValue(static_cast<double>(*I));
      return std::nullopt;
    }
    case TValueType::Bool:
      if (!Holds<bool>(Value)) return std::nullopt;
      return Value;
    case TValueType::Text:
      if (!Holds<QString>(Value)) return std::nullopt;
      return Value;
    case TValueType::Date:
      if (!Holds<QDate>(Value)) return std::nullopt;
      return Value;
    case TValueType::Time:
      if (!Holds<QTime>(Value)) return std::nullopt;
      return Value;
    case TValueType::DateTime:
      if (!Holds<QDateTime>(Value)) return std::nullopt;
      return Value;
    case TValueType::Bytes:
      if (!Holds<QByteArray>(Value)) return std::nullopt;
      return Value;
    case TValueType::Variant:
      // Even an invalid, empty variant is accepted.
      return Value;
  }
  return std::nullopt;
}

QString VariantTypeName(const QVariant& Value) {
  if (!Value.isValid()) return QStringLiteral("invalid");
  return QString::fromLatin1(Value.metaType().name());
}

QString ValueToText(const QVariant& Value) {
  if (!Value.isValid()) return QStringLiteral("<none>");
  if (Holds<bool>(Value)) return Value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
  if (Holds<TMoney>(Value)) return Value.value<TMoney>().ToText();
  if (Holds<QDate>(Value)) return Value.toDate().toString(Qt::ISODate);
  if (Holds<QTime>(Value)) return Value.toTime().toString(Qt::ISODateWithMs);
  if (Holds<QDateTime>(Value)) return Value.toDateTime().toString(Qt::ISODateWithMs);
  if (Holds<QByteArray>(Value))
    return QString::fromLatin1(Value.toByteArray().toHex(' ').toUpper());
  // Seventeen significant digits give back the same double when ValueFromText reads the text.
  if (IsFloating(Value)) return QString::number(Value.toDouble(), 'g', 17);
  // Integers, texts and any other type QVariant can render fall through to toString.
  return Value.toString();
}

std::optional<QVariant> ValueFromText(TValueType Type, const QString& Text) {
  bool Ok = false;
  switch (Type) {
    case TValueType::Int: {
      const int V = Text.toInt(&Ok, 10);
      // The trimmed comparison refuses text with leading or trailing blanks, such as " 42", which
      // the number parse alone would accept.
      if (!Ok || Text.trimmed() != Text) return std::nullopt;
      return QVariant::fromValue(V);
    }
    case TValueType::Int64: {
      const qint64 V = Text.toLongLong(&Ok, 10);
      if (!Ok || Text.trimmed() != Text) return std::nullopt;
      return QVariant::fromValue(V);
    }
    case TValueType::Bool:
      if (Text == QLatin1String("true") || Text == QLatin1String("1")) return QVariant(true);
      if (Text == QLatin1String("false") || Text == QLatin1String("0")) return QVariant(false);
      return std::nullopt;
    case TValueType::Text:
    case TValueType::Variant:
      return QVariant::fromValue(Text);
    case TValueType::Money: {
      const auto M = TMoney::FromText(Text);
      if (!M) return std::nullopt;
      return QVariant::fromValue(*M);
    }
    case TValueType::Double: {
      const double V = Text.toDouble(&Ok);  // the C locale: a point, never a comma
      // Infinity and NaN are refused, as is text with surrounding blanks.
      if (!Ok || !std::isfinite(V) || Text.trimmed() != Text) return std::nullopt;
      return QVariant::fromValue(V);
    }
    case TValueType::Date: {
      QDate D = QDate::fromString(Text, Qt::ISODate);
      if (!D.isValid()) D = QDate::fromString(Text, QStringLiteral("dd.MM.yyyy"));
      if (!D.isValid()) return std::nullopt;
      return QVariant::fromValue(D);
    }
    case TValueType::Time: {
      const QTime T = QTime::fromString(Text, Qt::ISODateWithMs);
      if (!T.isValid()) return std::nullopt;
      return QVariant::fromValue(T);
    }
    case TValueType::DateTime: {
      QString Iso = Text;
      // A blank in the eleventh position, right after an ISO date, becomes the T that ISO parsing
      // requires.
      if (Iso.size() > 10 && Iso[10] == QLatin1Char(' ')) Iso[10] = QLatin1Char('T');
      const QDateTime T = QDateTime::fromString(Iso, Qt::ISODateWithMs);
      if (!T.isValid()) return std::nullopt;
      return QVariant::fromValue(T);
    }
    case TValueType::Bytes: {
      QString Hex = Text;
      Hex.remove(QLatin1Char(' '));
      // Blanks are dropped first, so "01 A0" becomes "01A0" and gives the bytes 01 and A0; an odd
      // count of digits is refused.
      if (Hex.size() % 2 != 0) return std::nullopt;
      for (const QChar C : Hex) {
        // A character outside ASCII is refused even when its Latin-1 byte would pass isxdigit.
        if (!std::isxdigit(static_cast<unsigned char>(C.toLatin1())) || C.unicode() > 0x7F)
          return std::nullopt;
      }
      return QVariant::fromValue(QByteArray::fromHex(Hex.toLatin1()));
    }
  }
  // Reached only for a value outside the enumerators.
  return std::nullopt;
}
