/*
 * Handles message boxes on a second thread while the thread that built the watcher is blocked
 * showing them. Watch finds a box with FindOpenBox, passes it through Read and Close, and appends
 * the result to boxes_. That list needs no lock because Finish joins the thread before reading it.
 * Build the watcher on the thread that will show the box, before the call that opens it.
 */
#include "tests/windows/MessageBoxWatcher.h"

#include <chrono>

#include "tests/windows/Screenshot.h"
#include "tests/windows/WindowProbe.h"

namespace {

using namespace std::chrono_literals;

// Only a guard against a box that never goes: waiting this long means the test has failed anyway.
constexpr auto CloseGiveUp = 10s;

struct BoxQuery {
  HWND found = nullptr;
};

BOOL CALLBACK NoteBox(HWND window, LPARAM context) {
  if (ClassNameOf(window) == L"#32770" && IsWindowVisible(window)) {
    reinterpret_cast<BoxQuery*>(context)->found = window;
    // FALSE ends the enumeration, so the first match is the one kept.
    return FALSE;
  }
  return TRUE;
}

// Posts a key press to the box's focused control, as the keyboard would.
void PressKey(HWND box, WPARAM key, DWORD testThread) {
  GUITHREADINFO info{};
  info.cbSize = sizeof(info);
  // The focus belongs to another thread, so GetFocus would not see it here; without a reported
  // focus the box itself gets the keys.
  HWND target = GetGUIThreadInfo(testThread, &info) && info.hwndFocus ? info.hwndFocus : box;
  PostMessageW(target, WM_KEYDOWN, key, 1);
  // Bit 30 says the key was down before and bit 31 that it is being released: 0xC0000001 with the
  // repeat count of 1.
  PostMessageW(target, WM_KEYUP, key, 1 | (1u << 30) | (1u << 31));
}

} // namespace

const char* CloseByName(CloseBy closeBy) {
  switch (closeBy) {
  case CloseBy::ClickingOk:
    return "ClickingOk";
  case CloseBy::PressingEnter:
    return "PressingEnter";
  case CloseBy::PressingEscape:
    return "PressingEscape";
  }
  return "Unknown";
}

// Watch starts running in the last initialiser. thread_ must stay the last member declared, so
// that everything Watch reads is built before it.
MessageBoxWatcher::MessageBoxWatcher(CloseBy closeBy, std::vector<HWND> watched, std::string screenshotPath)
    : testThread_(GetCurrentThreadId()), closeBy_(closeBy), watched_(std::move(watched)),
      screenshotPath_(std::move(screenshotPath)), thread_([this] { Watch(); }) {}

MessageBoxWatcher::~MessageBoxWatcher() {
  Finish();
}

// A second call, such as the destructor's, finds nothing to join and returns the same list.
std::vector<SeenBox> MessageBoxWatcher::Finish() {
  stop_ = true;
  if (thread_.joinable())
    thread_.join();
  return boxes_;
}

HWND MessageBoxWatcher::FindOpenBox() const {
  BoxQuery query;
  EnumThreadWindows(testThread_, NoteBox, reinterpret_cast<LPARAM>(&query));
  return query.found;
}

SeenBox MessageBoxWatcher::Read(HWND box) const {
  SeenBox seen;
  seen.title = TextOf(box);
  seen.rect = WindowRectOf(box);
  const LRESULT defaultId = SendMessageW(box, DM_GETDEFID, 0, 0);
  for (HWND child : ChildrenOf(box)) {
    const std::wstring className = ClassNameOf(child);
    const LONG style = GetWindowLongW(child, GWL_STYLE);
    if (_wcsicmp(className.c_str(), L"Button") == 0) {
      const int id = GetDlgCtrlID(child);
      // DM_GETDEFID answers with DC_HASDEFID in the high word and the default button's id in the
      // low word; the button's own style is the second way to qualify.
      const bool isDefault =
          (HIWORD(defaultId) == DC_HASDEFID && LOWORD(defaultId) == id) || (style & 0x0F) == BS_DEFPUSHBUTTON;
      seen.buttons.push_back({TextOf(child), id, isDefault});
    } else if (_wcsicmp(className.c_str(), L"Static") == 0) {
      if ((style & SS_TYPEMASK) == SS_ICON)
        seen.icon = reinterpret_cast<HICON>(SendMessageW(child, STM_GETICON, 0, 0));
      else if (!TextOf(child).empty())
        seen.text = TextOf(child);
    }
  }
  for (HWND window : watched_)
    seen.watchedWindowsEnabled.push_back(IsWindowEnabled(window) != FALSE);
  return seen;
}

bool MessageBoxWatcher::Close(HWND box) const {
  switch (closeBy_) {
  case CloseBy::ClickingOk:
    PostMessageW(GetDlgItem(box, IDOK), BM_CLICK, 0, 0);
    break;
  case CloseBy::PressingEnter:
    PressKey(box, VK_RETURN, testThread_);
    break;
  case CloseBy::PressingEscape:
    PressKey(box, VK_ESCAPE, testThread_);
    break;
  }
  const auto giveUp = std::chrono::steady_clock::now() + CloseGiveUp;
  while (IsWindow(box) && std::chrono::steady_clock::now() < giveUp)
    std::this_thread::sleep_for(20ms);
  return !IsWindow(box);
}

void MessageBoxWatcher::Watch() {
  bool firstBox = true;
  while (!stop_) {
    HWND box = FindOpenBox();
    if (!box) {
      std::this_thread::sleep_for(20ms);
      continue;
    }
    // Let the box finish painting before it is read and pictured.
    std::this_thread::sleep_for(300ms);
    SeenBox seen = Read(box);
    if (firstBox && !screenshotPath_.empty())
      SaveWindowScreenshot(box, screenshotPath_);
    firstBox = false;
    seen.closedAsAsked = Close(box);
    // The test thread stays inside the box until it closes, so OK is clicked as a last resort;
    // closedAsAsked remains false to report it.
    if (!seen.closedAsAsked) {
      PostMessageW(GetDlgItem(box, IDOK), BM_CLICK, 0, 0);
      while (IsWindow(box))
        std::this_thread::sleep_for(20ms);
    }
    boxes_.push_back(std::move(seen));
  }
}
