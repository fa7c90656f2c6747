#include "skin/SkinCommand.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <tuple>
#include <vector>

#include "refhost/RefHost.h"
#include "skin/SkinErrors.h"
#include "skin/SkinState.h"
#include "tests/skin/SkinStepSupport.h"

using namespace skin;
using skintest::Host;
using skintest::MessageRecorder;
using skintest::State;

namespace {

// Order and repeats are kept, so comparing the result with a list catches an extra, missing or
// swapped call.
std::vector<std::string> CallNames() {
  std::vector<std::string> names;
  for (const refhost::CallRecord& call : refhost::CallLog())
    names.emplace_back(call.function);
  return names;
}

// Expected calls for one polyhedron, from its type check to its distance measurements. The steps
// of the walk itself, first child and next sibling, are left to the caller because they depend on
// where the polyhedron sits. The two allocations are the section's record and its vertex buffer,
// in that order.
std::vector<std::string> CaptureCalls(size_t candidates, bool option) {
  std::vector<std::string> calls = {"tsxSobjGetType",
                                    "tsxPolyhGetNbrVxs",
                                    "tsxMalloc",
                                    "tsxMalloc",
                                    "tsxPolyhGetVxTxmx",
                                    "tsxGNodeGetAxesPosition",
                                    "tsxGNodeGetAxesOrientation",
                                    "tsxPolyhGetVxArray",
                                    "tsxPolyhGetFaceptrArray",
                                    "tsxPolyhGetNbrFaces",
                                    "tsxPolyhGetFaceNormal",
                                    "tsxPolyhGetFaceNormal"};
  // The option adds its eight calls after the face normals and before the distances. With two
  // candidates a section therefore costs 12 + 2 = 14 calls without it and 22 with it.
  if (option)
    calls.insert(calls.end(),
                 {"tsxUnMatrix3f", "tsxRotateVecs3f", "tsxRotateVecs3f", "tsxAngleBtwVecs3f",
                  "tsxAngleBtwVecs3f", "tsxMakePureRotMx3f", "tsxRotateVecs3f", "tsxRotateVecs3f"});
  calls.insert(calls.end(), candidates, "tsxDistanceToPoint3f");
  return calls;
}

// A polyhedron's ring radius: every vertex of a RegularRing lies at the same distance from z.
float RadiusOf(const Vector3f& v) {
  // Leaving z out means the result does not change when placement lowers a ring along z.
  return std::hypot(v.x, v.y);
}

} // namespace

TEST(SkinCommand, WalksCapturesMakesTheCylinderMapsPlacesAndAddsTheSkinInThatOrder) {
  for (bool option : {false, true}) {
    SCOPED_TRACE(option ? "option on" : "option off");
    MessageRecorder recorder;
    skintest::LoadFreshScene(skintest::StackedSquares(2)); // squares have two candidates each
    BuildSkin(option);
    ASSERT_EQ(State().LastErrorCode, errNone);

    // The group's own type is checked before its first child is asked for; each child then goes
    // through its own type check as the first entry of CaptureCalls.
    std::vector<std::string> want = {"tsxGetCurrentSelection", "tsxSobjGetType", "tsxGNodeGetFirstChild"};
    for (std::string call : CaptureCalls(2, option))
      want.push_back(call);
    want.push_back("tsxGNodeGetNext");
    for (std::string call : CaptureCalls(2, option))
      want.push_back(call);
    // The second request for a sibling finds none and ends the walk. The cylinder comes after it
    // because its size needs the final number of sections.
    want.push_back("tsxGNodeGetNext");
    want.push_back("tsxCreateCylinder");
    // One index map per section, allocated only once the cylinder exists.
    want.insert(want.end(), {"tsxMalloc", "tsxMalloc", "tsxPolyhGetVxArray"});
    want.insert(want.end(), 8, "tsxDistanceToPoint3f");
    want.push_back("tsxPolyhGetVxArray");
    for (int section = 0; section < 2; ++section)
      want.insert(want.end(), {"tsxUnMatrix3f", "tsxRotateVecs3f", "tsxGetMxTranslation3f"});
    // Adjacency, change marks and materials are settled and the axes copied before the object is
    // added, so the scene receives a finished object.
    want.insert(want.end(),
                {"tsxPolyhComputeFaceAdjacency", "tsxPolyhMarkTopologyChange", "tsxPolyhMarkGeomChange",
                 "tsxPolyhInitializeMaterials", "tsxGNodeGetAxesPosition", "tsxGNodeGetAxesOrientation",
                 "tsxMNodeSetAxesPosition", "tsxMNodeSetAxesOrientation", "tsxSceneAddObject"});
    // Two sections with three blocks each: record, vertex buffer and index map.
    want.insert(want.end(), 6, "tsxFree");
    EXPECT_EQ(CallNames(), want);

    // The cylinder is asked for with R vertices per ring and S rings.
    for (const refhost::CallRecord& call : refhost::CallLog())
      if (call.function == "tsxCreateCylinder") {
        EXPECT_EQ(call.arg1, 4);
        EXPECT_EQ(call.arg2, 2);
      }
    EXPECT_TRUE(recorder.Shown().empty());
  }
}

