/*
 * Keeps at most one main view window, held in TheMainView. Creating returns the existing window if
 * there is one, and the window procedure clears the handle when the window goes, however it was
 * closed, so a later create makes a new one.
 */
#include "refhost/win32/MainView.h"

namespace refhost::win32 {

namespace {

constexpr wchar_t MainViewClass[] = L"VeldamoRefHostMainView";
HWND TheMainView = nullptr;

HINSTANCE ThisModule() {
  HMODULE module = nullptr;
  // Finds the module that contains this function's own address, which is the DLL rather than the
  // program that loaded it. The reference count is left alone, so there is nothing to release.
  GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<LPCWSTR>(&ThisModule), &module);
  return module;
}

LRESULT CALLBACK MainViewProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCDESTROY && window == TheMainView)
    TheMainView = nullptr;
  return DefWindowProcW(window, message, wParam, lParam);
}

} // namespace

HWND CreateMainView() {
  if (TheMainView)
    return TheMainView;
  const HINSTANCE module = ThisModule();
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof(windowClass);
  windowClass.lpfnWndProc = MainViewProcedure;
  windowClass.hInstance = module;
  windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  // Windows takes a system colour in place of a brush when it is given as the colour's index plus
  // one.
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_APPWORKSPACE + 1);
  windowClass.lpszClassName = MainViewClass;
  RegisterClassExW(&windowClass); // fails harmlessly when the class is already there
  // Left of where the plug-in's windows open, so that none covers another.
  TheMainView =
      CreateWindowExW(0, MainViewClass, L"Reference host - main view", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
                      640, 480, nullptr, nullptr, module, nullptr);
  return TheMainView;
}

void DestroyMainView() {
  if (TheMainView)
    DestroyWindow(TheMainView);
  TheMainView = nullptr;
}

HWND MainViewWindow() {
  return TheMainView;
}

} // namespace refhost::win32
