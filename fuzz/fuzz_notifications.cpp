// The notification readers on arbitrary data: the FN's answers to the
// block reading (number, size, offset, block) as a driver reports them, and
// the notifications the archive takes. Every input ends, is refused with a
// message or gives a notification of the size it claims whose record and
// file hold it whole.
#include <QVariant>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "driver/ResultCodes.h"
#include "driver/StoredDriver.h"
#include "tesselbench/fn/FNNotificationArchive.h"
#include "tesselbench/fn/NotificationExport.h"
#include "tesselbench/shell/Driver.h"
#include "tesselbench/shell/TextValues.h"

namespace {

using P = TPropertyId;

// Answers FNReadNotificationBlock from the input: per block a result code,
// the number, the size and the offset (2 bytes each, little-endian), a
// length and that many bytes.
class TBlockDriver : public TStoredDriver {
 public:
  TBlockDriver(const std::uint8_t* Data, std::size_t Size) : FData(Data), FSize(Size) {}

 private:
  int Byte() { return FAt < FSize ? FData[FAt++] : 0; }
  int Word() {
    const int Low = Byte();
    return Low | Byte() << 8;
  }
  int DoCall(TMethodId Id) override {
    if (Id != TMethodId::FNReadNotificationBlock || FAt >= FSize) return Finish(8, QString());
    const int Code = Byte() % 10 == 0 ? 3 : 0;
    Store(P::NotificationNumber, Word());
    Store(P::NotificationSize, Word() % 1000);
    Store(P::DataOffset, Word() % 1000);
    const int Length = Byte();
    QByteArray Block;
    while (Block.size() < Length && FAt < FSize) Block.append(static_cast<char>(FData[FAt++]));
    Store(P::DataBlock, Block);
    return Finish(Code, QString());
  }
  const std::uint8_t* FData;
  std::size_t FSize;
  std::size_t FAt = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  TDriver Driver(std::make_unique<TBlockDriver>(data, size));
  try {
    while (const auto Read = ReadNotification(Driver)) {
      if (Read->Data.size() < 4 || Read->Data.size() > 65535) std::abort();
      TFNNotificationArchive Archive(QStringLiteral("fuzz"), 4, QStringLiteral("1"), QStringLiteral("2"));
      try {
        Archive.Add(Read->Number, Read->Data);
      } catch (const EUserError&) {
        continue;  // a wrong CRC
      }
      const QByteArray File = Archive.FileBytes();
      if (File.size() != TFNNotificationArchive::kHeaderSize + 4 + Read->Data.size()) std::abort();
      if (!File.endsWith(Read->Data)) std::abort();
    }
  } catch (const EUserError&) {
  } catch (const EAbort&) {
  }
  // The input as one notification: taken only with its CRC.
  TFNNotificationArchive Archive(QString(), 2, QString(), QString());
  const QByteArray Whole(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  try {
    Archive.Add(1, Whole);
    if (TNotification(1, Whole).GetCRC() != TNotification(1, Whole).StoredCRC()) std::abort();
  } catch (const EUserError&) {
    if (Archive.Count() != 0) std::abort();
  }
  return 0;
}