TEST(SkinCommand, MakesOneObjectWithTheGroupsAxesAndGivesEverythingBack) {
  refhost::SceneDescription scene = skintest::StackedSquares(3);
  scene.nodes[0].axes.position = {1, 2, 3};
  // A quarter turn about z, so axes copied from anywhere but the group, or left at their defaults,
  // would differ from these values.
  scene.nodes[0].axes.orientation[0] = {0, 1, 0};
  scene.nodes[0].axes.orientation[1] = {-1, 0, 0};
  MessageRecorder recorder;
  skintest::LoadFreshScene(scene);
  // Taken after loading and before the command, so the difference is the command's doing alone.
  // The skin is expected at the end of the list.
  const std::vector<TsxHandle> before = refhost::SceneObjects();
  BuildSkin(false);

  EXPECT_EQ(State().LastErrorCode, errNone);
  EXPECT_TRUE(recorder.Shown().empty());
  const std::vector<TsxHandle> after = refhost::SceneObjects();
  ASSERT_EQ(after.size(), before.size() + 1);
  EXPECT_EQ(after.back(), State().SkinObject);
  const refhost::PolyhedronView skinView = refhost::ViewPolyhedron(State().SkinObject);
  // Three sections of four vertices each.
  EXPECT_EQ(skinView.vertices.size(), 12u);
  EXPECT_TRUE(skintest::SameBits(skinView.axes.position, Vector3f{1, 2, 3}));
  for (int axis = 0; axis < 3; ++axis)
    EXPECT_TRUE(skintest::SameBits(skinView.axes.orientation[axis], scene.nodes[0].axes.orientation[axis]));
  EXPECT_TRUE(skinView.adjacencyComputed && skinView.topologyMarked && skinView.geometryMarked &&
              skinView.materialsInitialized);
  // The tables are emptied at the end of a command, but the two counts below stay readable until
  // the next command resets them.
  EXPECT_TRUE(skintest::TablesEmpty());
  EXPECT_EQ(State().SectionCount, 3);
  EXPECT_EQ(State().RingVertexCount, 4);
  EXPECT_EQ(refhost::Allocations().outstandingBlocks, 0u);
  EXPECT_TRUE(refhost::OrphanObjects().empty());
  EXPECT_TRUE(refhost::Faults().empty());
}

TEST(SkinCommand, SectionsAreNumberedDepthFirstAndLandInBlocksFromTheEnd) {
  // G: P1, Sub(P2, P3), P4 -- radii 1 to 4 tell the sections apart in the skin.
  refhost::SceneDescription scene;
  // Visiting the group level by level would number P4 before P2 and P3, and the radii would then
  // come out as 1, 4, 2, 3 instead of 1, 2, 3, 4.
  const int g = scene.AddGroup("G");
  scene.AddPolyhedron("P1", g, skintest::RegularRing(5, 1));
  const int sub = scene.AddGroup("Sub", g);
  scene.AddPolyhedron("P2", sub, skintest::RegularRing(5, 2));
  scene.AddPolyhedron("P3", sub, skintest::RegularRing(5, 3));
  scene.AddPolyhedron("P4", g, skintest::RegularRing(5, 4));
  scene.selection = g;
  MessageRecorder recorder;
  skintest::LoadFreshScene(scene);
  BuildSkin(false);
  ASSERT_EQ(State().LastErrorCode, errNone);
  EXPECT_EQ(State().SectionCount, 4);
  const std::vector<Vector3f> skinVertices = refhost::ViewPolyhedron(State().SkinObject).vertices;
  ASSERT_EQ(skinVertices.size(), 20u);
  for (int section = 0; section < 4; ++section)
    for (int k = 0; k < 5; ++k)
      EXPECT_NEAR(RadiusOf(skinVertices[(3 - section) * 5 + k]), section + 1, 1e-5) << section << " " << k;
}

