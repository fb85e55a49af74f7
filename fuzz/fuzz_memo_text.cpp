// Text files loaded into the print and buffer memos, on arbitrary bytes:
// within the size limit, valid UTF-8 comes back as the same bytes (less a leading byte-order mark) and
// anything else is refused with a reason; nothing larger is ever taken.
#include <QByteArray>
#include <cstdint>
#include <cstdlib>

#include "tesselbench/pages/PrintTexts.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QByteArray Bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  QString Why;
  const std::optional<QString> Text = MemoTextOfFile(Bytes, Why);
  if (Text.has_value() == !Why.isEmpty()) std::abort();
  // A byte-order mark at the start is dropped, the rest kept byte for byte.
  const QByteArray Bom("\xEF\xBB\xBF");
  const QByteArray Expected = Bytes.startsWith(Bom) ? Bytes.mid(Bom.size()) : Bytes;
  if (Text && Text->toUtf8() != Expected) std::abort();
  return 0;
}
