// NumberText.h - numbers appended to text in the forms the file writers share.
#ifndef VELDAMO_SCENEFILE_NUMBER_TEXT_H
#define VELDAMO_SCENEFILE_NUMBER_TEXT_H

#include <charconv>
#include <cstdint>
#include <string>

namespace scenefile {

// A finite float as %.9g writes it: 9 significant digits, enough to read back every float exactly.
// std::to_chars with that precision writes what printf does, many times faster, and the same in every
// C runtime.
inline void AppendFloat9(std::string& text, float value) {
  char digits[32];
  const auto written = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::general, 9);
  text.append(digits, written.ptr);
}

inline void AppendInteger(std::string& text, int64_t value) {
  char digits[24];
  const auto written = std::to_chars(digits, digits + sizeof digits, value);
  text.append(digits, written.ptr);
}

} // namespace scenefile

#endif
