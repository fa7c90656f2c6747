// Counted.h - "1 ring", "8 rings": a count with its noun for messages; "21st", "12th": an ordinal.
#ifndef VELDAMO_COUNTED_H
#define VELDAMO_COUNTED_H

#include <string>

namespace tsxskin {

inline std::string Counted(long long count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 || count == -1 ? one : many);
}

inline std::string Ordinal(long long n) {
  const long long lastTwo = n % 100, last = n % 10;
  const char* suffix = lastTwo >= 11 && lastTwo <= 13 ? "th"
                       : last == 1                    ? "st"
                       : last == 2                    ? "nd"
                       : last == 3                    ? "rd"
                                                      : "th";
  return std::to_string(n) + suffix;
}

} // namespace tsxskin

#endif
