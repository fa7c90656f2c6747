/*
 * Checks one small scene from two sides: the tsx calls that read and change nodes, and the refhost
 * functions that inspect, edit and reset the same state, so a change made through one must show
 * through the other. Handles count from 1 in the order the nodes were added, 0 stands for no node,
 * and the tests write these numbers literally. The fixture loads the scene before each body and
 * afterwards requires an empty fault list, so even calls with bad handles must record no fault.
 * The deep-scene test stands outside the fixture and loads its own scene.
 */
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "refhost/RefHost.h"

namespace {

// The directions are stored in the order x, y, z, so the y direction is read back as
// orientation[1].
refhost::Axes MakeAxes(Vector3f position, Vector3f x, Vector3f y, Vector3f z) {
  refhost::Axes axes;
  axes.position = position;
  axes.orientation[0] = x;
  axes.orientation[1] = y;
  axes.orientation[2] = z;
  return axes;
}

// Vase (1) holds S0 (2) and Inner (3), which holds S1 (4); Lamp (5) is at the top.
refhost::SceneDescription VaseScene() {
  refhost::SceneDescription scene;
  // AddGroup returns an index counted from 0, and -1 as parent means the top level. The handle
  // after loading is one more: vase is 0 here and 1 in the tests. The x and y directions are a
  // quarter turn about z, so they cannot be mistaken for unrotated axes.
  const int vase = scene.AddGroup("Vase", -1, MakeAxes({1, 2, 3}, {0, 1, 0}, {-1, 0, 0}, {0, 0, 1}));
  // No faces are given, so loading fills in the default pair. The fourth column of the transform
  // is 1, 2, 3, different in each row, so a mixed-up row would show.
  scene.AddPolyhedron("S0", vase, {{1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, -1, 0}},
                      Transform3f{{{2, 0, 0, 1}, {0, 2, 0, 2}, {0, 0, 2, 3}}});
  const int inner = scene.AddGroup("Inner", vase);
  scene.AddPolyhedron("S1", inner, {{1, 0, 1}, {0, 1, 1}, {-1, 0, 1}});
  scene.AddOther("Lamp", 205);
  scene.selection = vase;
  return scene;
}

class SceneGraph : public ::testing::Test {
protected:
  // Each test loads the scene anew, so handles 1 to 5 hold at its start whatever an earlier test
  // renamed, removed or created.
  void SetUp() override { refhost::LoadScene(VaseScene()); }
  void TearDown() override { EXPECT_TRUE(refhost::Faults().empty()); }
};

TEST_F(SceneGraph, HandlesFollowNodeOrder) {
  const char* names[] = {"Vase", "S0", "Inner", "S1", "Lamp"};
  for (TsxHandle handle = 1; handle <= 5; ++handle) {
    EXPECT_EQ(refhost::NameOf(handle), names[handle - 1]);
    EXPECT_EQ(refhost::HandleOf(names[handle - 1]), handle);
  }
  EXPECT_EQ(refhost::HandleOf("Nothing"), 0u);
  EXPECT_EQ(refhost::HandleOf(""), 0u);
  // 0 and 6 lie just outside the handles 1 to 5.
  EXPECT_EQ(refhost::NameOf(0), "");
  EXPECT_EQ(refhost::NameOf(6), "");
}

TEST_F(SceneGraph, TypesChildrenAndSiblings) {
  EXPECT_EQ(tsxSobjGetType(1), ObjTypeGroup);
  EXPECT_EQ(tsxSobjGetType(2), ObjTypePolyhedron);
  EXPECT_EQ(tsxSobjGetType(5), 205);
  EXPECT_EQ(tsxGNodeGetFirstChild(1), 2u);
  EXPECT_EQ(tsxGNodeGetNext(2), 3u);
  // Inner is the last child of Vase: the chain ends in 0 and does not climb to Lamp, the node
  // after its parent.
  EXPECT_EQ(tsxGNodeGetNext(3), 0u);
  EXPECT_EQ(tsxGNodeGetFirstChild(3), 4u);
  EXPECT_EQ(tsxGNodeGetNext(4), 0u);
  EXPECT_EQ(tsxGNodeGetFirstChild(4), 0u);
  // Top-level nodes are chained like children, so Vase leads straight to Lamp although handles 2
  // to 4 lie between them.
  EXPECT_EQ(tsxGNodeGetNext(1), 5u);
  EXPECT_EQ(refhost::SceneObjects(), (std::vector<TsxHandle>{1, 5}));
}

TEST_F(SceneGraph, SelectionFromTheSceneAndFromSelect) {
  EXPECT_EQ(tsxGetCurrentSelection(), 1u);
  refhost::Select(4);
  EXPECT_EQ(tsxGetCurrentSelection(), 4u);
  refhost::Select(0);
  EXPECT_EQ(tsxGetCurrentSelection(), 0u);
}

TEST_F(SceneGraph, AxesAreReadAndSet) {
  Vector3f position{};
  Vector3f orientation[3]{};
  tsxGNodeGetAxesPosition(1, &position);
  tsxGNodeGetAxesOrientation(1, orientation);
  EXPECT_EQ(position.z, 3.0f);
  EXPECT_EQ(orientation[0].y, 1.0f);
  EXPECT_EQ(orientation[1].x, -1.0f);
  EXPECT_EQ(orientation[2].z, 1.0f);

  // S0 was described without axes, so finding Vase's values there afterwards shows that both
  // setters wrote them.
  tsxMNodeSetAxesPosition(2, &position);
  tsxMNodeSetAxesOrientation(2, orientation);
  const refhost::PolyhedronView view = refhost::ViewPolyhedron(2);
  EXPECT_EQ(std::memcmp(&view.axes.position, &position, sizeof position), 0);
  EXPECT_EQ(std::memcmp(view.axes.orientation, orientation, sizeof orientation), 0);
}

TEST_F(SceneGraph, PolyhedronDataBelongsToTheHost) {
  EXPECT_EQ(tsxPolyhGetNbrVxs(2), 4);
  EXPECT_EQ(tsxPolyhGetNbrFaces(2), 2);

  Transform3f workArea{};
  const Transform3f* transform = tsxPolyhGetVxTxmx(2, &workArea);
  ASSERT_NE(transform, nullptr);
  // The result points at the host's own matrix and not at the work area passed in; a second call
  // must give the same pointer.
  EXPECT_NE(transform, &workArea);
  EXPECT_EQ(transform, tsxPolyhGetVxTxmx(2, &workArea));
  EXPECT_EQ(transform->m[2][3], 3.0f);

  // Writing through this pointer changes the polyhedron itself, as the view fetched afterwards
  // shows.
  Vector3f* vertices = tsxPolyhGetVxArray(2);
  vertices[1].z = 9;
  EXPECT_EQ(refhost::ViewPolyhedron(2).vertices[1].z, 9.0f);

  // Default faces: the ring and its reverse, one entry per vertex.
  FaceRecord** faces = tsxPolyhGetFaceptrArray(2);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(faces[0]->vertices[i].vertexIndex, i);
    // With four vertices the second face runs 3 - i, that is 3, 2, 1, 0.
    EXPECT_EQ(faces[1]->vertices[i].vertexIndex, 3 - i);
  }
  EXPECT_EQ(refhost::ViewPolyhedron(2).faces,
            (std::vector<std::vector<int32_t>>{{0, 1, 2, 3}, {3, 2, 1, 0}}));
}

