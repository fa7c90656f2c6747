// Both windows driven by the keyboard: real key presses through the system's input (SendInput), taken
// from the queue by this program's loop (PumpMessages), which calls no IsDialogMessage, as a host's loop
// that knows nothing of the plug-in's windows does not.
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "refhost/win32/RefHostHooks.h"
#include "tests/windows/MessageBoxWatcher.h"
#include "tests/windows/WindowProbe.h"
#include "toolkit/Text.h"

namespace {

using namespace std::chrono_literals;

constexpr auto GiveUp = 30s; // a loaded machine; every wait ends as soon as its condition holds

// Presses and releases `key` as the keyboard does, with Shift held around it when asked.
void Press(WORD key, bool shift = false) {
  std::vector<INPUT> inputs;
  auto add = [&](WORD virtualKey, bool release) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = virtualKey;
    input.ki.wScan = WORD(MapVirtualKeyW(virtualKey, MAPVK_VK_TO_VSC));
    input.ki.dwFlags = release ? KEYEVENTF_KEYUP : 0;
    inputs.push_back(input);
  };
  if (shift)
    add(VK_SHIFT, false);
  add(key, false);
  add(key, true);
  if (shift)
    add(VK_SHIFT, true);
  ASSERT_EQ(SendInput(UINT(inputs.size()), inputs.data(), sizeof(INPUT)), inputs.size());
}

// Handles this thread's messages until `condition` holds; false when it still does not after GiveUp.
bool PumpUntil(const std::function<bool()>& condition) {
  const auto giveUp = std::chrono::steady_clock::now() + GiveUp;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > giveUp)
      return false;
    PumpMessages();
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
  }
  return true;
}

bool ShownAsDefault(HWND button) {
  return (GetWindowLongW(button, GWL_STYLE) & BS_TYPEMASK) == BS_DEFPUSHBUTTON;
}

// The Skin command asks the host for the selection once a run.
uint32_t CommandRuns() {
  return refhostCallCount("tsxGetCurrentSelection");
}

std::string Describe(HWND window) {
  return window ? "\"" + toolkit::WideToUtf8(TextOf(window)) + "\"" : "nothing";
}

class Keyboard : public HostTest {
protected:
  // Opens the tool window, active and with the keyboard focus on one of its controls (on "Skin!" when
  // it is opened for the first time).
  HWND OpenActiveMainForm() { return Activated(OpenMainForm()); }
  HWND OpenActiveAboutForm() { return Activated(OpenAboutForm()); }

  // Waits for the focus to reach `control`; false with a message when it does not.
  ::testing::AssertionResult FocusReaches(HWND control) {
    if (PumpUntil([&] { return GetFocus() == control; }))
      return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "the focus is on " << Describe(GetFocus()) << ", not on " << Describe(control);
  }

private:
  HWND Activated(HWND window) {
    if (!window)
      return nullptr;
    SetForegroundWindow(window);
    EXPECT_TRUE(PumpUntil([&] { return IsChild(window, GetFocus()); }))
        << "the focus is on " << Describe(GetFocus()) << ", not in the window";
    return window;
  }
};

enum Control { SkinButton, CloseButton, CheckBox };
const char* const ControlNames[] = {"Skin!", "Close", "Apply Rotation of Axes"};

} // namespace

TEST_F(Keyboard, TabAndShiftTabRunThroughTheControlsAndTheDefaultFrameFollowsTheFocusedButton) {
  HWND window = OpenActiveMainForm();
  ASSERT_NE(window, nullptr);
  const std::vector<HWND> controls = ChildrenOf(window);
  ASSERT_EQ(GetFocus(), controls[SkinButton]) << "the first tab stop";
  struct Row {
    bool shift;
    Control focus;
    Control shownAsDefault; // the heavy frame: the focused push button, else "Skin!"
  };
  const Row rows[] = {
      {false, CloseButton, CloseButton}, {false, CheckBox, SkinButton},    {false, SkinButton, SkinButton},
      {true, CheckBox, SkinButton},      {true, CloseButton, CloseButton}, {true, SkinButton, SkinButton},
  };
  EXPECT_TRUE(ShownAsDefault(controls[SkinButton]));
  EXPECT_FALSE(ShownAsDefault(controls[CloseButton]));
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.shift ? "Shift+Tab" : "Tab") + " to " + ControlNames[row.focus]);
    Press(VK_TAB, row.shift);
    ASSERT_TRUE(FocusReaches(controls[row.focus]));
    EXPECT_EQ(ShownAsDefault(controls[SkinButton]), row.shownAsDefault == SkinButton);
    EXPECT_EQ(ShownAsDefault(controls[CloseButton]), row.shownAsDefault == CloseButton);
  }
  EXPECT_EQ(SendMessageW(window, WM_QUERYUISTATE, 0, 0) & UISF_HIDEFOCUS, 0u) << "the focus is drawn";
}

