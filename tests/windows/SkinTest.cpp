// "Skin!" end to end: the plug-in under Wine against the reference host as tsxapi.dll. The new skin
// is written as OBJ for the comparison with the native tsxskin (CTest: SkinObjMatchesNativeTsxskin).
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "refhost/win32/RefHostHooks.h"
#include "tests/windows/MessageBoxWatcher.h"
#include "tests/windows/WindowProbe.h"

namespace {

struct SkinRow {
  const char* scene;       // in the examples folder, without ".json"
  bool applyAxesRotation;  // the check box
  const char* objectFile;  // in the skin output folder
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

class Skin : public HostTest, public ::testing::WithParamInterface<SkinRow> {};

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
    ADD_FAILURE() << "unexpected message: " << Narrow(box.text);
  ASSERT_EQ(refhostSceneObjectCount(), objectsBefore + 1);
  const TsxHandle skin = refhostSceneObject(objectsBefore);
  EXPECT_EQ(VerticesOf(skin).size(), size_t(row.expectedVertexCount));
  EXPECT_EQ(refhostOutstandingBlocks(), 0u);
  EXPECT_EQ(refhostFaultCount(), 0u);
  char error[512];
  EXPECT_EQ(refhostWriteObjFile(skin, BuildOutputPath(VELDAMO_SKIN_OUTPUT_DIR, row.objectFile).c_str(), error,
                                sizeof error),
            0)
      << error;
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
