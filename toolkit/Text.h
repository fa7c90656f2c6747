// Text.h - conversions between the UTF-8 of the C++ side and the UTF-16 of the Win32 side.
#ifndef VELDAMO_TOOLKIT_TEXT_H
#define VELDAMO_TOOLKIT_TEXT_H

#include <string>
#include <string_view>

namespace toolkit {

// Invalid UTF-8 sequences become U+FFFD, so a broken text still shows.
std::wstring Utf8ToWide(std::string_view utf8);
std::string WideToUtf8(std::wstring_view wide);

} // namespace toolkit

#endif
