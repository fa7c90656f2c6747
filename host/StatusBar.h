// StatusBar.h - the status bar: objects in the scene, the selection, the blocks the plug-in left
// outstanding after its last command, the reference host's recorded faults (in red: a host that caught a
// plug-in's mistake says so loudly) and the view's mode with the time of its last frame.
#ifndef VELDAMO_HOST_STATUSBAR_H
#define VELDAMO_HOST_STATUSBAR_H

#include <cstdint>
#include <string>

#include <windows.h>

namespace tsxhost {

struct StatusFigures {
  size_t objects = 0; // top-level objects of the scene
  std::wstring selection;
  uint32_t outstandingBlocks = 0;
  uint32_t faults = 0;
  std::wstring latestFault;
  double frameMilliseconds = 0;
  size_t frameLayers = 1; // the contexts that drew the frame
  std::wstring mode;      // the view's: "Shaded", "Wireframe", "See-through"
  std::wstring message;   // what the last action did
};

class StatusBar {
public:
  void Create(HWND parent, int id);
  HWND Window() const { return window_; }
  int Height() const;
  void Show(const StatusFigures& figures);
  void Resize();
  // The parent's WM_DRAWITEM for the bar; true when it was the faults part.
  bool OnDrawItem(const DRAWITEMSTRUCT& item);

private:
  HWND window_ = nullptr;
  std::wstring faultsText_;
  bool faulty_ = false;
};

} // namespace tsxhost

#endif
