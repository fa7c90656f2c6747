#include "host/NodeNames.h"

namespace tsxhost {

std::wstring FirstFreeName(const std::wstring& stem, const std::set<std::wstring>& taken) {
  // At most taken.size() names are taken, so one of the first taken.size() + 1 is free.
  for (size_t n = 1;; ++n) {
    std::wstring name = stem + L" " + std::to_wstring(n);
    if (taken.count(name) == 0) {
      return name;
    }
  }
}

} // namespace tsxhost
