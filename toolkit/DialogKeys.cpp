#include "toolkit/DialogKeys.h"

#include <stdexcept>

namespace toolkit {

namespace {
// The forms' finder of the one hook of this module (one application object, one user-interface thread).
HWND (*FormOfWindow)(HWND window) = nullptr;
} // namespace

DialogKey DialogKeyOf(WPARAM key, bool shift, LRESULT dialogCode) {
  if (dialogCode & DLGC_WANTMESSAGE) // the window takes every key itself
    return DialogKey::None;
  switch (key) {
  case VK_TAB:
    if (dialogCode & DLGC_WANTTAB)
      return DialogKey::None;
    return shift ? DialogKey::Previous : DialogKey::Next;
  case VK_RETURN:
    return DialogKey::Enter;
  case VK_ESCAPE:
    return DialogKey::Escape;
  default:
    return DialogKey::None;
  }
}

TDialogKeyHook::TDialogKeyHook(HWND (*formOf)(HWND window)) {
  if (FormOfWindow)
    throw std::logic_error("the dialog keys are hooked already");
  hook_ = SetWindowsHookExW(WH_GETMESSAGE, GetMessageHook, nullptr, GetCurrentThreadId());
  if (!hook_)
    throw std::runtime_error("the keyboard of the windows cannot be hooked");
  FormOfWindow = formOf;
}

TDialogKeyHook::~TDialogKeyHook() {
  UnhookWindowsHookEx(hook_);
  FormOfWindow = nullptr;
}

LRESULT CALLBACK TDialogKeyHook::GetMessageHook(int code, WPARAM removal, LPARAM lParam) {
  // Only a message taken out of the queue is dispatched; one that is only looked at comes again.
  auto* message = reinterpret_cast<MSG*>(lParam);
  if (code == HC_ACTION && removal == PM_REMOVE && message->message == WM_KEYDOWN && message->hwnd &&
      FormOfWindow) {
    if (HWND form = FormOfWindow(message->hwnd)) {
      const LRESULT dialogCode =
          SendMessageW(message->hwnd, WM_GETDLGCODE, message->wParam, reinterpret_cast<LPARAM>(message));
      // The key state is that of the message just taken, so Shift reads as it was at the key press.
      const DialogKey key = DialogKeyOf(message->wParam, GetKeyState(VK_SHIFT) < 0, dialogCode);
      if (key != DialogKey::None) {
        message->hwnd = form;
        message->message = DialogKeyMessage;
        message->wParam = WPARAM(key);
        message->lParam = 0;
      }
    }
  }
  return CallNextHookEx(nullptr, code, removal, lParam);
}

} // namespace toolkit
