// PluginBar.h - the plug-in bar: one button per loaded plug-in, showing its bitmap, with its name as the
// button's text and tooltip. A left click on a button asks for the plug-in's left-click entry point, a
// right click for its right-click entry point.
#ifndef VELDAMO_HOST_PLUGINBAR_H
#define VELDAMO_HOST_PLUGINBAR_H

#include <vector>

#include <windows.h>

namespace tsxhost {

class PluginModule;

// Sent to the bar's parent: wParam = the plug-in's index in the bar.
constexpr UINT WM_PLUGIN_LEFT_CLICK = WM_APP + 1;
constexpr UINT WM_PLUGIN_RIGHT_CLICK = WM_APP + 2;

class PluginBar {
public:
  static constexpr int Height = 46; // a 34-pixel bitmap with the button's frame around it

  void Create(HWND parent, int id);
  HWND Window() const { return window_; }
  // One button per plug-in, in this order.
  void Show(const std::vector<PluginModule*>& plugins);

private:
  static LRESULT CALLBACK ButtonProcedure(HWND, UINT, WPARAM, LPARAM, UINT_PTR, DWORD_PTR);

  HWND window_ = nullptr;
  HWND tooltip_ = nullptr;
  HWND notify_ = nullptr;
  std::vector<HWND> buttons_;
};

} // namespace tsxhost

#endif
