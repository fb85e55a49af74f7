/*
 * Turns report lines given as data into text. The builders fill TReportLine values. AddLines
 * checks each line's condition against a TReportContext (driver properties read by name, page
 * facts, loop indexes and the amount formatter) and appends the resulting text to the report's
 * lines. FormatReportValue turns a single value into text according to its TFormat. Labels and
 * patterns are message ids translated through Tr unless a line is marked literal.
 */
#include "tesselbench/shell/Report.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QTime>

#include "common/text/Intl.h"
#include "driver/ByName.h"
#include "driver/Money.h"
#include "driver/ValueType.h"

namespace {

// Looks up the message id through the _() catalogue call and decodes the result as UTF-8.
QString Tr(const char* Id) {
  return QString::fromUtf8(_(Id));
}

// The cast truncates toward zero: 12.99 gives 12 and -3.7 gives -3.
qint64 WholeOf(const QVariant& Value) {
  if (Value.canConvert<TMoney>() && Value.metaType() == QMetaType::fromType<TMoney>()) {
    return static_cast<qint64>(Value.value<TMoney>().ToDouble());
  }
  return static_cast<qint64>(Value.toDouble());
}

}  // namespace

QVariant TReportContext::Property(const char* Name) const {
  // Without a driver every property reads as an invalid QVariant, which the formats then show as
  // 0, false or empty text.
  return Driver ? GetPropertyByName(*Driver, QString::fromLatin1(Name)) : QVariant();
}

TReportLine Value(const char* Label, const char* Property) {
  TReportLine L;
  L.Label = Label;
  L.Property = Property;
  return L;
}

TReportLine ValueOf(const char* Label, std::function<QVariant(const TReportContext&)> Helper) {
  TReportLine L;
  L.Label = Label;
  L.Helper = std::move(Helper);
  return L;
}

TReportLine BoolLine(const char* Label, const char* Property) {
  // Because the format is Bool, AddLines gives this line the layout's BoolWidth unless Wide sets
  // another width.
  return Value(Label, Property).As(TFormat::Bool);
}

TReportLine Separator() {
  TReportLine L;
  L.Kind = TReportLine::TKind::Separator;
  return L;
}

TReportLine Title(const char* Text) {
  TReportLine L;
  L.Kind = TReportLine::TKind::Title;
  L.Label = Text;
  return L;
}

TReportLine Blank() {
  TReportLine L;
  L.Kind = TReportLine::TKind::Blank;
  return L;
}

TReportLine RawLine(std::function<QString(const TReportContext&)> Line) {
  TReportLine L;
  L.Kind = TReportLine::TKind::Raw;
  L.Line = std::move(Line);
  return L;
}

// The pattern's %1 ... %9 replaced in one pass: a value that itself holds
// "%2" (a device's text) stays as it is.
static QString FillPattern(const QString& Pattern, const QStringList& Values) {
  QString Out;
  for (qsizetype I = 0; I < Pattern.size(); ++I) {
    const QChar C = Pattern[I];
    // Only one digit after % is read, so "%12" is %1 followed by "2". A digit of 0 or above the
    // number of values leaves "%N" as it is: "%1-%3" with two values gives "a-%3".
    if (C == QLatin1Char('%') && I + 1 < Pattern.size() && Pattern[I + 1].isDigit()) {
      const int N = Pattern[I + 1].digitValue();
      if (N >= 1 && N <= Values.size()) {
        Out += Values[N - 1];
        // Skips the digit that was just consumed.
        ++I;
        continue;
      }
    }
    Out += C;
  }
  return Out;
}

TArg PropArg(const char* Property, int Width) {
  return {TArg::TKind::Property, Property, Width};
}

TArg IndexArg(const char* Loop, int Width, QChar Fill) {
  return {TArg::TKind::Index, Loop, Width, Fill};
}

TArg FactArg(const char* Name, int Width) {
  return {TArg::TKind::Fact, Name, Width};
}

