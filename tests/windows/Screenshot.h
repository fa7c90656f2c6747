// Screenshot.h - a window as it stands on the screen, saved as PNG for people to look at.
#ifndef VELDAMO_TESTS_WINDOWS_SCREENSHOT_H
#define VELDAMO_TESTS_WINDOWS_SCREENSHOT_H

#include <string>
#include <vector>

#include <windows.h>

// Copies the screen under the window's rectangle and writes it as a PNG file; false on failure.
bool SaveWindowScreenshot(HWND window, const std::string& path);
// The colour on the screen at a point of the window's client area.
COLORREF ClientPixel(HWND window, int x, int y);

// The screen under a window's rectangle, frame and title bar included.
struct WindowPixels {
  int width = 0;
  int height = 0;
  std::vector<COLORREF> pixels; // row by row from the window's top-left corner
  COLORREF At(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
};
// Empty (width 0) on failure.
WindowPixels CaptureWindow(HWND window);

#endif
