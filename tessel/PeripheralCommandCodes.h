#pragma once
// Codes of the tax officer's and the country variants' commands (FF D2 ..
// FF E0), of the attached devices' and modem's (FF E1 .. FF ED) and of the
// receipt database (FF 70 .. FF 74).

#include <cstdint>

namespace tessel::cmd {
// Tax officer and country variants.
inline constexpr std::uint16_t kTaxFiscalization = 0xFFD2;
inline constexpr std::uint16_t kTaxFiscalizationLongRNM = 0xFFD3;
inline constexpr std::uint16_t kTaxFiscalizationParams = 0xFFD4;
inline constexpr std::uint16_t kTaxRangeDatesAndSessions = 0xFFD5;
inline constexpr std::uint16_t kTaxReportDates = 0xFFD6;
inline constexpr std::uint16_t kTaxReportSessions = 0xFFD7;
inline constexpr std::uint16_t kTaxInterruptReport = 0xFFD8;
inline constexpr std::uint16_t kTaxOperationalReport = 0xFFD9;
inline constexpr std::uint16_t kTaxShortReportSessions = 0xFFDA;
inline constexpr std::uint16_t kTaxShortReportDates = 0xFFDB;
inline constexpr std::uint16_t kTaxEKLZActivationParams = 0xFFDC;
inline constexpr std::uint16_t kLongSerialAndRNM = 0xFFDD;
inline constexpr std::uint16_t kSetLongSerial = 0xFFDE;
inline constexpr std::uint16_t kWriteRNMTj = 0xFFDF;
inline constexpr std::uint16_t kReadRNMTj = 0xFFE0;
// Attached devices and the modem.
inline constexpr std::uint16_t kPresenterOutput = 0xFFE1;
inline constexpr std::uint16_t kPresenterOpenScreen = 0xFFE2;
inline constexpr std::uint16_t kPresenterCloseScreen = 0xFFE3;
inline constexpr std::uint16_t kIBMStatus = 0xFFE4;
inline constexpr std::uint16_t kIBMShortStatus = 0xFFE5;
inline constexpr std::uint16_t kCashAcceptorStatus = 0xFFE6;
inline constexpr std::uint16_t kCashAcceptorRegisters = 0xFFE7;
inline constexpr std::uint16_t kBanknoteCount = 0xFFE8;
inline constexpr std::uint16_t kCashAcceptorReport = 0xFFE9;
inline constexpr std::uint16_t kReadModemParameter = 0xFFEA;
inline constexpr std::uint16_t kWriteModemParameter = 0xFFEB;
inline constexpr std::uint16_t kPing = 0xFFEC;
inline constexpr std::uint16_t kMonoToken = 0xFFED;
// The receipt database: the device's own fiscal documents.
inline constexpr std::uint16_t kDBFindDocument = 0xFF70;
inline constexpr std::uint16_t kDBPrintDocument = 0xFF71;
inline constexpr std::uint16_t kDBQuerySession = 0xFF72;
inline constexpr std::uint16_t kDBPrintNext = 0xFF73;
inline constexpr std::uint16_t kDBGetNext = 0xFF74;
}  // namespace tessel::cmd
