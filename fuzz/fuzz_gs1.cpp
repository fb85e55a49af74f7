// The marking-code parsers on arbitrary bytes: the bracketed form, the
// classifier and the GTIN never read past the input, every status is one
// of the defined ones, and the group separator's text form reads back.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "tesselbench/fn/marking/GS1Barcode.h"
#include "tesselbench/fn/marking/gs1_parser.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view Code(reinterpret_cast<const char*>(data), size);
  const std::string Braces = gs1::GS1DecodeBraces(Code);
  // Nothing is made up: at most the input and the parentheses of its AIs.
  if (Braces.size() > Code.size() * 3 + 2) std::abort();
  gs1::TMarkingDesc Desc;
  const int Status = gs1::parse_gs1(Code, Desc);
  if (Status != 0 && Status != 1 && Status != 3 && Status != 5) std::abort();
  if (Status == 0 && Desc.ai21 && (Desc.ai21_len < 1 || Desc.ai21_len > 20)) std::abort();
  const std::string Gtin = gs1::GetGTIN(Code);
  if (!Gtin.empty() && (Gtin.size() != 14 || Code.find(Gtin) == std::string_view::npos)) std::abort();
  if (gs1::GSTextToCode(gs1::GSCodeToText(Code)) != Code) std::abort();
  const std::string Stripped = gs1::StrToGS1Barcode(Code);
  if (Stripped.find_first_of("\r\n") != std::string::npos) std::abort();
  return 0;
}
