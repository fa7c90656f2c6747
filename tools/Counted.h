// Counted.h - "1 ring", "8 rings": a count with its noun for messages.
#ifndef VELDAMO_COUNTED_H
#define VELDAMO_COUNTED_H

#include <string>

namespace tsxskin {

inline std::string Counted(long long count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 || count == -1 ? one : many);
}

} // namespace tsxskin

#endif
