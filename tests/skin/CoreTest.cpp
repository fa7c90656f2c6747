// The skin builder as a core: a command on a state and a host of the caller's touches nothing else.
#include "skin/SkinCommand.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "refhost/RefHost.h"
#include "skin/SkinState.h"
#include "tests/skin/SkinStepSupport.h"

using namespace skin;

namespace {

// Hands every operation on to the plug-in's host (the reference host's tsx functions here) and counts
// it; keeps the messages instead of passing them to the process's handler.
class CountingHost final : public SkinHost {
public:
  // Raised by each forwarding method but not by ShowMessage, so that it can be compared with the
  // length of the reference host's call log.
  size_t calls = 0;
  // Texts in the order they were shown; the kind of message is dropped.
  std::vector<std::string> messages;

  // The comma operator counts first and then yields the host's own result, so the command gets the
  // same value as it would without the wrapper.
  TsxHandle GetCurrentSelection() override { return ++calls, host().GetCurrentSelection(); }
  int32_t SobjGetType(TsxHandle n) override { return ++calls, host().SobjGetType(n); }
  TsxHandle GNodeGetFirstChild(TsxHandle g) override { return ++calls, host().GNodeGetFirstChild(g); }
  TsxHandle GNodeGetNext(TsxHandle n) override { return ++calls, host().GNodeGetNext(n); }
  void GNodeGetAxesPosition(TsxHandle n, Vector3f* p) override { ++calls, host().GNodeGetAxesPosition(n, p); }
  void GNodeGetAxesOrientation(TsxHandle n, Vector3f* o) override {
    ++calls, host().GNodeGetAxesOrientation(n, o);
  }
  void MNodeSetAxesPosition(TsxHandle n, const Vector3f* p) override {
    ++calls, host().MNodeSetAxesPosition(n, p);
  }
  void MNodeSetAxesOrientation(TsxHandle n, const Vector3f* o) override {
    ++calls, host().MNodeSetAxesOrientation(n, o);
  }
  int32_t PolyhGetNbrVxs(TsxHandle p) override { return ++calls, host().PolyhGetNbrVxs(p); }
  int32_t PolyhGetNbrFaces(TsxHandle p) override { return ++calls, host().PolyhGetNbrFaces(p); }
  Vector3f* PolyhGetVxArray(TsxHandle p) override { return ++calls, host().PolyhGetVxArray(p); }
  Transform3f* PolyhGetVxTxmx(TsxHandle p, Transform3f* w) override {
    return ++calls, host().PolyhGetVxTxmx(p, w);
  }
  FaceRecord** PolyhGetFaceptrArray(TsxHandle p) override { return ++calls, host().PolyhGetFaceptrArray(p); }
  void PolyhGetFaceNormal(TsxHandle p, FaceRecord* f, Vector3f* n) override {
    ++calls, host().PolyhGetFaceNormal(p, f, n);
  }
  TsxHandle CreateCylinder(int32_t n, int32_t k, float r1, float r2, float h) override {
    return ++calls, host().CreateCylinder(n, k, r1, r2, h);
  }
  void PolyhComputeFaceAdjacency(TsxHandle p) override { ++calls, host().PolyhComputeFaceAdjacency(p); }
  void PolyhMarkTopologyChange(TsxHandle p) override { ++calls, host().PolyhMarkTopologyChange(p); }
  void PolyhMarkGeomChange(TsxHandle p) override { ++calls, host().PolyhMarkGeomChange(p); }
  void PolyhInitializeMaterials(TsxHandle p) override { ++calls, host().PolyhInitializeMaterials(p); }
  void SceneAddObject(TsxHandle o, int32_t f) override { ++calls, host().SceneAddObject(o, f); }
  // Malloc and Free both go on to the same host, so a block goes back to the allocator it came
  // from and the count of outstanding blocks stays meaningful.
  void* Malloc(int32_t bytes) override { return ++calls, host().Malloc(bytes); }
  void Free(void* block) override { ++calls, host().Free(block); }
  void UnMatrix3f(const Transform3f* m, Transform3f* r, float* s) override {
    ++calls, host().UnMatrix3f(m, r, s);
  }
  void RotateVecs3f(int32_t c, const Vector3f* s, Vector3f* d, const Transform3f* m) override {
    ++calls, host().RotateVecs3f(c, s, d, m);
  }
  void MakePureRotMx3f(const Vector3f* a, float angle, Transform3f* m, Transform3f* i) override {
    ++calls, host().MakePureRotMx3f(a, angle, m, i);
  }
  void GetMxTranslation3f(Vector3f* t, const Transform3f* m) override {
    ++calls, host().GetMxTranslation3f(t, m);
  }
  float DistanceToPoint3f(const Vector3f* a, const Vector3f* b) override {
    return ++calls, host().DistanceToPoint3f(a, b);
  }
  float AngleBtwVecs3f(const Vector3f* a, const Vector3f* b, const Vector3f* o) override {
    return ++calls, host().AngleBtwVecs3f(a, b, o);
  }
  // The one operation that is not handed on. Forwarding it would let the process's handler see the
  // message, which the second test below rules out.
  void ShowMessage(const char* text, SkinMessageKind) override { messages.emplace_back(text); }

private:
  // Looked up on each call, so the wrapper holds no reference to the host it forwards to.
  static SkinHost& host() { return skintest::Host(); }
};

// Returns a copy of the vertices, so a skin can still be compared after another scene has been
// loaded.
std::vector<Vector3f> SkinVertices(TsxHandle skin) {
  const refhost::PolyhedronView view = refhost::ViewPolyhedron(skin);
  return view.vertices;
}

} // namespace

