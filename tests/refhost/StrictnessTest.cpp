/*
 * Makes wrong calls on purpose and checks that the host survives them, records exactly one fault
 * with an exact text, and answers zero or null where a result is checked. Tables pair each
 * function's name with a lambda that calls it, so one loop can try the same bad handle on many
 * functions. A scene is loaded before each wrong call, because loading empties the fault list and
 * the check demands a single entry. Bad scene descriptions are treated differently: LoadScene
 * throws for them.
 */
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "refhost/RefHost.h"

namespace {

// A scene with a group (handle 1) holding a polyhedron (handle 2), and another object (handle 3).
void LoadSmallScene() {
  // The three nodes take handles 1 to 3, which makes 4 the first unknown handle.
  refhost::SceneDescription scene;
  const int group = scene.AddGroup("G");
  scene.AddPolyhedron("P", group, {{1, 0, 0}, {0, 1, 0}, {-1, 0, 0}});
  scene.AddOther("Lamp", 205);
  refhost::LoadScene(scene);
}

// The function name is also the start of the expected fault text, so it must match the host's own
// spelling. The lambda checks the return value, where there is one, against the answer for a bad
// handle.
struct HandleCall {
  const char* function;
  std::function<void(TsxHandle)> call;
};

std::vector<HandleCall> NodeCalls() {
  // The lambdas run after this function has returned and capture nothing, so the buffers they use
  // have to be static.
  static Vector3f position;
  static Vector3f orientation[3];
  return {
      {"tsxSobjGetType", [](TsxHandle h) { EXPECT_EQ(tsxSobjGetType(h), 0); }},
      {"tsxGNodeGetFirstChild", [](TsxHandle h) { EXPECT_EQ(tsxGNodeGetFirstChild(h), 0u); }},
      {"tsxGNodeGetNext", [](TsxHandle h) { EXPECT_EQ(tsxGNodeGetNext(h), 0u); }},
      {"tsxGNodeGetAxesPosition", [](TsxHandle h) { tsxGNodeGetAxesPosition(h, &position); }},
      {"tsxGNodeGetAxesOrientation", [](TsxHandle h) { tsxGNodeGetAxesOrientation(h, orientation); }},
      {"tsxMNodeSetAxesPosition", [](TsxHandle h) { tsxMNodeSetAxesPosition(h, &position); }},
      {"tsxMNodeSetAxesOrientation", [](TsxHandle h) { tsxMNodeSetAxesOrientation(h, orientation); }},
      {"tsxSceneAddObject", [](TsxHandle h) { tsxSceneAddObject(h, 0); }},
  };
}

// These functions accept polyhedra only. The face normal entry passes a null face as well, yet the
// expected fault is about the handle, so the host has to judge the handle first.
std::vector<HandleCall> PolyhedronCalls() {
  static Transform3f workArea;
  static Vector3f normal;
  return {
      {"tsxPolyhGetNbrVxs", [](TsxHandle h) { EXPECT_EQ(tsxPolyhGetNbrVxs(h), 0); }},
      {"tsxPolyhGetNbrFaces", [](TsxHandle h) { EXPECT_EQ(tsxPolyhGetNbrFaces(h), 0); }},
      {"tsxPolyhGetVxArray", [](TsxHandle h) { EXPECT_EQ(tsxPolyhGetVxArray(h), nullptr); }},
      {"tsxPolyhGetVxTxmx", [](TsxHandle h) { EXPECT_EQ(tsxPolyhGetVxTxmx(h, &workArea), nullptr); }},
      {"tsxPolyhGetFaceptrArray", [](TsxHandle h) { EXPECT_EQ(tsxPolyhGetFaceptrArray(h), nullptr); }},
      {"tsxPolyhGetFaceNormal", [](TsxHandle h) { tsxPolyhGetFaceNormal(h, nullptr, &normal); }},
      {"tsxPolyhComputeFaceAdjacency", [](TsxHandle h) { tsxPolyhComputeFaceAdjacency(h); }},
      {"tsxPolyhMarkTopologyChange", [](TsxHandle h) { tsxPolyhMarkTopologyChange(h); }},
      {"tsxPolyhMarkGeomChange", [](TsxHandle h) { tsxPolyhMarkGeomChange(h); }},
      {"tsxPolyhInitializeMaterials", [](TsxHandle h) { tsxPolyhInitializeMaterials(h); }},
  };
}

void ExpectOneFault(const std::string& expected) {
  // The count is asserted first, so that entry 0 is not read from an empty list. A second fault
  // caused by the same mistake fails here too.
  ASSERT_EQ(refhost::Faults().size(), 1u);
  EXPECT_EQ(refhost::Faults()[0], expected);
}

TEST(Strictness, NullAndUnknownHandlesAreNamedFaults) {
  std::vector<HandleCall> calls = NodeCalls();
  // Both tables are joined, since a null or unknown handle must be refused by node and polyhedron
  // functions alike.
  for (HandleCall& call : PolyhedronCalls()) {
    calls.push_back(call);
  }
  for (const HandleCall& call : calls) {
    SCOPED_TRACE(call.function);
    LoadSmallScene();
    call.call(0);
    ExpectOneFault(std::string(call.function) + ": null handle");
    LoadSmallScene();
    call.call(4);
    ExpectOneFault(std::string(call.function) + ": unknown handle 4");
  }
}

TEST(Strictness, PolyhedronCallsOnOtherObjectsAreFaults) {
  for (const HandleCall& call : PolyhedronCalls()) {
    SCOPED_TRACE(call.function);
    LoadSmallScene();
    call.call(1);
    // The message gives the handle, the name and the type actually found: 202 for the group, 205
    // for the lamp.
    ExpectOneFault(std::string(call.function) + ": handle 1 (\"G\") is no polyhedron (type 202)");
    LoadSmallScene();
    call.call(3);
    ExpectOneFault(std::string(call.function) + ": handle 3 (\"Lamp\") is no polyhedron (type 205)");
  }
}

TEST(Strictness, ValidCallsRecordNoFault) {
  for (const HandleCall& call : NodeCalls()) {
    // For handle 3 the type would be 205 and not the 0 the lambda expects, and adding it would be
    // a fault because it is already in the scene.
    if (std::string(call.function) == "tsxSceneAddObject" || std::string(call.function) == "tsxSobjGetType") {
      continue; // they answer differently for a real node; covered elsewhere
    }
    SCOPED_TRACE(call.function);
    LoadSmallScene();
    // Handle 3 is the last top level node and has no children, so its first child and next node
    // really are 0, as the lambdas expect. Handle 1 would fail those checks.
    call.call(3);
    EXPECT_TRUE(refhost::Faults().empty());
  }
}

TEST(Strictness, FaceNormalOfAForeignFaceIsAFault) {
  refhost::SceneDescription scene;
  scene.AddPolyhedron("A", -1, {{1, 0, 0}, {0, 1, 0}, {-1, 0, 0}});
  scene.AddPolyhedron("B", -1, {{1, 0, 0}, {0, 1, 0}, {-1, 0, 0}});
  refhost::LoadScene(scene);
  FaceRecord** facesOfB = tsxPolyhGetFaceptrArray(2);
  // The sevens mark the output. If they are still there afterwards, the refused call has written
  // nothing.
  Vector3f normal{7, 7, 7};
  tsxPolyhGetFaceNormal(1, facesOfB[0], &normal);
  ExpectOneFault("tsxPolyhGetFaceNormal: the face pointer is no face of polyhedron 1");
  EXPECT_EQ(normal.x, 7.0f);

  // A pointer into the middle of a face record is no face either.
  refhost::LoadScene(scene);
  FaceRecord** facesOfA = tsxPolyhGetFaceptrArray(1);
  // This address still lies near the start of A's first record, so checking that a pointer falls
  // within the host's memory would not be enough. It has to match the start of a record.
  auto* inside = reinterpret_cast<FaceRecord*>(reinterpret_cast<char*>(facesOfA[0]) + 4);
  tsxPolyhGetFaceNormal(1, inside, &normal);
  ExpectOneFault("tsxPolyhGetFaceNormal: the face pointer is no face of polyhedron 1");

  // The normal is read from the record: one whose count or vertex list was overwritten is not trusted.
  for (int field = 0; field < 2; ++field) {
    refhost::LoadScene(scene);
    // Loading again for each pass restores the record, so only one field is wrong at a time. In
    // the message the face is counted from 0, while the polyhedron is given by its handle.
    FaceRecord* face = tsxPolyhGetFaceptrArray(1)[1];
    if (field == 0)
      face->hostHeader = 1000000;
    else
      face->vertices = nullptr;
    normal = Vector3f{7, 7, 7};
    tsxPolyhGetFaceNormal(1, face, &normal);
    ExpectOneFault("tsxPolyhGetFaceNormal: the caller has changed the record of face 1 of polyhedron 1");
    EXPECT_EQ(normal.x, 7.0f);
  }
}

TEST(Strictness, NullPointerArgumentsAreFaults) {
  LoadSmallScene();
  tsxGNodeGetAxesPosition(1, nullptr);
  ExpectOneFault("tsxGNodeGetAxesPosition: null pointer for position");
  LoadSmallScene();
  // The work area is required even though the host may answer with a matrix of its own.
  tsxPolyhGetVxTxmx(2, nullptr);
  ExpectOneFault("tsxPolyhGetVxTxmx: null pointer for workArea");
  LoadSmallScene();
  const Vector3f a{1, 0, 0};
  EXPECT_EQ(tsxDistanceToPoint3f(&a, nullptr), 0.0f);
  ExpectOneFault("tsxDistanceToPoint3f: null pointer for b");
  LoadSmallScene();
  Vector3f v{};
  // The last pointer is null as well, but the one fault expected is about the count, so that is
  // checked first.
  tsxRotateVecs3f(-1, &v, &v, nullptr);
  ExpectOneFault("tsxRotateVecs3f: negative count -1");
}

TEST(Strictness, AddingAnObjectTwiceOrWithFlagsIsAFault) {
  LoadSmallScene();
  tsxSceneAddObject(3, 0);
  ExpectOneFault("tsxSceneAddObject: handle 3 is already in the scene");
  LoadSmallScene();
  const TsxHandle cylinder = tsxCreateCylinder(3, 1, 1, 1, 1);
  // The wrong flags are reported, but the object is added all the same, as the last check shows.
  tsxSceneAddObject(cylinder, 1);
  ExpectOneFault("tsxSceneAddObject: flags 1, expected 0");
  EXPECT_EQ(refhost::SceneObjects().back(), cylinder);
}

TEST(Strictness, SelectingAnUnknownHandleIsAFault) {
  LoadSmallScene();
  refhost::Select(9);
  ExpectOneFault("Select: unknown handle 9");
  // Unlike 9, handle 0 is a valid argument that clears the selection. The fault count was checked
  // before this call.
  refhost::Select(0);
  EXPECT_EQ(tsxGetCurrentSelection(), 0u);
}

TEST(Strictness, LoadSceneRefusesNodesBeforeTheirParents) {
  refhost::SceneDescription scene;
  // The first node has index 0, so it names itself as its parent. A parent must have a lower index
  // than its child.
  scene.AddGroup("A", 0);
  EXPECT_THROW(refhost::LoadScene(scene), std::invalid_argument);
  refhost::SceneDescription badSelection;
  badSelection.AddGroup("A");
  // With a single node the only index that exists is 0, so 1 points past the end.
  badSelection.selection = 1;
  EXPECT_THROW(refhost::LoadScene(badSelection), std::invalid_argument);
}

} // namespace
