#pragma once
// GS1 element strings for display and for sending: the bracketed form of a
// raw scanned code, and the text forms of the group separator (0x1D) that
// edit fields use.

#include <span>
#include <string>
#include <string_view>

namespace gs1 {

inline constexpr char kGS = '\x1D';

// An application identifier and the length range of its data.
struct TAIRec {
  const char* id;
  int min;
  int max;
};
// The identifiers GS1DecodeBraces knows, in the order it tries them.
std::span<const TAIRec> AITable();

// The raw element string in the bracketed form "(01)04601234567893(21)ABC",
// for display. An empty input, or one that already starts with "(", comes
// back unchanged. Characters that never form a known identifier are dropped;
// a value cut short by the end of the input shows what there is. Never reads
// past the input.
std::string GS1DecodeBraces(std::string_view Raw);

// The "{GS}" text of the item-code page: every "{GS}" (any case) becomes
// 0x1D, every CR and LF is deleted.
std::string StrToGS1Barcode(std::string_view Text);

// The "<0x1D>" text of the marking page: every "<0x1D>" (any case) becomes
// the byte 0x1D; other text is kept.
std::string GSTextToCode(std::string_view Text);
// And back: every 0x1D becomes "<0x1D>" (for text pasted or typed into the
// field; the clipboard itself is left alone).
std::string GSCodeToText(std::string_view Code);

}  // namespace gs1