TArg AmountArg(const char* Property, int Width) {
  return {TArg::TKind::Amount, Property, Width};
}

TReportLine Formatted(const char* Pattern, std::vector<TArg> Args) {
  TReportLine L;
  L.Kind = TReportLine::TKind::Formatted;
  L.Label = Pattern;
  L.Args = std::move(Args);
  return L;
}

TReportLine BitLines(const char* Label, const char* Property, const TBitLabels& Bits) {
  TReportLine L;
  L.Kind = TReportLine::TKind::Bits;
  L.Label = Label;
  L.Property = Property;
  L.BitNames = &Bits;
  return L;
}

// Name is captured by value, so the condition stays usable after the caller's string is gone.
std::function<bool(const TReportContext&)> WhenFact(QString Name) {
  return [Name](const TReportContext& C) { return C.Fact(Name); };
}

std::function<bool(const TReportContext&)> UnlessFact(QString Name) {
  return [Name](const TReportContext& C) { return !C.Fact(Name); };
}

QString BoolText(bool Value) {
  return Value ? Tr("[да]") : Tr("[нет]");
}

QString FormatReportValue(const QVariant& V, TFormat Format, const TCodeTable* Codes,
                          const TReportContext& Context) {
  // Dates and times follow the system locale's short formats.
  const QLocale Locale = QLocale::system();
  switch (Format) {
    case TFormat::Int:
      return QString::number(V.toLongLong());
    case TFormat::Hex2AndInt:
    case TFormat::Hex4AndInt: {
      const qlonglong N = V.toLongLong();
      // The hex part is padded with zeros to at least 2 or 4 digits: 258 as Hex4AndInt gives
      // "0102h, 258".
      return QStringLiteral("%1h, %2")
          .arg(N, Format == TFormat::Hex2AndInt ? 2 : 4, 16, QLatin1Char('0'))
          .arg(N);
    }
    case TFormat::Bool:
      return BoolText(V.toBool());
    case TFormat::Amount:
      // A formatter set on the context takes over from the default two-decimal text.
      if (Context.Amount) return Context.Amount(V);
      return QString::number(V.metaType() == QMetaType::fromType<TMoney>()
                                 ? V.value<TMoney>().ToDouble()
                                 : V.toDouble(),
                             'f', 2);
    case TFormat::WholeAmount:
      return QString::number(WholeOf(V));
    case TFormat::DateTime:
      return Locale.toString(V.toDateTime(), QLocale::ShortFormat);
    case TFormat::Fixed2:
      return QString::number(V.toDouble(), 'f', 2);
    case TFormat::NumberText:
      // With a table the result is "2, <table text>"; without a table it falls through to the Text
      // case.
      if (Codes) return QStringLiteral("%1, %2").arg(V.toInt()).arg(Codes->Text(V.toInt()));
      [[fallthrough]];
    case TFormat::Text:
      // Reached with a table only when the format was set back to Text after Coded; the line then
      // shows just the table's text.
      if (Codes) return Codes->Text(V.toInt());
      if (V.metaType() == QMetaType::fromType<QDate>()) {
        return Locale.toString(V.toDate(), QLocale::ShortFormat);
      }
      if (V.metaType() == QMetaType::fromType<QTime>()) {
        return Locale.toString(V.toTime(), QLocale::ShortFormat);
      }
      if (V.metaType() == QMetaType::fromType<QDateTime>()) {
        return Locale.toString(V.toDateTime(), QLocale::ShortFormat);
      }
      if (V.metaType() == QMetaType::fromType<QString>()) return V.toString();
      if (V.metaType() == QMetaType::fromType<bool>()) return BoolText(V.toBool());
      return ValueToText(V);
  }
  // Reached only for a value outside the TFormat enumerators.
  return {};
}

