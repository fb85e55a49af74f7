// The command table: device tables and the clock.

#include "tessel/commands/Groups.h"

namespace tessel::commands {

// Appends eight entries to T in the order shown, the five table commands and then the three clock
// commands.
void AddTablesAndClockCommands(std::vector<TCommandDef>& T) {
  // ---- Device tables -------------------------------------------------------
  const auto Cell = [] {
    // A lambda, so that each command gets its own vector of table, row and field numbers, which
    // the write command joins with its value fields.
    return std::vector<TFieldDef>{UInt("Table", 1, {P::TableNumber}),
                                  UInt("Row", 2, {P::RowNumber}, "from 1"),
                                  UInt("Field", 1, {P::FieldNumber}, "from 1")};
  };
  // Both value fields come back for every field: an integer field fills Integer and repeats it in
  // decimal in Text, while a text field fills Text and leaves Integer at 0.
  T.push_back({cmd::kReadTable,
               "Read table field",
               true,
               Cell(),
               {UInt("Integer", 8, {P::ValueOfFieldInteger}, "value of an integer field, else 0"),
                Text("Text", 0, {P::ValueOfFieldString},
                     "value of a text field; an integer field's value in decimal")},
               {M::ReadTable},
               "One field of one row; 93 for a table or field the model does not have."});
  // Both value fields follow the cell; only the one that matches the field's type is used.
  T.push_back({cmd::kWriteTable,
               "Write table field",
               true,
               Join({Cell(),
                     {UInt("Integer", 8, {P::ValueOfFieldInteger}, "used for an integer field"),
                      Text("Text", 0, {P::ValueOfFieldString}, "used for a text field")}}),
               {},
               {M::WriteTable},
               "The device takes the value that fits the field's type and checks its limits."});
  // The row and field number parameters carry counts here: a table of 5 rows of 3 fields answers
  // Rows 5 and Fields 3.
  T.push_back({cmd::kTableStruct,
               "Table structure",
               true,
               {UInt("Table", 1, {P::TableNumber})},
               {Text("Name", 40, {P::TableName}), UInt("Rows", 2, {P::RowNumber}, "row count"),
                UInt("Fields", 1, {P::FieldNumber}, "field count")},
               {M::GetTableStruct},
               "93 for a table the model does not have."});
  // Type says which value field the read and write commands use; Min and Max are the limits a
  // write is checked against.
  T.push_back(
      {cmd::kFieldStruct,
       "Field structure",
       true,
       {UInt("Table", 1, {P::TableNumber}), UInt("Field", 1, {P::FieldNumber})},
       {Text("Name", 40, {P::FieldName}), UInt("Type", 1, {P::FieldType}, "0 integer, 1 text"),
        UInt("Size", 1, {P::FieldSize}, "bytes"), UInt("Min", 8, {P::MINValueOfField}),
        UInt("Max", 8, {P::MAXValueOfField})},
       {M::GetFieldStruct},
       "93 for a table or field the model does not have."});
  T.push_back({cmd::kInitTables,
               "Initialise tables",
               true,
               {},
               {},
               {M::InitTable},
               "Every table back to its initial values; only while the shift is closed."});

  // ---- Clock ---------------------------------------------------------------
  T.push_back({cmd::kSetDate,
               "Set date",
               true,
               {Date("Date", {P::Date})},
               {},
               {M::SetDate},
               "The new date waits for its confirmation with the same date."});
  // Takes the same date as the set command, whose date waits for this one.
  T.push_back({cmd::kConfirmDate,
               "Confirm date",
               true,
               {Date("Date", {P::Date})},
               {},
               {M::ConfirmDate},
               ""});
  // Unlike the date, the time needs no confirming command.
  T.push_back({cmd::kSetTime, "Set time", true, {Time("Time", {P::Time})}, {}, {M::SetTime}, ""});
}

}  // namespace tessel::commands
