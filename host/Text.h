// Text.h - the conversions between the host's texts: UTF-8 of the reference host's hooks (file paths
// included), the ANSI code page of plug-in records, and the UTF-16 of the windows. The host test probe
// uses them too.
#ifndef VELDAMO_HOST_TEXT_H
#define VELDAMO_HOST_TEXT_H

#include <string>

#include <windows.h>

namespace tsxhost {

// Bytes that are not UTF-8 become U+FFFD.
std::wstring FromUtf8(const std::string& text);
// Unpaired surrogates become U+FFFD.
std::string ToUtf8(const std::wstring& text);
std::wstring FromAnsi(const std::string& text);
// The system's text for an error code, without its line break.
std::wstring SystemMessage(DWORD code);

} // namespace tsxhost

#endif
