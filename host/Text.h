// Text.h - the conversions between the host's texts: UTF-8 of the reference host's hooks, the ANSI code
// page of file paths and plug-in records, and the UTF-16 of the windows.
#ifndef VELDAMO_HOST_TEXT_H
#define VELDAMO_HOST_TEXT_H

#include <string>

#include <windows.h>

namespace tsxhost {

std::wstring FromUtf8(const std::string& text);
std::wstring FromAnsi(const std::string& text);
// Paths go to the reference host's file readers, which open them in the ANSI code page.
std::string ToAnsi(const std::wstring& text);
// The system's text for an error code, without its line break.
std::wstring SystemMessage(DWORD code);

} // namespace tsxhost

#endif
