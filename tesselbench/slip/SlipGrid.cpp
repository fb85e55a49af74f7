/*
 * Implements the slip parameter grid. The Add methods append rows in display order; rows are read
 * and edited by index or by message-id key, written out as one stored line per row, and read back
 * all-or-nothing. Plain rows keep their text in Value. Pick rows keep an optional Code, and keep
 * Value only for text that matched no item. Every path that takes text drops CR and LF, and
 * CopyGridToDriver converts every bound row before it sets any.
 */
#include "tesselbench/slip/SlipGrid.h"

#include <QLocale>

#include "common/text/Intl.h"
#include "driver/IDriver.h"
#include "driver/Money.h"
#include "tesselbench/shell/TextValues.h"

namespace {

// Looks a message id up through _ and decodes the UTF-8 result; keys and item names stay as ids in
// the rows and are translated only when shown or matched.
QString Tr(const char* Id) {
  return QString::fromUtf8(_(Id));
}

// Removes CR and LF rather than replacing them, so "a\r\nb" becomes "ab"; a break left in a value
// would split its stored line in two.
QString WithoutLineBreaks(QString Text) {
  Text.remove(QLatin1Char('\r'));
  Text.remove(QLatin1Char('\n'));
  return Text;
}

// The item whose code, shown name or message id the text is.
const TPickItem* FindItemByName(const TSlipRow& Row, const QString& Text) {
  // Matches the name in the current language or the raw message id, so either form finds the item;
  // the first item in list order wins.
  for (const TPickItem& Item : Row.Items)
    if (Text == Tr(Item.Name) || Text == QString::fromUtf8(Item.Name)) return &Item;
  return nullptr;
}

const TPickItem* FindItemByCode(const TSlipRow& Row, int Code) {
  for (const TPickItem& Item : Row.Items)
    if (Item.Code == Code) return &Item;
  return nullptr;
}

// Throws EUserError for empty text, non-digits or a value beyond int range; surrounding blanks are
// allowed, and the message quotes the text untrimmed.
int StrictInt(const QString& Text) {
  bool Ok = false;
  const int Value = Text.trimmed().toInt(&Ok);
  if (!Ok) throw EUserError(Tr("\"%1\" не является целым числом").arg(Text));
  return Value;
}

double StrictDouble(const QString& Text) {
  bool Ok = false;
  // System locale first, then C: under a decimal-comma locale "1,5" parses on the first try, and
  // "1.5" still parses on the second.
  double Value = QLocale::system().toDouble(Text.trimmed(), &Ok);
  if (!Ok) Value = QLocale::c().toDouble(Text.trimmed(), &Ok);
  if (!Ok) throw EUserError(Tr("\"%1\" не является числом").arg(Text));
  return Value;
}

TMoney StrictMoney(const QString& Text) {
  // The locale's decimal point and any comma both become '.', so "12,5" and "12.5" both reach
  // FromText as "12.5".
  QString C = Text.trimmed();
  C.replace(QLocale::system().decimalPoint(), QStringLiteral("."));
  C.replace(QLatin1Char(','), QLatin1Char('.'));
  if (const auto M = TMoney::FromText(C)) return *M;
  // More than four decimals: the nearest value.
  bool Ok = false;
  const double D = QLocale::c().toDouble(C, &Ok);
  if (Ok) {
    if (const auto M = TMoney::FromDouble(D)) return *M;
  }
  throw EUserError(Tr("\"%1\" не является числом").arg(Text));
}

}  // namespace

void TSlipGrid::AddSeparator(const char* Title) {
  TSlipRow Row;
  Row.Kind = TSlipRowKind::Separator;
  Row.Key = Title;
  FRows.push_back(std::move(Row));
}

void TSlipGrid::AddProperty(const char* Key, const QString& Value, TSlipConv Conv,
                            std::optional<TPropertyId> Property, std::vector<int> KeyArgs) {
  TSlipRow Row;
  Row.Key = Key;
  Row.KeyArgs = std::move(KeyArgs);
  Row.Value = WithoutLineBreaks(Value);
  Row.Conv = Conv;
  Row.Property = Property;
  FRows.push_back(std::move(Row));
}

