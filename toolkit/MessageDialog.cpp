#include "toolkit/MessageDialog.h"

#include <windows.h>

namespace toolkit {

int TaskModalMessageBox(const std::wstring& text, const std::wstring& title, UINT style) {
  HWND active = GetActiveWindow();
  const int result = MessageBoxW(nullptr, text.c_str(), title.c_str(), style | MB_TASKMODAL);
  if (active && IsWindow(active) && IsWindowVisible(active) && IsWindowEnabled(active))
    SetActiveWindow(active);
  return result;
}

void MessageDlg(const std::wstring& text, TMsgDlgType type, int helpContext) {
  // No help button is shown, so the help context has nothing to refer to.
  (void)helpContext;
  const bool error = type == TMsgDlgType::Error;
  TaskModalMessageBox(text, error ? L"エラー" : L"情報", MB_OK | (error ? MB_ICONERROR : MB_ICONINFORMATION));
}

} // namespace toolkit
