// The picture file the driver's LoadImage reads, on arbitrary bytes: every
// input is either refused with a message or gives rows of 40 bytes that fit
// the graphics memory.
#include <QByteArray>
#include <cstdint>
#include <cstdlib>

#include "tessel/ImageFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QByteArray Bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  for (const bool Center : {false, true}) {
    std::vector<QByteArray> Rows;
    QString Why;
    if (!tessel::ImageRowsFromData(Bytes, Center, Rows, Why)) {
      if (Why.isEmpty() || !Rows.empty()) std::abort();
      continue;
    }
    if (Rows.empty() || Rows.size() > tessel::kMaxImageLines) std::abort();
    for (const QByteArray& Row : Rows)
      if (Row.size() != tessel::kImageRowBytes) std::abort();
  }
  return 0;
}
