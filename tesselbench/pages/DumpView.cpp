/*
 * Turns a byte array into the viewer's 16-column hex grid and into memo lines; every byte appears
 * as two upper-case hex digits.
 */
#include "tesselbench/pages/DumpView.h"

namespace {

QString Hex2(unsigned char Byte) {
  return QStringLiteral("%1").arg(Byte, 2, 16, QLatin1Char('0')).toUpper();
}

}  // namespace

std::vector<TDumpRow> DumpRows(const QByteArray& Dump) {
  std::vector<TDumpRow> Rows;
  // Rounds up to whole rows: 17 bytes give (17 + 15) / 16 = 2 rows, the second holding one filled
  // cell. An empty dump still gives one row of blanks.
  const qsizetype Count = Dump.isEmpty() ? 1 : (Dump.size() + 15) / 16;
  for (qsizetype Row = 0; Row < Count; ++Row) {
    TDumpRow R;
    // The offset is the row's first byte index in six hex digits: row 1 gives "000010".
    R.Offset = QStringLiteral("%1").arg(Row * 16, 6, 16, QLatin1Char('0')).toUpper();
    for (int Col = 0; Col < 16; ++Col) {
      const qsizetype At = Row * 16 + Col;
      R.Cells << (At < Dump.size() ? Hex2(static_cast<unsigned char>(Dump[At])) : QString());
    }
    Rows.push_back(R);
  }
  return Rows;
}

QStringList DumpHeader() {
  QStringList Header;
  for (int Col = 0; Col < 16; ++Col) Header << Hex2(static_cast<unsigned char>(Col));
  return Header;
}

QStringList DumpMemoLines(const QByteArray& Block) {
  QStringList Lines;
  for (qsizetype At = 0; At < Block.size(); At += 16) {
    QString Line;
    for (qsizetype I = At; I < Block.size() && I < At + 16; ++I)
      Line += Hex2(static_cast<unsigned char>(Block[I])) + QLatin1Char(' ');
    Lines << Line;
  }
  return Lines;
}
