/*
 * Splits a loader or firmware image into upload blocks after a minimum-size check, and turns the
 * bytes sent into a percentage.
 */
#include "tesselbench/pages/SdCardUpload.h"

TSdUploadPlan PlanSdUpload(TSdFileType Type, const QByteArray& File, bool D3Firmware) {
  TSdUploadPlan Plan;
  const qint64 Minimum = Type == TSdFileType::Loader ? kSdLoaderMinSize : kSdFirmwareMinSize;
  const qint64 Size = File.size();
  if (Size < Minimum) return Plan;
  Plan.Valid = true;
  for (qint64 Offset = 0; Offset < Size; Offset += kSdBlockSize)
    Plan.Blocks.push_back(File.mid(Offset, kSdBlockSize));
  // A file of exactly the minimum size gets no trailing block: a loader of 0x7000 bytes gives 224
  // full blocks and nothing more.
  Plan.TrailingEmptyBlock = !D3Firmware && Size > Minimum;
  return Plan;
}

int SdUploadPercent(qint64 Sent, qint64 Total) {
  if (Total <= 0) return 0;
  return static_cast<int>(Sent * 100 / Total);
}
