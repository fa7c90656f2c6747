// OwnedWindows.h - a modal dialog of the host disables the windows its owner owns. The system disables
// only the dialog's owner, the main window; the plug-ins' windows, owned by it, would still take
// clicks (and run a command under the host's dialog).
#ifndef VELDAMO_HOST_OWNEDWINDOWS_H
#define VELDAMO_HOST_OWNEDWINDOWS_H

#include <vector>

#include <windows.h>

namespace tsxhost {

// While it lives, every enabled top-level window of this thread owned by `owner` (at any depth) is
// disabled; they are enabled again when it goes.
class OwnedWindowsDisabled {
public:
  explicit OwnedWindowsDisabled(HWND owner);
  ~OwnedWindowsDisabled();
  OwnedWindowsDisabled(const OwnedWindowsDisabled&) = delete;
  OwnedWindowsDisabled& operator=(const OwnedWindowsDisabled&) = delete;

private:
  std::vector<HWND> disabled_;
};

} // namespace tsxhost

#endif