TEST_F(SceneGraph, FinishingCallsAreRecorded) {
  refhost::PolyhedronView view = refhost::ViewPolyhedron(4);
  // The flags are joined with "or" here, so one set too early fails the check; after the four
  // calls they are joined with "and", so one left unset fails it.
  EXPECT_FALSE(view.adjacencyComputed || view.topologyMarked || view.geometryMarked ||
               view.materialsInitialized);
  tsxPolyhComputeFaceAdjacency(4);
  tsxPolyhMarkTopologyChange(4);
  tsxPolyhMarkGeomChange(4);
  tsxPolyhInitializeMaterials(4);
  // The view is held by value and does not follow later calls, so it has to be fetched again.
  view = refhost::ViewPolyhedron(4);
  EXPECT_TRUE(view.adjacencyComputed && view.topologyMarked && view.geometryMarked &&
              view.materialsInitialized);
}

TEST_F(SceneGraph, MadeObjectsCanBeDiscardedLeavingTheLoadedScene) {
  const TsxHandle added = tsxCreateCylinder(4, 2, 1, 1, 1);
  // Made but not added to the scene, so it is listed among the orphans; discarding must cover this
  // kind as well as the added one.
  const TsxHandle orphan = tsxCreateCylinder(3, 1, 1, 1, 1);
  tsxSceneAddObject(added, 0);
  refhost::Select(added);
  ASSERT_EQ(refhost::SceneObjects(), (std::vector<TsxHandle>{1, 5, added}));
  ASSERT_EQ(refhost::OrphanObjects(), std::vector<TsxHandle>{orphan});

  refhost::DiscardMadeObjects();
  EXPECT_EQ(refhost::SceneObjects(), (std::vector<TsxHandle>{1, 5}));
  EXPECT_TRUE(refhost::OrphanObjects().empty());
  EXPECT_EQ(tsxGetCurrentSelection(), 0u); // the selected object went with the rest
  // Lamp linked to the added object; the link must be cleared, or a walk along the top level would
  // reach a discarded node.
  EXPECT_EQ(tsxGNodeGetNext(5), 0u);
  EXPECT_EQ(refhost::NameOf(2), "S0");

  // The next object made takes the first free handle and joins the scene after the loaded nodes.
  const TsxHandle again = tsxCreateCylinder(4, 2, 1, 1, 1);
  EXPECT_EQ(again, added);
  tsxSceneAddObject(again, 0);
  EXPECT_EQ(refhost::SceneObjects(), (std::vector<TsxHandle>{1, 5, again}));
  refhost::DiscardMadeObjects();
  refhost::DiscardMadeObjects(); // nothing left to discard
  EXPECT_EQ(refhost::SceneObjects(), (std::vector<TsxHandle>{1, 5}));
}

