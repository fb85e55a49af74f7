#pragma once
// How a loader or firmware file goes to the KKT's SD card, free of widgets:
// the size check, the 128-byte blocks, and the trailing empty block that
// devices other than the "D.3" firmware need after a file larger than the
// minimum.

#include <QByteArray>
#include <QString>
#include <vector>

enum class TSdFileType { Loader = 0, Firmware = 1 };

constexpr qint64 kSdLoaderMinSize = 0x7000;
constexpr qint64 kSdFirmwareMinSize = 0x78000;
constexpr int kSdBlockSize = 128;

struct TSdUploadPlan {
  bool Valid = false;  // false: "Invalid file size"
  std::vector<QByteArray> Blocks;
  bool TrailingEmptyBlock = false;
};

// The blocks of the file in order (the last may be shorter), and whether one
// more, empty block follows. D3Firmware: the device's software version
// begins with "D.3".
TSdUploadPlan PlanSdUpload(TSdFileType Type, const QByteArray& File, bool D3Firmware);

// The progress shown after Sent of Total bytes: the percentage, cut off.
int SdUploadPercent(qint64 Sent, qint64 Total);
