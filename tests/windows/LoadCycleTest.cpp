// Load, use and unload, many times in one process, as a host does that loads its plug-ins on demand:
// each unload takes every window, window class, USER and GDI object of the library with it, and the
// x87 control word stays what the load step set.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "refhost/win32/RefHostHooks.h"
#include "tests/windows/ControlWord.h"
#include "tests/windows/GuiObjects.h"
#include "tests/windows/MessageBoxWatcher.h"
#include "tests/windows/WindowProbe.h"
#include "toolkit/Text.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int Cycles = 200;
constexpr const wchar_t* PluginWindowClasses[] = {MainFormClass, AboutFormClass};

// What the loading thread reads back after the load step: the host's word with reserved bit 6 set.
constexpr uint16_t LoadedControlWord = HostControlWord | ReservedControlWordBit;
// The word this program sets before each load: double precision, every exception masked. The plug-in
// never restores the word it found, so without this every load after the first would find the host's
// word already there, and a load step that did nothing would pass unseen.
constexpr uint16_t TestControlWord = 0x027F;

std::string Hex(uint16_t word) {
  char text[8];
  std::snprintf(text, sizeof text, "0x%04X", unsigned(word));
  return text;
}

std::string Shown(const ObjectCount& count) {
  return count.value ? std::to_string(*count.value) : "not counted";
}

bool ClassRegistered(HINSTANCE module, const wchar_t* className) {
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof(windowClass);
  return GetClassInfoExW(module, className, &windowClass) != FALSE;
}

double Milliseconds(Clock::duration duration) {
  return std::chrono::duration<double, std::milli>(duration).count();
}

struct CycleTimes {
  Clock::duration cycle{};
  Clock::duration unload{};
};

class LoadCycles : public HostTest {
protected:
  void SetUp() override {
    HostTest::SetUp();
    // Every cycle loads the library itself, under this program's own control word.
    plugin_.Unload();
    PumpMessages();
    savedControlWord_ = StoreControlWord();
  }
  void TearDown() override {
    HostTest::TearDown();
    LoadControlWord(savedControlWord_);
  }

  // Load; tsxGetData, tsxOnLeftClick, tsxDeactivate, tsxOnLeftClick, tsxOnRightClick; "Skin!" on the
  // vase; unload, with both windows open. Checks the control word after each step and that the unload
  // left nothing of the library behind.
  CycleTimes RunCycle();

  void ExpectLoadedControlWord(const char* after) {
    const uint16_t word = StoreControlWord();
    ++controlWordReadings_;
    EXPECT_EQ(word, LoadedControlWord) << "after " << after << ": " << Hex(word);
  }

  uint16_t savedControlWord_ = 0;
  int controlWordReadings_ = 0;
};

CycleTimes LoadCycles::RunCycle() {
  CycleTimes times;
  const Clock::time_point start = Clock::now();
  LoadScene("vase.json");
  LoadControlWord(TestControlWord);
  if (!plugin_.Load()) {
    ADD_FAILURE() << "LoadLibrary failed with error " << GetLastError();
    return times;
  }
  ExpectLoadedControlWord("the load");
  const HINSTANCE module = plugin_.Module();

  PluginInfo info{};
  plugin_.GetData(&info, 0);
  ExpectLoadedControlWord("tsxGetData");
  HWND main = OpenMainForm();
  ExpectLoadedControlWord("tsxOnLeftClick");
  plugin_.Deactivate();
  PumpMessages();
  ExpectLoadedControlWord("tsxDeactivate");
  EXPECT_EQ(OpenMainForm(), main) << "shown again";
  HWND about = OpenAboutForm();
  ExpectLoadedControlWord("tsxOnRightClick");
  if (!main || !about) {
    ADD_FAILURE() << "both windows open";
    return times;
  }
  for (const wchar_t* className : PluginWindowClasses)
    EXPECT_TRUE(ClassRegistered(module, className))
        << toolkit::WideToUtf8(className) << " registered by this load";

  WindowGraphics graphics = GraphicsOf(main);
  const WindowGraphics aboutGraphics = GraphicsOf(about);
  graphics.gdiObjects.insert(graphics.gdiObjects.end(), aboutGraphics.gdiObjects.begin(),
                             aboutGraphics.gdiObjects.end());
  graphics.icons.insert(graphics.icons.end(), aboutGraphics.icons.begin(), aboutGraphics.icons.end());
  EXPECT_FALSE(graphics.gdiObjects.empty()) << "the windows' fonts and picture";
  EXPECT_FALSE(graphics.icons.empty()) << "the tool window's icons";

  const uint32_t objectsBefore = refhostSceneObjectCount();
  MessageBoxWatcher watcher(CloseBy::ClickingOk);
  Click(ChildrenOf(main).at(0));
  for (const SeenBox& box : watcher.Finish())
    ADD_FAILURE() << "unexpected message: " << toolkit::WideToUtf8(box.text);
  ExpectLoadedControlWord("a Skin! click");
  EXPECT_EQ(refhostSceneObjectCount(), objectsBefore + 1) << "a skin added";
  EXPECT_EQ(refhostOutstandingBlocks(), 0u);
  EXPECT_EQ(refhostFaultCount(), 0u);

  const Clock::time_point unloadStart = Clock::now();
  plugin_.Unload();
  PumpMessages();
  const Clock::time_point end = Clock::now();
  times.cycle = end - start;
  times.unload = end - unloadStart;

  const uint16_t wordAfterUnload = StoreControlWord();
  ++controlWordReadings_;
  EXPECT_EQ(wordAfterUnload, LoadedControlWord)
      << "the unload does not restore the earlier word: " << Hex(wordAfterUnload);
  EXPECT_FALSE(IsWindow(main));
  EXPECT_FALSE(IsWindow(about));
  for (const wchar_t* className : PluginWindowClasses) {
    SCOPED_TRACE(toolkit::WideToUtf8(className));
    EXPECT_TRUE(ThreadWindows(className).empty());
    EXPECT_EQ(FindWindowW(className, nullptr), nullptr);
    EXPECT_FALSE(ClassRegistered(module, className)) << "unregistered by the unload";
  }
  const WindowGraphics left = StillExisting(graphics);
  EXPECT_TRUE(left.Empty()) << left.gdiObjects.size() << " fonts or pictures and " << left.icons.size()
                            << " icons of the windows outlive the library";
  return times;
}

} // namespace

