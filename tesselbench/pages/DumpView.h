#pragma once
// A memory dump as rows of 16 bytes, free of widgets: the viewer's grid and
// the memo lines of one data block.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

struct TDumpRow {
  QString Offset;       // six hexadecimal digits: "000010"
  QStringList Cells;    // sixteen cells, two digits each, empty after the last byte
};

// One row per 16 bytes, at least one.
std::vector<TDumpRow> DumpRows(const QByteArray& Dump);
// The header cells "00" ... "0F".
QStringList DumpHeader();
// A data block in lines of 16 bytes, each byte as two upper-case digits and a blank.
QStringList DumpMemoLines(const QByteArray& Block);
