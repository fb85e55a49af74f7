/*
 * Turns raw GS1 element strings into a bracketed form for display, and converts between the byte
 * 0x1D and its text spellings. GS1DecodeBraces walks the raw string one character at a time. It
 * grows a candidate identifier until the candidate equals an entry of kTable, then cuts that
 * identifier's value by the entry's length range. ReplaceNoCase does the case-insensitive
 * substitution behind the three text conversions.
 */
#include "tesselbench/fn/marking/GS1Barcode.h"

#include <algorithm>
#include <cctype>

namespace gs1 {

namespace {

// Each entry holds the identifier digits and the shortest and longest data length, and min equal
// to max means a fixed length. The token grows one character at a time, so an identifier is
// reachable only while no shorter prefix of it is also listed.
constexpr TAIRec kTable[] = {
    {"00", 18, 18},   {"01", 14, 14},   {"02", 14, 14},   {"03", 14, 14},   {"04", 16, 16},
    {"10", 1, 20},    {"11", 6, 6},     {"12", 6, 6},     {"13", 6, 6},     {"14", 6, 6},
    {"15", 6, 6},     {"16", 6, 6},     {"17", 6, 6},     {"18", 6, 6},     {"19", 6, 6},
    {"20", 2, 2},     {"21", 1, 20},    {"22", 1, 20},    {"240", 1, 30},   {"241", 1, 30},
    {"242", 1, 6},    {"243", 1, 20},   {"250", 1, 30},   {"251", 1, 30},   {"253", 1, 17},
    {"254", 1, 20},   {"255", 1, 12},   {"30", 8, 8},     {"310", 6, 6},    {"311", 6, 6},
    {"312", 6, 6},    {"313", 6, 6},    {"314", 6, 6},    {"315", 6, 6},    {"316", 6, 6},
    {"320", 6, 6},    {"321", 6, 6},    {"322", 6, 6},    {"323", 6, 6},    {"324", 6, 6},
    {"325", 6, 6},    {"326", 6, 6},    {"327", 6, 6},    {"328", 6, 6},    {"329", 6, 6},
    {"330", 6, 6},    {"331", 6, 6},    {"332", 6, 6},    {"333", 6, 6},    {"334", 6, 6},
    {"335", 6, 6},    {"336", 6, 6},    {"337", 6, 6},    {"340", 6, 6},    {"341", 6, 6},
    {"342", 6, 6},    {"343", 6, 6},    {"344", 6, 6},    {"345", 6, 6},    {"346", 6, 6},
    {"347", 6, 6},    {"348", 6, 6},    {"349", 6, 6},    {"350", 6, 6},    {"351", 6, 6},
    {"352", 6, 6},    {"353", 6, 6},    {"354", 6, 6},    {"355", 6, 6},    {"356", 6, 6},
    {"357", 6, 6},    {"360", 6, 6},    {"361", 6, 6},    {"362", 6, 6},    {"363", 6, 6},
    {"364", 6, 6},    {"365", 6, 6},    {"366", 6, 6},    {"367", 6, 6},    {"368", 6, 6},
    {"369", 6, 6},    {"369", 6, 6},    {"37", 1, 8},     {"390", 1, 15},   {"391", 4, 18},
    {"392", 1, 15},   {"393", 4, 18},   {"394", 4, 4},    {"400", 1, 30},   {"401", 1, 30},
    {"402", 17, 17},  {"403", 1, 30},   {"410", 13, 13},  {"411", 13, 13},  {"412", 13, 13},
    {"413", 13, 13},  {"414", 13, 13},  {"415", 13, 13},  {"416", 13, 13},  {"420", 1, 20},
    {"421", 4, 12},   {"422", 3, 3},    {"423", 4, 15},   {"424", 3, 3},    {"425", 3, 15},
    {"426", 3, 3},    {"427", 1, 3},    {"7001", 13, 13}, {"7002", 1, 30},  {"7003", 10, 10},
    {"7004", 1, 4},   {"7005", 1, 12},  {"7006", 6, 6},   {"7007", 6, 12},  {"7008", 1, 3},
    {"7009", 1, 10},  {"7010", 1, 2},   {"7020", 1, 20},  {"7021", 1, 20},  {"7022", 1, 20},
    {"7023", 1, 30},  {"7023", 1, 30},  {"703", 4, 30},   {"710", 1, 20},   {"711", 1, 20},
    {"712", 1, 20},   {"713", 1, 20},   {"8001", 14, 14}, {"8002", 1, 20},  {"8003", 15, 30},
    {"8004", 1, 30},  {"8005", 6, 6},   {"8006", 18, 18}, {"8007", 1, 34},  {"8008", 9, 12},
    {"8010", 1, 30},  {"8011", 1, 12},  {"8012", 1, 20},  {"8017", 18, 18}, {"8018", 18, 18},
    {"8019", 1, 10},  {"8020", 1, 25},  {"8110", 1, 70},  {"8111", 4, 4},   {"8112", 1, 70},
    {"8200", 1, 70},  {"90", 1, 30},    {"91", 1, 90},    {"92", 1, 90},    {"93", 1, 90},
    {"94", 1, 90},    {"95", 1, 90},    {"96", 1, 90},    {"97", 1, 90},    {"98", 1, 90},
    {"99", 1, 90},
};
// Pins the entry count, so adding or removing an identifier also means updating this number, or
// the build fails.
static_assert(std::size(kTable) == 156);

// Returns nullptr while the token is not yet a known identifier, which tells GS1DecodeBraces to
// keep growing it.
const TAIRec* FindAI(const std::string& Token) {
  for (const TAIRec& R : kTable)
    if (Token == R.id) return &R;
  return nullptr;
}

// Every occurrence of Pattern (ASCII, compared without regard to case)
// replaced by With.
std::string ReplaceNoCase(std::string_view Text, std::string_view Pattern, std::string_view With) {
  std::string Out;
  Out.reserve(Text.size());
  // The cast to unsigned char is needed because std::tolower is undefined for negative char
  // values, that is, bytes above 0x7F.
  const auto Lower = [](char C) { return static_cast<char>(std::tolower(static_cast<unsigned char>(C))); };
  std::size_t I = 0;
  while (I < Text.size()) {
    // The size check keeps std::equal inside Text. A match is replaced and skipped whole, so
    // matches never overlap.
    if (Text.size() - I >= Pattern.size() &&
        std::equal(Pattern.begin(), Pattern.end(), Text.begin() + static_cast<std::ptrdiff_t>(I),
                   [&](char A, char B) { return Lower(A) == Lower(B); })) {
      Out.append(With);
      I += Pattern.size();
    } else {
      Out.push_back(Text[I++]);
    }
  }
  return Out;
}

}  // namespace

// The span views static storage and stays valid for the whole program.
std::span<const TAIRec> AITable() {
  return kTable;
}

std::string GS1DecodeBraces(std::string_view Raw) {
  // A leading '(' is taken as text already bracketed, so a second call changes nothing.
  if (Raw.empty() || Raw.front() == '(') return std::string(Raw);
  const std::size_t Size = Raw.size();
  std::string Result, Token;
  std::size_t P = 0;
  while (P < Size) {
    const char C = Raw[P];
    // A separator drops any partial identifier, and the next identifier starts fresh after it.
    if (C == kGS) {
      Token.clear();
    } else {
      Token.push_back(C);
      // Example: "0104601234567893" then "21ABC". At P=1 the token "01" matches (14,14) and the 14
      // characters after P are taken. P moves to 15, then to 16 after the increment. "21" then
      // matches at P=17 with the range 1..20. No separator is found, and the clamped substr gives
      // "ABC", so the result is "(01)04601234567893(21)ABC".
      if (const TAIRec* AI = FindAI(Token)) {
        const auto Min = static_cast<std::size_t>(AI->min);
        const auto Max = static_cast<std::size_t>(AI->max);
        std::string_view Value;
        if (Min == Max) {
          // P is on the identifier's last digit, so the value starts at P+1. substr clamps the
          // count, so a value cut short by the end keeps what remains.
          Value = Raw.substr(P + 1, Max);
          P += Max;
        } else {
          // A separator ends the value: it may stand right after the
          // longest value, and is then consumed with it.
          std::size_t Found = 0;
          for (std::size_t I = Min; I <= Max + 1 && P + I < Size; ++I) {
            if (Raw[P + I] == kGS) {
              Found = I;
              break;
            }
          }
          if (Found != 0) {
            Value = Raw.substr(P + 1, Found - 1);
            P += Found;
          } else {
            // No separator: the longest value, and the next identifier
            // starts right after it.
            Value = Raw.substr(P + 1, Max);
            P += Max;
          }
        }
        Result += "(" + Token + ")";
        Result.append(Value);
        Token.clear();
      }
    }
    ++P;
  }
  return Result;
}

std::string StrToGS1Barcode(std::string_view Text) {
  // Example: "0104601234567893{gs}21ABC" followed by CR LF becomes the same code with 0x1D in
  // place of "{gs}" and no line break.
  std::string Out = ReplaceNoCase(Text, "{GS}", std::string_view(&kGS, 1));
  std::erase_if(Out, [](char C) { return C == '\r' || C == '\n'; });
  return Out;
}

std::string GSTextToCode(std::string_view Text) {
  // Round trip: GSCodeToText writes each 0x1D as "<0x1D>", and this reads it back, accepting
  // "<0x1d>" too.
  return ReplaceNoCase(Text, "<0x1D>", std::string_view(&kGS, 1));
}

std::string GSCodeToText(std::string_view Code) {
  return ReplaceNoCase(Code, std::string_view(&kGS, 1), "<0x1D>");
}

}  // namespace gs1
