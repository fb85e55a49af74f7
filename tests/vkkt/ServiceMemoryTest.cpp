// The virtual KKT's firmware upload and SD card: what the device accepts and
// what it refuses with the image or the file left as it was.

#include <gtest/gtest.h>

#include "tessel/CommandTable.h"
#include "tessel/Crc32.h"
#include "tessel/ServiceCommandCodes.h"
#include "tessel/vkkt/Device.h"
#include "tessel/vkkt/DeviceErrors.h"
#include "tessel/vkkt/ServiceMemory.h"
#include "tests/vkkt/CommandCall.h"

using namespace vkkt;
namespace cmd = tessel::cmd;

namespace {

int Send(TDevice& D, std::uint16_t Code, TCommandValues Values, std::uint32_t Password = 30) {
  return CallCommand(D, Code, Values, Password).Error;
}

int Piece(TDevice& D, qint64 Offset, const QByteArray& Data) {
  return Send(D, cmd::kFirmwareBlock, {{"Offset", Offset}, {"Data", Data}});
}

int Block(TDevice& D, int Type, int Number, const QByteArray& Data) {
  return Send(D, cmd::kSDCardBlock, {{"FileType", Type}, {"BlockNumber", Number}, {"Data", Data}});
}

}  // namespace

TEST(VkktFirmware, OnlyAWholeImageWithItsCrcIsInstalled) {
  const QByteArray Image = QByteArray(500, 'A') + QByteArray(100, 'B');
  const auto Crc = static_cast<qint64>(tessel::Crc32(Image));
  TDevice D;
  // Only the administrator; a piece without a begun upload is out of place.
  EXPECT_EQ(Send(D, cmd::kFirmwareBegin, {{"Method", 1}, {"Size", 600}}, 1), kNeedsAdministrator);
  EXPECT_EQ(Piece(D, 0, Image.left(240)), kWrongMode);
  EXPECT_EQ(Send(D, cmd::kFirmwareBegin, {{"Method", 2}, {"Size", 600}}), kBadParameter);

  // A piece out of order is refused; the wrong CRC installs nothing.
  ASSERT_EQ(Send(D, cmd::kFirmwareBegin, {{"Method", 1}, {"Size", 600}}), kOk);
  ASSERT_EQ(Piece(D, 0, Image.left(240)), kOk);
  EXPECT_EQ(Piece(D, 480, Image.mid(480)), kBadParameter);
  ASSERT_EQ(Piece(D, 240, Image.mid(240, 240)), kOk);
  ASSERT_EQ(Piece(D, 480, Image.mid(480)), kOk);
  EXPECT_EQ(Piece(D, 600, QByteArray("x")), kBadParameter);  // beyond the size
  EXPECT_EQ(Send(D, cmd::kFirmwareEnd, {{"Crc", Crc ^ 1}}), kBadParameter);
  EXPECT_TRUE(D.ServiceMemory().Firmware.isEmpty());
  EXPECT_EQ(D.ServiceMemory().FirmwareStatus, kFirmwareFailed);

  // A short image is refused too.
  ASSERT_EQ(Send(D, cmd::kFirmwareBegin, {{"Method", 0}, {"Size", 600}}), kOk);
  ASSERT_EQ(Piece(D, 0, Image.left(240)), kOk);
  EXPECT_EQ(Send(D, cmd::kFirmwareEnd, {{"Crc", Crc}}), kBadParameter);

  ASSERT_EQ(Send(D, cmd::kFirmwareBegin, {{"Method", 0}, {"Size", 600}}), kOk);
  for (qint64 Offset = 0; Offset < 600; Offset += 240)
    ASSERT_EQ(Piece(D, Offset, Image.mid(Offset, 240)), kOk);
  EXPECT_EQ(Send(D, cmd::kFirmwareEnd, {{"Crc", Crc}}), kOk);
  EXPECT_EQ(D.ServiceMemory().Firmware, Image);
  EXPECT_EQ(D.ServiceMemory().FirmwareStatus, kFirmwareInstalled);
  EXPECT_EQ(Send(D, cmd::kFirmwareCancel, {}), kWrongMode);  // nothing begun
}

