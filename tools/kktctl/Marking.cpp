/*
 * Runs the marking subcommand. It sorts the words into unknown options and codes, takes the single
 * code either raw from standard input or from its text form, and prints what the GS1 parsers make
 * of it. All four lines are printed whatever the parse status; only the exit code tells success.
 */
#include "tools/kktctl/Marking.h"

#include <cstdio>
#include <iostream>
#include <iterator>

#include "common/text/Intl.h"
#include "tesselbench/fn/marking/GS1Barcode.h"
#include "tesselbench/fn/marking/MarkingTexts.h"
#include "tesselbench/fn/marking/gs1_parser.h"

namespace {

// Standard input whole, less the line end a terminal or echo adds (a line
// end is never part of a marking code).
std::string ReadStandardInput() {
  // Reads to the end of input; only trailing CR and LF bytes are dropped, every other byte stays
  // as read.
  std::string Text((std::istreambuf_iterator<char>(std::cin)), std::istreambuf_iterator<char>());
  while (!Text.empty() && (Text.back() == '\n' || Text.back() == '\r')) Text.pop_back();
  return Text;
}

}  // namespace

int MarkingCommand(const std::vector<std::string>& Words) {
  std::vector<std::string> Codes;
  bool OptionsEnd = false;
  for (const std::string& W : Words) {
    // After "--" every word is a code, so a code starting with two dashes can still be given; a
    // lone "-" is never an option.
    if (!OptionsEnd && W == "--") {
      OptionsEnd = true;
    } else if (!OptionsEnd && W.size() > 1 && W[0] == '-' && W[1] == '-') {
      std::fprintf(stderr, _("kktctl: неизвестный ключ: %s\n"), W.c_str());
      return 2;
    } else {
      Codes.push_back(W);
    }
  }
  if (Codes.size() != 1) {
    std::fputs(Codes.empty() ? _("kktctl: нет кода маркировки\n")
                             : _("kktctl: нужен один код маркировки\n"),
               stderr);
    return 2;
  }
  const std::string Code =
      Codes[0] == "-" ? ReadStandardInput() : gs1::GSTextToCode(Codes[0]);
  if (Code.empty()) {
    std::fputs(_("kktctl: пустой код маркировки\n"), stderr);
    return 2;
  }
  gs1::TMarkingDesc Desc;
  const int Status = gs1::parse_gs1(Code, Desc);
  std::printf("braces: %s\n", gs1::GS1DecodeBraces(Code).c_str());
  std::printf("status: %d\n", Status);
  std::printf("type: %d %s\n", Desc.code_type, gs1::MarkingTypeName(Desc.code_type).c_str());
  std::printf("gtin: %s\n", gs1::GetGTIN(Code).c_str());
  return Status == gs1::kParseOk ? 0 : 1;
}
