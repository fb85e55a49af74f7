/*
 * Builds the device's table layouts from JSON data and keeps the current value of each field.
 * ParseTableStructures checks a data text and converts it into TTableStruct records.
 * TableStructures and SlipModelTableStructures each parse once into a function static; the second
 * lays the slip tables over a copy of the first. A TDeviceTables points at one of those shared
 * vectors and keeps its values in FValues by table number, which Init fills with factory values
 * from the constructor. Read, Write, Set and the typed shortcuts all reach a value through Locate,
 * while ToJson and FromJson save and restore the whole FValues map.
 */
#include "tessel/vkkt/DeviceTables.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <stdexcept>
#include "common/text/Intl.h"

#include "tessel/vkkt/DeviceErrors.h"

namespace vkkt {

namespace {

// Every structural error in the data ends here, so each parse failure surfaces as one
// std::runtime_error whose message starts with the same prefix.
[[noreturn]] void Fail(const QString& What) {
  throw std::runtime_error(("device table data: " + What).toStdString());
}

// Defaults and per-cell values both pass through this, so each may be a JSON text or a number; a
// number is truncated to a whole qint64, e.g. 7.9 gives "7". A missing, null, boolean, array or
// object value throws, so every field must carry a default.
QString ValueText(const QJsonValue& V) {
  if (V.isString()) return V.toString();
  if (V.isDouble()) return QString::number(static_cast<qint64>(V.toDouble()));
  Fail("a value is neither a number nor a text");
}

// Replaces each "$row" with the row number, e.g. "Name $row" on row 3 becomes "Name 3" and a bare
// "$row" on row 3 becomes "3".
QString WithRow(QString Text, int Row) {
  return Text.replace("$row", QString::number(Row));
}

}  // namespace

// Tables come back in data order, and each must be numbered FirstNumber, FirstNumber+1 and so on,
// so a table's index in the result is its number minus FirstNumber.
std::vector<TTableStruct> ParseTableStructures(const QByteArray& Json, int FirstNumber) {
  QJsonParseError Error;
  const QJsonDocument Doc = QJsonDocument::fromJson(Json, &Error);
  // A syntax error leaves a null document; a text that parses but lacks "tables" yields no tables
  // and fails at the end instead.
  if (Doc.isNull()) Fail(Error.errorString());
  std::vector<TTableStruct> Result;
  for (const QJsonValue& TV : Doc.object().value("tables").toArray()) {
    const QJsonObject TO = TV.toObject();
    TTableStruct T;
    T.Number = TO.value("number").toInt();
    T.Name = TO.value("name").toString();
    T.Rows = TO.value("rows").toInt();
    // E.g. with FirstNumber 10 the third table must be numbered 12; gaps, repeats and wrong order
    // all fail here.
    if (T.Number != static_cast<int>(Result.size()) + FirstNumber)
      Fail("tables are not numbered one after the other");
    if (T.Name.isEmpty() || T.Rows < 1)
      Fail(QString("table %1 lacks a name or rows").arg(T.Number));
    for (const QJsonValue& FV : TO.value("fields").toArray()) {
      const QJsonObject FO = FV.toObject();
      TFieldStruct F;
      F.Name = FO.value("name").toString();
      const QString Type = FO.value("type").toString();
      // Only "string" and "int" are accepted; any other type, including a missing one, fails on
      // the next line.
      F.IsString = Type == "string";
      if (!F.IsString && Type != "int") Fail(QString("table %1: unknown field type").arg(T.Number));
      F.Size = FO.value("size").toInt();
      F.ReadOnly = FO.value("readonly").toBool();
      F.Default = ValueText(FO.value("default"));
      if (!F.IsString) {
        F.Min = static_cast<std::int64_t>(FO.value("min").toDouble());
        F.Max = static_cast<std::int64_t>(FO.value("max").toDouble());
        // Integers are unsigned and must fit in Size bytes: Size 2 allows Max up to 65535 and Size
        // 4 up to 4294967295. Min above Max also fails.
        if (F.Size < 1 || F.Size > 4 || F.Min < 0 || F.Min > F.Max ||
            F.Max > (std::int64_t{1} << (8 * F.Size)) - 1)
          Fail(QString("table %1: bad integer field %2").arg(T.Number).arg(F.Name));
      } else if (F.Size < 1) {
        // A string field only needs a positive Size, its length limit in characters; its Min and
        // Max stay 0.
        Fail(QString("table %1: bad string field %2").arg(T.Number).arg(F.Name));
      }
      T.Fields.push_back(F);
    }
    // Each table needs at least one field, so every row holds at least one value.
    if (T.Fields.empty()) Fail(QString("table %1 has no fields").arg(T.Number));
    for (const QJsonValue& VV : TO.value("values").toArray()) {
      const QJsonObject VO = VV.toObject();
      const int Row = VO.value("row").toInt(), Field = VO.value("field").toInt();
      // Overrides are addressed from 1 like the rest of the tables; a later entry for the same
      // cell replaces an earlier one.
      if (Row < 1 || Row > T.Rows || Field < 1 || Field > static_cast<int>(T.Fields.size()))
        Fail(QString("table %1: a value outside the table").arg(T.Number));
      T.Values[{Row, Field}] = ValueText(VO.value("value"));
    }
    Result.push_back(std::move(T));
  }
  // An empty or missing "tables" array fails here instead of yielding a device with no tables.
  if (Result.empty()) Fail("no tables");
  return Result;
}

const std::vector<TTableStruct>& TableStructures() {
  // Parsed once, on first use; if the data throws, the exception reaches that caller and the next
  // call tries again.
  static const std::vector<TTableStruct> Tables = ParseTableStructures(TableDataText());
  return Tables;
}

const std::vector<TTableStruct>& SlipModelTableStructures() {
  static const std::vector<TTableStruct> Tables = [] {
    std::vector<TTableStruct> Result = TableStructures();
    // Slip data is numbered from 10, and each slip table replaces the device table with the same
    // number; because the base tables are numbered from 1, that table sits at index Number - 1.
    for (TTableStruct& Slip : ParseTableStructures(SlipTableDataText(), 10)) {
      if (Slip.Number < 1 || Slip.Number > static_cast<int>(Result.size()))
        throw std::runtime_error("slip table outside the device's tables");
      Result[Slip.Number - 1] = std::move(Slip);
    }
    return Result;
  }();
  return Tables;
}

// Points at one of the shared static vectors, which live for the whole program, so copies of a
// TDeviceTables share the structures but not the values.
TDeviceTables::TDeviceTables(bool SlipTables)
    : FStructs(SlipTables ? &SlipModelTableStructures() : &TableStructures()) {
  Init(0);
}

// Takes the (Row, Field) override when the table has one, else the field default, then expands
// "$row"; an integer field converts the resulting text, so a non-numeric text becomes 0.
TFieldValue TDeviceTables::FactoryValue(const TTableStruct& T, int Row, int Field) {
  const TFieldStruct& F = T.Fields[Field - 1];
  const auto It = T.Values.find({Row, Field});
  const QString Text = WithRow(It != T.Values.end() ? It->second : F.Default, Row);
  if (F.IsString) return Text;
  return static_cast<std::int64_t>(Text.toLongLong());
}

// Table 0 resets every table; any other number resets only that table and leaves the rest as they
// are. Rows.assign drops the old rows first, so each row gets exactly one value per field, in
// field order.
std::uint8_t TDeviceTables::Init(int Table) {
  bool Found = false;
  for (const TTableStruct& T : *FStructs) {
    if (Table != 0 && T.Number != Table) continue;
    Found = true;
    auto& Rows = FValues[T.Number];
    Rows.assign(T.Rows, {});
    for (int R = 1; R <= T.Rows; ++R)
      for (int F = 1; F <= static_cast<int>(T.Fields.size()); ++F)
        Rows[R - 1].push_back(FactoryValue(T, R, F));
  }
  // A number that matches no table changes nothing and reports kNoSuchField.
  return Found ? kOk : kNoSuchField;
}

// Indexing by Table - 1 relies on tables being numbered from 1 without gaps, which
// ParseTableStructures enforces; on an error *Struct is left untouched.
std::uint8_t TDeviceTables::GetTableStruct(int Table, const TTableStruct** Struct) const {
  const auto& Tables = *FStructs;
  if (Table < 1 || Table > static_cast<int>(Tables.size())) return kNoSuchField;
  *Struct = &Tables[Table - 1];
  return kOk;
}

std::uint8_t TDeviceTables::GetFieldStruct(int Table, int Field,
                                           const TFieldStruct** Struct) const {
  const TTableStruct* T = nullptr;
  if (std::uint8_t E = GetTableStruct(Table, &T)) return E;
  if (Field < 1 || Field > static_cast<int>(T->Fields.size())) return kNoSuchField;
  *Struct = &T->Fields[Field - 1];
  return kOk;
}

// Checks the table, then the field, then the row, so an address with both a bad field and a bad
// row reports kNoSuchField, not kBadRow.
std::uint8_t TDeviceTables::Locate(int Table, int Row, int Field, const TTableStruct** T,
                                   const TFieldStruct** F) const {
  if (std::uint8_t E = GetTableStruct(Table, T)) return E;
  if (std::uint8_t E = GetFieldStruct(Table, Field, F)) return E;
  if (Row < 1 || Row > (*T)->Rows) return kBadRow;
  return kOk;
}

std::uint8_t TDeviceTables::Read(int Table, int Row, int Field, TFieldValue& Value) const {
  const TTableStruct* T = nullptr;
  const TFieldStruct* F = nullptr;
  if (std::uint8_t E = Locate(Table, Row, Field, &T, &F)) return E;
  // at() finds the table because the constructor fills every table and FromJson only installs a
  // map holding all of them.
  Value = FValues.at(Table)[Row - 1][Field - 1];
  return kOk;
}

// The value must match the field's kind and limits; on any error the stored value stays as it was.
std::uint8_t TDeviceTables::Write(int Table, int Row, int Field, const TFieldValue& Value) {
  const TTableStruct* T = nullptr;
  const TFieldStruct* F = nullptr;
  if (std::uint8_t E = Locate(Table, Row, Field, &T, &F)) return E;
  if (F->ReadOnly) return kReadOnlyField;
  TFieldValue Stored;
  if (F->IsString) {
    if (!std::holds_alternative<QString>(Value)) return kBadValue;
    const QString& Text = std::get<QString>(Value);
    // Size counts QString characters here, the same measure FromJson uses.
    if (Text.size() > F->Size) return kBadValue;
    Stored = Text;
  } else {
    std::int64_t Number = 0;
    // A text is trimmed, then parsed as decimal, and an explicit sign is refused: " 42 " writes
    // 42, while "+42" and "-1" give kBadValue.
    if (const auto* Text = std::get_if<QString>(&Value)) {
      bool Ok = false;
      const QString Trimmed = Text->trimmed();
      Number = Trimmed.toLongLong(&Ok);
      if (!Ok || Trimmed.startsWith('+') || Trimmed.startsWith('-')) return kBadValue;
    } else {
      Number = std::get<std::int64_t>(Value);
    }
    // Integers are checked against the field's own Min and Max, which is narrower than the
    // byte-size limit FromJson applies.
    if (Number < F->Min || Number > F->Max) return kBadValue;
    Stored = Number;
  }
  FValues[Table][Row - 1][Field - 1] = Stored;
  return kOk;
}

// Unlike Write, this ignores ReadOnly and does no type or range check; a bad address is ignored
// without a report.
void TDeviceTables::Set(int Table, int Row, int Field, const TFieldValue& Value) {
  const TTableStruct* T = nullptr;
  const TFieldStruct* F = nullptr;
  if (Locate(Table, Row, Field, &T, &F) == kOk) FValues[Table][Row - 1][Field - 1] = Value;
}

// A string field's text is converted, and a non-numeric text gives 0.
std::int64_t TDeviceTables::Int(int Table, int Row, int Field) const {
  TFieldValue V;
  if (Read(Table, Row, Field, V) != kOk) return 0;
  if (const auto* N = std::get_if<std::int64_t>(&V)) return *N;
  return std::get<QString>(V).toLongLong();
}

QString TDeviceTables::Text(int Table, int Row, int Field) const {
  TFieldValue V;
  if (Read(Table, Row, Field, V) != kOk) return {};
  if (const auto* S = std::get_if<QString>(&V)) return *S;
  return QString::number(std::get<std::int64_t>(V));
}

// Table numbers become the object keys, e.g. "1", and each row becomes an array of its field
// values in field order.
QJsonObject TDeviceTables::ToJson() const {
  QJsonObject Out;
  for (const auto& [Table, Rows] : FValues) {
    QJsonArray RowsJson;
    for (const auto& Row : Rows) {
      QJsonArray Fields;
      for (const TFieldValue& V : Row) {
        if (const auto* N = std::get_if<std::int64_t>(&V))
          Fields.append(static_cast<qint64>(*N));
        else
          Fields.append(std::get<QString>(V));
      }
      RowsJson.append(Fields);
    }
    Out.insert(QString::number(Table), RowsJson);
  }
  return Out;
}

// Builds the new values in a local map and swaps them in only once every table has passed, so a
// failure keeps the current values and fills Why. Tables are taken from FStructs, so a table
// missing from Json fails as a wrong row count, and keys for unknown tables are ignored.
bool TDeviceTables::FromJson(const QJsonObject& Json, QString& Why) {
  std::map<int, std::vector<std::vector<TFieldValue>>> Values;
  for (const TTableStruct& T : *FStructs) {
    const QJsonArray Rows = Json.value(QString::number(T.Number)).toArray();
    if (Rows.size() != T.Rows) {
      Why = QString::fromUtf8(_("таблица %1: не то число строк")).arg(T.Number);
      return false;
    }
    auto& Out = Values[T.Number];
    for (int R = 0; R < T.Rows; ++R) {
      const QJsonArray Fields = Rows[R].toArray();
      if (Fields.size() != static_cast<qsizetype>(T.Fields.size())) {
        Why = QString::fromUtf8(_("таблица %1, строка %2: не то число полей"))
                  .arg(T.Number)
                  .arg(R + 1);
        return false;
      }
      Out.emplace_back();
      for (int F = 0; F < static_cast<int>(T.Fields.size()); ++F) {
        const TFieldStruct& S = T.Fields[F];
        const QJsonValue V = Fields[F];
        // An integer must be a whole, non-negative JSON number within the field's byte size, e.g.
        // at most 255 for Size 1; 3.5 fails because no qint64 equals it. Min, Max and ReadOnly are
        // not applied here.
        const bool Fits = S.IsString ? V.isString() && V.toString().size() <= S.Size
                                     : V.isDouble() &&
                                           V.toDouble() == static_cast<double>(V.toInteger()) &&
                                           V.toInteger() >= 0 &&
                                           V.toInteger() <= (std::int64_t{1} << (8 * S.Size)) - 1;
        if (!Fits) {
          Why = QString::fromUtf8(_("таблица %1, строка %2, поле %3: недопустимое значение"))
                    .arg(T.Number)
                    .arg(R + 1)
                    .arg(F + 1);
          return false;
        }
        Out.back().push_back(S.IsString ? TFieldValue(V.toString())
                                        : TFieldValue(static_cast<std::int64_t>(V.toInteger())));
      }
    }
  }
  FValues = std::move(Values);
  return true;
}

}  // namespace vkkt
