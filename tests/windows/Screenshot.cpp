#include "tests/windows/Screenshot.h"

#include <vector>

// GDI+'s headers use min and max without defining them.
#include <algorithm>
namespace Gdiplus {
using std::max;
using std::min;
} // namespace Gdiplus
#include <objidl.h> // GDI+ needs COM's property types, which WIN32_LEAN_AND_MEAN leaves out

#include <gdiplus.h>

namespace {

// The PNG encoder of GDI+ (its class id is fixed).
const CLSID PngEncoder = {0x557CF406, 0x1A04, 0x11D3, {0x9A, 0x73, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}};

class GdiplusSession {
public:
  GdiplusSession() {
    Gdiplus::GdiplusStartupInput input;
    ok_ = Gdiplus::GdiplusStartup(&token_, &input, nullptr) == Gdiplus::Ok;
  }
  ~GdiplusSession() {
    if (ok_)
      Gdiplus::GdiplusShutdown(token_);
  }
  bool Ok() const { return ok_; }

private:
  ULONG_PTR token_ = 0;
  bool ok_ = false;
};

// The screen's pixels under a window, copied into a bitmap of the screen's format; the caller deletes it.
// Null when the window has no area.
HBITMAP CopyScreenUnder(HWND window, int& width, int& height) {
  RECT rect;
  if (!GetWindowRect(window, &rect) || rect.right <= rect.left || rect.bottom <= rect.top)
    return nullptr;
  width = rect.right - rect.left;
  height = rect.bottom - rect.top;
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
  HGDIOBJ previous = SelectObject(memory, bitmap);
  BitBlt(memory, 0, 0, width, height, screen, rect.left, rect.top, SRCCOPY);
  SelectObject(memory, previous);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  return bitmap;
}

} // namespace

bool SaveWindowScreenshot(HWND window, const std::string& path) {
  int width = 0, height = 0;
  HBITMAP bitmap = CopyScreenUnder(window, width, height);
  if (!bitmap)
    return false;
  bool saved = false;
  {
    GdiplusSession session;
    if (session.Ok()) {
      Gdiplus::Bitmap image(bitmap, nullptr);
      std::wstring widePath(path.begin(), path.end());
      saved = image.Save(widePath.c_str(), &PngEncoder, nullptr) == Gdiplus::Ok;
    }
  }
  DeleteObject(bitmap);
  return saved;
}

COLORREF ClientPixel(HWND window, int x, int y) {
  POINT point{x, y};
  ClientToScreen(window, &point);
  HDC screen = GetDC(nullptr);
  const COLORREF color = GetPixel(screen, point.x, point.y);
  ReleaseDC(nullptr, screen);
  return color;
}

WindowPixels CaptureWindow(HWND window) {
  WindowPixels captured;
  int width = 0, height = 0;
  HBITMAP bitmap = CopyScreenUnder(window, width, height);
  if (!bitmap)
    return captured;
  HDC screen = GetDC(nullptr);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height; // top row first
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  std::vector<RGBQUAD> rows(size_t(width) * size_t(height));
  if (GetDIBits(screen, bitmap, 0, UINT(height), rows.data(), &info, DIB_RGB_COLORS) == height) {
    captured.width = width;
    captured.height = height;
    captured.pixels.reserve(rows.size());
    for (const RGBQUAD& quad : rows)
      captured.pixels.push_back(RGB(quad.rgbRed, quad.rgbGreen, quad.rgbBlue));
  }
  ReleaseDC(nullptr, screen);
  DeleteObject(bitmap);
  return captured;
}
