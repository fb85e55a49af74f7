#pragma once
// Codes of the device maintenance commands: resets, reboot,
// loader version, point position, service-centre password. The command table
// describes them; models answer "not supported" for those they lack.

#include <cstdint>

namespace tessel::cmd {
inline constexpr std::uint16_t kResetSettings = 0xA1;
inline constexpr std::uint16_t kResetSummary = 0xA2;
inline constexpr std::uint16_t kInitEEPROM = 0xA3;
inline constexpr std::uint16_t kRebootKKT = 0xA4;
inline constexpr std::uint16_t kLoaderVersion = 0xA5;
inline constexpr std::uint16_t kSetPointPosition = 0xA6;
inline constexpr std::uint16_t kSetSCPassword = 0xA7;
}  // namespace tessel::cmd

// Reports printed on request, without clearing.
namespace tessel::cmd {
inline constexpr std::uint16_t kDepartmentReport = 0xA8;
inline constexpr std::uint16_t kTaxReport = 0xA9;
inline constexpr std::uint16_t kOperationRegReport = 0xAA;
inline constexpr std::uint16_t kCashierReport = 0xAB;
inline constexpr std::uint16_t kHourlyReport = 0xAC;
inline constexpr std::uint16_t kWareReport = 0xAD;
inline constexpr std::uint16_t kZReportInBuffer = 0xAE;
inline constexpr std::uint16_t kZReportFromBuffer = 0xAF;
}  // namespace tessel::cmd

// The FN's non-clearable totals.
namespace tessel::cmd {
inline constexpr std::uint16_t kFNNonClearableSumm = 0xFF60;
inline constexpr std::uint16_t kFNNonClearableSummEx = 0xFF61;
}  // namespace tessel::cmd

// Memory dumps, firmware, the SD card, the ware base and the fiscal memory's
// read-outs (from 0xC8 on).
namespace tessel::cmd {
inline constexpr std::uint16_t kDumpRequest = 0xC8;
inline constexpr std::uint16_t kDumpData = 0xC9;
inline constexpr std::uint16_t kDumpInterrupt = 0xCA;
inline constexpr std::uint16_t kFirmwareBegin = 0xCB;
inline constexpr std::uint16_t kFirmwareBlock = 0xCC;
inline constexpr std::uint16_t kFirmwareEnd = 0xCD;
inline constexpr std::uint16_t kFirmwareCancel = 0xCE;
inline constexpr std::uint16_t kSDCardBlock = 0xD0;
inline constexpr std::uint16_t kReadWare = 0xD2;
inline constexpr std::uint16_t kUpdateWare = 0xD3;
inline constexpr std::uint16_t kRemoveWare = 0xD4;
inline constexpr std::uint16_t kWareCashRegs = 0xD5;
inline constexpr std::uint16_t kFMRecordsSum = 0xD6;
inline constexpr std::uint16_t kLastFMRecordDate = 0xD7;
inline constexpr std::uint16_t kInitFM = 0xD8;
inline constexpr std::uint16_t kCheckFM = 0xD9;
// Raw service sub-command (after kServicePrefix): formats the SD card.
inline constexpr std::uint8_t kServiceFormatSDCard = 0x04;
}  // namespace tessel::cmd
