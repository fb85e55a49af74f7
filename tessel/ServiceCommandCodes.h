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
// read-outs (from 0xB0 on).
namespace tessel::cmd {
inline constexpr std::uint16_t kDumpRequest = 0xB0;
inline constexpr std::uint16_t kDumpData = 0xB1;
inline constexpr std::uint16_t kDumpInterrupt = 0xB2;
inline constexpr std::uint16_t kFirmwareBegin = 0xB3;
inline constexpr std::uint16_t kFirmwareBlock = 0xB4;
inline constexpr std::uint16_t kFirmwareEnd = 0xB5;
inline constexpr std::uint16_t kFirmwareCancel = 0xB6;
inline constexpr std::uint16_t kSDCardBlock = 0xB8;
inline constexpr std::uint16_t kReadWare = 0xBA;
inline constexpr std::uint16_t kUpdateWare = 0xBB;
inline constexpr std::uint16_t kRemoveWare = 0xBC;
inline constexpr std::uint16_t kWareCashRegs = 0xBD;
inline constexpr std::uint16_t kFMRecordsSum = 0xBE;
inline constexpr std::uint16_t kLastFMRecordDate = 0xBF;
inline constexpr std::uint16_t kInitFM = 0xC0;
inline constexpr std::uint16_t kCheckFM = 0xC1;
// Raw service sub-command (after kServicePrefix): formats the SD card.
inline constexpr std::uint8_t kServiceFormatSDCard = 0x04;
}  // namespace tessel::cmd

// The electronic control journal (ЭКЛЗ) of the older model: states, the
// activation and the archive, reports printed or read as a stream of lines
// (GetEKLZData), by shift numbers or dates. FN models answer 55.
namespace tessel::cmd {
inline constexpr std::uint16_t kEKLZCode1Report = 0xD0;
inline constexpr std::uint16_t kEKLZCode2Report = 0xD1;
inline constexpr std::uint16_t kEKLZCode3Report = 0xD2;
inline constexpr std::uint16_t kEKLZSerialNumber = 0xD3;
inline constexpr std::uint16_t kEKLZActivationResultData = 0xD4;
inline constexpr std::uint16_t kEKLZInitArchive = 0xD5;
inline constexpr std::uint16_t kEKLZActivate = 0xD6;
inline constexpr std::uint16_t kEKLZPrintActivationResult = 0xD7;
inline constexpr std::uint16_t kEKLZCloseArchive = 0xD8;
inline constexpr std::uint16_t kEKLZTestArchive = 0xD9;
inline constexpr std::uint16_t kEKLZInterrupt = 0xDA;
inline constexpr std::uint16_t kEKLZSetResultCode = 0xDB;
inline constexpr std::uint16_t kEKLZData = 0xDC;
inline constexpr std::uint16_t kEKLZStopPrinting = 0xDD;
inline constexpr std::uint16_t kEKLZDepartmentDates = 0xDE;
inline constexpr std::uint16_t kEKLZDepartmentDatesData = 0xDF;
inline constexpr std::uint16_t kEKLZDepartmentShifts = 0xE0;
inline constexpr std::uint16_t kEKLZDepartmentShiftsData = 0xE1;
inline constexpr std::uint16_t kEKLZShiftDates = 0xE2;
inline constexpr std::uint16_t kEKLZShiftDatesData = 0xE3;
inline constexpr std::uint16_t kEKLZShiftShifts = 0xE4;
inline constexpr std::uint16_t kEKLZShiftShiftsData = 0xE5;
inline constexpr std::uint16_t kEKLZPrintShiftTotal = 0xE6;
inline constexpr std::uint16_t kEKLZShiftTotalData = 0xE7;
inline constexpr std::uint16_t kEKLZPrintJournal = 0xE8;
inline constexpr std::uint16_t kEKLZJournalData = 0xE9;
inline constexpr std::uint16_t kEKLZPrintDocument = 0xEA;
inline constexpr std::uint16_t kEKLZDocumentData = 0xEB;
}  // namespace tessel::cmd
