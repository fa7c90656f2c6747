/*
 * Converts a UTF-8 path with two calls to MultiByteToWideChar: the first counts the UTF-16 units,
 * the second fills them in.
 */
#include "scenefile/WidePath.h"

#ifdef _WIN32
#include <windows.h>

namespace scenefile {

std::wstring WidePath(const std::string& path) {
  if (path.empty())
    return {};
  const int length = MultiByteToWideChar(CP_UTF8, 0, path.data(), int(path.size()), nullptr, 0);
  std::wstring wide(size_t(length > 0 ? length : 0), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, path.data(), int(path.size()), wide.data(), length);
  return wide;
}

} // namespace scenefile
#endif
