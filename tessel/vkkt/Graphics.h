#pragma once
// What the virtual KKT's graphics functions keep (Graphics.cpp): the two
// graphics memories (extended graphics and graphics 512, lines 0..1199 of
// up to 576 dots) and the 2D barcode's data blocks. Lost at a power-off.
// Barcodes are encoded with zxing-cpp (BarcodeImages.cpp) and printed as the
// dots the printer would print.

#include <QByteArray>
#include <QString>
#include <array>
#include <bitset>
#include <cstdint>
#include <optional>
#include <vector>

#include "tessel/Codec.h"

namespace vkkt {

class TDevice;

inline constexpr int kGraphicsLines = 1200;
inline constexpr int kPaperDots = 576;
inline constexpr int kPaperBytes = kPaperDots / 8;
inline constexpr int kBarcodeBlocks = 256;
inline constexpr int kBarcodeBlockBytes = 64;

struct TGraphicsState {
  std::vector<QByteArray> Extended = std::vector<QByteArray>(kGraphicsLines);
  std::vector<QByteArray> Graphics512 = std::vector<QByteArray>(kGraphicsLines);
  QByteArray Blocks = QByteArray(kBarcodeBlocks * kBarcodeBlockBytes, '\0');
  std::bitset<kBarcodeBlocks> Loaded;
  std::array<int, kBarcodeBlocks> BlockSizes{};
};

// A barcode as modules: Rows[y][x] true for a dark module.
struct TModules {
  int Width = 0, Height = 0;
  std::vector<bool> Dark;  // row by row
  bool At(int X, int Y) const { return Dark[static_cast<std::size_t>(Y * Width + X)]; }
};

// Symbologies the printer encodes.
enum class TSymbology {
  QR, PDF417, DataMatrix, Aztec, Code128, Code39, Code93, ITF, UPCA, UPCE, EAN13, EAN8, Codabar
};
// The modules of the data, or none when the symbology cannot carry it.
// Text data go as UTF-8 text; other bytes as they are.
std::optional<TModules> EncodeBarcode(TSymbology Symbology, const QByteArray& Data,
                                      int ErrorLevel = -1);
// Dot rows (72 bytes, bit 0 of byte 0 the leftmost dot) of the modules, each
// module ModuleWidth dots wide and ModuleHeight lines high, aligned 0 centre,
// 1 left, 2 right; none when they are wider than the paper.
std::optional<std::vector<QByteArray>> ModuleRows(const TModules& Modules, int ModuleWidth,
                                                  int ModuleHeight, int Alignment);

std::uint8_t HandleGraphicsCommand(TDevice& Device, const tessel::TRequest& Request,
                                   tessel::TFieldValues& Answer);

}  // namespace vkkt
