#pragma once
// The key/value parameter grid of the slip-document pages, without widgets.
//
// Row 1 is the first row below the column titles (index 0 here). A row is a
// separator (a heading, no value), a plain row (free text) or a pick row (a
// value chosen from a list of names, each with an integer code; the code is
// what reaches the driver or a device table).
//
// Each row may be bound to a driver property (with the conversion its value
// needs) and to a field of a device table. The stored form of a grid is its
// value column, one line per row: separators give empty lines, pick rows their
// code (never the translated name, which changes with the language).

#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>
#include <string>
#include <vector>

#include "driver/Catalogue.h"

// How a row's text becomes a driver value.
enum class TSlipConv {
  None,    // not copied (separators)
  Int,     // trimmed text as a whole number
  Money,   // decimal amount with four fixed decimals ("Сумма", "Цена")
  Double,  // floating-point number ("Количество", "Скидка на чек")
  Pick,    // the pick row's code
  Text     // the text as it stands
};

enum class TSlipRowKind { Separator, Plain, Pick };

struct TPickItem {
  int Code;
  const char* Name;  // message id
};

struct TSlipRow {
  TSlipRowKind Kind = TSlipRowKind::Plain;
  std::string Key;  // message id of the label (or of the heading)
  // Numbers put into the label's "%d" places, in order ("... строками: %d и %d").
  std::vector<int> KeyArgs;
  QString Value;         // plain rows
  // Pick rows: the code chosen, or nothing when the value matched no name
  // (such a row sends code 0, as the driver got it before).
  std::optional<int> Code;
  std::vector<TPickItem> Items;
  TSlipConv Conv = TSlipConv::None;
  std::optional<TPropertyId> Property;
};

class TSlipGrid {
 public:
  void Clear() { FRows.clear(); }
  void AddSeparator(const char* Title);
  void AddProperty(const char* Key, const QString& Value, TSlipConv Conv = TSlipConv::Int,
                   std::optional<TPropertyId> Property = std::nullopt,
                   std::vector<int> KeyArgs = {});
  // A pick row starting on the item with DefaultCode. With fewer than two
  // items the row is a plain row holding the default's name, as the grid
  // makes it.
  void AddPickProperty(const char* Key, int DefaultCode, std::vector<TPickItem> Items,
                       std::optional<TPropertyId> Property = std::nullopt);

  int RowCount() const { return static_cast<int>(FRows.size()); }
  const TSlipRow& Row(int Index) const { return FRows.at(static_cast<std::size_t>(Index)); }

  // The key as shown (translated) and the value as shown: a pick row's
  // translated name.
  static QString KeyText(const TSlipRow& Row);
  QString Value(int Index) const;
  // A value typed or pasted by the user: line breaks are dropped (they would
  // shift every later line of the stored list); a pick row takes the item
  // whose shown name (or message id) is the text, and no item otherwise.
  // False for a separator or an index out of range.
  bool SetValue(int Index, const QString& Text);
  // A number from a device table: a plain row takes its decimal text, a pick
  // row the item with that code (no change when no item has it).
  void SetNumber(int Index, qint64 Number);
  // The code a pick row sends: its item's code, or 0.
  int PickCode(int Index) const;

  // By key (the message id), the first row with it; -1 when none.
  int IndexOf(const char* Key) const;
  QString GetPropertyValue(const char* Key) const;
  int GetPickPropertyValue(const char* Key) const;
  void SetPickPropertyValue(const char* Key, int Code);

  // The stored form: one line per row.
  QStringList ToStored() const;
  // Applies a stored list when it fits this grid: exactly one line per row,
  // separators empty, pick rows a code of their list (or, as older files
  // kept them, one of the names). Otherwise the grid stays as it is and Why
  // says what did not fit.
  bool FromStored(const QStringList& Lines, QString* Why = nullptr);

 private:
  std::vector<TSlipRow> FRows;
};

// The row's value as its property's driver value (invalid for a row without
// a property); a text that does not convert raises EUserError with the
// conversion message.
QVariant RowDriverValue(const TSlipGrid& Grid, int Index);
// Every bound row into its property, all converted before the first is set.
class IDriver;
void CopyGridToDriver(const TSlipGrid& Grid, IDriver& Driver);
