/*
 * Turns the text of page fields into driver values and back, throwing EUserError with a translated
 * message when a field cannot be used. Amounts go through GetSumm, which checks the text with a
 * regular expression, reads it as a double, rounds it with ExRound and converts it to TMoney;
 * AmountToStr formats a TMoney back. The rest are independent helpers for hexadecimal command
 * text, print-line splitting, device code mappings, receipt cycling and the clock line.
 */
#include "tesselbench/shell/TextValues.h"

#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>
#include <cmath>

#include "common/text/Hex.h"
#include "common/text/Intl.h"

namespace {

// The field's name is quoted after the translated message; GetSumm separates them with a line
// break, CheckIntStr with a blank.
QString FieldMessage(const QString& FieldName, const char* Separator) {
  return QString::fromUtf8(_("Некорректное значение в поле")) + QString::fromUtf8(Separator) +
         QLatin1Char('"') + FieldName + QLatin1Char('"');
}

// Amounts above this bound are refused before the conversion to TMoney is tried.
constexpr double kSummLimit = 10995116277.0;

}  // namespace

void CheckIntStr(const QString& Text, const QString& FieldName) {
  if (Text.size() > 1024) throw EUserError(FieldMessage(FieldName, " "));
}

TMoney GetSumm(const QString& Text, const QString& FieldName) {
  QString S = Text;
  S.replace(QLatin1Char(','), QLatin1Char('.'));
  S.remove(QLatin1Char(' '));
  static const QRegularExpression Number(QStringLiteral("^[+-]?([0-9]+(\\.[0-9]*)?|\\.[0-9]+)$"));
  const QString Error = FieldMessage(FieldName, "\n");
  if (!Number.match(S).hasMatch()) throw EUserError(Error);
  bool Ok = false;
  const double Value = S.toDouble(&Ok);  // QString::toDouble always reads the C form
  if (!Ok || !std::isfinite(Value) || Value > kSummLimit) throw EUserError(Error);
  // FromDouble yields nothing for a value it cannot hold, and that too is reported as the field's
  // error.
  const auto Money = TMoney::FromDouble(ExRound(0.01, Value));
  if (!Money) throw EUserError(Error);
  return *Money;
}

double ExRound(double Step, double Value) {
  // For 12.345 with Step 0.01: (12.345 + 0.00001) / 0.01 truncates to 1234, the rest of about 0.5
  // exceeds 0.49999, so Q becomes 1235 and the result 12.35.
  double Q =
      Value >= 0 ? std::trunc((Value + 0.00001) / Step) : std::trunc((Value - 0.00001) / Step);
  // Negative values round away from zero: -2.5 with Step 1 truncates to -2, the rest 0.5 exceeds
  // 0.49999 and Q becomes -3.
  if (std::fabs(Value / Step - Q) > 0.49999) Q += Value >= 0 ? 1 : -1;
  return Step * Q;
}

QString AmountToStr(TMoney Amount, bool PointPosition) {
  if (PointPosition) {
    // Two decimals, halves away from zero, computed on the units exactly.
    const qint64 Units = Amount.Units();
    // For example 12345 units give 12395 / 100 = 123, printed "1.23"; -12350 give -12400 / 100 =
    // -124, printed "-1.24". The sign is taken from the rounded value, so an amount that rounds to
    // zero prints "0.00" without a minus.
    const qint64 Cents = (Units >= 0 ? Units + 50 : Units - 50) / 100;
    const qint64 Abs = Cents < 0 ? -Cents : Cents;
    return QStringLiteral("%1%2.%3")
        .arg(Cents < 0 ? QStringLiteral("-") : QString())
        .arg(Abs / 100)
        .arg(Abs % 100, 2, 10, QLatin1Char('0'));
  }
  // Integer division truncates toward zero, so a negative amount's fraction is cut off rather than
  // floored.
  return QString::number(Amount.Units() / TMoney::kScale);
}

