/*
 * Holds the barcode tables of the printing pages and the driver call sequences behind them. The
 * tables give each symbology its driver code, parameter labels or sample data. The data-file
 * helpers read a file, check it against the size and block limits, and split it into blocks sent
 * as spaced hex. Each sequence sets driver properties, then calls a driver method and returns the
 * first nonzero code, else 0. A requested paper cut runs only after the print succeeded.
 */
#include "tesselbench/graphics/Barcodes.h"

#include <QFile>
#include <QFileInfo>
#include <QThread>

#include "common/text/Intl.h"

// ---- Symbologies -------------------------------------------------------------

const std::vector<T2DSymbology>& TwoDSymbologies() {
  // Shared by the QR Code and ЕГАИС rows, which take the same five parameters.
  static const std::array<const char*, 5> Qr = {
      N_("Версия, 0=авто:"), N_("Маска, 0=авто:"), N_("Размер точки, 3-8:"), N_("Не используется"),
      N_("Ур. коррекц. ошибок, 0-3:")};
  // Each row holds the shown name, the driver's barcode type code and the labels of Parameter1 to
  // Parameter5. The row's position is the TypeIndex the pages pass, not the driver code: index 4
  // is code 131.
  static const std::vector<T2DSymbology> Table = {
      {"PDF 417", 0,
       {N_("Количество столбцов:"), N_("Количество рядов:"), N_("Ширина:"), N_("Высота:"),
        N_("Ур. коррекц. ошибок:")}},
      {"DATAMATRIX", 1,
       {N_("Схема кодирования:"), N_("Поворот:"), N_("Размер точки:"), N_("Размер символа:"),
        N_("Не используется")}},
      {"AZTEC", 2,
       {N_("Схема кодирования:"), N_("Не используется"), N_("Размер точки:"),
        N_("Размер символа:"), N_("Ур. коррекц. ошибок:")}},
      {"QR Code", 3, Qr},
      {N_("ЕГАИС"), 131, Qr},
  };
  return Table;
}

const T2DSymbology& TwoDSymbology(int Index) {
  const auto& T = TwoDSymbologies();
  // An out-of-range index falls back to the first row instead of failing, so -1 and 5 both give
  // code 0.
  if (Index < 0 || Index >= static_cast<int>(T.size())) return T.front();
  return T[static_cast<std::size_t>(Index)];
}

QStringList LinearSymbologyItems() {
  static const char* const Items[] = {
      N_("0. Code128A (только линии)"), N_("1. Code128B (только линии)"),
      N_("2. Code128C (только линии)"), N_("3. QR Code (только графика)"),
      "4. Code128 auto", "5. Code39", "6. Code93", "7. ITF14", "8. UPCA", "9. UPCE",
      N_("10. PDF417 (только графика)"), N_("11. AZTEC (только графика)"),
      "12. ITF 2 of 5 Interleaved"};
  QStringList Out;
  // Translated on every call, so the list follows the current language.
  for (const char* Item : Items) Out << QString::fromUtf8(_(Item));
  return Out;
}

const std::vector<TPrinterSymbology>& PrinterSymbologies() {
  // The first field is the driver's code for PrintBarcodeUsingPrinter, not a list index. An empty
  // caption marks a row that PrintAllPrinterBarcodes skips.
  static const std::vector<TPrinterSymbology> Table = {
      {0, "UPC-A", "123456789012", "UPC-A: "},
      {1, "UPC-E", "123456789012", "UPC-E: "},
      {2, "EAN13 (JAN)", "123456789012", "EAN13: "},
      {3, "EAN8 (JAN)", "1234567", "EAN8: "},
      {4, "CODE39", "123456789012", "CODE39: "},
      {5, "ITF", "123456789012", "ITF25: "},
      {6, "CODABAR", "A123456789012D", "CODABAR: "},
      {7, "CODE93", "123456789012", "CODE93: "},
      {8, "CODE128", "123456789012", "CODE128: "},
      {10, "PDF417", "123456789012", "PDF417: "},
      {11, "GS1 Omnidirectional", "1234567890123", "GS1 DataBar Omnidirectional: "},
      {12, "GS1 Truncated", "1234567890123", "GS1 DataBar Truncated: "},
      {13, "GS1 Limited", "1234567890123", "GS1 DataBar Limited: "},
      {14, "GS1 Expanded", "123456789012", "GS1 DataBar Expanded: "},
      {15, "GS1 Stacked", "1234567890123", "GS1 DataBar Stacked: "},
      {16, "GS1 Stacked Omnidirectional", "1234567890123",
       "GS1 DataBar Stacked Omnidirectional: "},
      {17, "GS1 Expanded Stacked", "123456789012", "GS1 DataBar Expanded Stacked: "},
      {20, "CODE32", "", ""},
  };
  return Table;
}

