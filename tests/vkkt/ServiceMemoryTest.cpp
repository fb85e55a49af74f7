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
