#pragma once
// The virtual KKT's memory dumps, firmware upload, SD card and ware base:
// what these commands keep between commands, and their handlers
// (DumpCommands.cpp, FirmwareCommands.cpp, WareCommands.cpp). The handlers
// run inside TDevice::Execute, under the device's lock.
//
// What a real device keeps in its non-volatile memory is part of the saved
// state (DeviceState.cpp): the ware base, the installed firmware image and
// its update status, the SD card's complete files and its format counter.
// What is in flight is lost as at a power-off: the dump being read, the
// upload not finished, the SD file being written.

#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>
#include <map>
#include <optional>

#include "tessel/Codec.h"

namespace vkkt {

class TDevice;

// A dump stream: 32-byte blocks of a memory read at the request.
inline constexpr int kDumpBlockSize = 32;
// The firmware image's largest size, and the SD card's file blocks.
inline constexpr qsizetype kMaxFirmwareSize = 0x100000;
inline constexpr qsizetype kSDBlockSize = 128;
inline constexpr qsizetype kMaxSDFileSize = 0x100000;
// The smallest loader and firmware files: an upload of exactly that size
// sends no empty block to close the file.
inline constexpr qsizetype kSDLoaderMinSize = 0x7000;
inline constexpr qsizetype kSDFirmwareMinSize = 0x78000;

// Firmware update states (UpdateFirmwareStatus).
enum TFirmwareStatus : int {
  kFirmwareIdle = 0,
  kFirmwareLoading = 1,
  kFirmwareInstalled = 2,
  kFirmwareFailed = 3,
  kFirmwareCancelled = 4,
};

// Ware codes, and the longest ware name.
inline constexpr int kMaxWareCode = 9999;
inline constexpr int kMaxWareText = 40;

struct TWare {
  int Department = 1;
  std::int64_t Price = 0;  // kopecks
  std::array<int, 4> Taxes{};
  QString Text;
};

struct TServiceMemory {
  // The dump being read: the memory's bytes and the next block (0-based).
  struct TDump {
    QByteArray Bytes;
    int Next = 0;
  };
  std::optional<TDump> Dump;

  // The firmware upload in progress, and the image the device runs (empty:
  // the factory image).
  struct TUpload {
    int Method = 0;
    qsizetype Size = 0;
    QByteArray Received;
  };
  std::optional<TUpload> Upload;
  QByteArray Firmware;
  int FirmwareStatus = kFirmwareIdle;

  // The SD card's whole files by type (0 loader, 1 firmware), and the file
  // being written: its type, the next block number, whether its last block
  // was short, and its bytes so far. A new file replaces the card's file of
  // its type only once it is whole: ended by a short block or an empty one,
  // or exactly as long as the type's smallest file (an upload of that size
  // is not closed). Should blocks follow a file taken at that size, the
  // file it replaced comes back until the longer one is whole; so a stopped
  // or failed upload leaves the card's old file as it was.
  std::map<int, QByteArray> SDFiles;
  struct TSDWrite {
    int Type = 0;
    int NextBlock = 0;
    bool LastBlockShort = false;
    QByteArray Data;
    bool Taken = false;     // Data is the card's file now
    bool HadOld = false;    // the card had a file of this type before
    QByteArray Old;         // that file, while Taken
  };
  std::optional<TSDWrite> SDWrite;
  int SDFormats = 0;  // how often the card was formatted

  std::map<int, TWare> Wares;  // by code 1..9999
};

// The factory firmware image (program memory before any update).
QByteArray FactoryFirmware();

std::uint8_t HandleDumpCommand(TDevice& Device, const tessel::TRequest& Request,
                               tessel::TFieldValues& Answer);
std::uint8_t HandleFirmwareCommand(TDevice& Device, const tessel::TRequest& Request,
                                   tessel::TFieldValues& Answer);
// The raw command FE 04: formats the SD card.
std::uint8_t FormatSDCard(TDevice& Device);
std::uint8_t HandleWareCommand(TDevice& Device, const tessel::TRequest& Request,
                               tessel::TFieldValues& Answer);

}  // namespace vkkt