TEST_F(SceneGraph, RenameKeepsEachNameOnce) {
  EXPECT_TRUE(refhost::RenameNode(5, "Skin 1"));
  EXPECT_EQ(refhost::NameOf(5), "Skin 1");
  // The old name is given up at once and no longer finds the node.
  EXPECT_EQ(refhost::HandleOf("Lamp"), 0u);
  EXPECT_FALSE(refhost::RenameNode(2, "Skin 1")); // another node's name
  EXPECT_EQ(refhost::NameOf(2), "S0");
  EXPECT_TRUE(refhost::RenameNode(5, "Skin 1")); // its own name again
  EXPECT_TRUE(refhost::RenameNode(5, ""));       // unnamed
  EXPECT_EQ(refhost::NameOf(5), "");
  EXPECT_FALSE(refhost::RenameNode(0, "X"));
  EXPECT_FALSE(refhost::RenameNode(6, "X"));
}

TEST_F(SceneGraph, RemoveTakesANodeOutOfItsListWithWhatIsUnderIt) {
  // A child in the middle of its group's list, then the group holding the selection, then the last top
  // level node.
  EXPECT_TRUE(refhost::RemoveNode(3));
  EXPECT_EQ(tsxGNodeGetNext(2), 0u);
  // Five nodes less Inner and the S1 under it leave three.
  EXPECT_EQ(refhost::CurrentScene().nodes.size(), 3u); // Vase, S0, Lamp
  EXPECT_EQ(tsxGetCurrentSelection(), 1u);
  EXPECT_FALSE(refhost::RemoveNode(3)); // no longer in the tree
  EXPECT_FALSE(refhost::RemoveNode(4)); // under a removed node
  EXPECT_TRUE(refhost::RemoveNode(1));
  EXPECT_EQ(tsxGetCurrentSelection(), 0u);
  // Removal does not renumber: Lamp keeps handle 5 after the four nodes before it have gone.
  EXPECT_EQ(refhost::SceneObjects(), std::vector<TsxHandle>{5});
  EXPECT_TRUE(refhost::RemoveNode(5));
  EXPECT_TRUE(refhost::SceneObjects().empty());
  // An object added afterwards is the only one at the top.
  const TsxHandle added = tsxCreateCylinder(4, 2, 1, 1, 1);
  // The top-level list is empty at this point, so the object must become its first entry and not
  // be linked behind a removed node.
  tsxSceneAddObject(added, 0);
  EXPECT_EQ(refhost::SceneObjects(), std::vector<TsxHandle>{added});
  EXPECT_FALSE(refhost::RemoveNode(0));
  EXPECT_FALSE(refhost::RemoveNode(99));
}

