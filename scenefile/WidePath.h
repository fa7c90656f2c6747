// WidePath.h - a UTF-8 path in the UTF-16 that Windows' wide-character file functions take. Paths are
// UTF-8 throughout the file formats; the narrow functions of Windows would read them in the ANSI code
// page, in which a name outside it cannot be written at all.
#ifndef VELDAMO_SCENEFILE_WIDEPATH_H
#define VELDAMO_SCENEFILE_WIDEPATH_H

#ifdef _WIN32
#include <string>

namespace scenefile {

// Bytes that are not UTF-8 become U+FFFD, which names no file the user meant.
std::wstring WidePath(const std::string& path);

} // namespace scenefile
#endif

#endif
