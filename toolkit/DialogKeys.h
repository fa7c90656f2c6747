// DialogKeys.h - Tab, Shift+Tab, Enter and Escape for the forms, in whatever message loop runs them.
//
// A dialog gets these keys from IsDialogMessage, which its message loop calls. The forms live in a host
// whose loop is not ours and does not call it for our windows. A hook on the thread's message retrieval
// (WH_GETMESSAGE) sees each message as the loop takes it from the queue, before the loop translates it
// or looks it up among its accelerators, and turns a dialog key meant for a form into the form's own
// DialogKeyMessage, which the loop then dispatches to the form as it dispatches any message. The hook
// only rewrites the message: what the key does runs in the form's window procedure, where a click
// handler may well show a modal box.
#ifndef VELDAMO_TOOLKIT_DIALOG_KEYS_H
#define VELDAMO_TOOLKIT_DIALOG_KEYS_H

#include <windows.h>

namespace toolkit {

enum class DialogKey { None, Next, Previous, Enter, Escape };

// What a form receives for a dialog key: wParam is the DialogKey.
inline constexpr UINT DialogKeyMessage = WM_USER + 0x200;

// The dialog key that a key press (WM_KEYDOWN of `key`, with Shift held or not) is, when it goes to a
// window that answers `dialogCode` to WM_GETDLGCODE; None for a key that the window handles itself.
DialogKey DialogKeyOf(WPARAM key, bool shift, LRESULT dialogCode);

class TDialogKeyHook {
public:
  // Hooks the message retrieval of the calling thread. `formOf` gives the form window that a window
  // belongs to, or 0 for a window that is not a form's; it must not throw.
  explicit TDialogKeyHook(HWND (*formOf)(HWND window));
  // Unhooks, so that no message goes through code of this module once it is unloaded.
  ~TDialogKeyHook();
  TDialogKeyHook(const TDialogKeyHook&) = delete;
  TDialogKeyHook& operator=(const TDialogKeyHook&) = delete;

private:
  static LRESULT CALLBACK GetMessageHook(int code, WPARAM removal, LPARAM message);

  HHOOK hook_;
};

} // namespace toolkit

#endif