// ---- The data file -------------------------------------------------------------

QString BlockHex(const QByteArray& Bytes) {
  QString Out;
  Out.reserve(Bytes.size() * 3);
  for (const char C : Bytes)
    Out += QStringLiteral("%1 ").arg(static_cast<std::uint8_t>(C), 2, 16, QLatin1Char('0')).toUpper();
  return Out;
}

std::vector<QByteArray> SplitBarcodeBlocks(const QByteArray& Data) {
  std::vector<QByteArray> Blocks;
  // The last block may be shorter, and empty data gives no blocks. Example: 2 * kBarcodeBlockSize
  // + 1 bytes give three blocks, the last of one byte.
  for (qsizetype Offset = 0; Offset < Data.size(); Offset += kBarcodeBlockSize)
    Blocks.push_back(Data.mid(Offset, kBarcodeBlockSize));
  return Blocks;
}

QString BarcodeDataProblem(const QByteArray& Data, const QString& Name) {
  // 65535 bytes are 1024 blocks: the byte-sized block number is the nearer limit.
  if (Data.size() > kMaxBarcodeData)
    return QString::fromUtf8(_("Файл «%1» слишком велик: %2 байт, допустимо не более %3"))
        .arg(Name)
        .arg(Data.size())
        .arg(kMaxBarcodeData);
  // An empty result means the data fits. The byte limit is checked first, so only one message
  // comes back.
  if (Data.size() > static_cast<qsizetype>(kMaxBarcodeBlocks) * kBarcodeBlockSize)
    return QString::fromUtf8(_("Файл «%1» не помещается в %2 блоков по %3 байт"))
        .arg(Name)
        .arg(kMaxBarcodeBlocks)
        .arg(kBarcodeBlockSize);
  return {};
}

std::optional<QByteArray> ReadBarcodeFile(const QString& FileName, QString& Why) {
  QFile File(FileName);
  const QString Name = QFileInfo(FileName).fileName();
  if (!File.open(QIODevice::ReadOnly)) {
    Why = QString::fromUtf8(_("Не удалось открыть файл «%1»: %2")).arg(Name, File.errorString());
    return std::nullopt;
  }
  // One byte more than the limit is enough to tell a file too large.
  const QByteArray Data = File.read(kMaxBarcodeData + 1);
  if (File.error() != QFileDevice::NoError) {
    Why = QString::fromUtf8(_("Не удалось прочитать файл «%1»: %2")).arg(Name, File.errorString());
    return std::nullopt;
  }
  // Why is written only on failure; on success it keeps what the caller had in it.
  if (QString Problem = BarcodeDataProblem(Data, Name); !Problem.isEmpty()) {
    Why = Problem;
    return std::nullopt;
  }
  return Data;
}

QString BarcodeFileStatus(std::optional<qsizetype> Length) {
  if (!Length) return QString::fromUtf8(_("Файл не открыт"));
  return QString::asprintf(_("Файл открыт, длина %d байт"), static_cast<int>(*Length));
}

// ---- Sequences -----------------------------------------------------------------

void Set2DBarcodeParams(IDriver& Driver, const T2DParams& Params) {
  // TypeIndex is mapped through TwoDSymbology, so the driver gets the row's code. Parameters[0] to
  // [4] go to Parameter1 to Parameter5 in order.
  Driver.SetBarcodeType(TwoDSymbology(Params.TypeIndex).Code);
  Driver.SetBarcodeStartBlockNumber(Params.StartBlock);
  Driver.SetBarcodeParameter1(Params.Parameters[0]);
  Driver.SetBarcodeParameter2(Params.Parameters[1]);
  Driver.SetBarcodeParameter3(Params.Parameters[2]);
  Driver.SetBarcodeParameter4(Params.Parameters[3]);
  Driver.SetBarcodeParameter5(Params.Parameters[4]);
  Driver.SetBarcodeAlignment(Params.Alignment);
  Driver.SetDelayedPrint(Params.DelayedPrint);
}

