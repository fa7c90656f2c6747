#include "toolkit/MessageDialog.h"

#include <windows.h>

namespace toolkit {

void MessageDlg(const std::wstring& text, TMsgDlgType type, int helpContext) {
  // No help button is shown, so the help context has nothing to refer to.
  (void)helpContext;
  const bool error = type == TMsgDlgType::Error;
  // Without an owner the box is centred on the screen; task-modal disables the thread's windows.
  MessageBoxW(nullptr, text.c_str(), error ? L"エラー" : L"情報",
              MB_OK | MB_TASKMODAL | (error ? MB_ICONERROR : MB_ICONINFORMATION));
}

} // namespace toolkit