void TSlipGrid::AddPickProperty(const char* Key, int DefaultCode, std::vector<TPickItem> Items,
                                std::optional<TPropertyId> Property) {
  TSlipRow Row;
  Row.Key = Key;
  Row.Property = Property;
  const TPickItem* Default = nullptr;
  // The first item carrying DefaultCode is the default; a later duplicate is ignored, and no match
  // leaves Default null.
  for (const TPickItem& Item : Items)
    if (Item.Code == DefaultCode && !Default) Default = &Item;
  // With zero or one item the row is a plain Int row whose text is the default's code in decimal
  // (empty when no item has DefaultCode); the items are dropped.
  if (Items.size() < 2) {
    Row.Conv = TSlipConv::Int;
    Row.Value = Default ? QString::number(Default->Code) : QString();
  } else {
    Row.Kind = TSlipRowKind::Pick;
    Row.Conv = TSlipConv::Pick;
    // A missing default leaves Code unset, which PickCode reports as 0.
    if (Default) Row.Code = Default->Code;
    Row.Items = std::move(Items);
  }
  FRows.push_back(std::move(Row));
}

QString TSlipGrid::KeyText(const TSlipRow& Row) {
  QString Text = Tr(Row.Key.c_str());
  // Each argument replaces the next "%d" of the translated label, left to right: with {1, 2} "...:
  // %d и %d" becomes "...: 1 и 2". Extra arguments are ignored, and unfilled placeholders stay.
  for (int Arg : Row.KeyArgs) {
    const qsizetype At = Text.indexOf(QLatin1String("%d"));
    if (At < 0) break;
    Text.replace(At, 2, QString::number(Arg));
  }
  return Text;
}

QString TSlipGrid::Value(int Index) const {
  if (Index < 0 || Index >= RowCount()) return {};
  const TSlipRow& R = Row(Index);
  switch (R.Kind) {
    case TSlipRowKind::Separator:
      return {};
    case TSlipRowKind::Plain:
      return R.Value;
    case TSlipRowKind::Pick:
      if (R.Code)
        if (const TPickItem* Item = FindItemByCode(R, *R.Code)) return Tr(Item->Name);
      return R.Value;
  }
  return {};
}

bool TSlipGrid::SetValue(int Index, const QString& Text) {
  if (Index < 0 || Index >= RowCount()) return false;
  TSlipRow& R = FRows[static_cast<std::size_t>(Index)];
  const QString Clean = WithoutLineBreaks(Text);
  switch (R.Kind) {
    case TSlipRowKind::Separator:
      return false;
    case TSlipRowKind::Plain:
      R.Value = Clean;
      return true;
    case TSlipRowKind::Pick:
      // A matching name stores its code and clears Value; any other text unsets Code and keeps the
      // text, so the row shows what was typed while PickCode sends 0.
      if (const TPickItem* Item = FindItemByName(R, Clean)) {
        R.Code = Item->Code;
        R.Value.clear();
      } else {
        R.Code.reset();
        R.Value = Clean;
      }
      return true;
  }
  return false;
}

void TSlipGrid::SetNumber(int Index, qint64 Number) {
  if (Index < 0 || Index >= RowCount()) return;
  TSlipRow& R = FRows[static_cast<std::size_t>(Index)];
  if (R.Kind == TSlipRowKind::Plain) {
    R.Value = QString::number(Number);
  } else if (R.Kind == TSlipRowKind::Pick) {
    // An unknown code is ignored, keeping the previous choice; separators never change.
    if (FindItemByCode(R, static_cast<int>(Number))) {
      R.Code = static_cast<int>(Number);
      R.Value.clear();
    }
  }
}

int TSlipGrid::PickCode(int Index) const {
  if (Index < 0 || Index >= RowCount()) return 0;
  const TSlipRow& R = Row(Index);
  return R.Kind == TSlipRowKind::Pick && R.Code ? *R.Code : 0;
}

int TSlipGrid::IndexOf(const char* Key) const {
  for (int I = 0; I < RowCount(); ++I)
    if (Row(I).Kind != TSlipRowKind::Separator && Row(I).Key == Key) return I;
  return -1;
}

QString TSlipGrid::GetPropertyValue(const char* Key) const {
  return Value(IndexOf(Key));
}

