// The device tables' file of an import on arbitrary input: it is read whole
// or refused with the line that does not read and a reason, and what is read
// converts to a field of either type without a crash; a text read comes back
// the same through the file the export writes.
#include <cstdint>
#include <cstdlib>
#include <limits>

#include "tessel/TablesFile.h"

using namespace tessel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QByteArray In(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  std::vector<TTablesFileLine> Lines;
  int Line = -1;
  QString Why;
  if (!ReadTablesFile(In, Lines, Line, Why)) {
    if (Why.isEmpty() || !Lines.empty() || Line < 0) std::abort();
    return 0;
  }
  if (Line != 0 || !Why.isEmpty()) std::abort();
  const TTableFieldType Text{true, std::numeric_limits<int>::max(), 0, 0};
  const TTableFieldType Number{false, 4, 0, 0xFFFFFFFF};
  for (const TTablesFileLine& L : Lines) {
    if (L.Table < 1 || L.Row < 1 || L.Field < 1 || L.Line < 1) std::abort();
    TTableCell Cell;
    if (!TableCellOf(L, Text, Cell) || Cell.Value != L.Text || !Cell.IsText) std::abort();
    std::vector<TTablesFileLine> Back;
    int BackLine = 0;
    QString BackWhy;
    if (!ReadTablesFile(TablesFileText({Cell}).toUtf8(), Back, BackLine, BackWhy) ||
        Back.size() != 1 || Back[0].Text != L.Text || !Back[0].Quoted)
      std::abort();
    if (TableCellOf(L, Number, Cell) && (Cell.IsText || Cell.Value.toULongLong() > 0xFFFFFFFF))
      std::abort();
  }
  return 0;
}
