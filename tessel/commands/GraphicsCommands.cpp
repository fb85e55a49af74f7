// The command table: graphics memories, 2D barcodes from blocks, 1D barcodes.

#include "tessel/GraphicsCommandCodes.h"
#include "tessel/commands/Groups.h"

namespace tessel::commands {

// Appends the graphics and barcode commands to T: loading lines into the graphics memories,
// printing ranges of them, loading 64-byte barcode data blocks, printing 2D codes from those
// blocks, and printing 1D barcodes. Small local builders make the fields that several entries
// repeat. Join from Groups.h concatenates their vectors in the order given, so an entry's request
// layout follows the order of its Join parts. Groups.h lists this group among those whose answers
// get the operator number from BuildTable, and none of these entries lists answer fields of its
// own.
void AddGraphicsCommands(std::vector<TCommandDef>& T) {
  // Builds the trailing Bytes field bound to P::LineData, with size 0; only the note changes
  // between the load commands.
  const auto Dots = [](const char* Note) {
    return TFieldDef{"Data", W::Bytes, 0, {P::LineData}, Note};
  };
  // Returns a fresh pair of 2-byte line numbers on each call, so every entry owns its own copy;
  // Last must not be below First.
  const auto Range = [] {
    return std::vector<TFieldDef>{UInt("First", 2, {P::FirstLineNumber}, "0..1199"),
                                  UInt("Last", 2, {P::LastLineNumber}, "First..1199")};
  };
  // One byte of bits, the size Bits in Groups.h always gives: bit 0 maps to P::DelayedPrint and
  // bit 1 to P::UseSlipCheck.
  const auto PrintFlags = [] {
    return Bits("Flags", {P::DelayedPrint, P::UseSlipCheck},
                "bit 0 delayed print, bit 1 slip check");
  };
  // Two 1-byte factors. With VertScale 2 and HorizScale 3, each dot prints 3 dots wide and 2 lines
  // high.
  const auto Scale = [] {
    return std::vector<TFieldDef>{UInt("VertScale", 1, {P::VertScale}, "1..255"),
                                  UInt("HorizScale", 1, {P::HorizScale}, "1..255")};
  };
  // An 80-byte line holds 640 dots, but the paper has 576 dots, which is 72 bytes, so bytes 73 to
  // 80 of a full line are never printed.
  T.push_back({cmd::kLoadLineData, "Load graphics line", true,
               {UInt("Line", 2, {P::LineNumber}, "0..1199"),
                Dots("8 dots a byte, bit 0 the leftmost; at most 80 bytes, dots beyond the "
                     "paper's 576 are lost")},
               {}, {M::LoadLineData}, "One line of the graphics memory."});
  T.push_back({cmd::kLoadLineDataEx, "Load graphics lines", true,
               {UInt("Line", 2, {P::LineNumber}, "the first line, 0..1199"),
                Dots("rows of 40 bytes (320 dots) one after another")},
               {}, {M::LoadLineDataEx}, "02 for data not a whole number of 40-byte rows."});
  T.push_back({cmd::kLoadGraphics512, "Load graphics 512", true,
               {UInt("First", 2, {P::FirstLineNumber}, "the first line, 0..1199"),
                UInt("Length", 1, {P::LineLength}, "bytes a row, 1..64"),
                UInt("Count", 1, {P::LineNumber}, "rows"),
                UInt("Buffer", 1, {P::GraphBufferType}, "0 extended graphics, 1 graphics 512"),
                Dots("Count rows of Length bytes")},
               {}, {M::LoadGraphics512},
               "02 when the data are not Count rows of Length bytes or pass line 1199."});
  T.push_back({cmd::kDraw, "Draw graphics", true, Range(), {}, {M::Draw},
               "Prints lines of the extended graphics memory on the receipt ribbon."});
  // Join places Ribbons and the flags before the range, so the request is 1 + 1 + 2 + 2 = 6 bytes.
  T.push_back({cmd::kDrawEx, "Draw graphics, extended", true,
               Join({{Ribbons(), PrintFlags()}, Range()}), {}, {M::DrawEx}, ""});
  // Adding Scale after the range makes the request 8 bytes: ribbons, flags, First, Last,
  // VertScale, HorizScale.
  T.push_back({cmd::kDrawScale, "Draw graphics, scaled", true,
               Join({{Ribbons(), PrintFlags()}, Range(), Scale()}), {}, {M::DrawScale},
               "Every dot printed HorizScale dots wide and VertScale lines high."});
  T.push_back({cmd::kPrintGraphics512, "Print graphics 512", true,
               Join({{Ribbons(), PrintFlags()}, Range(), Scale()}), {}, {M::PrintGraphics512},
               "As FF B5 from the graphics 512 memory."});
  // By the block rule in the note, a 150-byte barcode needs blocks 0, 1 and 2, with the last
  // holding bytes 128 to 149.
  T.push_back({cmd::kLoadBlockData, "Load barcode data block", true,
               {UInt("Type", 1, {P::BlockType}, "0 barcode data"),
                UInt("Number", 1, {P::BlockNumber}, "0..255"),
                {"Data", W::Bytes, 0, {}, "at most 64 bytes (the driver reads BlockDataHex)"}},
               {}, {M::LoadBlockData},
               "Block n holds bytes 64n .. 64n + 63 of the barcode's data."});
  // The request is 11 fixed bytes and carries no barcode data itself. StartBlock and Length point
  // into blocks that Load barcode data block filled beforehand.
  T.push_back({cmd::kPrint2DBarcode, "Print 2D barcode", true,
               {UInt("Type", 1, {P::BarcodeType}, "0 PDF417, 1 Data Matrix, 2 Aztec, 3 QR, 131 QR"),
                UInt("StartBlock", 1, {P::BarcodeStartBlockNumber}),
                UInt("Length", 2, {P::BarcodeDataLength}, "bytes from the start block"),
                UInt("Parameter1", 1, {P::BarcodeParameter1}),
                UInt("Parameter2", 1, {P::BarcodeParameter2}),
                UInt("Parameter3", 1, {P::BarcodeParameter3}, "dot size (PDF417: module width)"),
                UInt("Parameter4", 1, {P::BarcodeParameter4}, "PDF417: module height"),
                UInt("Parameter5", 1, {P::BarcodeParameter5}, "error correction level"),
                UInt("Alignment", 1, {P::BarcodeAlignment}, "0 centre, 1 left, 2 right"),
                Bits("Flags", {P::DelayedPrint}, "bit 0 delayed print")},
               {}, {M::Print2DBarcode},
               "02 for data not loaded, a type this model lacks or a code wider than the paper. "
               "LoadAndPrint2DBarcode is FF B7 for each block and this command."});
  // Shared by the line and graphics barcode commands, which Join it between their own leading and
  // trailing fields.
  const std::vector<TFieldDef> Linear = {
      UInt("Type", 1, {P::BarcodeType}, "0..12 as TesselBench lists them"),
      UInt("BarWidth", 1, {P::BarWidth}, "dots a module, 1..8"),
      UInt("Alignment", 1, {P::BarcodeAlignment}, "0 centre, 1 left, 2 right"),
      UInt("TextPosition", 1, {P::PrintBarcodeText}, "0 none, 1 below, 2 above, 3 both")};
  // The resulting request order is Height, Type, BarWidth, Alignment, TextPosition, Swap, then the
  // data text.
  T.push_back({cmd::kPrintBarcodeLine, "Print barcode as a line", true,
               Join({{UInt("Height", 2, {P::LineNumber}, "dot lines, 1..1199")}, Linear,
                     {UInt("Swap", 1, {P::LineSwapBytes}), Text("Data", 0, {P::BarCode})}}),
               {}, {M::PrintBarcodeLine}, "02 for types 3, 10 and 11 (graphics only)."});
  // Here Height and First lead and no Swap follows the shared part. Type 3, which the line command
  // refuses, is accepted here, while types 0 to 2 are not.
  T.push_back({cmd::kPrintBarcodeGraph, "Print barcode as graphics", true,
               Join({{UInt("Height", 2, {P::LineNumber}, "dot lines, 1..1199"),
                      UInt("First", 2, {P::FirstLineNumber}, "0..1199")},
                     Linear, {Text("Data", 0, {P::BarCode})}}),
               {}, {M::PrintBarcodeGraph}, "02 for types 0..2 (line only)."});
  T.push_back({cmd::kPrintBarCode, "Print EAN-13", true, {Text("Data", 0, {P::BarCode})}, {},
               {M::PrintBarCode}, "12 or 13 digits; the check digit is computed for 12."});
  // The field order differs from the shared Linear set: Type comes fifth, after Font, and the
  // types run 0 to 17 and 20 rather than 0 to 12.
  T.push_back({cmd::kPrintBarcodeUsingPrinter, "Print barcode by the printer", true,
               {UInt("Height", 2, {P::LineNumber}, "dot lines"),
                UInt("BarWidth", 1, {P::BarWidth}, "dots a module, 1..8"),
                UInt("HRIPosition", 1, {P::HRIPosition}, "0 none, 1 above, 2 below, 3 both"),
                UInt("Font", 1, {P::FontType}),
                UInt("Type", 1, {P::BarcodeType}, "0..17, 20 as TesselBench lists them"),
                Text("Data", 0, {P::BarCode})},
               {}, {M::PrintBarcodeUsingPrinter},
               "0x37 for the GS1 DataBar family and CODE32, which this printer lacks; 02 for data "
               "the symbology cannot carry."});
}

}  // namespace tessel::commands
