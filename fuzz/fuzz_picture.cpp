// Picture files as the image page reads them, on arbitrary bytes: every
// input is either refused with a message or gives a picture within the size
// limit whose conversions and dot rows stay inside it.
#include <QByteArray>
#include <QImage>
#include <cstdint>
#include <cstdlib>

#include "tesselbench/graphics/Picture.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QByteArray Bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  QString Why;
  const auto Picture = ReadPictureData(Bytes, QStringLiteral("fuzz"), Why);
  if (!Picture) {
    if (Why.isEmpty()) std::abort();  // a refusal always says why
    return 0;
  }
  if (Picture->width() > kMaxPictureSide || Picture->height() > kMaxPictureSide) std::abort();
  // Small pictures only for the conversions, so that a run stays quick.
  if (static_cast<qint64>(Picture->width()) * Picture->height() > 256 * 256) return 0;
  const QImage M1 = Monochrome1(*Picture);
  const QImage M2 = Monochrome2(*Picture);
  if (M1.size() != Picture->size() || M2.size() != Picture->size()) std::abort();
  for (int Row = -1; Row <= Picture->height(); ++Row) {
    const QByteArray Wide = GetLineData(M2, Row, TGraphBuffer::Graphics512, false);
    const QByteArray Clipped = GetLineData(M1, Row, TGraphBuffer::Extended, true);
    if (Wide.size() != 64 || Clipped.size() > 40) std::abort();
  }
  return 0;
}