TEST_F(Keyboard, SpaceTicksTheFocusedBoxAndPressesTheFocusedButton) {
  HWND window = OpenActiveMainForm();
  ASSERT_NE(window, nullptr);
  const std::vector<HWND> controls = ChildrenOf(window);
  ASSERT_EQ(GetFocus(), controls[SkinButton]) << "the first tab stop";
  Press(VK_TAB, true); // Shift+Tab from "Skin!" goes round to the box
  ASSERT_TRUE(FocusReaches(controls[CheckBox]));
  for (const LRESULT state : {BST_CHECKED, BST_UNCHECKED, BST_CHECKED}) {
    Press(VK_SPACE);
    EXPECT_TRUE(PumpUntil([&] { return SendMessageW(controls[CheckBox], BM_GETCHECK, 0, 0) == state; }))
        << "the box is " << (state == BST_CHECKED ? "not ticked" : "still ticked");
  }
  // Space on "Skin!" runs the command: with nothing selected it says so.
  refhostSelect(0);
  Press(VK_TAB);
  ASSERT_TRUE(FocusReaches(controls[SkinButton]));
  {
    MessageBoxWatcher watcher(CloseBy::ClickingOk);
    const uint32_t runs = CommandRuns();
    Press(VK_SPACE);
    // The command and its box run inside the dispatch of the key, so once it has run the box is gone.
    EXPECT_TRUE(PumpUntil([&] { return CommandRuns() > runs; })) << "the command did not run";
    EXPECT_EQ(watcher.Finish().size(), 1u) << "its message box";
  }
  ASSERT_TRUE(FocusReaches(controls[SkinButton])) << "back on the button once the box is closed";
  Press(VK_TAB);
  ASSERT_TRUE(FocusReaches(controls[CloseButton]));
  Press(VK_SPACE);
  EXPECT_TRUE(PumpUntil([&] { return !IsWindowVisible(window); })) << "Space on \"Close\" closes";
  EXPECT_TRUE(IsWindow(window));
  EXPECT_EQ(SendMessageW(controls[CheckBox], BM_GETCHECK, 0, 0), BST_CHECKED);
}

TEST_F(Keyboard, EnterPressesSkinUnlessCloseHasTheFocusAndEscapeDoesWhatCloseDoes) {
  struct Row {
    int tabs;                // from "Skin!"
    WORD key;                // VK_RETURN or VK_ESCAPE
    const char* description; // of the row
    bool runsTheCommand;     // else: closes the window
  };
  const Row rows[] = {
      {0, VK_RETURN, "Enter on \"Skin!\"", true},   {2, VK_RETURN, "Enter on the check box", true},
      {1, VK_RETURN, "Enter on \"Close\"", false},  {0, VK_ESCAPE, "Escape on \"Skin!\"", false},
      {1, VK_ESCAPE, "Escape on \"Close\"", false}, {2, VK_ESCAPE, "Escape on the check box", false},
  };
  refhostSelect(0);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.description);
    HWND window = OpenActiveMainForm();
    ASSERT_NE(window, nullptr);
    const std::vector<HWND> controls = ChildrenOf(window);
    // The window comes back with the focus where it was left: start from "Skin!".
    while (GetFocus() != controls[SkinButton]) {
      HWND before = GetFocus();
      ASSERT_TRUE(IsChild(window, before));
      Press(VK_TAB);
      ASSERT_TRUE(PumpUntil([&] { return GetFocus() != before; }));
    }
    for (int tab = 1; tab <= row.tabs; ++tab) {
      Press(VK_TAB);
      ASSERT_TRUE(FocusReaches(controls[tab]));
    }
    MessageBoxWatcher watcher(CloseBy::ClickingOk);
    const uint32_t runs = CommandRuns();
    Press(row.key);
    if (row.runsTheCommand) {
      ASSERT_TRUE(PumpUntil([&] { return CommandRuns() > runs; })) << "the command did not run";
      const std::vector<SeenBox> boxes = watcher.Finish();
      ASSERT_EQ(boxes.size(), 1u);
      EXPECT_EQ(boxes[0].text, L"VLX : 01 - No object selected.") << toolkit::WideToUtf8(boxes[0].text);
      EXPECT_TRUE(IsWindowVisible(window));
      EXPECT_TRUE(FocusReaches(controls[row.tabs])) << "back where it was once the box is closed";
      SendMessageW(window, WM_CLOSE, 0, 0);
    } else {
      EXPECT_TRUE(PumpUntil([&] { return !IsWindowVisible(window); })) << "the window stays open";
      EXPECT_TRUE(IsWindow(window)) << "closing hides";
      EXPECT_EQ(CommandRuns(), runs) << "the command ran";
      EXPECT_TRUE(watcher.Finish().empty());
    }
  }
  EXPECT_EQ(refhostSceneObjectCount(), 0u);
}

