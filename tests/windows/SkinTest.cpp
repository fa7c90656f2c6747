// "Skin!" end to end: the plug-in under Wine against the reference host as tsxapi.dll. The new skin
// is written as OBJ and compared with the skin that the native build makes of the same scene: with the
// committed files of tests/windows/expected, and with the native tsxskin when it is given (CTest:
// SkinObjMatchesNativeTsxskin).
#include <cstdlib>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "refhost/win32/RefHostHooks.h"
#include "tests/windows/MessageBoxWatcher.h"
#include "tests/windows/WindowProbe.h"
#include "toolkit/Text.h"

namespace {

struct SkinRow {
  const char* scene;       // in the examples folder, without ".json"
  bool applyAxesRotation;  // the check box
  const char* objectFile;  // in the skin output folder, and in the folder of expected skins
  int expectedVertexCount; // sections times ring vertices
};

void PrintTo(const SkinRow& row, std::ostream* out) {
  *out << row.scene << (row.applyAxesRotation ? " with Apply Rotation of Axes" : "");
}

std::vector<Vector3f> VerticesOf(TsxHandle object) {
  std::vector<Vector3f> vertices(size_t(refhostPolyhedronVertices(object, nullptr, 0)));
  refhostPolyhedronVertices(object, vertices.data(), int32_t(vertices.size()));
  return vertices;
}

// The whole file, "" when it cannot be read.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string ExpectedSkinPath(const std::string& file) {
  return BuildOutputPath(VELDAMO_EXPECTED_SKINS_DIR, file);
}

class Skin : public HostTest, public ::testing::WithParamInterface<SkinRow> {};

// Where a skin is written: a run of its own (the one under Windows XP) names its folder in the
// environment, so that its skins are compared apart.
std::string SkinOutputPath(const char* file) {
  const char* folder = std::getenv("VELDAMO_SKIN_OUTPUT_DIR");
  return BuildOutputPath(folder && *folder ? folder : VELDAMO_SKIN_OUTPUT_DIR, file);
}

} // namespace

TEST_P(Skin, ButtonAddsOneSkinAndGivesEveryBlockBack) {
  const SkinRow& row = GetParam();
  LoadScene(std::string(row.scene) + ".json");
  HWND window = OpenMainForm();
  ASSERT_NE(window, nullptr);
  if (row.applyAxesRotation)
    Click(ChildrenOf(window).at(2));
  const uint32_t objectsBefore = refhostSceneObjectCount();
  MessageBoxWatcher watcher(CloseBy::ClickingOk);
  Click(ChildrenOf(window).at(0));
  const auto boxes = watcher.Finish();
  for (const SeenBox& box : boxes)
    ADD_FAILURE() << "unexpected message: " << toolkit::WideToUtf8(box.text);
  ASSERT_EQ(refhostSceneObjectCount(), objectsBefore + 1);
  const TsxHandle skin = refhostSceneObject(objectsBefore);
  EXPECT_EQ(VerticesOf(skin).size(), size_t(row.expectedVertexCount));
  EXPECT_EQ(refhostOutstandingBlocks(), 0u);
  EXPECT_EQ(refhostFaultCount(), 0u);
  char error[512];
  const std::string written = SkinOutputPath(row.objectFile);
  ASSERT_EQ(refhostWriteObjFile(skin, written.c_str(), error, sizeof error), 0) << error;
  const std::string expected = ReadFile(ExpectedSkinPath(row.objectFile));
  ASSERT_FALSE(expected.empty()) << "no expected skin " << ExpectedSkinPath(row.objectFile);
  EXPECT_TRUE(ReadFile(written) == expected)
      << written << " differs from " << ExpectedSkinPath(row.objectFile);
}

// The option turns each section's start vertex against its own axes; in the twisted example that moves
// the start of some rings, so the two expected skins must differ, each being what the native build made.
TEST(ExpectedSkins, TwistedExampleDiffersWithAndWithoutTheOption) {
  const std::string without = ReadFile(ExpectedSkinPath("twisted.obj"));
  const std::string with = ReadFile(ExpectedSkinPath("twisted--apply-axes-rotation.obj"));
  ASSERT_FALSE(without.empty());
  ASSERT_FALSE(with.empty());
  EXPECT_NE(without, with);
}

INSTANTIATE_TEST_SUITE_P(Examples, Skin,
                         ::testing::Values(SkinRow{"vase", false, "vase.obj", 10 * 16},
                                           SkinRow{"twisted", false, "twisted.obj", 8 * 12},
                                           SkinRow{"twisted", true, "twisted--apply-axes-rotation.obj",
                                                   8 * 12}),
                         [](const auto& info) {
                           std::string name = std::string(info.param.scene) +
                                              (info.param.applyAxesRotation ? "WithAxesRotation" : "");
                           return name;
                         });
