#include "host/SaveQuestion.h"

#include "host/MainWindow.h"
#include "host/OwnedWindows.h"

namespace tsxhost {

namespace {

// A message box's Yes and No buttons, renamed for what they do when the box is activated: a hook on this
// thread sees the box's window before it is shown.
HHOOK RenameHook = nullptr;

LRESULT CALLBACK RenameButtons(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HCBT_ACTIVATE) {
    const HWND box = reinterpret_cast<HWND>(wParam);
    SetDlgItemTextW(box, IDYES, L"&Save");
    SetDlgItemTextW(box, IDNO, L"Do&n't save");
    const HHOOK hook = RenameHook;
    RenameHook = nullptr;
    UnhookWindowsHookEx(hook);
    return 0;
  }
  return CallNextHookEx(RenameHook, code, wParam, lParam);
}

} // namespace

SaveAnswer AskToSave(HWND owner, const std::wstring& scene) {
  const std::wstring text = (scene.empty() ? std::wstring(L"The scene") : L"The scene " + scene) +
                            L" has changed since it was opened or saved.\n\nSave the changes?";
  const OwnedWindowsDisabled modal(owner);
  RenameHook = SetWindowsHookExW(WH_CBT, &RenameButtons, nullptr, GetCurrentThreadId());
  const int answer = MessageBoxW(owner, text.c_str(), MessageTitle, MB_YESNOCANCEL | MB_ICONWARNING);
  if (RenameHook != nullptr) {
    UnhookWindowsHookEx(RenameHook);
    RenameHook = nullptr;
  }
  return answer == IDYES ? SaveAnswer::Save : answer == IDNO ? SaveAnswer::DontSave : SaveAnswer::Cancel;
}

} // namespace tsxhost