// Runs the same scene once on the process-wide state and once on a state of the test's own, then a
// different scene on the latter, and checks that the first command's results are still in place.
TEST(Core, ACommandOnAStateOfItsOwnLeavesTheProcessStateAloneAndMakesTheSameSkin) {
  skintest::LoadFreshScene(skintest::StackedSquares(3));
  BuildSkin(false);
  const CommandStateView before = CommandState();
  ASSERT_EQ(before.lastErrorCode, errNone);
  // The view gives the ring starts by pointer only. Copying the values now keeps the last check
  // from comparing an array with itself.
  const std::vector<int32_t> startsBefore(before.ringStartInSkin,
                                          before.ringStartInSkin + before.sectionCount);
  // Has to be taken before the next scene is loaded, while this skin can still be read.
  const std::vector<Vector3f> processSkin = SkinVertices(before.skinObject);

  // The scene is loaded anew, so that both commands start from equal input and their skins can be
  // compared bit for bit.
  skintest::LoadFreshScene(skintest::StackedSquares(3));
  const SkinStatePtr own = MakeSkinState();
  CountingHost host;
  BuildSkin(*own, host, false);
  const CommandStateView mine = CommandState(*own);
  ASSERT_EQ(mine.lastErrorCode, errNone);
  EXPECT_EQ(mine.sectionCount, 3);
  EXPECT_TRUE(SectionTablesEmpty(*own));
  // An assertion, not an expectation: the loop indexes both skins up to the size of the first and
  // would read past a shorter second one.
  ASSERT_EQ(SkinVertices(mine.skinObject).size(), processSkin.size());
  for (size_t i = 0; i < processSkin.size(); ++i)
    EXPECT_TRUE(skintest::SameBits(SkinVertices(mine.skinObject)[i], processSkin[i])) << "vertex " << i;

  // Another scene on the state of its own: the process-wide state still holds the first command's.
  skintest::LoadFreshScene(skintest::StackedSquares(5, 6));
  // Uses a state that has already finished a command, so its counts must be replaced, from 3
  // sections to 5, and not added to.
  BuildSkin(*own, host, false);
  EXPECT_EQ(CommandState(*own).sectionCount, 5);
  EXPECT_EQ(CommandState(*own).ringVertexCount, 6);
  const CommandStateView after = CommandState();
  // The scene was chosen to differ in both counts, so a write to the wrong state would show here
  // as 5 sections instead of 3.
  EXPECT_EQ(after.sectionCount, before.sectionCount);
  EXPECT_EQ(after.ringVertexCount, before.ringVertexCount);
  EXPECT_EQ(after.skinObject, before.skinObject);
  // The length comes from the later view, so a changed section count would make the comparison
  // fail as well.
  EXPECT_EQ(std::vector<int32_t>(after.ringStartInSkin, after.ringStartInSkin + after.sectionCount),
            startsBefore);
}

// Compares two separate counts: the wrapper's own and the reference host's log. A call that went
// straight to the host would lengthen the log without raising the wrapper's count.
TEST(Core, EveryHostCallAndEveryMessageGoesThroughTheHostItIsGiven) {
  struct Case {
    const char* name;
    refhost::SceneDescription scene;
    const char* message; // nullptr for a skin made
  };
  refhost::SceneDescription nothingSelected = skintest::StackedSquares(2);
  // The squares stay in the scene; only the selection is taken away.
  nothingSelected.selection = -1;
  const Case cases[] = {
      {"a skin", skintest::StackedSquares(4, 6), nullptr},
      {"nothing selected", nothingSelected, "VLX : 01 - No object selected."},
      {"one face", skintest::OneSection(skintest::RegularRing(4), {{0, 1, 2, 3}}),
       "VLX : 02 - This is unsuitable object for skin."},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    skintest::LoadFreshScene(row.scene);
    // Cleared after loading the scene and before the command, so the log holds nothing from the
    // setup.
    refhost::ClearCallLog();
    const skintest::MessageRecorder processHandler; // the process's handler: it must see nothing
    const SkinStatePtr own = MakeSkinState();
    CountingHost host;
    // The option is on so that a capture also makes the host calls for turning the axes back.
    BuildSkin(*own, host, true);
    EXPECT_EQ(host.calls, refhost::CallLog().size()) << "a host call passed by the interface";
    // Without this, a command that called nothing would pass the check above with 0 on both sides.
    // Even the row with nothing selected has to ask for the selection.
    EXPECT_GT(host.calls, 0u);
    EXPECT_TRUE(processHandler.Shown().empty());
    if (row.message == nullptr)
      EXPECT_TRUE(host.messages.empty());
    else
      EXPECT_EQ(host.messages, std::vector<std::string>{row.message});
    // Matters most for the one-face row, which is refused after the section's blocks have been
    // allocated and so has to give them back on the failure path.
    EXPECT_EQ(refhost::Allocations().outstandingBlocks, 0u);
  }
}
