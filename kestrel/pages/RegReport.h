#pragma once
// The registration data as fixed-pitch text: the line buffer with its width
// and its label/value layouts, the composer of every line of the report, and
// printing and saving the report.

#include <QString>
#include <QStringList>

#include "driver/IDriver.h"

struct TRegParams;

class TSlip {
 public:
  // A width below 1 would never split a line; such widths become 40.
  explicit TSlip(int Width);

  void Clear() { FLines.clear(); }
  // Centred: one line, indented by half the free width, never split. Not
  // centred: cut into pieces of the width; an empty text adds no line.
  void AddStr(const QString& S, bool Centered = false);
  // Right-aligned: label, at least one space, value at the right edge, going on
  // over further lines when too long. Otherwise AddPair2.
  void AddPair(const QString& Label, const QString& Value);
  // One line: the label in a column of Width2 characters, ": ", the value.
  void AddPair2(const QString& Label, const QString& Value);

  const QStringList& Lines() const { return FLines; }
  QString Text() const { return FLines.join(QLatin1Char('\n')); }
  int Width() const { return FWidth; }

  int Width2 = 24;
  bool RightAligned = true;

 private:
  QStringList FLines;
  int FWidth;
};

// The width the buffer takes when the one given is unusable.
inline constexpr int kDefaultSlipWidth = 40;

// Every line of the registration data, with the document's header lines when
// WithHeader (the report after the registration).
void ComposeReport(TSlip& Slip, const TRegParams& Params, bool WithHeader);

// Characters in a line of font 1 on the KKT's printer: PrintWidth / CharWidth,
// 40 when the device reports no usable character width.
int PrinterLineWidth(IDriver& Driver);

// Prints the lines on the KKT, feeds 8 lines, waits for the printer and cuts
// where the model has a cutter; the driver is disconnected afterwards. A line
// the printer refused (after up to 5 tries while busy) does not stop the
// others; the lines that failed are then reported as an error.
void PrintReport(IDriver& Driver, const QStringList& Lines);

// The report as a Windows-1251 text file with CR LF line ends, written whole
// or not at all. False with Error set on failure.
bool SaveReport(const QString& FileName, const QStringList& Lines, QString* Error);
