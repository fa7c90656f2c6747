// The x87 switch: VELDAMO_FORCE_X87=1 in the environment as the plug-in is loaded makes its x87 build
// run the Skin command where the processor has SSE2; any other value, no value, or a value set after
// the load leaves the choice to the processor. Which build ran shows by a watch of the SSE2 build's code,
// and both give the skin that the native build gives.
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "refhost/win32/RefHostHooks.h"
#include "tests/windows/MessageBoxWatcher.h"
#include "tests/windows/Sse2CodeWatch.h"
#include "tests/windows/WindowProbe.h"

namespace {

struct SwitchRow {
  const char* name;
  const char* valueAtLoad; // nullptr: not set
  bool forcesX87;
};

void PrintTo(const SwitchRow& row, std::ostream* out) {
  *out << row.name;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

class X87SwitchTest : public HostTest {
protected:
  // Loads the library again with the switch as `value` (nullptr: unset) while it loads, and as it was
  // afterwards.
  void ReloadWithSwitch(const char* value) {
    plugin_.Unload();
    ScopedEnvironmentValue atLoad(ForceX87Switch, value);
    ASSERT_TRUE(plugin_.Load()) << "LoadLibrary failed with error " << GetLastError();
  }

  // Runs "Skin!" on the vase under a watch of the SSE2 build's code; gives whether it was entered, and
  // writes the skin to `objectFile` in the skin output folder.
  bool SkinTheVase(const std::string& objectFile) {
    LoadScene("vase.json");
    HWND window = OpenMainForm();
    EXPECT_NE(window, nullptr);
    if (!window)
      return false;
    const uint32_t objectsBefore = refhostSceneObjectCount();
    MessageBoxWatcher watcher(CloseBy::ClickingOk);
    Sse2CodeWatch sse2Code(plugin_.Module());
    EXPECT_TRUE(sse2Code.Watching());
    Click(ChildrenOf(window).at(0));
    EXPECT_TRUE(watcher.Finish().empty()) << "no message";
    EXPECT_EQ(refhostSceneObjectCount(), objectsBefore + 1);
    char error[512];
    const std::string written = BuildOutputPath(VELDAMO_SKIN_OUTPUT_DIR, objectFile);
    EXPECT_EQ(refhostWriteObjFile(refhostSceneObject(objectsBefore), written.c_str(), error, sizeof error), 0)
        << error;
    const std::string expected = ReadFile(BuildOutputPath(VELDAMO_EXPECTED_SKINS_DIR, "vase.obj"));
    EXPECT_FALSE(expected.empty());
    EXPECT_TRUE(ReadFile(written) == expected) << written << " is not the native build's skin";
    return sse2Code.Entered();
  }
};

class X87Switch : public X87SwitchTest, public ::testing::WithParamInterface<SwitchRow> {};

} // namespace

TEST_P(X87Switch, ValueAtLoadChoosesTheBuild) {
  const SwitchRow& row = GetParam();
  ReloadWithSwitch(row.valueAtLoad);
  const bool sse2Expected = ProcessorHasSse2() && !row.forcesX87;
  EXPECT_EQ(SkinTheVase(std::string("vase-switch-") + row.name + ".obj"), sse2Expected)
      << "expected the " << (sse2Expected ? "SSE2" : "x87") << " build";
}

INSTANTIATE_TEST_SUITE_P(Values, X87Switch,
                         ::testing::Values(SwitchRow{"unset", nullptr, false}, SwitchRow{"one", "1", true},
                                           SwitchRow{"zero", "0", false}, SwitchRow{"empty", "", false},
                                           SwitchRow{"eleven", "11", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(X87SwitchTest, SetAfterLoadChangesNothingUntilTheNextLoad) {
  ReloadWithSwitch(nullptr);
  ScopedEnvironmentValue afterLoad(ForceX87Switch, "1");
  EXPECT_EQ(SkinTheVase("vase-switch-after-load.obj"), ProcessorHasSse2()) << "the build chosen at load";
  plugin_.Unload();
  ASSERT_TRUE(plugin_.Load());
  EXPECT_FALSE(SkinTheVase("vase-switch-next-load.obj"))
      << "the x87 build, the switch being set at this load";
}
