/*
 * Parses a tables' file into lines, and converts one line's value into a table cell by the field's
 * type. ReadTablesFile runs first over the whole file. TableCellOf then checks each line against
 * the field the device describes, so a caller can reject the file before it writes anything.
 */
#include "tessel/TablesFile.h"

#include <QStringList>

#include "common/text/Intl.h"

namespace tessel {

namespace {

QString Tr(const char* Text) {
  return QString::fromUtf8(_(Text));
}

// A decimal number of digits only, within 0 ... UINT64_MAX.
bool UnsignedOf(const QString& Text, std::uint64_t& Value) {
  // More than 20 characters can never fit in 64 bits. A 20-digit text above UINT64_MAX, such as
  // 99999999999999999999, fails in toULongLong instead.
  if (Text.isEmpty() || Text.size() > 20) return false;
  for (QChar C : Text)
    if (C < QLatin1Char('0') || C > QLatin1Char('9')) return false;
  bool Ok = false;
  Value = Text.toULongLong(&Ok);
  return Ok;
}

}  // namespace

bool ReadTablesFile(const QByteArray& Bytes, std::vector<TTablesFileLine>& Lines, int& Line,
                    QString& Why) {
  Lines.clear();
  Line = 0;
  if (Bytes.size() > kMaxTablesFileSize) {
    Why = Tr("Файл таблиц больше %1 байт").arg(kMaxTablesFileSize);
    return false;
  }
  const QStringList Texts = QString::fromUtf8(Bytes).split(QLatin1Char('\n'));
  std::vector<TTablesFileLine> Read;
  for (int I = 0; I < Texts.size(); ++I) {
    QString Text = Texts[I];
    if (Text.endsWith(QLatin1Char('\r'))) Text.chop(1);
    // Blank lines are skipped but still counted, so Line is always the file's physical line
    // number.
    if (Text.trimmed().isEmpty()) continue;
    Line = I + 1;
    // Why is set before the checks so every early false return carries it; success clears it.
    Why = Tr("Строка %1 файла таблиц не читается").arg(Line);
    if (Text.count(QLatin1Char(';')) < 3) return false;
    // Only the first three semicolons split the line; the value keeps any further ones, so
    // "1;2;3;a;b" gives the text "a;b".
    const QStringList Head = Text.section(QLatin1Char(';'), 0, 2).split(QLatin1Char(';'));
    TTablesFileLine L;
    L.Line = Line;
    bool Ok[3] = {};
    L.Table = Head[0].trimmed().toInt(&Ok[0]);
    L.Row = Head[1].trimmed().toInt(&Ok[1]);
    L.Field = Head[2].trimmed().toInt(&Ok[2]);
    if (!Ok[0] || !Ok[1] || !Ok[2] || L.Table < 1 || L.Row < 1 || L.Field < 1) return false;
    const QString Value = Text.section(QLatin1Char(';'), 3);
    if (Value.startsWith(QLatin1Char('"'))) {
      if (Value.size() < 2 || !Value.endsWith(QLatin1Char('"'))) return false;
      QString Inner = Value.mid(1, Value.size() - 2);
      // Inside, a quote stands only doubled.
      if (Inner.count(QLatin1Char('"')) % 2 != 0) return false;
      // For example, "a""b" gives a"b; the even-count check refuses a lone inner quote such as
      // "a"b".
      Inner.replace(QStringLiteral("\"\""), QStringLiteral("\""));
      L.Quoted = true;
      L.Text = Inner;
    } else {
      L.Text = Value;
    }
    Read.push_back(L);
  }
  Lines = std::move(Read);
  Line = 0;
  Why.clear();
  return true;
}

bool TableCellOf(const TTablesFileLine& Line, const TTableFieldType& Field, TTableCell& Cell) {
  Cell = TTableCell();
  Cell.Table = Line.Table;
  Cell.Row = Line.Row;
  Cell.Field = Line.Field;
  Cell.IsText = Field.IsText;
  if (Field.IsText) {
    if (Line.Text.size() > Field.Size) return false;
    Cell.Value = Line.Text;
    return true;
  }
  std::uint64_t Value = 0;
  // A quoted number is taken exactly, so a quoted " 5" fails, while an unquoted one is trimmed
  // first.
  if (!UnsignedOf(Line.Quoted ? Line.Text : Line.Text.trimmed(), Value)) return false;
  if (Value < Field.Min || Value > Field.Max) return false;
  Cell.Value = QString::number(Value);
  return true;
}

}  // namespace tessel
