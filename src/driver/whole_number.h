// A whole number on a command line: decimal digits only.
#pragma once

#include <cstddef>
#include <string_view>

namespace zant {

// A whole number from 1 to `most`, of at most `digits` digits (no sign,
// nothing else).
inline bool parseWholeNumber(std::string_view text, int most, std::size_t digits, int* result) {
  if (text.empty() || text.size() > digits) return false;
  int value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  if (value < 1 || value > most) return false;
  *result = value;
  return true;
}

}  // namespace zant
