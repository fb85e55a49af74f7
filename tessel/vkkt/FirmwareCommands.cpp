// The virtual KKT's firmware upload and SD card. The firmware comes in
// pieces after a begin that names its size; the end carries the image's
// CRC-32, and only an image of that size and CRC is installed (it becomes
// the program memory a dump reads). The SD card takes a loader or firmware
// file in 128-byte blocks numbered from 0, in order, each but the last
// full; an empty block closes the file, which replaces the card's file of
// its type only once whole (ServiceMemory.h). Both need the administrator.

#include "tessel/Crc32.h"
#include "tessel/ServiceCommandCodes.h"
#include "tessel/vkkt/Device.h"
#include "tessel/vkkt/DeviceErrors.h"
#include "tessel/vkkt/ServiceMemory.h"

namespace vkkt {

namespace {

namespace cmd = tessel::cmd;

void SetStatus(TServiceMemory& M, tessel::TFieldValues& A, int Status, const QString& Message) {
  M.FirmwareStatus = Status;
  A.Set("Status", Status);
  A.Set("Message", Message);
}

qsizetype SDMinSize(int Type) {
  return Type == 0 ? kSDLoaderMinSize : kSDFirmwareMinSize;
}

// Adds a block to the file being written; when the file is whole with it,
// it becomes the card's file (the one it replaces kept, in case the file
// was only whole at the smallest size and goes on).
std::uint8_t AppendSDBlock(TServiceMemory& M, const QByteArray& Data) {
  TServiceMemory::TSDWrite& W = *M.SDWrite;
  if (W.Data.size() + Data.size() > kMaxSDFileSize) return kBadParameter;
  if (W.Taken) {  // longer than the smallest size: the old file is back meanwhile
    if (W.HadOld) {
      M.SDFiles[W.Type] = W.Old;
    } else {
      M.SDFiles.erase(W.Type);
    }
    W.Taken = false;
    W.Old.clear();
  }
  W.Data += Data;
  ++W.NextBlock;
  W.LastBlockShort = Data.size() < kSDBlockSize;
  if (W.LastBlockShort || W.Data.size() == SDMinSize(W.Type)) {
    const auto Was = M.SDFiles.find(W.Type);
    W.HadOld = Was != M.SDFiles.end();
    if (W.HadOld) W.Old = Was->second;
    M.SDFiles[W.Type] = W.Data;
    W.Taken = true;
  }
  return kOk;
}

std::uint8_t LoadSDBlock(TServiceMemory& M, const tessel::TFieldValues& R) {
  const int Type = static_cast<int>(R.UInt("FileType"));
  const int Number = static_cast<int>(R.UInt("BlockNumber"));
  const QByteArray Data = R.Bytes("Data");
  if ((Type != 0 && Type != 1) || Data.size() > kSDBlockSize) return kBadParameter;
  if (Number == 0) {
    if (Data.isEmpty()) return kBadParameter;
    // A new file; one left unfinished is dropped (one whole was taken).
    M.SDWrite = TServiceMemory::TSDWrite{Type, 0, false, {}, false, false, {}};
    return AppendSDBlock(M, Data);
  }
  if (!M.SDWrite) return kWrongMode;
  TServiceMemory::TSDWrite& W = *M.SDWrite;
  // A block out of order, of another file, or after a short block is refused
  // and the file stays as it was.
  if (Type != W.Type || Number != W.NextBlock) return kBadParameter;
  if (Data.isEmpty()) {  // the file is complete
    M.SDFiles[Type] = W.Data;
    M.SDWrite.reset();
    return kOk;
  }
  if (W.LastBlockShort) return kBadParameter;
  return AppendSDBlock(M, Data);
}

}  // namespace

std::uint8_t HandleFirmwareCommand(TDevice& Device, const tessel::TRequest& Request,
                                   tessel::TFieldValues& A) {
  const int Operator = Device.OperatorOf(Request.Password);
  if (!Operator) return kWrongPassword;
  if (Operator != kAdministrator) return kNeedsAdministrator;
  TServiceMemory& M = Device.ServiceMemory();
  const tessel::TFieldValues& R = Request.Fields;
  switch (Request.Command->Code) {
    case cmd::kFirmwareBegin: {
      if (Device.ECRMode() == kModeReceiptOpen) return kReceiptOpen;
      const int Method = static_cast<int>(R.UInt("Method"));
      const auto Size = static_cast<qsizetype>(R.UInt("Size"));
      if ((Method != 0 && Method != 1) || Size <= 0 || Size > kMaxFirmwareSize)
        return kBadParameter;
      M.Upload = TServiceMemory::TUpload{Method, Size, {}};
      M.FirmwareStatus = kFirmwareLoading;
      return kOk;
    }
    case cmd::kFirmwareBlock: {
      if (!M.Upload) return kWrongMode;
      const QByteArray Data = R.Bytes("Data");
      if (static_cast<qsizetype>(R.UInt("Offset")) != M.Upload->Received.size() ||
          Data.isEmpty() || M.Upload->Received.size() + Data.size() > M.Upload->Size)
        return kBadParameter;
      M.Upload->Received += Data;
      return kOk;
    }
    case cmd::kFirmwareEnd: {
      if (!M.Upload) return kWrongMode;
      const TServiceMemory::TUpload Upload = *M.Upload;
      M.Upload.reset();
      if (Upload.Received.size() != Upload.Size ||
          tessel::Crc32(Upload.Received) != static_cast<std::uint32_t>(R.UInt("Crc"))) {
        M.FirmwareStatus = kFirmwareFailed;
        return kBadParameter;
      }
      M.Firmware = Upload.Received;
      SetStatus(M, A, kFirmwareInstalled, QStringLiteral("Прошивка обновлена"));
      return kOk;
    }
    case cmd::kFirmwareCancel:
      if (!M.Upload) return kWrongMode;
      M.Upload.reset();
      SetStatus(M, A, kFirmwareCancelled, QStringLiteral("Обновление прервано"));
      return kOk;
    case cmd::kSDCardBlock:
      return LoadSDBlock(M, R);
    default:
      return kNotSupported;
  }
}

std::uint8_t FormatSDCard(TDevice& Device) {
  TServiceMemory& M = Device.ServiceMemory();
  M.SDFiles.clear();
  M.SDWrite.reset();
  ++M.SDFormats;
  return kOk;
}

}  // namespace vkkt