int UploadBarcodeBlocks(IDriver& Driver, const QByteArray& Data, QString& Why) {
  // A return of 0 with Why set means nothing was sent, so callers must check Why as well as the
  // code.
  Why = BarcodeDataProblem(Data, QString());
  if (!Why.isEmpty()) return 0;
  const std::vector<QByteArray> Blocks = SplitBarcodeBlocks(Data);
  for (std::size_t N = 0; N < Blocks.size(); ++N) {
    // Block numbers start at 0 in file order. At the first failing LoadBlockData the earlier
    // blocks stay loaded and that call's code is returned.
    Driver.SetBlockType(0);
    Driver.SetBlockNumber(static_cast<int>(N));
    Driver.SetBlockDataHex(BlockHex(Blocks[N]));
    if (const int Code = Driver.LoadBlockData()) return Code;
  }
  return 0;
}

int CutPaper(IDriver& Driver) {
  // Feeds 10 lines on the receipt ribbon alone, then cuts. A failed feed returns its code without
  // cutting.
  Driver.SetUseJournalRibbon(false);
  Driver.SetUseReceiptRibbon(true);
  Driver.SetUseSlipDocument(false);
  Driver.SetStringQuantity(10);
  if (const int Code = Driver.FeedDocument()) return Code;
  Driver.SetCutType(true);
  return Driver.CutCheck();
}

int PrintBarcodeFromString(IDriver& Driver, const QString& Text, const T2DParams& Params,
                           bool Cut) {
  Driver.SetBarCode(Text);
  // Without a text the driver would print the data of BlockDataHex, which
  // another page may have left: an empty barcode is refused instead.
  if (Text.isEmpty()) Driver.SetBlockDataHex(QString());
  Set2DBarcodeParams(Driver, Params);
  if (const int Code = Driver.LoadAndPrint2DBarcode()) return Code;
  return Cut ? CutPaper(Driver) : 0;
}

// Prints data already loaded, for example by UploadBarcodeBlocks, so Length should match what was
// sent.
int PrintLoadedBarcode(IDriver& Driver, int Length, const T2DParams& Params, bool Cut) {
  Driver.SetBarcodeType(TwoDSymbology(Params.TypeIndex).Code);
  Driver.SetBarcodeDataLength(Length);
  Set2DBarcodeParams(Driver, Params);
  if (const int Code = Driver.Print2DBarcode()) return Code;
  return Cut ? CutPaper(Driver) : 0;
}

int PrintPdf417(IDriver& Driver, const QByteArray& Data, const TPdf417Params& Params, bool Cut,
                QString& Why) {
  Why = BarcodeDataProblem(Data, QString());
  if (!Why.isEmpty()) return 0;
  // Type 0 is the PDF 417 row of TwoDSymbologies. The whole file goes as one hex string, not in
  // blocks.
  Driver.SetBarcodeType(0);
  // The driver prints BarCode's text when there is one: the file's bytes go
  // in its place.
  Driver.SetBarCode(QString());
  Driver.SetBlockDataHex(BlockHex(Data));
  Driver.SetBarcodeParameter1(Params.Columns);
  Driver.SetBarcodeParameter2(Params.Rows);
  Driver.SetBarcodeParameter3(Params.ModuleWidth);
  Driver.SetBarcodeParameter4(Params.ModuleHeight);
  Driver.SetBarcodeParameter5(Params.ErrorLevel);
  Driver.SetBarcodeAlignment(Params.Alignment);
  if (const int Code = Driver.LoadAndPrint2DBarcode()) return Code;
  return Cut ? CutPaper(Driver) : 0;
}

