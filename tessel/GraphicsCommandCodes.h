#pragma once
// Codes of the graphics and barcode commands: dot lines loaded into the
// graphics memories and drawn, 2D barcodes from loaded blocks, 1D barcodes
// as lines, as graphics and by the printer. They sit together at FF B0..FF BC.

#include <cstdint>

namespace tessel::cmd {
inline constexpr std::uint16_t kLoadLineData = 0xFFB0;
inline constexpr std::uint16_t kLoadLineDataEx = 0xFFB1;
inline constexpr std::uint16_t kLoadGraphics512 = 0xFFB2;
inline constexpr std::uint16_t kDraw = 0xFFB3;
inline constexpr std::uint16_t kDrawEx = 0xFFB4;
inline constexpr std::uint16_t kDrawScale = 0xFFB5;
inline constexpr std::uint16_t kPrintGraphics512 = 0xFFB6;
inline constexpr std::uint16_t kLoadBlockData = 0xFFB7;
inline constexpr std::uint16_t kPrint2DBarcode = 0xFFB8;
inline constexpr std::uint16_t kPrintBarcodeLine = 0xFFB9;
inline constexpr std::uint16_t kPrintBarcodeGraph = 0xFFBA;
inline constexpr std::uint16_t kPrintBarCode = 0xFFBB;
inline constexpr std::uint16_t kPrintBarcodeUsingPrinter = 0xFFBC;
}  // namespace tessel::cmd
