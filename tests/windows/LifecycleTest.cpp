// Making, showing, hiding, closing and unloading, as the host and the user drive the windows.
#include <gtest/gtest.h>

#include "refhost/win32/RefHostHooks.h"
#include "tests/windows/ChildProcess.h"
#include "tests/windows/WindowProbe.h"

namespace {

// Adds nothing to HostTest: the tests drive the library through the inherited plugin_,
// OpenMainForm and OpenAboutForm, and then ask Windows itself about the resulting windows.
class Lifecycle : public HostTest {};

// Changes the place alone. The flags make SetWindowPos ignore the zero size and the null
// insert-after handle, and keep activation as it is, so a move does not disturb what a test checks
// later.
void MoveTo(HWND window, int left, int top) {
  SetWindowPos(window, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

} // namespace

TEST_F(Lifecycle, DeactivateBeforeAnyLeftClickMakesNoWindow) {
  plugin_.Deactivate();
  // Handles whatever the call may have posted, so that a window made late would be found too.
  PumpMessages();
  EXPECT_TRUE(ThreadWindows(MainFormClass).empty());
  EXPECT_TRUE(ThreadWindows(AboutFormClass).empty());
}

TEST_F(Lifecycle, SecondLeftClickShowsTheSameWindowWhereTheUserLeftIt) {
  HWND first = OpenMainForm();
  ASSERT_NE(first, nullptr);
  MoveTo(first, 300, 200);
  // Hides the window between the two clicks, so the second one has to show it again at 300, 200
  // and not merely find it open.
  plugin_.Deactivate();
  HWND second = OpenMainForm();
  EXPECT_EQ(second, first);
  EXPECT_EQ(ThreadWindows(MainFormClass).size(), 1u);
  EXPECT_TRUE(IsWindowVisible(first));
  EXPECT_EQ(WindowRectOf(first).left, 300);
  EXPECT_EQ(WindowRectOf(first).top, 200);
}

TEST_F(Lifecycle, LeftClickOnAVisibleWindowBringsItToTheFront) {
  HWND main = OpenMainForm();
  HWND about = OpenAboutForm();
  ASSERT_TRUE(main && about);
  // The window opened last starts in front; without this the check after the click could pass with
  // no change of order.
  ASSERT_TRUE(IsInFrontOf(about, main));
  EXPECT_EQ(plugin_.OnLeftClick(), 0);
  EXPECT_TRUE(IsInFrontOf(main, about));
  EXPECT_TRUE(IsWindowVisible(about)) << "the about window stays open";
}

TEST_F(Lifecycle, RightClickFirstMakesOnlyTheAboutWindow) {
  HWND about = OpenAboutForm();
  ASSERT_NE(about, nullptr);
  EXPECT_TRUE(IsWindowVisible(about));
  EXPECT_TRUE(ThreadWindows(MainFormClass).empty());
}

TEST_F(Lifecycle, RightClickOnAnOpenAboutWindowBringsItToTheFrontWithoutASecond) {
  HWND about = OpenAboutForm();
  HWND main = OpenMainForm();
  ASSERT_TRUE(main && about);
  ASSERT_TRUE(IsInFrontOf(main, about));
  EXPECT_EQ(OpenAboutForm(), about);
  EXPECT_EQ(ThreadWindows(AboutFormClass).size(), 1u);
  EXPECT_TRUE(IsInFrontOf(about, main));
}

TEST_F(Lifecycle, DeactivateHidesTheToolWindowAndLeavesTheAboutWindowOpen) {
  HWND main = OpenMainForm();
  HWND about = OpenAboutForm();
  ASSERT_TRUE(main && about);
  plugin_.Deactivate();
  PumpMessages();
  EXPECT_FALSE(IsWindowVisible(main));
  EXPECT_TRUE(IsWindow(main)) << "hidden, not destroyed";
  EXPECT_TRUE(IsWindowVisible(about));
  // A second call on the hidden window must not act as a toggle and show it again.
  plugin_.Deactivate();
  EXPECT_FALSE(IsWindowVisible(main)) << "a hidden window stays hidden";
}

TEST_F(Lifecycle, CloseButtonAndCloseBoxHideTheToolWindow) {
  struct Row {
    const char* how;
    // Lambdas without captures convert to this plain function pointer, so they can stand in one
    // table with the named helpers.
    bool (*close)(HWND window); // false: there was no way to do it
  };
  const Row rows[] = {
      {"Close button",
       [](HWND window) {
         // Children are taken by index: in the tool window 1 is "Close" and 2 the check box, in
         // the about window 1 is "OK". A change in the order of the controls breaks these tests.
         Click(ChildrenOf(window).at(1));
         return true;
       }},
      {"close box", ClickCloseBox},
      {"system menu's Close", ChooseSystemMenuClose},
      {"close message",
       [](HWND window) {
         SendMessageW(window, WM_CLOSE, 0, 0);
         return true;
       }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.how);
    // Each round opens the window that the round before has hidden.
    HWND window = OpenMainForm();
    ASSERT_NE(window, nullptr);
    if (!row.close(window)) {
      ADD_FAILURE() << "the window offers no way to close it so";
      // Goes on to the next row, so one missing way to close does not keep the others from being
      // tried.
      continue;
    }
    PumpMessages();
    EXPECT_TRUE(IsWindow(window));
    EXPECT_FALSE(IsWindowVisible(window));
  }
}

TEST_F(Lifecycle, TickedBoxAndPlaceSurviveClosingAndOpeningAgain) {
  HWND window = OpenMainForm();
  ASSERT_NE(window, nullptr);
  HWND checkBox = ChildrenOf(window).at(2);
  Click(checkBox);
  ASSERT_EQ(SendMessageW(checkBox, BM_GETCHECK, 0, 0), BST_CHECKED);
  MoveTo(window, 500, 300);
  Click(ChildrenOf(window).at(1)); // Close
  ASSERT_FALSE(IsWindowVisible(window));
  EXPECT_EQ(OpenMainForm(), window);
  EXPECT_EQ(SendMessageW(checkBox, BM_GETCHECK, 0, 0), BST_CHECKED);
  EXPECT_EQ(WindowRectOf(window).left, 500);
  EXPECT_EQ(WindowRectOf(window).top, 300);
}

TEST_F(Lifecycle, AboutOkCloseBoxAndSystemMenuHideItAndRightClickShowsItAgainInPlace) {
  struct Row {
    const char* how;
    bool (*close)(HWND window); // false: there was no way to do it
    // Differs from row to row, so a place left over from the round before, such as 100, 400 when
    // 120, 380 is due, fails the check.
    POINT place;
  };
  const Row rows[] = {
      {"OK",
       [](HWND window) {
         Click(ChildrenOf(window).at(1));
         return true;
       },
       {100, 400}},
      {"close box", ClickCloseBox, {120, 380}},
      {"system menu's Close", ChooseSystemMenuClose, {140, 360}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.how);
    HWND about = OpenAboutForm();
    ASSERT_NE(about, nullptr);
    MoveTo(about, row.place.x, row.place.y);
    if (!row.close(about)) {
      ADD_FAILURE() << "the window offers no way to close it so";
      continue;
    }
    PumpMessages();
    EXPECT_TRUE(IsWindow(about)) << "hidden, not destroyed";
    EXPECT_FALSE(IsWindowVisible(about));
    EXPECT_EQ(OpenAboutForm(), about);
    EXPECT_TRUE(IsWindowVisible(about));
    EXPECT_EQ(WindowRectOf(about).left, row.place.x);
    EXPECT_EQ(WindowRectOf(about).top, row.place.y);
  }
}

TEST_F(Lifecycle, AboutWindowIsNotModal) {
  HWND main = OpenMainForm();
  HWND about = OpenAboutForm();
  ASSERT_TRUE(main && about);
  // A modal window would typically disable its owner while it is open, so both the tool window and
  // the main view are checked.
  EXPECT_TRUE(IsWindowEnabled(main));
  EXPECT_TRUE(IsWindowEnabled(MainView()));
}

TEST_F(Lifecycle, WithoutMainViewTheWindowHasNoOwnerAndStillShowsAndCloses) {
  refhostSetMainView(nullptr);
  HWND window = OpenMainForm();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(GetWindow(window, GW_OWNER), nullptr);
  EXPECT_TRUE(IsWindowVisible(window));
  Click(ChildrenOf(window).at(1));
  EXPECT_FALSE(IsWindowVisible(window));
}

TEST_F(Lifecycle, WindowMadeAnewAsksTheHostForItsOwnerAgain) {
  HWND window = OpenMainForm();
  ASSERT_NE(window, nullptr);
  Click(ChildrenOf(window).at(2)); // tick the box
  MoveTo(window, 400, 250);
  // Taken after the first window is made, so that only a further question to the host can raise
  // the count.
  const uint32_t asked = refhostCallCount("tsxGetMainViewHwnd");
  // The host replaces its main view; the windows that the old one owned go with it.
  refhostDestroyMainView();
  EXPECT_FALSE(IsWindow(window));
  HWND newMainView = static_cast<HWND>(refhostCreateMainView());
  HWND remade = OpenMainForm();
  ASSERT_NE(remade, nullptr);
  EXPECT_GT(refhostCallCount("tsxGetMainViewHwnd"), asked);
  EXPECT_EQ(GetWindow(remade, GW_OWNER), newMainView);
  // The old check box went with its window, so the tick and the place must have been kept outside
  // it to show up in the new one.
  EXPECT_EQ(SendMessageW(ChildrenOf(remade).at(2), BM_GETCHECK, 0, 0), BST_CHECKED);
  EXPECT_EQ(WindowRectOf(remade).left, 400);
  EXPECT_EQ(WindowRectOf(remade).top, 250);
}

namespace {

// Set while the about window is being destroyed by the library's unloading.
Plugin::VoidFunction DeactivateDuringUnload = nullptr;
// A hook procedure receives no pointer of the caller's choosing, so the test and the hook share
// these variables.
HWND WatchedMainForm = nullptr;
bool MainFormVisibleAfterDeactivate = false;
bool DeactivateCalled = false;

// A WH_CALLWNDPROC hook runs before the window procedure gets the sent message, so at WM_DESTROY
// the about window still exists and its class name can be read.
LRESULT CALLBACK CallDeactivateOnAboutDestroy(int code, WPARAM wParam, LPARAM lParam) {
  const auto* message = reinterpret_cast<const CWPSTRUCT*>(lParam);
  // The code is tested first, since lParam is to be read as a CWPSTRUCT only for HC_ACTION.
  if (code == HC_ACTION && message->message == WM_DESTROY && ClassNameOf(message->hwnd) == AboutFormClass &&
      DeactivateDuringUnload) {
    // The host may well call in while the library goes: its windows lose their activation.
    DeactivateDuringUnload();
    DeactivateCalled = true;
    // IsWindowVisible also gives FALSE for a window that is gone, so a true value here means that
    // the tool window still existed and was still shown after the call.
    MainFormVisibleAfterDeactivate = IsWindowVisible(WatchedMainForm) != FALSE;
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

} // namespace

TEST_F(Lifecycle, UnloadDestroysBothWindowsAndDeactivateThenDoesNothing) {
  HWND main = OpenMainForm();
  HWND about = OpenAboutForm();
  ASSERT_TRUE(main && about);
  // Fetched before unloading starts, because the hook calls it in the middle of plugin_.Unload().
  DeactivateDuringUnload = plugin_.DeactivateFunction();
  WatchedMainForm = main;
  // The procedure lies in this program and the hook covers only this thread, hence the null module
  // handle.
  HHOOK hook = SetWindowsHookExW(WH_CALLWNDPROC, CallDeactivateOnAboutDestroy, nullptr, GetCurrentThreadId());
  ASSERT_NE(hook, nullptr);
  // Kept for the class lookup below, which needs the handle after the library has been unloaded.
  const HINSTANCE module = plugin_.Module();
  plugin_.Unload();
  UnhookWindowsHookEx(hook);
  // The pointer leads into the unloaded library and must not be called any more.
  DeactivateDuringUnload = nullptr;
  EXPECT_FALSE(IsWindow(main));
  EXPECT_FALSE(IsWindow(about));
  ASSERT_TRUE(DeactivateCalled) << "the about window went while the library was unloading";
  EXPECT_TRUE(MainFormVisibleAfterDeactivate) << "after the unload step tsxDeactivate hides nothing";
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof(windowClass);
  EXPECT_FALSE(GetClassInfoExW(module, MainFormClass, &windowClass)) << "window classes unregistered";
}

TEST_F(Lifecycle, ProcessExitWithWindowsOpenLeavesThemAlone) {
  // Runs in a process of its own, because the scenario ends the process and its exit code is the
  // result.
  EXPECT_EQ(RunScenarioProcess("exit-with-windows-open"), 0u) << "the process ends cleanly";
}
