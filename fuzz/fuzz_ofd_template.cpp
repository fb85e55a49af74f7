// The OFD template reader on arbitrary bytes: no crash, and a file it refuses
// changes no field; what it read is written as a template it reads again.
#include <cstdint>
#include <cstdlib>

#include "kestrel/pages/OFDTemplate.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QByteArray Data(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  TOFDTemplate Before;
  Before.OFDServer = QStringLiteral("server");
  Before.OFDPort = QStringLiteral("7777");
  Before.INNOFD = QStringLiteral("7707083893");
  TOFDTemplate Fields = Before;
  QString Error;
  if (!ReadOFDTemplate(Data, Fields, &Error)) {
    if (!(Fields == Before) || Error.isEmpty()) std::abort();
    return 0;
  }
  TOFDTemplate Again;
  if (!ReadOFDTemplate(WriteOFDTemplate(Fields), Again, &Error)) std::abort();
  return 0;
}
