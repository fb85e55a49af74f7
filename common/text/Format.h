#pragma once
// printf-style formatting into a std::string, for messages whose pattern is a
// translated message id: the compiler checks the arguments against the
// pattern as it does for printf.

#include <string>

namespace varkon {

std::string Format(const char* Pattern, ...) __attribute__((format(printf, 1, 2)));

}  // namespace varkon