QString BytesToHexText(const QByteArray& Bytes) {
  // toHex with ' ' puts one blank between bytes: 0x0A and 0xFF give "0A FF".
  return QString::fromLatin1(Bytes.toHex(' ').toUpper());
}

QByteArray HexTextToBytes(const QString& Text) {
  QByteArray Result;
  static const QRegularExpression Space(QStringLiteral("\\s+"));
  for (const QString& Group : Text.split(Space, Qt::SkipEmptyParts)) {
    for (QChar C : Group) {
      // Every character of a group is checked before any byte of it is appended; characters above
      // 127 are refused before the cast to char could misread them.
      if (C.unicode() > 127 || varkon::HexDigitValue(static_cast<char>(C.unicode())) < 0) {
        throw EUserError(
            QString::fromUtf8(_("Некорректные шестнадцатеричные данные: \"%1\"")).arg(Group));
      }
    }
    for (qsizetype I = 0; I < Group.size(); I += 2) {
      // Group "ABC" is read as "AB" then "C", giving bytes 0xAB and 0x0C.
      Result.append(static_cast<char>(Group.mid(I, 2).toInt(nullptr, 16)));
    }
  }
  return Result;
}

QStringList SplitPrintText(const QString& Text, int Width) {
  if (Width < 1) Width = 40;
  QString Normal = Text;
  // CR LF and a lone CR both become LF first, so "a\r\nb\rc" splits into three lines.
  Normal.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  Normal.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  QStringList Lines = Normal.split(QLatin1Char('\n'));
  // A text list has no line after a final line break, and an empty text none at all.
  if (!Lines.isEmpty() && Lines.last().isEmpty()) Lines.removeLast();
  QStringList Pieces;
  for (const QString& Line : Lines) {
    if (Line.isEmpty()) {
      Pieces.append(QString());
      continue;
    }
    // With Width 3, "abcdefg" gives "abc", "def" and "g".
    for (qsizetype I = 0; I < Line.size(); I += Width) Pieces.append(Line.mid(I, Width));
  }
  return Pieces;
}

int TcpPortOfCode(int Code) {
  // Code 0x12 gives 0x1032 (4146): the high nibble moves to bits 12-15, the low nibble stays in
  // bits 0-3, and bits 4-7 are always 3.
  return ((Code & 0xF0) << 8) | 0x30 | (Code & 0x0F);
}

int CodeOfTcpPort(int Port) {
  // Only bits 12-15 and 0-3 are read, so CodeOfTcpPort(TcpPortOfCode(C)) gives back any code from
  // 0 to 255.
  return (((Port & 0xF000) >> 12) << 4) | (Port & 0x0F);
}

int BaudRateOfCode(int Code) {
  switch (Code) {
    case 0:
      return 2400;
    case 2:
      return 9600;
    case 3:
      return 19200;
    case 4:
      return 38400;
    case 5:
      return 57600;
    case 6:
      return 115200;
    case 7:
      return 230400;
    case 8:
      return 460800;
    case 9:
      return 921600;
    default:
      return 4800;
  }
}

int GetCycleValue(int N, int Bound) {
  if (Bound < 1) return Bound;
  // N 5 with Bound 3 gives (4 % 3) + 1 = 2; N 3 gives 3 and N 4 gives 1.
  return ((N - 1) % Bound) + 1;
}

QString ClockText(const QDateTime& Now, const QLocale& Locale) {
  QString Format = Locale.timeFormat(QLocale::LongFormat);
  // The zone's letters ("t" ... "tttt") and the blanks beside them go.
  static const QRegularExpression Zone(QStringLiteral("\\s*(?<![A-Za-z])t+(?![A-Za-z])\\s*"));
  // For "HH:mm:ss t" the trailing " t" becomes one blank, which trimmed() below removes; the
  // lookarounds leave a "t" inside a word alone.
  Format.replace(Zone, QStringLiteral(" "));
  return Locale.toString(Now.date(), QLocale::ShortFormat) + QStringLiteral("  ") +
         Locale.toString(Now.time(), Format.trimmed());
}