TEST_F(LoadCycles, EachUnloadLeavesNothingAndTheControlWordStays) {
  const ObjectCount gdiAtStart = CountGdiObjects();
  // A first cycle, not counted: Wine makes some objects on first use and keeps them for the process,
  // whoever asked for them (about 30 here: its cache of device contexts with their clipping regions,
  // and the brushes of the system colours).
  RunCycle();
  ASSERT_FALSE(HasFailure()) << "in the first, uncounted cycle";

  const ObjectCount userBefore = CountUserObjects();
  const ObjectCount gdiBefore = CountGdiObjects();
  const size_t windowsBefore = CountProcessWindows();
  std::vector<CycleTimes> times;
  for (int cycle = 1; cycle <= Cycles && !HasFailure(); ++cycle) {
    SCOPED_TRACE("cycle " + std::to_string(cycle));
    times.push_back(RunCycle());
    EXPECT_EQ(CountProcessWindows(), windowsBefore) << "windows of the process";
    const ObjectCount gdi = CountGdiObjects();
    if (gdiBefore.value && gdi.value) {
      EXPECT_EQ(*gdi.value, *gdiBefore.value) << "GDI objects of the process";
    }
  }
  const ObjectCount userAfter = CountUserObjects();
  const ObjectCount gdiAfter = CountGdiObjects();
  const size_t windowsAfter = CountProcessWindows();

  Clock::duration slowestCycle{}, slowestUnload{}, total{};
  for (const CycleTimes& cycle : times) {
    slowestCycle = std::max(slowestCycle, cycle.cycle);
    slowestUnload = std::max(slowestUnload, cycle.unload);
    total += cycle.cycle;
  }
  const double cycles = double(std::max<size_t>(times.size(), 1));
  std::cout << "cycles: " << times.size() << " (after one uncounted first cycle)\n"
            << "USER objects (" << userBefore.source << "): " << Shown(userBefore) << " before, "
            << Shown(userAfter) << " after\n"
            << "windows of the process: " << windowsBefore << " before, " << windowsAfter << " after\n"
            << "GDI objects (" << gdiBefore.source << "): " << Shown(gdiAtStart)
            << " before the first cycle, " << Shown(gdiBefore) << " before, " << Shown(gdiAfter) << " after\n"
            << "control word: " << controlWordReadings_ << " readings (after each load, entry point call and "
            << "unload), expected " << Hex(LoadedControlWord) << "\n"
            << "time per cycle: " << Milliseconds(total) / cycles << " ms on average, "
            << Milliseconds(slowestCycle) << " ms at most; unload at most " << Milliseconds(slowestUnload)
            << " ms\n";
  RecordProperty("cycles", int(times.size()));
  RecordProperty("userObjects", Shown(userBefore) + " -> " + Shown(userAfter));
  RecordProperty("processWindows", std::to_string(windowsBefore) + " -> " + std::to_string(windowsAfter));
  RecordProperty("gdiObjects", Shown(gdiBefore) + " -> " + Shown(gdiAfter));
  RecordProperty("controlWordReadings", controlWordReadings_);

  EXPECT_EQ(windowsAfter, windowsBefore);
  if (userBefore.value && userAfter.value) {
    EXPECT_EQ(*userAfter.value, *userBefore.value) << "USER objects of the process";
  } else {
    std::cout << "known platform difference: " << userBefore.source
              << "; the windows of the process stand for the USER objects\n";
  }
  if (gdiBefore.value && gdiAfter.value) {
    EXPECT_EQ(*gdiAfter.value, *gdiBefore.value) << "GDI objects of the process";
  } else {
    ADD_FAILURE() << "no count of GDI objects: " << gdiBefore.source;
  }
}