int TSlipGrid::GetPickPropertyValue(const char* Key) const {
  return PickCode(IndexOf(Key));
}

void TSlipGrid::SetPickPropertyValue(const char* Key, int Code) {
  const int Index = IndexOf(Key);
  if (Index >= 0 && Row(Index).Kind == TSlipRowKind::Pick) SetNumber(Index, Code);
}

QStringList TSlipGrid::ToStored() const {
  QStringList Lines;
  for (int I = 0; I < RowCount(); ++I) {
    const TSlipRow& R = Row(I);
    // A separator, a plain row "1" and a pick row on code 2 give "", "1", "2"; a pick row with no
    // code gives "0".
    switch (R.Kind) {
      case TSlipRowKind::Separator:
        Lines.append(QString());
        break;
      case TSlipRowKind::Plain:
        Lines.append(R.Value);
        break;
      case TSlipRowKind::Pick:
        Lines.append(QString::number(PickCode(I)));
        break;
    }
  }
  return Lines;
}

bool TSlipGrid::FromStored(const QStringList& Lines, QString* Why) {
  const auto Fail = [Why](const QString& Text) {
    if (Why) *Why = Text;
    return false;
  };
  if (Lines.size() != RowCount()) {
    return Fail(Tr("Список параметров содержит %1 строк вместо %2")
                    .arg(Lines.size())
                    .arg(RowCount()));
  }
  // Lines are applied to a copy that replaces FRows only after the last row passes, so any failure
  // leaves every row untouched.
  std::vector<TSlipRow> Next = FRows;
  for (int I = 0; I < RowCount(); ++I) {
    TSlipRow& R = Next[static_cast<std::size_t>(I)];
    const QString& Line = Lines[I];
    if (Line.contains(QLatin1Char('\r')) || Line.contains(QLatin1Char('\n'))) {
      return Fail(Tr("Строка %1 списка параметров содержит перевод строки").arg(I + 1));
    }
    switch (R.Kind) {
      case TSlipRowKind::Separator:
        if (!Line.isEmpty()) {
          return Fail(Tr("Строка %1 списка параметров должна быть пустой").arg(I + 1));
        }
        break;
      case TSlipRowKind::Plain:
        R.Value = Line;
        break;
      case TSlipRowKind::Pick: {
        bool IsNumber = false;
        const int Code = Line.trimmed().toInt(&IsNumber);
        // A line that parses as a number is looked up only by code; any other line is looked up by
        // name or message id.
        const TPickItem* Item = IsNumber ? FindItemByCode(R, Code) : FindItemByName(R, Line);
        if (!Item) {
          return Fail(Tr("Строка %1 списка параметров: \"%2\" нет в списке значений")
                          .arg(I + 1)
                          .arg(Line));
        }
        R.Code = Item->Code;
        R.Value.clear();
        break;
      }
    }
  }
  FRows = std::move(Next);
  return true;
}

QVariant RowDriverValue(const TSlipGrid& Grid, int Index) {
  if (Index < 0 || Index >= Grid.RowCount()) return {};
  const TSlipRow& R = Grid.Row(Index);
  // Rows without a property, and rows with Conv None, give an invalid QVariant, which
  // CopyGridToDriver skips.
  if (!R.Property) return {};
  switch (R.Conv) {
    case TSlipConv::None:
      return {};
    case TSlipConv::Int:
      return StrictInt(R.Value);
    case TSlipConv::Money:
      return QVariant::fromValue(StrictMoney(R.Value));
    case TSlipConv::Double:
      return StrictDouble(R.Value);
    case TSlipConv::Pick:
      return Grid.PickCode(Index);
    case TSlipConv::Text:
      return R.Value;
  }
  return {};
}

void CopyGridToDriver(const TSlipGrid& Grid, IDriver& Driver) {
  std::vector<std::pair<TPropertyId, QVariant>> Values;
  // All conversions run first, so an EUserError from any row escapes before the driver gets a
  // single value from this call.
  for (int I = 0; I < Grid.RowCount(); ++I) {
    const QVariant V = RowDriverValue(Grid, I);
    if (V.isValid()) Values.emplace_back(*Grid.Row(I).Property, V);
  }
  for (const auto& [Id, V] : Values) Driver.SetValue(Id, V);
}
