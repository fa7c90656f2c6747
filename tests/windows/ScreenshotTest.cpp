// Pictures of both windows for people to look at (build/windows/screenshots/).
#include <gtest/gtest.h>

#include "tests/windows/Screenshot.h"
#include "tests/windows/WindowProbe.h"

namespace {

class Screenshots : public HostTest {
protected:
  // Gives the window time to paint, then checks a point of its background and writes the picture.
  void Take(HWND window, POINT background, const char* file) {
    ASSERT_NE(window, nullptr);
    UpdateWindow(window);
    PumpMessages();
    Sleep(200);
    PumpMessages();
    EXPECT_EQ(ClientPixel(window, background.x, background.y), GetSysColor(COLOR_BTNFACE))
        << "painted with the button-face colour";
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
