/*
 * Reads window properties through the Win32 API, drives windows by messages, and sets up the host
 * around each test. The finders look only at the calling thread's windows, so they must run on the
 * thread that made them. The fixture's open functions trigger the plug-in, pump the waiting
 * messages and then look the window up by its class name.
 */
#include "tests/windows/WindowProbe.h"

#include <algorithm>

#include "refhost/win32/RefHostHooks.h"

std::wstring ClassNameOf(HWND window) {
  wchar_t name[256] = {};
  GetClassNameW(window, name, 256);
  return name;
}

std::wstring TextOf(HWND window) {
  // One more than the reported length, for the terminator; the resize then cuts to what was
  // copied. "OK" needs 3 characters and ends as 2.
  std::wstring text(size_t(GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(size_t(GetWindowTextW(window, text.data(), int(text.size()))));
  return text;
}

namespace {
struct ThreadWindowQuery {
  const wchar_t* className;
  std::vector<HWND> found;
};

BOOL CALLBACK NoteThreadWindow(HWND window, LPARAM context) {
  auto* query = reinterpret_cast<ThreadWindowQuery*>(context);
  if (ClassNameOf(window) == query->className)
    query->found.push_back(window);
  // TRUE keeps the enumeration going, so that further windows of the class are found too.
  return TRUE;
}
} // namespace

std::vector<HWND> ThreadWindows(const wchar_t* className) {
  ThreadWindowQuery query{className, {}};
  EnumThreadWindows(GetCurrentThreadId(), NoteThreadWindow, reinterpret_cast<LPARAM>(&query));
  return query.found;
}

HWND ThreadWindow(const wchar_t* className) {
  const auto found = ThreadWindows(className);
  // Two or more matches also give null, so a duplicate window shows as a failure instead of one
  // being picked.
  return found.size() == 1 ? found[0] : nullptr;
}

std::vector<HWND> ChildrenOf(HWND window) {
  std::vector<HWND> children;
  for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
    children.push_back(child);
  return children;
}

bool IsInFrontOf(HWND upper, HWND lower) {
  // Walks from upper towards the back; a window is therefore not in front of itself.
  for (HWND next = GetWindow(upper, GW_HWNDNEXT); next; next = GetWindow(next, GW_HWNDNEXT))
    if (next == lower)
      return true;
  return false;
}

RECT WindowRectOf(HWND window) {
  RECT rect{};
  GetWindowRect(window, &rect);
  return rect;
}

SIZE ClientSizeOf(HWND window) {
  RECT rect{};
  GetClientRect(window, &rect);
  return {rect.right - rect.left, rect.bottom - rect.top};
}

RECT ChildRectOf(HWND child) {
  RECT rect = WindowRectOf(child);
  // A RECT is passed as its two corner points, hence the count of 2; the null source window means
  // screen coordinates.
  MapWindowPoints(nullptr, GetParent(child), reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

LOGFONTW FontOf(HWND window) {
  LOGFONTW font{};
  HFONT handle = reinterpret_cast<HFONT>(SendMessageW(window, WM_GETFONT, 0, 0));
  // A window without a font of its own answers 0, which leaves the LOGFONTW zeroed.
  if (handle)
    GetObjectW(handle, sizeof(font), &font);
  return font;
}

void PumpMessages() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

void Click(HWND button) {
  SendMessageW(button, BM_CLICK, 0, 0);
}

bool ClickCloseBox(HWND window) {
  // The box sits in the title bar's right end: scan that corner for the point the window calls HTCLOSE.
  const RECT rect = WindowRectOf(window);
  // Tries at most the top 64 rows and the rightmost 128 columns, cut to the window. It starts at
  // right - 1 because a RECT's right edge lies outside the window.
  for (int y = rect.top; y < std::min<LONG>(rect.bottom, rect.top + 64); ++y)
    for (int x = rect.right - 1; x >= std::max<LONG>(rect.left, rect.right - 128); --x) {
      if (SendMessageW(window, WM_NCHITTEST, 0, MAKELPARAM(x, y)) != HTCLOSE)
        continue;
      // Pressing the box enters the system's tracking loop, which reads the release from the queue.
      POINT client{x, y};
      // WM_LBUTTONUP carries client coordinates, while the two non-client messages take screen
      // coordinates.
      ScreenToClient(window, &client);
      // Posted before the press is sent, because that send returns only once the tracking has
      // ended.
      PostMessageW(window, WM_LBUTTONUP, 0, MAKELPARAM(client.x, client.y));
      SendMessageW(window, WM_NCLBUTTONDOWN, HTCLOSE, MAKELPARAM(x, y));
      return true;
    }
  return false;
}

bool ChooseSystemMenuClose(HWND window) {
  if (!(GetWindowLongW(window, GWL_STYLE) & WS_SYSMENU))
    return false;
  // FALSE asks for the window's current menu; TRUE would reset it to the default and undo changes
  // to Close.
  HMENU menu = GetSystemMenu(window, FALSE);
  if (!menu)
    return false;
  const UINT state = GetMenuState(menu, SC_CLOSE, MF_BYCOMMAND);
  // GetMenuState gives -1 when the menu has no such item.
  if (state == UINT(-1) || (state & (MF_GRAYED | MF_DISABLED)))
    return false;
  SendMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0);
  return true;
}

void HostTest::SetUp() {
  mainView_ = static_cast<HWND>(refhostCreateMainView());
  ASSERT_NE(mainView_, nullptr);
  refhostReset();
  ASSERT_TRUE(plugin_.Load()) << "LoadLibrary failed with error " << GetLastError();
}

void HostTest::TearDown() {
  plugin_.Unload();
  // Handles what the unloading left in the queue, so that it does not reach the next test.
  PumpMessages();
}

void HostTest::LoadScene(const std::string& exampleFile) {
  char error[512];
  // A fatal failure here leaves only this function; the calling test goes on.
  ASSERT_EQ(refhostLoadSceneFile(ExamplePath(exampleFile).c_str(), error, sizeof error), 0) << error;
}

HWND HostTest::OpenMainForm() {
  // Not fatal, so a caller still gets a handle or null and has to check it.
  EXPECT_EQ(plugin_.OnLeftClick(), 0);
  PumpMessages();
  return ThreadWindow(MainFormClass);
}

HWND HostTest::OpenAboutForm() {
  plugin_.OnRightClick();
  PumpMessages();
  return ThreadWindow(AboutFormClass);
}