TEST(SkinCommand, EachFailureShowsOneMessageAndAddsNothing) {
  const auto square = skintest::RegularRing(4);
  struct Row {
    std::string name;
    refhost::SceneDescription scene;
    int32_t code;
    size_t captures; // polyhedra whose vertex count was asked
  };
  std::vector<Row> rows;
  {
    refhost::SceneDescription s = skintest::StackedSquares(2);
    s.selection = -1;
    rows.push_back({"nothing selected", s, errNoObjectSelected, 0});
  }
  {
    refhost::SceneDescription s = skintest::StackedSquares(2);
    // Node 0 is the group, so node 1 is the first square, which is refused when it is selected
    // without its group.
    s.selection = 1;
    rows.push_back({"a polyhedron selected on its own", s, errUnsuitableObject, 0});
  }
  {
    refhost::SceneDescription s;
    s.selection = s.AddOther("Lamp", 205);
    rows.push_back({"another object selected", s, errUnsuitableObject, 0});
  }
  {
    refhost::SceneDescription s;
    const int g = s.AddGroup("G");
    s.AddPolyhedron("P1", g, square);
    const int sub = s.AddGroup("Sub", g);
    // The lamp sits between P1 and P2 in walk order. P1 is captured by then and P2 is not reached,
    // hence one capture, whose blocks must still be returned.
    s.AddOther("Lamp", 205, sub);
    s.AddPolyhedron("P2", g, square);
    s.selection = g;
    rows.push_back({"another object inside a sub-group", s, errUnsuitableObject, 1});
  }
  {
    refhost::SceneDescription s;
    s.selection = s.AddGroup("G");
    rows.push_back({"an empty group selected", s, errUnsuitableObject, 0});
  }
  {
    refhost::SceneDescription s;
    const int g = s.AddGroup("G");
    s.AddPolyhedron("P1", g, square);
    // An empty sub-group is refused rather than skipped, although the polyhedra on both sides of
    // it would be enough for a skin.
    s.AddGroup("Empty", g);
    s.AddPolyhedron("P2", g, square);
    s.selection = g;
    rows.push_back({"an empty sub-group", s, errUnsuitableObject, 1});
  }
  {
    refhost::SceneDescription s = skintest::StackedSquares(3);
    // Node 2 is the second section, now with five vertices against four. Its faces are gone as
    // well, yet the mismatch is the expected code, so the count has to be judged before the faces.
    // The third section is not reached.
    s.nodes[2].vertices.push_back({0, 0, 0});
    s.nodes[2].faces.clear();
    rows.push_back({"second section with another vertex count", s, errVertexCountMismatch, 2});
  }
  {
    refhost::SceneDescription s = skintest::StackedSquares(1);
    // Capturing reads two face normals, so one remaining face is not enough. The vertex count is
    // asked before that, which makes one capture.
    s.nodes[1].faces.pop_back();
    rows.push_back({"a section with one face", s, errUnsuitableObject, 1});
  }

  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Made anew for each row, so messages from earlier rows do not count towards the single one
    // expected.
    MessageRecorder recorder;
    skintest::LoadFreshScene(row.scene);
    const size_t objectsBefore = refhost::SceneObjects().size();
    BuildSkin(false);
    EXPECT_EQ(State().LastErrorCode, row.code);
    // An assertion, because the next lines read element 0.
    ASSERT_EQ(recorder.Shown().size(), 1u);
    EXPECT_EQ(recorder.Shown()[0].text, SkinMessageFor(row.code).text);
    EXPECT_EQ(recorder.Shown()[0].kind, SkinMessageKind::Error);
    EXPECT_EQ(skintest::CallsOf("tsxPolyhGetNbrVxs"), row.captures);
    EXPECT_EQ(skintest::CallsOf("tsxCreateCylinder"), 0u);
    EXPECT_EQ(refhost::SceneObjects().size(), objectsBefore);
    EXPECT_EQ(refhost::Allocations().outstandingBlocks, 0u);
    EXPECT_TRUE(skintest::TablesEmpty());
    EXPECT_TRUE(refhost::Faults().empty());
  }
}

