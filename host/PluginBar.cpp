/*
 * Draws a row of square buttons, one per loaded plug-in, and turns clicks on them into messages
 * posted to the parent window. Create makes the bar and its tooltip window and has to run before
 * Show, which destroys the old buttons and builds new ones. Left clicks reach the bar's window
 * procedure as button notifications, right clicks a subclass procedure on each button. Both pass
 * on only the plug-in's index, so Show has to run again when the list changes, or a click would
 * name the wrong plug-in.
 */
#include "host/PluginBar.h"

#include <commctrl.h>

#include "host/PluginModule.h"

namespace tsxhost {

namespace {

constexpr wchar_t BarClass[] = L"TsxHostPluginBar";
constexpr int ButtonSize = 42;
constexpr int Gap = 2;

LRESULT CALLBACK BarProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // Posting lets the button finish its own click before the parent acts, so a Show in answer to it
  // cannot destroy the button midway. Id 3 gives index 2.
  if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED) {
    // A button's id is its plug-in's index plus one.
    PostMessageW(GetParent(window), WM_PLUGIN_LEFT_CLICK, WPARAM(LOWORD(wParam) - 1), 0);
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

} // namespace

void PluginBar::Create(HWND parent, int id) {
  const HINSTANCE instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(parent, GWLP_HINSTANCE));
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = BarProcedure;
  windowClass.hInstance = instance;
  windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  windowClass.lpszClassName = BarClass;
  RegisterClassExW(&windowClass);
  notify_ = parent;
  window_ = CreateWindowExW(0, BarClass, L"Plug-ins", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 0,
                            Height, parent, reinterpret_cast<HMENU>(INT_PTR(id)), instance, nullptr);
  tooltip_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP, CW_USEDEFAULT,
                             CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, parent, nullptr, instance, nullptr);
}

void PluginBar::Show(const std::vector<PluginModule*>& plugins) {
  for (HWND button : buttons_) {
    // The tooltip finds a tool by its window and id, so both must equal those given when it was
    // added.
    TOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.hwnd = window_;
    tool.uId = UINT_PTR(button);
    SendMessageW(tooltip_, TTM_DELTOOLW, 0, LPARAM(&tool));
    DestroyWindow(button);
  }
  buttons_.clear();
  const HINSTANCE instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(window_, GWLP_HINSTANCE));
  for (size_t i = 0; i < plugins.size(); ++i) {
    const PluginModule& plugin = *plugins[i];
    const DWORD style =
        WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON | (plugin.Bitmap() ? BS_BITMAP : 0);
    // The left edges lie 44 pixels apart (2, 46, 90), and the top is (46 - 42) / 2 = 2.
    HWND button =
        CreateWindowExW(0, WC_BUTTONW, plugin.Name().c_str(), style, Gap + int(i) * (ButtonSize + Gap),
                        (Height - ButtonSize) / 2, ButtonSize, ButtonSize, window_,
                        reinterpret_cast<HMENU>(INT_PTR(i + 1)), instance, nullptr);
    if (plugin.Bitmap()) {
      SendMessageW(button, BM_SETIMAGE, IMAGE_BITMAP, LPARAM(plugin.Bitmap()));
    }
    SetWindowSubclass(button, &ButtonProcedure, 1, DWORD_PTR(this));
    TOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = window_;
    tool.uId = UINT_PTR(button);
    std::wstring tip = plugin.Name();
    tool.lpszText = tip.data();
    SendMessageW(tooltip_, TTM_ADDTOOLW, 0, LPARAM(&tool));
    buttons_.push_back(button);
  }
}

LRESULT CALLBACK PluginBar::ButtonProcedure(HWND button, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                            DWORD_PTR data) {
  auto* bar = reinterpret_cast<PluginBar*>(data);
  // A push button sends its parent no click notification for the right button, hence the subclass.
  // Returning 0 also keeps the default handling from making a context menu message of it.
  if (message == WM_RBUTTONUP) {
    const WPARAM index = WPARAM(GetDlgCtrlID(button) - 1);
    PostMessageW(bar->notify_, WM_PLUGIN_RIGHT_CLICK, index, 0);
    return 0;
  }
  if (message == WM_NCDESTROY) {
    RemoveWindowSubclass(button, &ButtonProcedure, 1);
  }
  return DefSubclassProc(button, message, wParam, lParam);
}

} // namespace tsxhost
