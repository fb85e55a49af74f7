#pragma once
// Reading the device tables' file for an import, free of the device: the
// file's lines as written, then each value converted by the type of the
// field it goes to (as the device describes the field), never by how the
// file happens to write it. The import checks every line this way before
// it writes anything, so that a damaged file writes nothing.

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <vector>

#include "tessel/Tessel.h"

namespace tessel {

// The largest tables' file read: an export of every table of a device is a
// few dozen kilobytes.
inline constexpr qsizetype kMaxTablesFileSize = 1024 * 1024;

// One line "table;row;field;value" as the file writes it: the value's text
// without its quotes (a doubled quote inside made single) and whether it was
// quoted.
struct TTablesFileLine {
  int Line = 0;  // 1-based
  int Table = 0;
  int Row = 0;
  int Field = 0;
  bool Quoted = false;
  QString Text;
};

// The lines of a file (empty lines skipped). False, with the number of the
// line that does not read in Line (0 for the file as a whole) and Why, for a
// file too large or a line without its four parts, its numbers or its
// closing quote.
bool ReadTablesFile(const QByteArray& Bytes, std::vector<TTablesFileLine>& Lines, int& Line,
                    QString& Why);

// A field as the device describes it (GetFieldStruct).
struct TTableFieldType {
  bool IsText = false;
  int Size = 0;           // characters of a text field
  std::uint64_t Min = 0;  // limits of a number field
  std::uint64_t Max = 0;
};

// The line's value for a field of that type: a text field takes the text,
// quoted or not, of at most Size characters; a number field takes a decimal
// number, quoted or not, within Min ... Max. False for a value that does not
// fit its field (a negative or too large number, a text where a number
// belongs, a text too long).
bool TableCellOf(const TTablesFileLine& Line, const TTableFieldType& Field, TTableCell& Cell);

}  // namespace tessel