TEST(SkinCommand, NothingSelectedAsksTheHostForNothingMore) {
  MessageRecorder recorder;
  skintest::LoadFreshScene({});
  BuildSkin(false);
  // The whole log is compared, so this also rules out allocations and frees on this path.
  EXPECT_EQ(CallNames(), std::vector<std::string>{"tsxGetCurrentSelection"});
  EXPECT_EQ(State().LastErrorCode, errNoObjectSelected);
}

TEST(SkinCommand, CylinderRefusedByTheHostReleasesTheSections) {
  MessageRecorder recorder;
  skintest::LoadFreshScene(skintest::StackedSquares(3));
  refhost::FailCylinder(true);
  BuildSkin(false);
  EXPECT_EQ(State().LastErrorCode, errCylinderFailed);
  ASSERT_EQ(recorder.Shown().size(), 1u);
  EXPECT_EQ(recorder.Shown()[0].text, "VLX : 05 - Can not make cylinder primitive.");
  // The message goes up before the cleanup: three sections still hold a record and a vertex buffer
  // each, which is 6 blocks. Index maps are not among them because they are allocated after the
  // cylinder.
  EXPECT_EQ(recorder.Shown()[0].outstandingBlocks, 6u);
  EXPECT_EQ(refhost::Allocations().outstandingBlocks, 0u);
}

TEST(SkinCommand, SingleSectionAsksForACylinderOfOneRing) {
  MessageRecorder recorder;
  skintest::LoadFreshScene(skintest::StackedSquares(1));
  BuildSkin(false);
  ASSERT_EQ(State().LastErrorCode, errNone);
  for (const refhost::CallRecord& call : refhost::CallLog())
    if (call.function == "tsxCreateCylinder") {
      EXPECT_EQ(call.arg2, 1);
    }
  EXPECT_EQ(refhost::ViewPolyhedron(State().SkinObject).vertices.size(), 4u);
}

TEST(SkinCommand, TwoCommandsMakeTwoObjectsAndTheSecondLeavesTheFirstAlone) {
  MessageRecorder recorder;
  skintest::LoadFreshScene(skintest::StackedSquares(2));
  BuildSkin(false);
  // The handle and the vertices are copied now because the second command overwrites
  // State().SkinObject. The scene is not reloaded, so the same group is still selected.
  const TsxHandle first = State().SkinObject;
  const std::vector<Vector3f> firstVertices = refhost::ViewPolyhedron(first).vertices;
  BuildSkin(true);
  ASSERT_EQ(State().LastErrorCode, errNone);
  EXPECT_NE(State().SkinObject, first);
  const std::vector<TsxHandle> objects = refhost::SceneObjects();
  // Exactly one entry each: the first object is neither removed nor added again.
  EXPECT_EQ(std::count(objects.begin(), objects.end(), first), 1);
  EXPECT_EQ(std::count(objects.begin(), objects.end(), State().SkinObject), 1);
  const std::vector<Vector3f> again = refhost::ViewPolyhedron(first).vertices;
  ASSERT_EQ(again.size(), firstVertices.size());
  for (size_t k = 0; k < again.size(); ++k)
    EXPECT_TRUE(skintest::SameBits(again[k], firstVertices[k]));
  EXPECT_EQ(refhost::Allocations().outstandingBlocks, 0u);
}

