#pragma once
// Report output: lines of text that the status pages and their like lay out in
// a read-only memo. A report is built from lines given as data (label, the
// property or helper that gives the value, its format, its width, a condition,
// a code table), plus separators, titles and per-bit lines. Widths count
// characters, not bytes, so Cyrillic labels line up.
//
//   const std::vector<TReportLine> Lines = {
//       Separator(), Title(" Режим: "),
//       Value(N_("Версия ПО"), DRIVER_NAME("ECRSoftVersion")),
//       Value(N_("ЭКЛЗ есть"), DRIVER_NAME("EKLZIsPresent")).As(TFormat::Bool).If(NotFN()),
//       Value(N_("Интерфейс подключения"), DRIVER_NAME("PortNumber"))
//           .Coded(InterfaceTypeTable()),
//       BitLines(N_("Статус СКНО:"), DRIVER_NAME("SKNOStatus"), SKNOStatusBits())};

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <functional>
#include <map>
#include <vector>

#include "tesselbench/shell/CodeTables.h"

class IDriver;

enum class TFormat {
  Text,         // the value as text (dates and times in the system's short formats)
  Int,          // a whole number
  Hex2AndInt,   // "%.2xh, %d": "02h, 2"
  Hex4AndInt,   // "%.4xh, %d": "0102h, 258"
  Bool,         // "[да]" / "[нет]"
  Amount,       // AmountToStr of a money value
  WholeAmount,  // the whole part of a money value
  DateTime,     // the system's short date and time
  Fixed2,       // "%.2f" (voltages)
  NumberText,   // with a code table: "2, TCP сокет ..."; without: as Text
};

// The widths and separator of one report.
struct TReportLayout {
  int Width = 26;           // ordinary values
  int BoolWidth = 33;       // Boolean values
  int SeparatorWidth = 40;  // '-' characters after the leading blank
};

// What a report reads: the driver's properties, the page's own facts (CapFN,
// read once before the report), and how amounts are written.
struct TReportContext {
  IDriver* Driver = nullptr;
  QVariantMap Facts;
  std::function<QString(const QVariant&)> Amount = nullptr;  // default: two decimals
  // The indexes of the running loops that have names ("Table", "Row").
  std::map<QString, int> Indexes;

  QVariant Property(const char* Name) const;
  bool Fact(const QString& Name) const { return Facts.value(Name).toBool(); }
  int Index(const char* Loop) const {
    const auto It = Indexes.find(QString::fromLatin1(Loop));
    return It == Indexes.end() ? 0 : It->second;
  }
};

// One value of a formatted line: a property as text, a running loop's index,
// a fact, or a money property through the context's amount text. Width as
// QString::arg takes it (negative: left-justified).
struct TArg {
  enum class TKind { Property, Index, Fact, Amount };
  TKind Kind;
  const char* Name;
  int Width = 0;
  QChar Fill = QLatin1Char(' ');
};
TArg PropArg(const char* Property, int Width = 0);
TArg IndexArg(const char* Loop, int Width = 0, QChar Fill = QLatin1Char(' '));
TArg FactArg(const char* Name, int Width = 0);
TArg AmountArg(const char* Property, int Width = 0);

struct TReportLine {
  enum class TKind { Value, Separator, Title, Blank, Bits, Raw, Formatted };
  TKind Kind = TKind::Value;
  const char* Label = nullptr;     // message id (Title, Value, Bits)
  const char* Property = nullptr;  // catalogue name of the value
  std::function<QVariant(const TReportContext&)> Helper = nullptr;  // else the value
  TFormat Format = TFormat::Text;
  int Width = 0;  // 0: the layout's width for the format
  std::function<bool(const TReportContext&)> Condition = nullptr;
  const TCodeTable* Codes = nullptr;
  const TBitLabels* BitNames = nullptr;
  bool TranslateLabel = true;
  const char* LabelSuffix = nullptr;  // added to the translated label as it stands ("KKT")
  std::function<QString(const TReportContext&)> Line = nullptr;  // Raw: the whole line
  std::vector<TArg> Args = {};  // Formatted: %1, %2, ... of the label

  TReportLine& As(TFormat F) {
    Format = F;
    return *this;
  }
  TReportLine& Wide(int W) {
    Width = W;
    return *this;
  }
  TReportLine& If(std::function<bool(const TReportContext&)> C) {
    Condition = std::move(C);
    return *this;
  }
  // The value's text from the table; with NumberText the number comes first.
  TReportLine& Coded(const TCodeTable& Table) {
    Codes = &Table;
    if (Format == TFormat::Text) Format = TFormat::NumberText;
    return *this;
  }
  TReportLine& WithSuffix(const char* Suffix) {
    LabelSuffix = Suffix;
    return *this;
  }
  TReportLine& Literal() {
    TranslateLabel = false;
    return *this;
  }
};

// Line builders.
TReportLine Value(const char* Label, const char* Property);
TReportLine ValueOf(const char* Label, std::function<QVariant(const TReportContext&)> Helper);
TReportLine BoolLine(const char* Label, const char* Property);
TReportLine Separator();
TReportLine Title(const char* Text);  // added as it stands (translated)
TReportLine Blank();
// A line written whole by a helper ("  0, Выдача данных").
TReportLine RawLine(std::function<QString(const TReportContext&)> Line);
// A line whose pattern (a message id; .Literal() for one that is not a
// text) gets its %1, %2, ... from the args: Formatted(" %1.%2. %3:%4",
// {IndexArg("Row", 2, '0'), IndexArg("Field", 2, '0'), PropArg(...), ...}).
TReportLine Formatted(const char* Pattern, std::vector<TArg> Args);
// A header "Label %.4xh" and one line "bit label: [да]" per bit.
TReportLine BitLines(const char* Label, const char* Property, const TBitLabels& Bits);
// Conditions on the page's facts.
std::function<bool(const TReportContext&)> WhenFact(QString Name);
std::function<bool(const TReportContext&)> UnlessFact(QString Name);

// The text of a report, line by line.
class TReportText {
 public:
  explicit TReportText(TReportLayout Layout = {}) : FLayout(Layout) {}

  const TReportLayout& Layout() const { return FLayout; }
  void SetLayout(const TReportLayout& Layout) { FLayout = Layout; }

  // " %-*s: %s"; a width of 0 takes the layout's ordinary width.
  void AddValue(const QString& Label, const QString& Value, int Width = 0);
  void AddBool(const QString& Label, bool Value, int Width = 0);
  void AddSeparator();
  void Add(const QString& Line) { FLines << Line; }
  void AddLines(const std::vector<TReportLine>& Lines, const TReportContext& Context);
  void Clear() { FLines.clear(); }

  const QStringList& Lines() const { return FLines; }
  QString Text() const { return FLines.join(QLatin1Char('\n')); }

 private:
  TReportLayout FLayout;
  QStringList FLines;
};

// A value written in a report format (code table for NumberText).
QString FormatReportValue(const QVariant& Value, TFormat Format, const TCodeTable* Codes,
                          const TReportContext& Context);
QString BoolText(bool Value);
