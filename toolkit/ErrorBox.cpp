/*
 * Completes an exception's message with a full stop where its last character calls for one and
 * shows it modally.
 */
#include "toolkit/ErrorBox.h"

#include "toolkit/MessageDialog.h"

namespace toolkit {

std::wstring ErrorBoxText(std::wstring message) {
  if (!message.empty() && message.back() > L'.')
    message += L'.';
  return message;
}

void ShowErrorBox(const std::wstring& title, const std::wstring& message) {
  TaskModalMessageBox(ErrorBoxText(message), title, MB_OK | MB_ICONERROR);
}

} // namespace toolkit
