// MessageBoxWatcher.h - reads the modal message boxes of the test thread from the screen and closes them.
//
// While a box is open the test thread is inside the box's own message loop, so a second thread looks
// for it: it waits for a visible dialog (class #32770) of the test thread, reads its title, text,
// icon and buttons, notes which windows take no input, takes a screenshot when asked, and closes it
// as the user would.
#ifndef VELDAMO_TESTS_WINDOWS_MESSAGE_BOX_WATCHER_H
#define VELDAMO_TESTS_WINDOWS_MESSAGE_BOX_WATCHER_H

#include <atomic>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include <windows.h>

enum class CloseBy { ClickingOk, PressingEnter, PressingEscape };
const char* CloseByName(CloseBy closeBy);
inline void PrintTo(CloseBy closeBy, std::ostream* out) {
  *out << CloseByName(closeBy);
}

struct BoxButton {
  std::wstring caption;
  int id;
  bool isDefault;
};

struct SeenBox {
  std::wstring title;
  std::wstring text;
  HICON icon = nullptr;
  std::vector<BoxButton> buttons;
  RECT rect{};
  std::vector<bool> watchedWindowsEnabled; // one per watched window, while the box was open
  bool closedAsAsked = false;              // false: it had to be closed by clicking OK after all
};

class MessageBoxWatcher {
public:
  // `watched`: windows whose input state is read while a box is open. `screenshotPath`: where the
  // first box's picture goes, empty for none.
  explicit MessageBoxWatcher(CloseBy closeBy, std::vector<HWND> watched = {},
                             std::string screenshotPath = {});
  ~MessageBoxWatcher();
  MessageBoxWatcher(const MessageBoxWatcher&) = delete;
  MessageBoxWatcher& operator=(const MessageBoxWatcher&) = delete;

  // Stops watching, once the box being handled (if any) is closed, and gives every box seen, in order.
  std::vector<SeenBox> Finish();

private:
  void Watch();
  HWND FindOpenBox() const;
  SeenBox Read(HWND box) const;
  bool Close(HWND box) const;

  const DWORD testThread_;
  const CloseBy closeBy_;
  const std::vector<HWND> watched_;
  const std::string screenshotPath_;
  std::vector<SeenBox> boxes_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

#endif
