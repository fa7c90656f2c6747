#include "ui/TsxFormBase.h"

#include <windows.h>

#include "tsxapi/TsxApi.h"

int32_t TTsxFormBase::PlugLeftClick() {
  Show();
  return 0;
}

void TTsxFormBase::PlugDeactivate() {
  Hide();
}

void TTsxFormBase::PlugRightClick() {}

void TTsxFormBase::CreateParams(toolkit::TCreateParams& params) {
  TForm::CreateParams(params);
  // Not a child window, so the system takes this handle as the window's owner.
  params.WndParent = static_cast<HWND>(tsxGetMainViewHwnd());
}