int FullWidthLineTest(IDriver& Driver) {
  Driver.SetFontType(1);
  if (const int Code = Driver.GetFontMetrics()) return Code;
  Driver.SetLineNumber(10);
  // PrintWidth is in dots, with eight dots per byte, so 576 dots give 72 bytes of 0xFF, a solid
  // line. std::max keeps a negative width from reaching QByteArray.
  Driver.SetLineData(QByteArray(std::max(0, Driver.PrintWidth() / 8), '\xFF'));
  return Driver.PrintLine();
}

int FullWidthGraphicsTest(IDriver& Driver) {
  QThread::msleep(100);
  Driver.SetLineData(QByteArray(80, '\xFF'));
  for (int Line = 1; Line <= 10; ++Line) {
    Driver.SetLineNumber(Line);
    if (const int Code = Driver.LoadLineData()) return Code;
  }
  Driver.SetFirstLineNumber(1);
  Driver.SetLastLineNumber(10);
  return Driver.Draw();
}

std::array<QByteArray, 4> WidthTestLines() {
  // Every line is 72 bytes, which is 576 dots at eight per byte; Frame is 1 + 68 + 3 bytes.
  QByteArray Frame = QByteArray(1, '\x01') + QByteArray(68, '\0') + QByteArray("\x80\xFF\xFF", 3);
  return {QByteArray(72, '\xFF'), Frame, QByteArray(1, '\x01') + QByteArray(71, '\0'),
          QByteArray(71, '\0') + QByteArray(1, '\x80')};
}

int PrinterWidthTest(IDriver& Driver) {
  const auto Lines = WidthTestLines();
  const auto Text = [&Driver](const QString& S) {
    Driver.SetStringForPrinting(S);
    return Driver.PrintString();
  };
  const auto Line = [&Driver](const QByteArray& Data) {
    Driver.SetLineNumber(50);
    Driver.SetLineData(Data);
    return Driver.PrintLine();
  };
  Driver.SetFontType(3);
  // The 90-character string is printed twice: once through PrintStringWithFont with font 3, then
  // again by PrintString.
  Driver.SetStringForPrinting(QString(90, QLatin1Char('W')));
  if (const int Code = Driver.PrintStringWithFont()) return Code;
  if (const int Code = Driver.PrintString()) return Code;
  if (const int Code = Text(QString::fromUtf8(_("Полная ширина печати. 576 точек")))) return Code;
  if (const int Code = Line(Lines[0])) return Code;
  if (const int Code = Line(Lines[1])) return Code;
  if (const int Code = Text(QString::fromUtf8(_("Левая граница. Точка 1 печатается")))) return Code;
  if (const int Code = Line(Lines[2])) return Code;
  if (const int Code = Text(QString::fromUtf8(_("Правая граница. Точка 576 печатается"))))
    return Code;
  if (const int Code = Line(Lines[3])) return Code;
  return Text(QString::fromUtf8(_("Вывод - ширина печати 560 точек, а не 576")));
}

int PrintAllPrinterBarcodes(IDriver& Driver, const TPrinterBarcodeSettings& Settings, bool Cut,
                            bool FullWidth) {
  // The settings are set once, with the height going through LineNumber. Each symbology then
  // prints a 35-dash rule, its caption and its sample.
  Driver.SetLineNumber(Settings.Height);
  Driver.SetBarWidth(Settings.BarWidth);
  Driver.SetHRIPosition(Settings.HRIPosition);
  Driver.SetFontType(Settings.Font);
  for (const TPrinterSymbology& S : PrinterSymbologies()) {
    if (!*S.Caption) continue;
    Driver.SetStringForPrinting(QString(35, QLatin1Char('-')));
    if (const int Code = Driver.PrintString()) return Code;
    Driver.SetStringForPrinting(QString::fromLatin1(S.Caption));
    if (const int Code = Driver.PrintString()) return Code;
    Driver.SetBarcodeType(S.Code);
    Driver.SetBarCode(QString::fromLatin1(S.Sample));
    if (const int Code = Driver.PrintBarcodeUsingPrinter()) return Code;
  }
  if (Cut) {
    if (const int Code = CutPaper(Driver)) return Code;
  }
  // The full-width line runs only when asked, after a successful cut if one was requested.
  return FullWidth ? FullWidthLineTest(Driver) : 0;
}
