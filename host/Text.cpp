/*
 * Converts in two calls, the first measuring the result and the second filling a string of exactly
 * that size; SystemMessage instead copies from a buffer that the system allocates.
 */
#include "host/Text.h"

namespace tsxhost {

namespace {

std::wstring Widen(UINT codePage, const std::string& text) {
  // Both conversion calls fail on a length of zero, so empty text is answered here.
  if (text.empty()) {
    return {};
  }
  // With the length passed explicitly, embedded nulls are converted and no terminator is counted;
  // a failed measurement gives 0 and so an empty result.
  const int length = MultiByteToWideChar(codePage, 0, text.data(), int(text.size()), nullptr, 0);
  std::wstring wide(size_t(length > 0 ? length : 0), L'\0');
  MultiByteToWideChar(codePage, 0, text.data(), int(text.size()), wide.data(), length);
  return wide;
}

} // namespace

std::wstring FromUtf8(const std::string& text) {
  return Widen(CP_UTF8, text);
}

std::wstring FromAnsi(const std::string& text) {
  return Widen(CP_ACP, text);
}

std::string ToUtf8(const std::wstring& text) {
  if (text.empty()) {
    return {};
  }
  const int length =
      WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0, nullptr, nullptr);
  std::string narrow(size_t(length > 0 ? length : 0), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), narrow.data(), length, nullptr, nullptr);
  return narrow;
}

std::wstring SystemMessage(DWORD code) {
  wchar_t* text = nullptr;
  // With ALLOCATE_BUFFER the function writes a pointer through its buffer argument, hence the cast
  // of &text; IGNORE_INSERTS leaves placeholders such as %1 alone, as no arguments are passed.
  const DWORD length = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                          FORMAT_MESSAGE_IGNORE_INSERTS,
                                      nullptr, code, 0, reinterpret_cast<LPWSTR>(&text), 0, nullptr);
  std::wstring message = length > 0 && text != nullptr ? std::wstring(text, length) : std::wstring();
  LocalFree(text);
  while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r' || message.back() == L' ')) {
    message.pop_back();
  }
  // A code without a system text, say 99999, gives "error 99999"; otherwise the number follows the
  // text in brackets.
  return message.empty() ? L"error " + std::to_wstring(code)
                         : message + L" (error " + std::to_wstring(code) + L")";
}

} // namespace tsxhost
