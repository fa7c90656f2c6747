#include "toolkit/ErrorBox.h"

#include <windows.h>

namespace toolkit {

std::wstring ErrorBoxText(std::wstring message) {
  if (!message.empty() && message.back() > L'.')
    message += L'.';
  return message;
}

void ShowErrorBox(const std::wstring& title, const std::wstring& message) {
  MessageBoxW(nullptr, ErrorBoxText(message).c_str(), title.c_str(), MB_OK | MB_ICONERROR | MB_TASKMODAL);
}

} // namespace toolkit
