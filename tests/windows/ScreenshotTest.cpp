// Pictures of both windows for people to look at (build/windows/screenshots/), checked to look as on
// Windows: Wine draws the caption buttons with glyphs of the Marlett font, and without that font it falls
// back to an ordinary one and the close box shows the letter "r" instead of a cross.
#include <algorithm>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "tests/windows/Screenshot.h"
#include "tests/windows/WindowProbe.h"

namespace {

int Brightness(COLORREF color) {
  return (GetRValue(color) + GetGValue(color) + GetBValue(color)) / 3;
}

bool Near(COLORREF a, COLORREF b) {
  const int tolerance = 40; // a caption gradient changes slowly; the button's face and frame differ more
  return std::abs(GetRValue(a) - GetRValue(b)) <= tolerance &&
         std::abs(GetGValue(a) - GetGValue(b)) <= tolerance &&
         std::abs(GetBValue(a) - GetBValue(b)) <= tolerance;
}

// What the close box shows: its dark pixels ("ink") inside the button's 3D frame.
struct CloseGlyph {
  RECT button{};   // in window coordinates, right and bottom exclusive
  std::string ink; // one line per row of the button's inside, '#' for ink
  int inkCount = 0;
  double leftRightMismatch = 1; // share of ink pixels whose mirror image across the ink's middle is no ink
  double topBottomMismatch = 1;
  bool inkInEveryCorner = false; // a cross reaches the four corners of the ink's box; a letter does not
};

// The close box is the rightmost button of the title bar: on the title bar's middle row, the last run of
// pixels that are not the caption's colour before the window's right frame.
std::optional<CloseGlyph> ReadCloseGlyph(HWND window) {
  const WindowPixels pixels = CaptureWindow(window);
  RECT windowRect;
  POINT clientOrigin{0, 0};
  if (pixels.width == 0 || !GetWindowRect(window, &windowRect) || !ClientToScreen(window, &clientOrigin))
    return std::nullopt;
  const int captionBottom = clientOrigin.y - windowRect.top;
  if (captionBottom < 8 || captionBottom > pixels.height)
    return std::nullopt;
  const int row = captionBottom / 2;

  // The caption's colour: the commonest one of the row's left three quarters (the title's letters are
  // fewer pixels than the caption around them).
  std::map<COLORREF, int> counts;
  for (int x = 0; x < pixels.width * 3 / 4; ++x)
    ++counts[pixels.At(x, row)];
  const COLORREF caption = std::max_element(counts.begin(), counts.end(), [](auto& a, auto& b) {
                             return a.second < b.second;
                           })->first;
  auto isCaption = [&](int x, int y) { return Near(pixels.At(x, y), caption); };

  int x = pixels.width - 1;
  while (x >= 0 && !isCaption(x, row)) // the right frame
    --x;
  while (x >= 0 && isCaption(x, row)) // the caption between frame and button
    --x;
  const int right = x + 1;
  while (x >= 0 && !isCaption(x, row))
    --x;
  const int left = x + 1;
  const int column = (left + right) / 2;
  int top = row, bottom = row;
  while (top > 0 && !isCaption(column, top - 1))
    --top;
  while (bottom < captionBottom && !isCaption(column, bottom))
    ++bottom;
  const int frame = 2; // the button's 3D edges
  if (right - left < 2 * frame + 4 || bottom - top < 2 * frame + 4 || right - left > 64 || bottom - top > 64)
    return std::nullopt;

  CloseGlyph glyph;
  glyph.button = {left, top, right, bottom};
  const int insideLeft = left + frame, insideTop = top + frame, insideRight = right - frame,
            insideBottom = bottom - frame;
  const int face = Brightness(pixels.At(insideLeft, insideTop));
  auto isInk = [&](int px, int py) { return face - Brightness(pixels.At(px, py)) > 96; };
  RECT inkBox{insideRight, insideBottom, insideLeft - 1, insideTop - 1}; // inclusive once ink is found
  for (int y = insideTop; y < insideBottom; ++y) {
    for (int px = insideLeft; px < insideRight; ++px) {
      const bool ink = isInk(px, y);
      glyph.ink += ink ? '#' : '.';
      if (ink) {
        ++glyph.inkCount;
        inkBox = {std::min(inkBox.left, LONG(px)), std::min(inkBox.top, LONG(y)),
                  std::max(inkBox.right, LONG(px)), std::max(inkBox.bottom, LONG(y))};
      }
    }
    glyph.ink += '\n';
  }
  if (glyph.inkCount == 0)
    return glyph;
  int leftRight = 0, topBottom = 0;
  for (int y = inkBox.top; y <= inkBox.bottom; ++y)
    for (int px = inkBox.left; px <= inkBox.right; ++px)
      if (isInk(px, y)) {
        leftRight += !isInk(inkBox.left + inkBox.right - px, y);
        topBottom += !isInk(px, inkBox.top + inkBox.bottom - y);
      }
  glyph.leftRightMismatch = double(leftRight) / glyph.inkCount;
  glyph.topBottomMismatch = double(topBottom) / glyph.inkCount;
  auto inkNear = [&](int cornerX, int cornerY, int stepX, int stepY) {
    return isInk(cornerX, cornerY) || isInk(cornerX + stepX, cornerY) || isInk(cornerX, cornerY + stepY) ||
           isInk(cornerX + stepX, cornerY + stepY);
  };
  glyph.inkInEveryCorner =
      inkNear(inkBox.left, inkBox.top, 1, 1) && inkNear(inkBox.right, inkBox.top, -1, 1) &&
      inkNear(inkBox.left, inkBox.bottom, 1, -1) && inkNear(inkBox.right, inkBox.bottom, -1, -1);
  return glyph;
}

// A cross is its own mirror image both ways and reaches all four corners; the letter "r" (what the close
// box shows when Marlett is missing) is neither.
void ExpectCloseBoxShowsACross(HWND window) {
  const std::optional<CloseGlyph> glyph = ReadCloseGlyph(window);
  ASSERT_TRUE(glyph.has_value()) << "no close box found at the right end of the title bar";
  SCOPED_TRACE("close box at x " + std::to_string(glyph->button.left) + "-" +
               std::to_string(glyph->button.right) + ", y " + std::to_string(glyph->button.top) + "-" +
               std::to_string(glyph->button.bottom) + ", inside:\n" + glyph->ink);
  EXPECT_GE(glyph->inkCount, 8) << "the close box shows next to nothing";
  EXPECT_LE(glyph->leftRightMismatch, 0.2) << "not a cross: its left and right halves differ";
  EXPECT_LE(glyph->topBottomMismatch, 0.2) << "not a cross: its top and bottom halves differ";
  EXPECT_TRUE(glyph->inkInEveryCorner) << "not a cross: its strokes miss a corner";
}

class Screenshots : public HostTest {
protected:
  // Gives the window time to paint, then checks a point of its background and the close box, and
  // writes the picture.
  void Take(HWND window, POINT background, const char* file) {
    ASSERT_NE(window, nullptr);
    UpdateWindow(window);
    PumpMessages();
    Sleep(200);
    PumpMessages();
    EXPECT_EQ(ClientPixel(window, background.x, background.y), GetSysColor(COLOR_BTNFACE))
        << "painted with the button-face colour";
    ExpectCloseBoxShowsACross(window);
    EXPECT_TRUE(SaveWindowScreenshot(window, BuildOutputPath(VELDAMO_SCREENSHOTS_DIR, file)));
  }
};

} // namespace

TEST_F(Screenshots, ToolWindow) {
  Take(OpenMainForm(), {90, 20}, "tool-window.png");
}

TEST_F(Screenshots, AboutWindow) {
  Take(OpenAboutForm(), {4, 182}, "about-window.png");
}
