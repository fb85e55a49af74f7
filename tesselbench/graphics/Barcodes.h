#pragma once
// What the barcode pages send, free of widgets: the symbology tables, the
// data file's 64-byte blocks and its limits, the paper cut, the printer's
// width tests and the print-all run. Every sequence returns 0 or the code of
// the call that failed; nothing after a failed call is sent (no cut after a
// failed print).

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>
#include <vector>

#include "driver/IDriver.h"

// ---- Symbologies -------------------------------------------------------------

// A 2D symbology of "2D штрихкод": its item, the code passed as BarcodeType,
// and the labels of BarcodeParameter1..5 (message ids).
struct T2DSymbology {
  const char* Item;
  int Code;
  std::array<const char*, 5> Labels;
};
const std::vector<T2DSymbology>& TwoDSymbologies();
// The entry of an item index; the first for an index out of range.
const T2DSymbology& TwoDSymbology(int Index);

// The items of "Штрихкод" (BarcodeType = item index).
QStringList LinearSymbologyItems();

// A symbology of "Штрихкод 2": the code, the item, and for the print-all run
// the sample data and the caption line (empty: not in the run).
struct TPrinterSymbology {
  int Code;
  const char* Item;
  const char* Sample;
  const char* Caption;
};
const std::vector<TPrinterSymbology>& PrinterSymbologies();

// ---- The data file -------------------------------------------------------------

constexpr int kBarcodeBlockSize = 64;
constexpr int kMaxBarcodeBlocks = 256;       // BlockNumber and the start block are one byte
constexpr qsizetype kMaxBarcodeData = 65535;  // BarcodeDataLength is two bytes

// Bytes as hex text: two upper-case digits and one blank each ("01 AB ").
QString BlockHex(const QByteArray& Bytes);
// The file's 64-byte blocks in order, the last one shorter.
std::vector<QByteArray> SplitBarcodeBlocks(const QByteArray& Data);
// Why a file cannot be sent (more than 65535 bytes or 256 blocks), translated;
// empty when it can.
QString BarcodeDataProblem(const QByteArray& Data, const QString& Name);
// Reads a barcode data file whole; none and the reason when it cannot be read
// or sent.
std::optional<QByteArray> ReadBarcodeFile(const QString& FileName, QString& Why);
// "Файл открыт, длина %d байт", or "Файл не открыт" without a file.
QString BarcodeFileStatus(std::optional<qsizetype> Length);

// ---- Sequences -----------------------------------------------------------------

// The five parameters, alignment and delayed print of "2D штрихкод".
struct T2DParams {
  int TypeIndex = 0;  // item of TwoDSymbologies
  int StartBlock = 0;
  std::array<int, 5> Parameters{0, 0, 6, 0, 2};
  int Alignment = 0;
  bool DelayedPrint = false;
};
void Set2DBarcodeParams(IDriver& Driver, const T2DParams& Params);

// "Загрузить данные": every block as BlockType 0, BlockNumber n, BlockDataHex;
// LoadBlockData checked. Refuses (code 0, nothing sent, Why set) data over
// the limits; an empty buffer sends nothing.
int UploadBarcodeBlocks(IDriver& Driver, const QByteArray& Data, QString& Why);

// The paper cut: receipt ribbon only, 10 lines fed, partial cut.
int CutPaper(IDriver& Driver);

// "Распечатать ШК" from a string: LoadAndPrint2DBarcode, and the cut only
// after it succeeded and when Cut is set.
int PrintBarcodeFromString(IDriver& Driver, const QString& Text, const T2DParams& Params, bool Cut);
// "Распечатать ШК" from the loaded blocks: Print2DBarcode of Length bytes.
int PrintLoadedBarcode(IDriver& Driver, int Length, const T2DParams& Params, bool Cut);

// "PDF417": the file as BlockDataHex (BarCode emptied, so that the driver
// sends the file) and LoadAndPrint2DBarcode.
struct TPdf417Params {
  int Columns = 0;  // 0 autoselect
  int Rows = 0;
  int ModuleWidth = 3;
  int ModuleHeight = 3;
  int ErrorLevel = 0;
  int Alignment = 0;
};
int PrintPdf417(IDriver& Driver, const QByteArray& Data, const TPdf417Params& Params, bool Cut,
                QString& Why);

// The full-width tests of "Штрихкод": a dot line of PrintWidth / 8 bytes of
// 0xFF; ten graphics lines of 80 bytes drawn.
int FullWidthLineTest(IDriver& Driver);
int FullWidthGraphicsTest(IDriver& Driver);
// btnTest: the printer's width test print. The dot lines it prints:
std::array<QByteArray, 4> WidthTestLines();
int PrinterWidthTest(IDriver& Driver);

// "Печатать все штрих-коды": the settings once, then for every symbology of
// the run a line of 35 hyphens, its caption and the barcode; then the cut
// (when asked) and the full-width line test (when asked). The sample data
// of each symbology comes from PrinterSymbologies.
struct TPrinterBarcodeSettings {
  int Height = 100;
  int BarWidth = 2;
  int HRIPosition = 0;
  int Font = 1;
};
int PrintAllPrinterBarcodes(IDriver& Driver, const TPrinterBarcodeSettings& Settings, bool Cut,
                            bool FullWidth);
