#pragma once
// The marking-code classifier: what kind of code a scanned string is and
// where its GS1 elements stand, and the GTIN cut out of a Data Matrix code.

#include <cstdint>
#include <string>
#include <string_view>

namespace gs1 {

// Marking type codes (MarkingType).
inline constexpr int kTypeUnknown = 0;
inline constexpr int kTypeEan8 = 17672;
inline constexpr int kTypeEan13 = 17677;
inline constexpr int kTypeItf14 = 18702;
inline constexpr int kTypeDataMatrix = 17485;
inline constexpr int kTypeFur = 21062;
inline constexpr int kTypeEgais2 = 50452;
inline constexpr int kTypeEgais3 = 50462;

// parse_gs1 statuses.
inline constexpr int kParseOk = 0;
inline constexpr int kParseBadAI = 1;     // not a digit, an incomplete or unknown identifier
inline constexpr int kParseBadValue = 3;  // an empty, overlong or truncated value
inline constexpr int kParseBadFur = 5;    // a 20-character code without its dashes

// What parse_gs1 found. Positions are 0-based offsets of an identifier's
// first digit.
struct TMarkingDesc {
  bool ai01 = false, ai00 = false, ai21 = false, ai93 = false, ai91 = false, ai17 = false;
  bool is29 = false;  // a 29-character code, taken whole
  int gtin_pos = 0;   // of AI 01, or of AI 00 when there is no 01
  int ai17_pos = 0;
  int ai21_pos = 0;
  int ai91_pos = 0;  // of 91 or 93
  int ai92_pos = 0;
  int ai8005_pos = 0;
  int ai21_len = 0;
  int ai8005_len = 0;
  int code_type = kTypeUnknown;
};

// Classifies the code (bytes) and locates its elements in Desc (cleared
// first); 0 on success, else a status above. By length: 8, 13 and 14 are
// EAN-8, EAN-13 and ITF-14, 20 a fur code (dashes at 3 and 10), 29 a short
// Data Matrix code; any other length is parsed as GS1 elements, which end
// at AI 92 or 93. A value is never read past the end of the input.
int parse_gs1(const unsigned char* Bytes, std::size_t Length, TMarkingDesc& Desc);
int parse_gs1(std::string_view Code, TMarkingDesc& Desc);

// The GTIN of a Data Matrix code: the first 14 characters of a 29-character
// code, else the value of AI 01; empty for a code of 7 characters or fewer,
// one that does not parse, or one without AI 01.
std::string GetGTIN(std::string_view Code);

}  // namespace gs1
