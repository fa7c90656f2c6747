#include "host/OwnedWindows.h"

namespace tsxhost {

namespace {

struct Search {
  HWND owner;
  std::vector<HWND>* found;
};

BOOL CALLBACK CollectOwned(HWND window, LPARAM data) {
  const auto* search = reinterpret_cast<const Search*>(data);
  for (HWND above = GetWindow(window, GW_OWNER); above != nullptr; above = GetWindow(above, GW_OWNER)) {
    if (above == search->owner) {
      if (IsWindowEnabled(window)) {
        search->found->push_back(window);
      }
      break;
    }
  }
  return TRUE;
}

} // namespace

OwnedWindowsDisabled::OwnedWindowsDisabled(HWND owner) {
  if (owner == nullptr) {
    return;
  }
  Search search{owner, &disabled_};
  EnumThreadWindows(GetCurrentThreadId(), &CollectOwned, LPARAM(&search));
  for (HWND window : disabled_) {
    EnableWindow(window, FALSE);
  }
}

OwnedWindowsDisabled::~OwnedWindowsDisabled() {
  // A window that went while the dialog was up (a plug-in unloaded) is no longer there to enable.
  for (HWND window : disabled_) {
    if (IsWindow(window)) {
      EnableWindow(window, TRUE);
    }
  }
}

} // namespace tsxhost
