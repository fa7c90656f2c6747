// The library can be unloaded and loaded again in the same process.
#include <gtest/gtest.h>

#include "tests/windows/WindowProbe.h"

namespace {
class Reload : public HostTest {};
} // namespace

TEST_F(Reload, LoadOpenBothUnloadLoadAgainOpenBoth) {
  for (int round = 1; round <= 3; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    // Round 1 uses the library as the fixture left it, already loaded; later rounds follow the
    // Unload below.
    if (round > 1) {
      ASSERT_TRUE(plugin_.Load()) << "error " << GetLastError();
    }
    HWND main = OpenMainForm();
    HWND about = OpenAboutForm();
    ASSERT_TRUE(main && about) << "the window classes could be registered again";
    EXPECT_EQ(WindowRectOf(main).left, 828) << "a new window at the stored place";
    EXPECT_EQ(WindowRectOf(about).left, 692);
    Click(ChildrenOf(main).at(1));
    EXPECT_FALSE(IsWindowVisible(main));
    // The click only hid the main window and the about window was never closed, so both still
    // exist when the library goes.
    plugin_.Unload();
    PumpMessages();
    EXPECT_FALSE(IsWindow(main));
    EXPECT_FALSE(IsWindow(about));
  }
}
