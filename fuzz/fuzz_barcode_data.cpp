// Barcode data files as the barcode pages read them, on arbitrary bytes:
// data within the limits split into blocks that put the file back together
// and whose hexadecimal text reads back; data beyond them are refused with a
// message before anything is sent.
#include <QByteArray>
#include <cstdint>
#include <cstdlib>

#include "tesselbench/graphics/Barcodes.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QByteArray Bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  const QString Problem = BarcodeDataProblem(Bytes, QStringLiteral("fuzz"));
  const bool Fits = Bytes.size() <= static_cast<qsizetype>(kMaxBarcodeBlocks) * kBarcodeBlockSize;
  if (Problem.isEmpty() != Fits) std::abort();
  if (!Fits) return 0;
  QByteArray Joined;
  for (const QByteArray& Block : SplitBarcodeBlocks(Bytes)) {
    if (Block.isEmpty() || Block.size() > kBarcodeBlockSize) std::abort();
    const QString Hex = BlockHex(Block);
    if (Hex.size() != Block.size() * 3) std::abort();
    if (QByteArray::fromHex(Hex.toLatin1()) != Block) std::abort();
    Joined += Block;
  }
  if (Joined != Bytes) std::abort();
  return 0;
}