TEST_F(Keyboard, TheFocusComesBackToTheControlThatHadIt) {
  HWND window = OpenActiveMainForm();
  ASSERT_NE(window, nullptr);
  HWND checkBox = ChildrenOf(window).at(CheckBox);
  Press(VK_TAB, true);
  ASSERT_TRUE(FocusReaches(checkBox));
  Press(VK_ESCAPE);
  ASSERT_TRUE(PumpUntil([&] { return !IsWindowVisible(window); }));
  EXPECT_EQ(OpenMainForm(), window);
  SetForegroundWindow(window);
  EXPECT_TRUE(FocusReaches(checkBox));
  Press(VK_SPACE);
  EXPECT_TRUE(PumpUntil([&] { return SendMessageW(checkBox, BM_GETCHECK, 0, 0) == BST_CHECKED; }));
}

TEST_F(Keyboard, EnterSpaceAndEscapeCloseTheAboutWindow) {
  for (const WORD key : {VK_RETURN, VK_SPACE, VK_ESCAPE}) {
    SCOPED_TRACE(key == VK_RETURN ? "Enter" : key == VK_SPACE ? "Space" : "Escape");
    HWND about = OpenActiveAboutForm();
    ASSERT_NE(about, nullptr);
    EXPECT_TRUE(ShownAsDefault(ChildrenOf(about).at(1))) << "\"OK\" is the default button";
    Press(key);
    EXPECT_TRUE(PumpUntil([&] { return !IsWindowVisible(about); })) << "the window stays open";
    EXPECT_TRUE(IsWindow(about)) << "closing hides";
  }
}

TEST_F(Keyboard, KeysGoOnAfterTheLibraryIsUnloadedAndWorkAgainWhenItIsLoadedAgain) {
  // A window of this program takes the keys while the library is away: its text shows that they came
  // through the thread's message retrieval, which the library hooked while it was loaded.
  HWND edit = CreateWindowExW(0, L"EDIT", L"", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 200, 60, nullptr,
                              nullptr, GetModuleHandleW(nullptr), nullptr);
  ASSERT_NE(edit, nullptr);
  for (int round = 1; round <= 2; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    if (round > 1) {
      ASSERT_TRUE(plugin_.Load()) << "error " << GetLastError();
    }
    HWND window = OpenActiveMainForm();
    ASSERT_NE(window, nullptr);
    Press(VK_TAB);
    ASSERT_TRUE(FocusReaches(ChildrenOf(window).at(CloseButton)));
    plugin_.Unload();
    PumpMessages();
    ASSERT_FALSE(IsWindow(window));
    SetWindowTextW(edit, L"");
    SetForegroundWindow(edit);
    ASSERT_TRUE(FocusReaches(edit));
    Press('K');
    EXPECT_TRUE(PumpUntil([&] { return TextOf(edit) == L"k"; }))
        << "the edit shows \"" << toolkit::WideToUtf8(TextOf(edit)) << "\"";
  }
  DestroyWindow(edit);
}
