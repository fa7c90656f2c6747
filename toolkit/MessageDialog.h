// MessageDialog.h - the modal message dialog: one text, the system icon of its kind, one "OK".
#ifndef VELDAMO_TOOLKIT_MESSAGE_DIALOG_H
#define VELDAMO_TOOLKIT_MESSAGE_DIALOG_H

#include <string>

#include <windows.h>

namespace toolkit {

// A system message box that disables every top-level window of the calling thread while it is open
// (task-modal, without an owner, so centred on the screen). When it is closed the window that was
// active before is active again, with its focus where it was: the system leaves activation to chance
// after a box that no window owns, and the keyboard would be left with no window.
int TaskModalMessageBox(const std::wstring& text, const std::wstring& title, UINT style);

enum class TMsgDlgType { Error, Information };

// Shows `text` centred on the screen under the title of its kind ("エラー" or "情報") and returns
// when the user has closed it. "OK" is the default and the cancel button, so Enter and Esc close the
// box. Every top-level window of the calling thread - the toolkit's forms and the host's windows -
// takes no input while it is open.
void MessageDlg(const std::wstring& text, TMsgDlgType type, int helpContext = 0);

} // namespace toolkit

#endif
