// ErrorBox.h - the standard box for an exception that leaves a window event.
#ifndef VELDAMO_TOOLKIT_ERROR_BOX_H
#define VELDAMO_TOOLKIT_ERROR_BOX_H

#include <string>

namespace toolkit {

// The text shown for an exception's message: a full stop is added when the last character's code is
// above that of the full stop itself; a text ending in ".", "!", ")" or a space stays as it is.
std::wstring ErrorBoxText(std::wstring message);

// A modal box with the error icon and one OK button, titled `title`, with ErrorBoxText(message).
void ShowErrorBox(const std::wstring& title, const std::wstring& message);

} // namespace toolkit

#endif
