#pragma once
// Codes of the text-printing commands beyond a plain line: non-fiscal
// documents, document titles, cliche and advertising text, attributes, the
// print buffer, the test run, the control ribbon, dot lines and the user
// font. They sit together at D0..DF.

#include <cstdint>

namespace tessel::cmd {
inline constexpr std::uint16_t kOpenNonfiscalDocument = 0xD0;
inline constexpr std::uint16_t kCloseNonfiscalDocument = 0xD1;
inline constexpr std::uint16_t kPrintDocumentTitle = 0xD2;
inline constexpr std::uint16_t kPrintCliche = 0xD3;
inline constexpr std::uint16_t kPrintTrailer = 0xD4;
inline constexpr std::uint16_t kPrintAttribute = 0xD5;
inline constexpr std::uint16_t kPrintBufferLineCount = 0xD6;
inline constexpr std::uint16_t kPrintBufferLine = 0xD7;
inline constexpr std::uint16_t kClearPrintBuffer = 0xD8;
inline constexpr std::uint16_t kTestRun = 0xD9;
inline constexpr std::uint16_t kInterruptTest = 0xDA;
inline constexpr std::uint16_t kJournalOperation = 0xDB;
inline constexpr std::uint16_t kPrintLine = 0xDC;
inline constexpr std::uint16_t kLoadFont = 0xDD;
inline constexpr std::uint16_t kReadFontHash = 0xDE;
inline constexpr std::uint16_t kResetFont = 0xDF;
}  // namespace tessel::cmd