TEST(SkinCommand, SkinVerticesAreTheRingsMovedByTheirTransformsAndLowered) {
  // The cylinder is one unit high and placement lowers every ring by half of that, so a flat section
  // at z = 0 under no transform lies at z = -0.5 in the skin. The values are exact in single precision.
  Transform3f scaleAndMove = skintest::Translation(5, 6, 7);
  // A different factor on each axis makes swapped axes show up. With values on the diagonal only,
  // the expected result can be computed one coordinate at a time.
  scaleAndMove.m[0][0] = 2;
  scaleAndMove.m[1][1] = 3;
  scaleAndMove.m[2][2] = 4;
  struct Row {
    const char* name;
    std::vector<Vector3f> ring;
    Transform3f transform;
    Vector3f scale, move;
  };
  const Row rows[] = {
      {"flat ring, no transform",
       {{1, 2, 0}, {-3, 1, 0}, {0.5f, -1, 0}, {2, -2.5f, 0}},
       refhost::IdentityTransform(),
       {1, 1, 1},
       {0, 0, 0}},
      {"scale (2, 3, 4), then a move",
       {{1, 2, 0.5f}, {-3, 1, 0.25f}, {0.5f, -1, -0.75f}, {2, -2.5f, 1}},
       scaleAndMove,
       {2, 3, 4},
       {5, 6, 7}},
  };
  auto lexicographic = [](const Vector3f& a, const Vector3f& b) {
    return std::tie(a.x, a.y, a.z) < std::tie(b.x, b.y, b.z);
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    MessageRecorder recorder;
    skintest::LoadFreshScene(skintest::OneSection(row.ring, {}, row.transform));
    BuildSkin(false);
    ASSERT_EQ(State().LastErrorCode, errNone);
    std::vector<Vector3f> got = refhost::ViewPolyhedron(State().SkinObject).vertices;
    std::vector<Vector3f> want;
    for (const Vector3f& v : row.ring)
      want.push_back({v.x * row.scale.x + row.move.x, v.y * row.scale.y + row.move.y,
                      v.z * row.scale.z + row.move.z - 0.5f});
    // Which skin vertex receives which ring vertex is ring mapping's business; here only the places.
    std::sort(got.begin(), got.end(), lexicographic);
    std::sort(want.begin(), want.end(), lexicographic);
    ASSERT_EQ(got.size(), want.size());
    for (size_t k = 0; k < got.size(); ++k) {
      SCOPED_TRACE(k);
      EXPECT_EQ(got[k].x, want[k].x);
      EXPECT_EQ(got[k].y, want[k].y);
      EXPECT_EQ(got[k].z, want[k].z);
    }
  }
}

TEST(SkinCommand, EachCommandStartsFromZeroCountsAndStartPositions) {
  MessageRecorder recorder;
  // A hexagon turned a little against the cylinder's rings, so that its start positions are not 0.
  refhost::SceneDescription scene;
  scene.selection = scene.AddGroup("G");
  for (int i = 0; i < 3; ++i)
    scene.AddPolyhedron("S" + std::to_string(i), scene.selection, skintest::RegularRing(6, 1, 0, 2.0 + i));
  skintest::LoadFreshScene(scene);
  BuildSkin(false);
  ASSERT_EQ(State().LastErrorCode, errNone);
  ASSERT_EQ(State().SectionCount, 3);
  ASSERT_EQ(State().RingVertexCount, 6);
  // Without a start position other than 0 here, the check for zeros at the end would pass even if
  // nothing were reset.
  ASSERT_TRUE(std::any_of(std::begin(State().RingStartInSkin), std::end(State().RingStartInSkin),
                          [](int32_t start) { return start != 0; }));

  // Clears the selection without reloading, so the first command's values are still in State().
  // The next command stops before any section is captured, which leaves the reset at its start as
  // the source of the zeros.
  refhost::Select(0);
  BuildSkin(false);
  EXPECT_EQ(State().LastErrorCode, errNoObjectSelected);
  EXPECT_EQ(State().SectionCount, 0);
  EXPECT_EQ(State().RingVertexCount, 0);
  EXPECT_TRUE(std::all_of(std::begin(State().RingStartInSkin), std::end(State().RingStartInSkin),
                          [](int32_t start) { return start == 0; }));
}

TEST(SkinCommand, AsksForBlocksOfFixedSizeAndGivesThemBackInThreePasses) {
  MessageRecorder recorder;
  skintest::LoadFreshScene(skintest::StackedSquares(2));
  BuildSkin(false);
  ASSERT_EQ(State().LastErrorCode, errNone);
  std::vector<int32_t> asked, givenBack;
  for (const refhost::CallRecord& call : refhost::CallLog()) {
    if (call.function == "tsxMalloc")
      asked.push_back(call.arg1);
    if (call.function == "tsxFree")
      givenBack.push_back(call.arg1);
  }
  // Taken from sizeof, so the expectation follows the record when its fields change; the buffer
  // and map sizes are fixed numbers.
  const int32_t record = int32_t(sizeof(SectionRecord));
  // Per section its record and a vertex buffer of 1001 vertices, however small the ring; then one index
  // map of 1001 entries per section.
  EXPECT_EQ(asked, (std::vector<int32_t>{record, 12012, record, 12012, 4004, 4004}));
  // Every vertex buffer first, then every record, then every index map.
  EXPECT_EQ(givenBack, (std::vector<int32_t>{12012, 12012, record, record, 4004, 4004}));
  EXPECT_TRUE(refhost::Faults().empty());
}
