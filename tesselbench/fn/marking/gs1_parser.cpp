/*
 * Classifies a scanned marking code by its length, and for other lengths walks its GS1 elements
 * from left to right. The first two digits choose how many identifier digits there are, and the
 * identifier must appear in kRules. Its rule says whether the value has a fixed length or ends at
 * a separator. The positions callers need go into TMarkingDesc, which GetGTIN uses to cut out the
 * GTIN.
 */
#include "tesselbench/fn/marking/gs1_parser.h"

#include "tesselbench/fn/marking/GS1Barcode.h"

namespace gs1 {

namespace {

// The number of digits of an identifier by its first two.
int AILength(int FirstTwo) {
  // Example: "7003" starts with 70, so four digits are read and the identifier is 7003. "01" gives
  // two digits and identifier 1.
  switch (FirstTwo) {
    case 24:
    case 25:
    case 40:
    case 41:
      return 3;
    case 70:
    case 80:
      return 4;
    default:
      return 2;
  }
}

struct TAIRule {
  int ai;
  bool fixed;
  int length;  // the fixed length, or the longest variable value
};

// Any identifier not listed here yields kParseBadAI. For a variable rule the length is a cap, not
// a requirement.
constexpr TAIRule kRules[] = {
    {0, true, 18},     {1, true, 14},     {2, true, 14},   {10, false, 20},  {11, true, 6},
    {13, true, 6},     {15, true, 6},     {17, false, 6},  {21, false, 20},  {240, false, 30},
    {250, false, 30},  {253, false, 30},  {30, false, 8},  {37, false, 8},   {402, true, 17},
    {410, true, 13},   {411, true, 13},   {412, true, 13}, {413, true, 13},  {414, true, 13},
    {7003, false, 10}, {8005, false, 6},  {91, false, 4},  {92, false, 88},  {93, false, 4},
    {94, true, 1},
};

const TAIRule* FindRule(int AI) {
  for (const TAIRule& R : kRules)
    if (R.ai == AI) return &R;
  return nullptr;
}

constexpr int kLongestValue = 127;

bool IsDigit(unsigned char C) {
  return C >= '0' && C <= '9';
}

}  // namespace

int parse_gs1(const unsigned char* Bytes, std::size_t Length, TMarkingDesc& Desc) {
  // Cleared first, so no field from an earlier parse survives a failure.
  Desc = TMarkingDesc{};
  // These kinds are decided by length alone, and only the fur code's dashes at offsets 2 and 9 are
  // checked.
  switch (Length) {
    case 8:
      Desc.code_type = kTypeEan8;
      return kParseOk;
    case 13:
      Desc.code_type = kTypeEan13;
      return kParseOk;
    case 14:
      Desc.code_type = kTypeItf14;
      return kParseOk;
    case 20:
      if (Bytes[2] != '-' || Bytes[9] != '-') return kParseBadFur;
      Desc.code_type = kTypeFur;
      return kParseOk;
    case 29:
      Desc.is29 = true;
      Desc.code_type = kTypeDataMatrix;
      return kParseOk;
    default:
      break;
  }
  // Every other length, including zero, counts as Data Matrix. An empty input skips the loop and
  // returns kParseOk.
  Desc.code_type = kTypeDataMatrix;
  std::size_t P = 0;
  while (P < Length) {
    // The identifier: two digits tell how many it has.
    const std::size_t Start = P;
    // The length check comes before the read of Bytes[P+1], so a lone trailing digit is refused
    // without reading past the end.
    if (Length - P < 2 || !IsDigit(Bytes[P]) || !IsDigit(Bytes[P + 1])) return kParseBadAI;
    const int FirstTwo = (Bytes[P] - '0') * 10 + (Bytes[P + 1] - '0');
    const auto Digits = static_cast<std::size_t>(AILength(FirstTwo));
    if (Length - P < Digits) return kParseBadAI;
    int AI = 0;
    for (std::size_t I = 0; I < Digits; ++I) {
      if (!IsDigit(Bytes[P + I])) return kParseBadAI;
      AI = AI * 10 + (Bytes[P + I] - '0');
    }
    P += Digits;
    const TAIRule* Rule = FindRule(AI);
    if (!Rule) return kParseBadAI;
    const int Pos = static_cast<int>(Start);
    switch (AI) {
      case 1:
        Desc.ai01 = true;
        Desc.gtin_pos = Pos;
        break;
      case 0:
        Desc.ai00 = true;
        if (!Desc.ai01) Desc.gtin_pos = Pos;
        break;
      case 17:
        Desc.ai17 = true;
        Desc.ai17_pos = Pos;
        break;
      case 21:
        Desc.ai21 = true;
        Desc.ai21_pos = Pos;
        break;
      case 91:
        Desc.ai91 = true;
        Desc.ai91_pos = Pos;
        break;
      case 93:
        Desc.ai93 = true;
        Desc.ai91_pos = Pos;
        break;
      case 92:
        Desc.ai92_pos = Pos;
        break;
      case 8005:
        Desc.ai8005_pos = Pos;
        break;
      default:
        break;
    }
    // Parsing stops at 92 or 93 without reading their values, so whatever follows is never
    // checked.
    if (AI == 92 || AI == 93) return kParseOk;
    const auto Max = static_cast<std::size_t>(Rule->length);
    if (Rule->fixed) {
      if (Length - P < Max) return kParseBadValue;  // cut short by the end
      P += Max;
      continue;
    }
    // A variable value ends at a separator, at its longest, or at the end.
    std::size_t N = 0;
    while (P + N < Length && Bytes[P + N] != static_cast<unsigned char>(kGS) && N < Max) ++N;
    // Example: "21ABC", 0x1D, then "91". N counts A, B and C and stops at the separator, so
    // ai21_len is 3, P steps over the separator, and the next pass starts at "91". An identifier
    // followed directly by a separator or by the end gives N=0 and kParseBadValue.
    if (N == 0 || N > kLongestValue) return kParseBadValue;
    if (AI == 21) Desc.ai21_len = static_cast<int>(N);
    if (AI == 8005) Desc.ai8005_len = static_cast<int>(N);
    P += N;
    // The separator that ends the value, also right after the longest one.
    if (P < Length && Bytes[P] == static_cast<unsigned char>(kGS)) ++P;
  }
  return kParseOk;
}

int parse_gs1(std::string_view Code, TMarkingDesc& Desc) {
  return parse_gs1(reinterpret_cast<const unsigned char*>(Code.data()), Code.size(), Desc);
}

std::string GetGTIN(std::string_view Code) {
  if (Code.size() <= 7) return {};
  TMarkingDesc Desc;
  if (parse_gs1(Code, Desc) != kParseOk || Desc.code_type != kTypeDataMatrix) return {};
  if (Desc.is29) return std::string(Code.substr(0, 14));
  if (!Desc.ai01) return {};
  // gtin_pos points at the "0" of "01", and +2 skips the identifier. Example: for
  // "0104601234567893" then "21ABC", the result is "04601234567893".
  return std::string(Code.substr(static_cast<std::size_t>(Desc.gtin_pos) + 2, 14));
}

}  // namespace gs1
