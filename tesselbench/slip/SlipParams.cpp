/*
 * Moves a slip page's parameter grid between the page's stored string list, the driver properties
 * and the device's slip format tables. TSlipParams owns the grid, and each entry point either
 * rebuilds it from the built-in defaults or fills it from a source. The conversion helpers turn
 * cells into integers and throw EUserError on bad text, and every walk converts before it touches
 * the driver. The table walks select a table with GetTableStruct, then read or write through the
 * driver's row and field properties: row 1 fields for document pages, and table 10 fields followed
 * by table 11 rows for the configuration.
 */
#include "tesselbench/slip/SlipParams.h"

#include <algorithm>

#include "common/text/Intl.h"
#include "driver/IDriver.h"
#include "tesselbench/shell/TextValues.h"

using P = TPropertyId;

namespace {

QString Tr(const char* Id) {
  return QString::fromUtf8(_(Id));
}

constexpr int kOrientationRow = 2;
constexpr int kFirstIntervalRow = 3;

// Surrounding spaces are accepted; 256, -1 or "abc" throw, naming the row's key text and the value
// as typed.
int IntervalOf(const TSlipGrid& Grid, int Index) {
  bool Ok = false;
  const int Value = Grid.Value(Index).trimmed().toInt(&Ok);
  if (!Ok || Value < 0 || Value > 255) {
    throw EUserError(Tr("\"%1\": значение \"%2\" должно быть целым числом от 0 до 255")
                         .arg(TSlipGrid::KeyText(Grid.Row(Index)), Grid.Value(Index)));
  }
  return Value;
}

int IntValue(const TSlipGrid& Grid, int Index) {
  // Pick rows give their pick code regardless of their text; other rows must parse as a whole
  // integer.
  if (Grid.Row(Index).Kind == TSlipRowKind::Pick) return Grid.PickCode(Index);
  bool Ok = false;
  const int Value = Grid.Value(Index).trimmed().toInt(&Ok);
  if (!Ok) throw EUserError(Tr("\"%1\" не является целым числом").arg(Grid.Value(Index)));
  return Value;
}

// Reads one field into the grid row; false when the read failed.
bool ReadField(IDriver& Driver, int Row, int Field) {
  // The table is whichever one GetTableStruct last selected; only the row and field are set here.
  Driver.SetRowNumber(Row);
  Driver.SetFieldNumber(Field);
  return Driver.ReadTable() == 0;
}

int WriteField(IDriver& Driver, int Row, int Field, int Value) {
  Driver.SetRowNumber(Row);
  Driver.SetFieldNumber(Field);
  Driver.SetValueOfFieldInteger(Value);
  return Driver.WriteTable();
}

}  // namespace

TSlipParams::TSlipParams(TSlipPage Page) : FPage(Page) {
  BuildSlipGrid(FPage, FGrid);
}

bool TSlipParams::Initialize(QStringList& Stored, bool Loaded, QString* Why) {
  // Rebuilding first means a stored list is applied onto defaults, not onto an earlier grid.
  BuildSlipGrid(FPage, FGrid);
  if (Loaded) return FGrid.FromStored(Stored, Why);
  Stored = FGrid.ToStored();
  return true;
}

void TSlipParams::RestoreDefaults(QStringList& Stored) {
  BuildSlipGrid(FPage, FGrid);
  Stored = FGrid.ToStored();
}

void TSlipParams::UpdateObject(IDriver& Driver) const {
  if (FPage == TSlipPage::Configure) {
    // The intervals and both sizes are converted before the first setter, so an EUserError from
    // them sets no property.
    const QString Intervals = SlipStringIntervals(FGrid);
    const int Width = IntValue(FGrid, 0);
    const int Length = IntValue(FGrid, 1);
    Driver.SetSlipDocumentWidth(Width);
    Driver.SetSlipDocumentLength(Length);
    Driver.SetPrintingAlignment(FGrid.PickCode(kOrientationRow));
    Driver.SetSlipStringIntervals(Intervals);
    return;
  }
  CopyGridToDriver(FGrid, Driver);
}