// A new file replaces the card's file only once it is whole: an upload that
// stops partway (before the smallest size, or past it in a longer file)
// leaves the old file; a refused block does not cost it either.
TEST(VkktSDCard, AnUnfinishedUploadLeavesTheOldFile) {
  TDevice D;
  const TServiceMemory& M = D.ServiceMemory();
  const auto Upload = [&D](int Type, const QByteArray& File, qsizetype Upto, bool Close) {
    int Number = 0;
    for (qsizetype At = 0; At < Upto; At += kSDBlockSize)
      if (Block(D, Type, Number++, File.mid(At, kSDBlockSize)) != kOk) return false;
    return !Close || Block(D, Type, Number, QByteArray()) == kOk;
  };
  const QByteArray Old(kSDLoaderMinSize + 300, 'o');
  ASSERT_TRUE(Upload(0, Old, Old.size(), true));
  ASSERT_EQ(M.SDFiles.at(0), Old);

  const QByteArray New(kSDLoaderMinSize + 1000, 'n');
  struct TCase {
    const char* What;
    qsizetype Upto;
  } Cases[] = {{"the first block", kSDBlockSize},
               {"short of the smallest size", kSDLoaderMinSize - kSDBlockSize},
               {"at the smallest size, then one block more", kSDLoaderMinSize + kSDBlockSize},
               {"all but the last block", kSDLoaderMinSize + 896}};
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.What);
    ASSERT_TRUE(Upload(0, New, C.Upto, false));
    EXPECT_EQ(M.SDFiles.at(0), Old);
  }
  // A block out of order after a stopped upload: refused, the old file kept.
  EXPECT_EQ(Block(D, 0, 500, QByteArray(kSDBlockSize, 'x')), kBadParameter);
  EXPECT_EQ(M.SDFiles.at(0), Old);
  // An upload of exactly the smallest size (no closing block) is whole.
  const QByteArray Smallest(kSDLoaderMinSize, 's');
  ASSERT_TRUE(Upload(0, Smallest, Smallest.size(), false));
  EXPECT_EQ(M.SDFiles.at(0), Smallest);
  // The whole longer file replaces it; the card's other file is untouched.
  ASSERT_TRUE(Upload(1, QByteArray(300, 'f'), 300, true));
  ASSERT_TRUE(Upload(0, New, New.size(), true));
  EXPECT_EQ(M.SDFiles.at(0), New);
  EXPECT_EQ(M.SDFiles.at(1), QByteArray(300, 'f'));
  // A file saved with the state is only ever a whole one.
  ASSERT_TRUE(Upload(0, Old, kSDLoaderMinSize + kSDBlockSize, false));
  QString Why;
  const auto Back = TDevice::LoadState(D.SaveState(), Why);
  ASSERT_TRUE(Back) << Why.toStdString();
  EXPECT_EQ(Back->ServiceMemory().SDFiles.at(0), New);
}

TEST(VkktSDCard, BlocksComeInOrderEachButTheLastFull) {
  TDevice D;
  const QByteArray Full(128, 'a');
  EXPECT_EQ(Block(D, 0, 1, Full), kWrongMode);        // no file begun
  EXPECT_EQ(Block(D, 2, 0, Full), kBadParameter);     // no such file type
  EXPECT_EQ(Block(D, 0, 0, QByteArray(129, 'a')), kBadParameter);
  ASSERT_EQ(Block(D, 0, 0, Full), kOk);
  EXPECT_EQ(Block(D, 0, 2, Full), kBadParameter);     // block 1 skipped
  EXPECT_EQ(Block(D, 1, 1, Full), kBadParameter);     // another file's type
  ASSERT_EQ(Block(D, 0, 1, QByteArray(44, 'b')), kOk);
  EXPECT_EQ(Block(D, 0, 2, Full), kBadParameter);     // after a short block only the end
  EXPECT_EQ(D.ServiceMemory().SDFiles.at(0), Full + QByteArray(44, 'b'));
  ASSERT_EQ(Block(D, 0, 2, QByteArray()), kOk);
  EXPECT_FALSE(D.ServiceMemory().SDWrite.has_value());
  EXPECT_EQ(Block(D, 0, 3, QByteArray()), kWrongMode);
  // Formatting (raw FE 04) empties the card.
  const QByteArray Answer = D.Execute(QByteArray::fromHex("FE0400000000"));
  EXPECT_EQ(Answer, QByteArray::fromHex("FE00"));
  EXPECT_TRUE(D.ServiceMemory().SDFiles.empty());
}
