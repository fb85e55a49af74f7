/*
 * Formats printf-style arguments into a std::string, measuring the length with one vsnprintf pass
 * and writing it with a second.
 */
#include "common/text/Format.h"

#include <cstdarg>
#include <cstdio>

namespace varkon {

std::string Format(const char* Pattern, ...) {
  va_list args;
  va_start(args, Pattern);
  va_list copy;
  va_copy(copy, args);
  const int size = std::vsnprintf(nullptr, 0, Pattern, copy);
  va_end(copy);
  // A failed measure (a negative size) gives an empty text.
  std::string text(size > 0 ? static_cast<std::size_t>(size) : 0, '\0');
  if (size > 0) std::vsnprintf(text.data(), text.size() + 1, Pattern, args);
  va_end(args);
  return text;
}

}  // namespace varkon
