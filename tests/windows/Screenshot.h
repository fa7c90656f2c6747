// Screenshot.h - a window as it stands on the screen, saved as PNG for people to look at.
#ifndef VELDAMO_TESTS_WINDOWS_SCREENSHOT_H
#define VELDAMO_TESTS_WINDOWS_SCREENSHOT_H

#include <string>

#include <windows.h>

// Copies the screen under the window's rectangle and writes it as a PNG file; false on failure.
bool SaveWindowScreenshot(HWND window, const std::string& path);
// The colour on the screen at a point of the window's client area.
COLORREF ClientPixel(HWND window, int x, int y);

#endif
