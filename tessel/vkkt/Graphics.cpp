// The virtual KKT's graphics and barcodes: dot lines loaded into the two
// graphics memories and printed (scaled when asked), the 2D barcode's data
// blocks, and barcodes printed from them, as lines, as graphics and by the
// printer. Every barcode is encoded with zxing-cpp and printed as dots; the
// text tape shows a line naming it. Symbologies this printer lacks (the GS1
// DataBar family, CODE32) answer "not supported".

#include "tessel/vkkt/Graphics.h"

#include "common/text/Intl.h"
#include "tessel/GraphicsCommandCodes.h"
#include "tessel/vkkt/Device.h"
#include "tessel/vkkt/DeviceErrors.h"

namespace vkkt {

namespace {

namespace cmd = tessel::cmd;

// The most bytes one single-line load takes. PaperRow keeps only the first 72 (kPaperBytes = 576 /
// 8), so bytes 72..79 of an 80-byte load are dropped.
constexpr int kMaxLoadLineBytes = 80;
// The row size of the extended load and of buffer 0 of the 512 load. A 40-byte row covers dots
// 0..319, and PaperRow pads it with 32 zero bytes to a full paper line.
constexpr int kExtendedRowBytes = 40;
// The longest row buffer 1 (graphics 512) takes, in bytes.
constexpr int kMaxRow512Bytes = 64;
constexpr int kQuietLines = 16;  // blank dot lines around a barcode

// Makes every stored row exactly one paper line of 72 bytes. Longer data is cut and shorter data
// is padded with zero (blank) bytes, so DrawLines can index any byte of a row without bounds
// checks.
QByteArray PaperRow(const QByteArray& Data) {
  return Data.left(kPaperBytes).leftJustified(kPaperBytes, '\0');
}

// Only the first dot row carries the caption, so the text tape gets one naming line per image and
// not one per row.
void PrintRows(TDevice& Device, const std::vector<QByteArray>& Rows, const QString& Caption) {
  for (std::size_t I = 0; I < Rows.size(); ++I)
    Device.PrintDots(Rows[I], I == 0 ? Caption : QString());
}

// A barcode with blank lines around it, its caption on the text tape.
void PrintBarcode(TDevice& Device, const std::vector<QByteArray>& Rows, const QString& Caption) {
  // 16 blank dot lines above and 16 below, so a barcode of N rows prints as N + 32 rows.
  std::vector<QByteArray> All(kQuietLines, QByteArray(kPaperBytes, '\0'));
  All.insert(All.end(), Rows.begin(), Rows.end());
  All.insert(All.end(), kQuietLines, QByteArray(kPaperBytes, '\0'));
  PrintRows(Device, All, Caption);
}

// The caption shows the symbology name and at most the first 30 characters of the data, read as
// UTF-8.
QString Caption(const char* Name, const QByteArray& Data) {
  return QStringLiteral("[%1: %2]").arg(QString::fromLatin1(Name), QString::fromUtf8(Data).left(30));
}

// Lines First..Last of a memory, each dot HorizScale wide, each line
// VertScale times.
std::uint8_t DrawLines(TDevice& Device, const std::vector<QByteArray>& Memory, int First, int Last,
                       int VScale, int HScale) {
  // Lines must lie in 0..1199 and run forward, and both scales must be at least 1.
  if (First < 0 || Last < First || Last >= kGraphicsLines || VScale < 1 || HScale < 1)
    return kBadParameter;
  std::vector<QByteArray> Rows;
  for (int Line = First; Line <= Last; ++Line) {
    const QByteArray Source = PaperRow(Memory[static_cast<std::size_t>(Line)]);
    QByteArray Row(kPaperBytes, '\0');
    for (int Dot = 0; Dot < kPaperDots; ++Dot) {
      // Dot d is bit d % 8 of byte d / 8, with bit 0 as the leftmost dot. For example, dot 10 is
      // bit 2 of byte 1.
      if (!(static_cast<std::uint8_t>(Source[Dot / 8]) >> (Dot % 8) & 1)) continue;
      // Each source dot becomes HScale dots; with HScale 2, dot 10 sets dots 20 and 21. Copies
      // that land past dot 575 are dropped, so a widened image keeps only its left part.
      for (int S = 0; S < HScale && Dot * HScale + S < kPaperDots; ++S) {
        const int To = Dot * HScale + S;
        Row[To / 8] = static_cast<char>(static_cast<std::uint8_t>(Row[To / 8]) | (1u << (To % 8)));
      }
    }
    // Each widened row is printed VScale times, making the image VScale times taller.
    for (int V = 0; V < VScale; ++V) Rows.push_back(Row);
  }
  // The caption names the source lines, not the scaled row count.
  PrintRows(Device, Rows,
            QString::fromUtf8(_("[графика: строки %1-%2]")).arg(First).arg(Last));
  return kOk;
}

// A 2D symbology by its code.
std::optional<TSymbology> TwoDSymbology(int Code) {
  // Codes 3 and 131 both select QR. Any other code gives none, which the 2D command answers as
  // "not supported".
  switch (Code) {
    case 0: return TSymbology::PDF417;
    case 1: return TSymbology::DataMatrix;
    case 2: return TSymbology::Aztec;
    case 3:
    case 131: return TSymbology::QR;
    default: return std::nullopt;
  }
}

// The types of the line and graphics barcode commands.
std::optional<TSymbology> LinearSymbology(int Type) {
  // Several types share a symbology: 0, 1, 2 and 4 are all Code 128, and 7 and 12 are both ITF.
  // Types 3, 10 and 11 are the 2D codes that HandleGraphicsCommand allows only on the graphics
  // command.
  switch (Type) {
    case 0: case 1: case 2: case 4: return TSymbology::Code128;
    case 3: return TSymbology::QR;
    case 5: return TSymbology::Code39;
    case 6: return TSymbology::Code93;
    case 7: case 12: return TSymbology::ITF;
    case 8: return TSymbology::UPCA;
    case 9: return TSymbology::UPCE;
    case 10: return TSymbology::PDF417;
    case 11: return TSymbology::Aztec;
    default: return std::nullopt;
  }
}

// 2D symbologies get modules sized from Dot and DotHeight; all others take their bar height from
// Height.
bool IsTwoD(TSymbology S) {
  return S == TSymbology::QR || S == TSymbology::PDF417 || S == TSymbology::DataMatrix ||
         S == TSymbology::Aztec;
}

// Encodes and prints a barcode: 2D codes with square modules of Dot dots
// (PDF417 Dot wide and DotHeight high), 1D codes Height lines high with
// modules Dot dots wide; HRI 1 below, 2 above, 3 both.
std::uint8_t PrintSymbol(TDevice& Device, TSymbology S, const QByteArray& Data, int Dot,
                         int DotHeight, int Height, int Alignment, int ErrorLevel, int Hri,
                         bool HriAboveFirst, const char* Name) {
  // Checks alignment and module width before encoding; the remaining checks need the encoded size.
  if (Alignment > 2 || Dot > 16) return kBadParameter;
  // EncodeBarcode gives none when the symbology cannot carry the data (for example, letters in
  // EAN-13), and that is answered as a bad parameter.
  const auto Modules = EncodeBarcode(S, Data, ErrorLevel);
  if (!Modules) return kBadParameter;
  const bool TwoD = IsTwoD(S);
  // A 1D code must be 1..1199 lines high; a 2D code ignores Height.
  if (!TwoD && (Height < 1 || Height >= kGraphicsLines)) return kBadParameter;
  // The module width is Dot, or 2 when Dot is 0 or less. The module height is Height for 1D codes;
  // for 2D codes it is DotHeight, or Dot (at least 1) when DotHeight is unset. QR with Dot 3 thus
  // gets 3×3-dot modules, and PDF417 with Dot 2 and DotHeight 6 gets 2×6.
  const auto Rows = ModuleRows(*Modules, Dot < 1 ? 2 : Dot,
                               TwoD ? (DotHeight < 1 ? std::max(Dot, 1) : DotHeight) : Height,
                               Alignment);
  if (!Rows) return kBadParameter;  // wider than the paper
  const QString Hri1 = QString::fromUtf8(Data);
  // HriAboveFirst swaps the meaning of 1 and 2: with it set, 1 is above and 2 below. 3 always
  // means both sides and 0 means neither. The HRI text is the data cut to the width of a font-1
  // line.
  const bool Above = HriAboveFirst ? (Hri == 1 || Hri == 3) : (Hri == 2 || Hri == 3);
  const bool Below = HriAboveFirst ? (Hri == 2 || Hri == 3) : (Hri == 1 || Hri == 3);
  if (Above) Device.PrintTapeLine(Hri1.left(LineWidth(1)));
  PrintBarcode(Device, *Rows, Caption(Name, Data));
  if (Below) Device.PrintTapeLine(Hri1.left(LineWidth(1)));
  return kOk;
}

// The names are indexed by the TSymbology value, so this array must list the enum's 13 members in
// the same order.
const char* NameOf(TSymbology S) {
  static const char* const Names[] = {"QR Code", "PDF417", "Data Matrix", "Aztec", "Code 128",
                                      "Code 39", "Code 93", "ITF", "UPC-A", "UPC-E", "EAN-13",
                                      "EAN-8", "Codabar"};
  return Names[static_cast<int>(S)];
}

}  // namespace

// The graphics state is created on first use, so the memories start blank until a load command
// fills them.
TGraphicsState& TDevice::GraphicsState() {
  if (!FGraphics) FGraphics = std::make_shared<TGraphicsState>();
  return *FGraphics;
}

// The operator password is checked first, and its error is the answer. No command here writes
// answer fields.
std::uint8_t HandleGraphicsCommand(TDevice& Device, const tessel::TRequest& Request,
                                   tessel::TFieldValues& A) {
  if (std::uint8_t E = Device.AcceptOperator(Request.Password)) return E;
  (void)A;
  TGraphicsState& G = Device.GraphicsState();
  const tessel::TFieldValues& R = Request.Fields;
  const auto Int = [&R](const char* Name) { return static_cast<int>(R.UInt(Name)); };
  // Bit 0 of Ribbons selects the receipt ribbon, the only one the drawing commands print on.
  const auto Receipt = [&R] { return (R.UInt("Ribbons") & 1) != 0; };
  switch (Request.Command->Code) {
    case cmd::kLoadLineData: {
      const QByteArray Data = R.Bytes("Data");
      const int Line = Int("Line");
      // Data must be 1..80 bytes and Line below 1200. This command always writes the extended
      // memory.
      if (Data.isEmpty() || Data.size() > kMaxLoadLineBytes || Line >= kGraphicsLines)
        return kBadParameter;
      G.Extended[static_cast<std::size_t>(Line)] = PaperRow(Data);
      return kOk;
    }
    case cmd::kLoadLineDataEx: {
      const QByteArray Data = R.Bytes("Data");
      const int Line = Int("Line");
      const int Rows = static_cast<int>(Data.size() / kExtendedRowBytes);
      if (Data.isEmpty() || Data.size() % kExtendedRowBytes || Line + Rows > kGraphicsLines)
        return kBadParameter;
      for (int I = 0; I < Rows; ++I)
        G.Extended[static_cast<std::size_t>(Line + I)] =
            PaperRow(Data.mid(I * kExtendedRowBytes, kExtendedRowBytes));
      return kOk;
    }
    case cmd::kLoadGraphics512: {
      const QByteArray Data = R.Bytes("Data");
      const int First = Int("First"), Length = Int("Length"), Count = Int("Count");
      const int Buffer = Int("Buffer");
      // Buffer 0 is the extended memory with rows of up to 40 bytes; buffer 1 is graphics 512 with
      // rows of up to 64. Data must be exactly Length × Count bytes. For example, Length 64 and
      // Count 10 take 640 bytes into lines First..First+9.
      const int MaxLength = Buffer == 0 ? kExtendedRowBytes : kMaxRow512Bytes;
      if (Buffer > 1 || Length < 1 || Length > MaxLength || Count < 1 ||
          Data.size() != Length * Count || First + Count > kGraphicsLines)
        return kBadParameter;
      auto& Memory = Buffer == 0 ? G.Extended : G.Graphics512;
      for (int I = 0; I < Count; ++I)
        Memory[static_cast<std::size_t>(First + I)] = PaperRow(Data.mid(I * Length, Length));
      return kOk;
    }
    // Plain drawing prints the extended memory unscaled, whatever the ribbons field says.
    case cmd::kDraw:
      return DrawLines(Device, G.Extended, Int("First"), Int("Last"), 1, 1);
    case cmd::kDrawEx:
      if (!Receipt()) return kOk;  // nothing on the receipt ribbon: the model has no other
      return DrawLines(Device, G.Extended, Int("First"), Int("Last"), 1, 1);
    // Both commands skip printing and answer success when the receipt bit is clear. The scaled
    // draw reads the extended memory; the 512 print reads graphics 512.
    case cmd::kDrawScale:
    case cmd::kPrintGraphics512: {
      if (!Receipt()) return kOk;
      const auto& Memory = Request.Command->Code == cmd::kDrawScale ? G.Extended : G.Graphics512;
      return DrawLines(Device, Memory, Int("First"), Int("Last"), Int("VertScale"),
                       Int("HorizScale"));
    }
    // Type must be 0 and the block 1..64 bytes. The block is written at Number × 64, marked
    // loaded, and its size recorded. A shorter reload shrinks the recorded size, so the older
    // bytes past it no longer count as loaded.
    case cmd::kLoadBlockData: {
      const QByteArray Data = R.Bytes("Data");
      const int Number = Int("Number");
      if (Int("Type") != 0 || Data.isEmpty() || Data.size() > kBarcodeBlockBytes) return kBadParameter;
      G.Blocks.replace(Number * kBarcodeBlockBytes, Data.size(), Data);
      G.Loaded.set(static_cast<std::size_t>(Number));
      G.BlockSizes[static_cast<std::size_t>(Number)] = static_cast<int>(Data.size());
      return kOk;
    }
    case cmd::kPrint2DBarcode: {
      const auto S = TwoDSymbology(Int("Type"));
      if (!S) return kNotSupported;
      const int Start = Int("StartBlock"), Length = Int("Length");
      // The requested range must be non-empty and end inside the 16384-byte block area.
      if (Length < 1 || Start * kBarcodeBlockBytes + Length > G.Blocks.size()) return kBadParameter;
      // Every byte asked for must have been loaded.
      for (int Offset = 0; Offset < Length; ++Offset) {
        // Each byte must lie inside a loaded block and within that block's recorded size. Example:
        // Start 0, Length 100, block 0 holds 64 bytes and block 1 holds 30. Byte 94 is offset 30
        // of block 1, so the request fails. Data spanning blocks therefore needs every earlier
        // block full.
        const int Byte = Start * kBarcodeBlockBytes + Offset;
        const auto Block = static_cast<std::size_t>(Byte / kBarcodeBlockBytes);
        if (!G.Loaded.test(Block) || Byte % kBarcodeBlockBytes >= G.BlockSizes[Block])
          return kBadParameter;
      }
      const QByteArray Data = G.Blocks.mid(Start * kBarcodeBlockBytes, Length);
      // A module width of 0 becomes 3. Only PDF417 takes its module height from Parameter4; the
      // other 2D codes pass 0 so PrintSymbol makes their modules square.
      int Dot = Int("Parameter3");
      int DotHeight = *S == TSymbology::PDF417 ? Int("Parameter4") : 0;
      if (Dot == 0) Dot = 3;
      int Level = Int("Parameter5");
      // QR levels 0..3 become 0, 2, 5 and 8 by integer division; values above 3 count as 3. Aztec
      // and Data Matrix pass -1, the value EncodeBarcode takes by default.
      if (*S == TSymbology::QR) Level = std::min(Level, 3) * 8 / 3;  // 0..3 to zxing's 0..8
      if (*S == TSymbology::Aztec || *S == TSymbology::DataMatrix) Level = -1;
      // Height 0 is ignored for 2D codes, and HRI 0 prints no text line.
      return PrintSymbol(Device, *S, Data, Dot, DotHeight, 0, Int("Alignment"), Level, 0, false,
                         NameOf(*S));
    }
    case cmd::kPrintBarcodeLine:
    case cmd::kPrintBarcodeGraph: {
      const int Type = Int("Type");
      const auto S = LinearSymbology(Type);
      // Unlike the 2D command, an unknown type here is a bad parameter, not "not supported".
      if (!S) return kBadParameter;
      const bool Line = Request.Command->Code == cmd::kPrintBarcodeLine;
      // QR, PDF417 and Aztec (types 3, 10, 11) print only by the graphics command; types 0..2
      // print only by the line command; the rest print by either.
      const bool GraphicsOnly = Type == 3 || Type == 10 || Type == 11;
      const bool LineOnly = Type <= 2;
      if ((Line && GraphicsOnly) || (!Line && LineOnly)) return kBadParameter;
      // The graphics command checks First against the memory size, but the barcode is encoded
      // straight from Data, not from memory.
      if (!Line && Int("First") >= kGraphicsLines) return kBadParameter;
      const QByteArray Data = R.Text("Data").toUtf8();
      return PrintSymbol(Device, *S, Data, Int("BarWidth"), 0, Int("Height"), Int("Alignment"), -1,
                         Int("TextPosition"), false, NameOf(*S));
    }
    // A fixed EAN-13: 2-dot modules, 80 lines high, centred, with the HRI text below.
    case cmd::kPrintBarCode:
      return PrintSymbol(Device, TSymbology::EAN13, R.Text("Data").toUtf8(), 2, 0, 80, 0, -1, 1,
                         false, "EAN-13");
    case cmd::kPrintBarcodeUsingPrinter: {
      // Indexed by Type 0..10; index 9 has no symbology and is a bad parameter.
      static const std::optional<TSymbology> Types[] = {
          TSymbology::UPCA,  TSymbology::UPCE,    TSymbology::EAN13,  TSymbology::EAN8,
          TSymbology::Code39, TSymbology::ITF,    TSymbology::Codabar, TSymbology::Code93,
          TSymbology::Code128, std::nullopt,      TSymbology::PDF417};
      const int Type = Int("Type");
      // Types 11..17 and 20 are tested first, so they answer "not supported" rather than "bad
      // parameter".
      if ((Type >= 11 && Type <= 17) || Type == 20) return kNotSupported;
      if (Type > 10 || !Types[Type]) return kBadParameter;
      const TSymbology S = *Types[Type];
      const int Width = Int("BarWidth");
      // BarWidth serves as both module width and 2D module height. A width of 0 falls back to 2 in
      // PrintSymbol, and the HRI position uses the printer's order (1 above).
      if (Width > 8) return kBadParameter;
      return PrintSymbol(Device, S, R.Text("Data").toUtf8(), Width, Width, Int("Height"), 0, -1,
                         Int("HRIPosition"), true, NameOf(S));
    }
    // Any other graphics command code is answered "not supported".
    default:
      return kNotSupported;
  }
}

}  // namespace vkkt
