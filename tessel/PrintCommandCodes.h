#pragma once
// Codes of the text-printing commands beyond a plain line: non-fiscal
// documents, document titles, cliche and advertising text, attributes, the
// print buffer, the test run, the control ribbon, dot lines and the user
// font. They sit together at ECh..FBh.

#include <cstdint>

namespace tessel::cmd {
inline constexpr std::uint16_t kOpenNonfiscalDocument = 0xEC;
inline constexpr std::uint16_t kCloseNonfiscalDocument = 0xED;
inline constexpr std::uint16_t kPrintDocumentTitle = 0xEE;
inline constexpr std::uint16_t kPrintCliche = 0xEF;
inline constexpr std::uint16_t kPrintTrailer = 0xF0;
inline constexpr std::uint16_t kPrintAttribute = 0xF1;
inline constexpr std::uint16_t kPrintBufferLineCount = 0xF2;
inline constexpr std::uint16_t kPrintBufferLine = 0xF3;
inline constexpr std::uint16_t kClearPrintBuffer = 0xF4;
inline constexpr std::uint16_t kTestRun = 0xF5;
inline constexpr std::uint16_t kInterruptTest = 0xF6;
inline constexpr std::uint16_t kJournalOperation = 0xF7;
inline constexpr std::uint16_t kPrintLine = 0xF8;
inline constexpr std::uint16_t kLoadFont = 0xF9;
inline constexpr std::uint16_t kReadFontHash = 0xFA;
inline constexpr std::uint16_t kResetFont = 0xFB;
}  // namespace tessel::cmd
