#pragma once
// kktctl marking: a scanned marking code checked by the program's own GS1
// parsers, for a service engineer at a terminal.

#include <string>
#include <vector>

// The words after "marking": one CODE ("<0x1D>" in any case stands for the
// group separator; a real 0x1D byte is taken too) or "-" to read the raw
// code from standard input. Prints braces:, status:, type: and gtin: lines.
// Returns 0 when the code parses with status 0, 1 for another status, 2 for
// a usage error (after saying why on standard error).
int MarkingCommand(const std::vector<std::string>& Words);