TEST_F(SceneGraph, RemovingASelectedChildSelectsNothing) {
  // The selection is S1, which lies under the removed Inner and is not the removed node itself; it
  // must be cleared all the same.
  refhost::Select(4);
  EXPECT_TRUE(refhost::RemoveNode(3));
  EXPECT_EQ(tsxGetCurrentSelection(), 0u);
}

TEST_F(SceneGraph, ViewOfANonPolyhedronIsEmpty) {
  // Handle 1 is a group and 99 names no node; both give an empty view.
  const refhost::PolyhedronView view = refhost::ViewPolyhedron(1);
  EXPECT_TRUE(view.vertices.empty());
  EXPECT_TRUE(view.faces.empty());
  EXPECT_TRUE(refhost::ViewPolyhedron(99).vertices.empty());
}

TEST_F(SceneGraph, MainViewIsWhatWasSet) {
  EXPECT_EQ(tsxGetMainViewHwnd(), nullptr);
  int window = 0;
  refhost::SetMainView(&window);
  EXPECT_EQ(tsxGetMainViewHwnd(), &window);
  // Clears the pointer while the local it points to still exists.
  refhost::Reset();
  EXPECT_EQ(tsxGetMainViewHwnd(), nullptr);
}

// At this depth a load, walk or release that recursed once per level could run out of stack.
TEST(DeepScene, MillionNestedGroupsBuildWalkAndGoAway) {
  constexpr int depth = 1'000'000;
  {
    // The inner block destroys the description before the walk, so its release at full depth is
    // exercised too and the host must not depend on it.
    refhost::SceneDescription scene;
    scene.nodes.reserve(depth + 1);
    int parent = -1;
    for (int i = 0; i < depth; ++i) {
      // Each new group's index becomes the parent of the next, which makes a single chain.
      parent = scene.AddGroup({}, parent);
    }
    scene.AddPolyhedron("Deepest", parent, {{1, 0, 0}, {0, 1, 0}, {-1, 0, 0}});
    refhost::LoadScene(scene);
  }
  // The walk makes two tsx calls per level, about two million in all, so logging is off until it
  // ends.
  refhost::SetCallLogging(false);
  int levels = 0;
  TsxHandle node = 1;
  while (tsxSobjGetType(node) == ObjTypeGroup) {
    node = tsxGNodeGetFirstChild(node);
    ++levels;
  }
  refhost::SetCallLogging(true);
  EXPECT_EQ(levels, depth);
  EXPECT_EQ(refhost::NameOf(node), "Deepest");
  EXPECT_EQ(refhost::SceneObjects(), std::vector<TsxHandle>{1});
  refhost::Reset();
  EXPECT_EQ(tsxSobjGetType(1), 0);
}

} // namespace