int TSlipParams::LoadFromTables(IDriver& Driver, QStringList& Stored) {
  const auto Struct = [&Driver](int Table) {
    Driver.SetTableNumber(Table);
    return Driver.GetTableStruct();
  };
  if (FPage == TSlipPage::Configure) {
    if (const int Code = Struct(kSlipConfigTable)) return Code;
    for (int Field = 1; Field <= 3; ++Field) {
      // Fields 1..3 go to grid indices 0..2; a failed read skips its field and keeps the value
      // shown.
      if (ReadField(Driver, 1, Field)) FGrid.SetNumber(Field - 1, Driver.ValueOfFieldInteger());
    }
    if (const int Code = Struct(kSlipIntervalTable)) {
      // Fields already read are still stored before the error code returns.
      Stored = FGrid.ToStored();
      return Code;
    }
    // Captured before the loop because ReadField overwrites RowNumber; more than 199 rows are cut
    // to 199. Row 1 lands at index 3 and row 199 at index 201.
    const int Rows = std::min(Driver.RowNumber(), kSlipIntervalCount);
    for (int Row = 1; Row <= Rows; ++Row) {
      if (ReadField(Driver, Row, 1))
        FGrid.SetNumber(kFirstIntervalRow + Row - 1, Driver.ValueOfFieldInteger());
    }
  } else {
    if (const int Code = Struct(SlipTableOf(FPage))) return Code;
    const int Count = static_cast<int>(SlipExtendedParams(FPage).size());
    // A table with fewer fields than the page has parameters reads only those fields; field 1 is
    // extended parameter 0.
    const int Fields = std::min(Driver.FieldNumber(), Count);
    for (int Field = 1; Field <= Fields; ++Field) {
      if (ReadField(Driver, 1, Field))
        FGrid.SetNumber(SlipExtendedRowIndex(FPage, Field - 1), Driver.ValueOfFieldInteger());
    }
  }
  Stored = FGrid.ToStored();
  return 0;
}

int TSlipParams::WriteToTables(IDriver& Driver) {
  // The values first, so that a bad one writes nothing.
  std::vector<int> Values;
  for (int I = 0; I < FGrid.RowCount(); ++I)
    Values.push_back(FGrid.Row(I).Kind == TSlipRowKind::Separator ? 0 : IntValue(FGrid, I));
  // The result is discarded: the call only makes a bad interval throw before the first write.
  if (FPage == TSlipPage::Configure) SlipStringIntervals(FGrid);
  const auto Struct = [&Driver](int Table) {
    Driver.SetTableNumber(Table);
    return Driver.GetTableStruct();
  };
  if (FPage == TSlipPage::Configure) {
    if (const int Code = Struct(kSlipConfigTable)) return Code;
    for (int Field = 1; Field <= 3; ++Field) {
      // Values 0..2 are width, length and orientation. A failed write returns with the earlier
      // fields already written to the device.
      if (const int Code = WriteField(Driver, 1, Field, Values[static_cast<std::size_t>(Field - 1)]))
        return Code;
    }
    if (const int Code = Struct(kSlipIntervalTable)) return Code;
    // The same row limit as the load, taken before WriteField changes RowNumber.
    const int Rows = std::min(Driver.RowNumber(), kSlipIntervalCount);
    for (int Row = 1; Row <= Rows; ++Row) {
      const int Value = Values[static_cast<std::size_t>(kFirstIntervalRow + Row - 1)];
      if (const int Code = WriteField(Driver, Row, 1, Value)) return Code;
    }
    return 0;
  }
  if (const int Code = Struct(SlipTableOf(FPage))) return Code;
  const int Count = static_cast<int>(SlipExtendedParams(FPage).size());
  const int Fields = std::min(Driver.FieldNumber(), Count);
  for (int Field = 1; Field <= Fields; ++Field) {
    const int Value = Values[static_cast<std::size_t>(SlipExtendedRowIndex(FPage, Field - 1))];
    if (const int Code = WriteField(Driver, 1, Field, Value)) return Code;
  }
  return 0;
}

QString SlipStringIntervals(const TSlipGrid& Grid) {
  QString Text;
  // Stops at 199 characters or at the grid's end, whichever comes first; a 202-row grid gives 199.
  for (int K = 0; K < kSlipIntervalCount && kFirstIntervalRow + K < Grid.RowCount(); ++K)
    Text.append(QChar(IntervalOf(Grid, kFirstIntervalRow + K)));
  return Text;
}