void TReportText::AddValue(const QString& Label, const QString& Value, int Width) {
  // A width of 0 or less takes the layout's width. leftJustified pads but never truncates: "ab" at
  // width 4 gives " ab  : value", and a longer label pushes the value to the right.
  const int W = Width > 0 ? Width : FLayout.Width;
  FLines << QStringLiteral(" %1: %2").arg(Label.leftJustified(W), Value);
}

void TReportText::AddBool(const QString& Label, bool Value, int Width) {
  AddValue(Label, BoolText(Value), Width > 0 ? Width : FLayout.BoolWidth);
}

void TReportText::AddSeparator() {
  // With the default layout this is one blank followed by 40 dashes.
  FLines << QLatin1Char(' ') + QString(FLayout.SeparatorWidth, QLatin1Char('-'));
}

void TReportText::AddLines(const std::vector<TReportLine>& Lines, const TReportContext& Context) {
  for (const TReportLine& L : Lines) {
    // A line whose condition fails leaves no trace, not even a blank line.
    if (L.Condition && !L.Condition(Context)) continue;
    // A null label becomes empty text; the suffix is appended after translation, untranslated.
    QString Label = !L.Label ? QString() : L.TranslateLabel ? Tr(L.Label) : L.Label;
    if (L.LabelSuffix) Label += QString::fromUtf8(L.LabelSuffix);
    switch (L.Kind) {
      case TReportLine::TKind::Separator:
        AddSeparator();
        break;
      case TReportLine::TKind::Title:
        FLines << Label;
        break;
      case TReportLine::TKind::Raw:
        // A Raw line without a helper writes its label instead.
        FLines << (L.Line ? L.Line(Context) : Label);
        break;
      case TReportLine::TKind::Formatted: {
        QStringList Values;
        for (const TArg& A : L.Args) {
          QString Text;
          switch (A.Kind) {
            case TArg::TKind::Property:
              // Property args always use the Text format and no code table.
              Text = FormatReportValue(Context.Property(A.Name), TFormat::Text, nullptr, Context);
              break;
            case TArg::TKind::Index:
              Text = QString::number(Context.Index(A.Name));
              break;
            case TArg::TKind::Fact:
              Text = Context.Facts.value(QString::fromLatin1(A.Name)).toString();
              break;
            case TArg::TKind::Amount:
              Text = FormatReportValue(Context.Property(A.Name), TFormat::Amount, nullptr, Context);
              break;
          }
          // Width follows QString::arg: IndexArg("Row", 2, '0') at index 3 gives "03", and a
          // negative width left-justifies.
          Values << QStringLiteral("%1").arg(Text, A.Width, A.Fill);
        }
        // Substitution happens in a single pass, so a value that contains "%2" is not expanded
        // again.
        FLines << FillPattern(Label, Values);
        break;
      }
      case TReportLine::TKind::Blank:
        FLines << QString();
        break;
      case TReportLine::TKind::Bits: {
        // BitNames must be set, as BitLines does. Bit i is (Mask >> i) & 1, so a mask of 5 marks
        // bits 0 and 2 as set and the header shows "0005h".
        const int Mask = Context.Property(L.Property).toInt();
        FLines << Label + QStringLiteral(" %1h").arg(Mask, 4, 16, QLatin1Char('0'));
        for (size_t Bit = 0; Bit < L.BitNames->size(); ++Bit) {
          FLines << QStringLiteral("%1: %2").arg(Tr((*L.BitNames)[Bit]),
                                                 BoolText((Mask >> Bit) & 1));
        }
        break;
      }
      case TReportLine::TKind::Value: {
        // A helper takes precedence over the named property.
        const QVariant V = L.Helper ? L.Helper(Context) : Context.Property(L.Property);
        // An explicit width wins; otherwise Bool lines use BoolWidth and all others use Width.
        const int Width = L.Width > 0                    ? L.Width
                          : L.Format == TFormat::Bool ? FLayout.BoolWidth
                                                         : FLayout.Width;
        AddValue(Label, FormatReportValue(V, L.Format, L.Codes, Context), Width);
        break;
      }
    }
  }
}
