// Barcodes as the printer prints them: zxing-cpp encodes the data into
// modules, which become rows of dots across the paper.

#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>

#include <QStringDecoder>
#include <exception>

#include "tessel/vkkt/Graphics.h"

namespace vkkt {

namespace {

// Maps each symbology to zxing's format; a value outside the enumeration falls through to QR.
ZXing::BarcodeFormat FormatOf(TSymbology S) {
  using F = ZXing::BarcodeFormat;
  switch (S) {
    case TSymbology::QR: return F::QRCode;
    case TSymbology::PDF417: return F::PDF417;
    case TSymbology::DataMatrix: return F::DataMatrix;
    case TSymbology::Aztec: return F::Aztec;
    case TSymbology::Code128: return F::Code128;
    case TSymbology::Code39: return F::Code39;
    case TSymbology::Code93: return F::Code93;
    case TSymbology::ITF: return F::ITF;
    case TSymbology::UPCA: return F::UPCA;
    case TSymbology::UPCE: return F::UPCE;
    case TSymbology::EAN13: return F::EAN13;
    case TSymbology::EAN8: return F::EAN8;
    case TSymbology::Codabar: return F::Codabar;
  }
  return F::QRCode;
}

// The four two-dimensional symbologies, which keep their matrix height and are given a character
// set.
bool TwoD(TSymbology S) {
  return S == TSymbology::QR || S == TSymbology::PDF417 || S == TSymbology::DataMatrix ||
         S == TSymbology::Aztec;
}

}  // namespace

// Returns nothing for empty data, for data that a linear code or Data Matrix cannot take as UTF-8
// text, for data zxing refuses and for an empty matrix; otherwise one Dark flag per module, row by
// row.
std::optional<TModules> EncodeBarcode(TSymbology Symbology, const QByteArray& Data,
                                      int ErrorLevel) {
  if (Data.isEmpty()) return std::nullopt;
  ZXing::MultiFormatWriter Writer(FormatOf(Symbology));
  // No quiet zone is added around the modules.
  Writer.setMargin(0);
  // A negative level leaves zxing's default, and higher levels are capped at 8, so 12 becomes 8.
  if (ErrorLevel >= 0) Writer.setEccLevel(std::min(ErrorLevel, 8));
  std::wstring Contents;
  QStringDecoder Utf8(QStringDecoder::Utf8);
  const QString Text = Utf8(Data);
  // Valid UTF-8 goes in as text; only the 2D codes are told to use UTF-8, while linear codes get
  // the text with no character set.
  if (!Utf8.hasError()) {
    Contents = Text.toStdWString();
    if (TwoD(Symbology)) Writer.setEncoding(ZXing::CharacterSet::UTF8);
  } else if (TwoD(Symbology) && Symbology != TSymbology::DataMatrix) {
    // Bytes that are not text: each byte one character of ISO 8859-1, so
    // that the code carries the bytes themselves.
    for (const char C : Data) Contents += static_cast<wchar_t>(static_cast<std::uint8_t>(C));
    Writer.setEncoding(ZXing::CharacterSet::ISO8859_1);
  } else {
    return std::nullopt;
  }
  try {
    // Width and height 0 leave the matrix size to zxing.
    const ZXing::BitMatrix M = Writer.encode(Contents, 0, 0);
    TModules Out;
    Out.Width = M.width();
    // A linear code keeps only its first row, since its bars run the full height; ModuleRows
    // repeats it to the height wanted.
    Out.Height = TwoD(Symbology) ? M.height() : 1;
    Out.Dark.reserve(static_cast<std::size_t>(Out.Width * Out.Height));
    for (int Y = 0; Y < Out.Height; ++Y)
      for (int X = 0; X < Out.Width; ++X) Out.Dark.push_back(M.get(X, Y));
    // Checked after the copy, whose loops run zero times for an empty matrix.
    if (Out.Width <= 0 || Out.Height <= 0) return std::nullopt;
    return Out;
  } catch (const std::exception&) {
    return std::nullopt;  // data the symbology cannot carry
  }
}

std::optional<std::vector<QByteArray>> ModuleRows(const TModules& Modules, int ModuleWidth,
                                                  int ModuleHeight, int Alignment) {
  // Zero or negative module sizes become 1.
  ModuleWidth = std::max(1, ModuleWidth);
  ModuleHeight = std::max(1, ModuleHeight);
  const int Width = Modules.Width * ModuleWidth;
  // A code wider than the paper yields nothing rather than being clipped.
  if (Width > kPaperDots) return std::nullopt;
  // Alignment 1 puts the code at the left edge and 2 at the right, and any other value centres it;
  // the division rounds down, so an odd spare dot goes to the right.
  const int Left = Alignment == 1 ? 0 : Alignment == 2 ? kPaperDots - Width : (kPaperDots - Width) / 2;
  std::vector<QByteArray> Rows;
  for (int Y = 0; Y < Modules.Height; ++Y) {
    QByteArray Row(kPaperBytes, '\0');
    for (int X = 0; X < Modules.Width; ++X) {
      if (!Modules.At(X, Y)) continue;
      for (int D = 0; D < ModuleWidth; ++D) {
        const int Dot = Left + X * ModuleWidth + D;
        // Dots are packed eight to a byte, lowest bit first: dot 10 sets bit 2 of byte 1.
        Row[Dot / 8] = static_cast<char>(static_cast<std::uint8_t>(Row[Dot / 8]) | (1u << (Dot % 8)));
      }
    }
    // Each module row is repeated ModuleHeight times: 21 module rows at height 3 give 63 dot rows.
    for (int H = 0; H < ModuleHeight; ++H) Rows.push_back(Row);
  }
  return Rows;
}

}  // namespace vkkt
