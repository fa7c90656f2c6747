// Bad host data: scenes no user means to skin, each refused with one message or ended as the skin
// builder defines, never with a leak, a host fault or (under the sanitizers) a bad memory access.
#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "skin/SkinCommand.h"
#include "tests/support/SkinRunCheck.h"
#include "tests/support/SkinTestSupport.h"

using skinfuzz::ConversionFailed;
using skinfuzz::FuzzCase;
using skinfuzz::Made;
using skinfuzz::Outcome;
using skinfuzz::Refused;
using skinfuzz::RunReport;
using namespace skin;

namespace {

constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
constexpr float Inf = std::numeric_limits<float>::infinity();
constexpr float Denormal = std::numeric_limits<float>::denorm_min();
// This and the next constant are neighbouring floats, 1/64 apart at this size. The largest int,
// 2147483647, lies between their keys, so the two test the limit as closely as floats allow.
constexpr float LargestFittingKey = 214748.359375f; // x 10000 rounds to 2147483594
constexpr float SmallestFailingKey = 214748.375f;   // x 10000 is 2147483750

// The square (1, 0, 0), (0, 1, 0), (-1, 0, 0), (0, -1, 0): vertices 1 and 3 are the start candidates
// (|x| rounds to key 0), vertex 0 is none. Its first face, the ring face, faces +z.
std::vector<Vector3f> Square() {
  return skintest::RegularRing(4);
}

// A selected group "G" of three squares stacked along z; `middle` changes the second one, so that a
// failure there comes after one complete section.
FuzzCase ThreeSections(const std::function<void(refhost::NodeDescription&)>& middle, bool option = false) {
  // Node 0 is the group and nodes 1 to 3 are the squares, so the changed node 2 is section 1
  // counted from 0. That is the 1 in the expected outcomes.
  FuzzCase fuzzCase;
  fuzzCase.scene = skintest::StackedSquares(3);
  middle(fuzzCase.scene.nodes[2]);
  fuzzCase.applyAxesRotation = option;
  return fuzzCase;
}

// Three sections of `count` vertices each.
FuzzCase SectionsOf(int count) {
  FuzzCase fuzzCase;
  fuzzCase.scene = skintest::StackedSquares(3, count);
  return fuzzCase;
}

// A first section of `count` vertices, then two squares.
FuzzCase FirstSectionOf(int count) {
  FuzzCase fuzzCase = ThreeSections([](refhost::NodeDescription&) {});
  refhost::NodeDescription& first = fuzzCase.scene.nodes[1];
  first.vertices = skintest::RegularRing(count);
  // The faces still describe the old square, so they are rebuilt for the new count. For 3 vertices
  // they become 0, 1, 2 and 2, 1, 0.
  std::vector<int32_t> ring(first.vertices.size());
  for (size_t i = 0; i < ring.size(); ++i)
    ring[i] = int32_t(i);
  first.faces = {ring, std::vector<int32_t>(ring.rbegin(), ring.rend())};
  return fuzzCase;
}

// A selected group "G": one square, then a chain of `depth` groups whose innermost holds `bottom`
// (nothing when it is empty), then a last square.
FuzzCase Chain(int depth, std::function<void(refhost::SceneDescription&, int)> bottom) {
  FuzzCase fuzzCase;
  refhost::SceneDescription& scene = fuzzCase.scene;
  // Room for G, Top, the chain, one node at the bottom and Last, which is depth + 4 nodes.
  scene.nodes.reserve(size_t(depth) + 4);
  int parent = scene.AddGroup("G");
  scene.selection = parent;
  // The second argument is the ring's radius. Top has 1, a bottom section 2 and Last 3, so the
  // radius tells which section a skin vertex came from.
  scene.AddPolyhedron("Top", parent, skintest::RegularRing(3, 1));
  for (int level = 1; level <= depth; ++level)
    parent = scene.AddGroup("G" + std::to_string(level), parent);
  bottom(scene, parent);
  // Parent 0 is G itself. Last therefore comes after the whole chain, and a walk that reached the
  // bottom has to climb back through every level to find it.
  scene.AddPolyhedron("Last", 0, skintest::RegularRing(3, 3));
  return fuzzCase;
}

// Adding no node leaves the innermost group empty, which is the case under test.
void Nothing(refhost::SceneDescription&, int) {}
void ALamp(refhost::SceneDescription& scene, int parent) {
  scene.AddOther("Lamp", 205, parent);
}
void ASection(refhost::SceneDescription& scene, int parent) {
  scene.AddPolyhedron("Bottom", parent, skintest::RegularRing(3, 2));
}

// One named case. The expected outcome carries its numbers too, such as the section at which a
// refusal came, so a refusal at the wrong place fails the row.
struct Row {
  std::string name;
  FuzzCase fuzzCase;
  Outcome expected;
};

std::string Problems(const RunReport& report) {
  std::string text;
  for (const std::string& problem : report.problems)
    text += "\n  " + problem;
  return text;
}

// A row has to pass twice: the run must report no problems and must end in the expected outcome.
// Both checks let the loop go on, so one bad row does not hide the rest.
void RunRows(const std::vector<Row>& rows) {
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const RunReport report = CheckSkinRun(row.fuzzCase);
    EXPECT_TRUE(report.problems.empty()) << Problems(report);
    EXPECT_EQ(report.outcome, row.expected)
        << "got " << skinfuzz::Describe(report.outcome) << ", expected " << skinfuzz::Describe(row.expected);
    std::printf("[ row      ] %-62s %s\n", row.name.c_str(), skinfuzz::Describe(report.outcome).c_str());
  }
}

// The values are captured by copy because the lambda runs after this function has returned. The
// vertex index must exist in the node, which means 0 to 3 for a square.
auto SetVertex(int vertex, Vector3f value) {
  return [=](refhost::NodeDescription& node) { node.vertices[size_t(vertex)] = value; };
}

auto SetX(int vertex, float x) {
  return [=](refhost::NodeDescription& node) { node.vertices[size_t(vertex)].x = x; };
}

// Columns 0 to 2 hold the turning and scaling part, column 3 the translation.
auto SetTransform(int row, int column, float value) {
  return [=](refhost::NodeDescription& node) { node.transform.m[row][column] = value; };
}

// Replaces the third entry of the ring face and leaves the reverse face intact.
auto SetRingFaceEntry(int32_t index) {
  return [=](refhost::NodeDescription& node) { node.faces[0][2] = index; };
}

} // namespace

TEST(BadHostData, KeyedCoordinatesOutOfRangeFailTheConversionOthersAreCarriedIntoTheSkin) {
  const float y = 1.0f; // vertex 1 is (0, 1, 0), a start candidate
  // A key is the value times 10000 and has to fit an int. 3e5 gives 3,000,000,000, above
  // 2147483647, so it fails. The x rows change vertex 0, which is no start candidate, so x is
  // keyed there as well. For y and z the position matters: at vertex 1 they enter a keyed distance
  // and fail the conversion, while at vertex 0 the same kind of value passes into the skin.
  std::vector<Row> rows = {
      {"x NaN", ThreeSections(SetX(0, NaN)), ConversionFailed(1)},
      {"x +infinity", ThreeSections(SetX(0, Inf)), ConversionFailed(1)},
      {"x -infinity", ThreeSections(SetX(0, -Inf)), ConversionFailed(1)},
      {"x 1e38", ThreeSections(SetX(0, 1e38f)), ConversionFailed(1)},
      {"x -1e38", ThreeSections(SetX(0, -1e38f)), ConversionFailed(1)},
      {"x 3e5", ThreeSections(SetX(0, 3e5f)), ConversionFailed(1)},
      {"x 214748.359375, the largest whose key fits", ThreeSections(SetX(0, LargestFittingKey)), Made(3, 4)},
      {"x -214748.359375", ThreeSections(SetX(0, -LargestFittingKey)), Made(3, 4)},
      {"x 214748.375, the smallest whose key does not", ThreeSections(SetX(0, SmallestFailingKey)),
       ConversionFailed(1)},
      {"x -214748.375", ThreeSections(SetX(0, -SmallestFailingKey)), ConversionFailed(1)},
      {"y NaN at a start candidate (its distance is keyed)", ThreeSections(SetVertex(1, {0, NaN, 0})),
       ConversionFailed(1)},
      {"y NaN elsewhere: carried into the skin", ThreeSections(SetVertex(0, {1, NaN, 0})), Made(3, 4)},
      {"z +infinity at a start candidate", ThreeSections(SetVertex(1, {0, y, Inf})), ConversionFailed(1)},
      {"z +infinity elsewhere: carried into the skin", ThreeSections(SetVertex(0, {1, 0, Inf})), Made(3, 4)},
      {"y 1e38 at a start candidate", ThreeSections(SetVertex(1, {0, 1e38f, 0})), ConversionFailed(1)},
      {"y -3e5 at a start candidate (350000 from the reference point)",
       ThreeSections(SetVertex(1, {0, -3e5f, 0})), ConversionFailed(1)},
      {"y 3e5 elsewhere", ThreeSections(SetVertex(0, {1, 3e5f, 0})), Made(3, 4)},
      {"denormal coordinates", ThreeSections(SetVertex(0, {Denormal, -Denormal, Denormal})), Made(3, 4)},
      {"-0 coordinates", ThreeSections(SetVertex(1, {-0.0f, y, -0.0f})), Made(3, 4)},
      {"the largest float as y elsewhere", ThreeSections(SetVertex(0, {1, FLT_MAX, 0})), Made(3, 4)},
  };
  RunRows(rows);
}

TEST(BadHostData, NonFiniteTransformsAndAxesFailOnlyWhereTheAxesTurnKeysThemOthersAreCarried) {
  // Replaces only the section's Z axis, the one the option compares between sections.
  const auto zAxis = [](Vector3f axis) {
    return [=](refhost::NodeDescription& node) { node.axes.orientation[2] = axis; };
  };
  // These values go to node 0, the group, so the sections stay sound and the skin still gets made.
  FuzzCase groupAxesNaN = ThreeSections([](refhost::NodeDescription&) {});
  groupAxesNaN.scene.nodes[0].axes.position = {NaN, Inf, -Inf};
  groupAxesNaN.scene.nodes[0].axes.orientation[1] = {NaN, NaN, NaN};
  // With the option on, a section's Z axis goes through its transform. For the axis (0, 0, 1) the
  // X and Y columns are multiplied by 0, yet NaN x 0 and infinity x 0 are NaN and spoil the
  // result, while 1e38 x 0 is 0 and passes. The translation does not act on a direction, so even
  // NaN is carried there. With the option off none of these values is keyed.
  std::vector<Row> rows = {
      {"transform NaN, option off", ThreeSections(SetTransform(2, 2, NaN)), Made(3, 4)},
      {"transform NaN in the Z column, option on", ThreeSections(SetTransform(2, 2, NaN), true),
       ConversionFailed(1)},
      {"transform NaN in the X column, option on (NaN x 0 is NaN)",
       ThreeSections(SetTransform(0, 0, NaN), true), ConversionFailed(1)},
      {"transform +infinity, option off", ThreeSections(SetTransform(1, 1, Inf)), Made(3, 4)},
      {"transform +infinity in the Z column, option on", ThreeSections(SetTransform(2, 2, Inf), true),
       ConversionFailed(1)},
      {"transform -infinity in the Y column, option on", ThreeSections(SetTransform(1, 1, -Inf), true),
       ConversionFailed(1)},
      {"transform scale 1e38, option off", ThreeSections(SetTransform(0, 0, 1e38f)), Made(3, 4)},
      {"transform scale 1e38, option on", ThreeSections(SetTransform(0, 0, 1e38f), true), Made(3, 4)},
      {"translation 3e38, option on", ThreeSections(SetTransform(0, 3, 3e38f), true), Made(3, 4)},
      {"translation NaN, option on", ThreeSections(SetTransform(1, 3, NaN), true), Made(3, 4)},
      {"denormal transform entries, option on", ThreeSections(SetTransform(0, 1, Denormal), true),
       Made(3, 4)},
      {"-0 transform entries, option on", ThreeSections(SetTransform(0, 1, -0.0f), true), Made(3, 4)},
      {"zero transform, option on",
       ThreeSections([](refhost::NodeDescription& node) { node.transform = {}; }, true), Made(3, 4)},
      {"section Z axis NaN, option on", ThreeSections(zAxis({NaN, 0, 1}), true), ConversionFailed(1)},
      {"section Z axis NaN, option off", ThreeSections(zAxis({NaN, 0, 1})), Made(3, 4)},
      {"section Z axis turned, option on", ThreeSections(zAxis({0, 1, 0}), true),
       Refused(errZAxisChanged, 1)},
      {"section Z axis zero, option on", ThreeSections(zAxis({0, 0, 0}), true), Made(3, 4)},
      {"group axes not finite: carried to the skin", groupAxesNaN, Made(3, 4)},
  };
  RunRows(rows);
}

TEST(BadHostData, FaceIndicesOutsideTheRingAreRefused) {
  std::vector<Row> rows;
  // A square has indices 0 to 3, so -1 and 4 are the nearest wrong ones, and the int limits would
  // upset any arithmetic done before the range check.
  for (int32_t index : {-1, 4, INT_MAX, INT_MIN})
    rows.push_back({"ring face index " + std::to_string(index), ThreeSections(SetRingFaceEntry(index)),
                    Refused(errUnsuitableObject, 1)});
  rows.push_back({"index -1 in the other face only (never read)",
                  ThreeSections([](refhost::NodeDescription& node) { node.faces[1][2] = -1; }), Made(3, 4)});
  // A huge index passes here because only the ring face is read, just as with -1 in the row
  // before.
  rows.push_back({"index INT_MAX in the other face only",
                  ThreeSections([](refhost::NodeDescription& node) { node.faces[1][0] = INT_MAX; }),
                  Made(3, 4)});
  RunRows(rows);
}

TEST(BadHostData, PolyhedraWithoutExactlyTwoFacesAreRefused) {
  std::vector<Row> rows;
  for (size_t faces : {0, 1, 3})
    rows.push_back({std::to_string(faces) + (faces == 1 ? " face" : " faces"),
                    ThreeSections([=](refhost::NodeDescription& node) {
                      // The ring is copied first because resizing changes the list it comes from.
                      // For 0 and 1 the list is cut short, for 3 another copy of the ring is
                      // appended.
                      const std::vector<int32_t> ring = node.faces[0];
                      node.faces.resize(faces, ring);
                    }),
                    Refused(errUnsuitableObject, 1)});
  RunRows(rows);
}

TEST(BadHostData, VertexCountsOutsideOneTo1001AreRefused) {
  // The first section sets the count the others must match, here 1. In 16 bits 65537 is also 1, so
  // a count cut down to that size would wrongly match. The refusal has to come at section 1.
  FuzzCase laterHuge = SectionsOf(1);
  laterHuge.scene.nodes[2].vertices.resize(65537);
  FuzzCase laterMillion = SectionsOf(4);
  laterMillion.scene.nodes[3].vertices = skintest::RegularRing(1'000'000);
  // The new vertices need matching faces, so that the vertex count is the only thing wrong. The
  // pointers lead into the two cases, which therefore have to be finished before they are copied
  // into the rows.
  for (refhost::NodeDescription* node : {&laterHuge.scene.nodes[2], &laterMillion.scene.nodes[3]}) {
    std::vector<int32_t> ring(node->vertices.size());
    for (size_t i = 0; i < ring.size(); ++i)
      ring[i] = int32_t(i);
    node->faces = {ring, std::vector<int32_t>(ring.rbegin(), ring.rend())};
  }
  // Counts of 1 and 2 pass the section checks, and the run ends only when the cylinder cannot be
  // made, after all 3 sections are read. 1001 is the largest count accepted, and 1002 is refused
  // at section 0. In the last two rows the first section is acceptable, so the mismatch is
  // reported at the later section, 1 or 2.
  std::vector<Row> rows = {
      {"0 vertices", SectionsOf(0), Refused(errUnsuitableObject, 0)},
      {"1 vertex: no cylinder of one vertex a ring", SectionsOf(1), Refused(errCylinderFailed, 3)},
      {"2 vertices: no cylinder of two", SectionsOf(2), Refused(errCylinderFailed, 3)},
      {"3 vertices", SectionsOf(3), Made(3, 3)},
      {"rings of 1000 vertices", SectionsOf(1000), Made(3, 1000)},
      {"rings of 1001 vertices", SectionsOf(1001), Made(3, 1001)},
      {"rings of 1002 vertices", SectionsOf(1002), Refused(errUnsuitableObject, 0)},
      {"65,537 vertices (1 in 16 bits)", FirstSectionOf(65537), Refused(errUnsuitableObject, 0)},
      {"1,000,000 vertices", FirstSectionOf(1'000'000), Refused(errUnsuitableObject, 0)},
      {"1 vertex, then 65,537", laterHuge, Refused(errVertexCountMismatch, 1)},
      {"4 vertices, then 1,000,000", laterMillion, Refused(errVertexCountMismatch, 2)},
  };
  RunRows(rows);
}

TEST(BadHostData, SectionsBeyondTheTablesAreRefusedBeforeAnythingIsWritten) {
  std::vector<Row> rows;
  // The counts straddle the limit. Sections are numbered from 0, so the first one that does not
  // fit has the number MaxSections, which is what the refusal reports.
  for (int sections : {1000, 1001, 1002}) {
    FuzzCase fuzzCase;
    fuzzCase.scene = skintest::StackedSquares(sections, 3);
    rows.push_back(
        {std::to_string(sections) + " sections", fuzzCase,
         sections <= MaxSections ? Made(sections, 3) : Refused(errUnsuitableGrouping, MaxSections)});
  }
  RunRows(rows);
}

TEST(BadHostData, EmptyGroupsAndOtherObjectsAtEveryDepthAreRefused) {
  std::vector<Row> rows;
  {
    FuzzCase emptySelected;
    emptySelected.scene.selection = emptySelected.scene.AddGroup("G");
    rows.push_back({"empty group selected", emptySelected, Refused(errUnsuitableObject, 0)});
    FuzzCase otherSelected;
    otherSelected.scene.selection = otherSelected.scene.AddOther("Lamp", 205);
    rows.push_back({"other object selected", otherSelected, Refused(errUnsuitableObject, 0)});
    // Node 1 is a perfectly good square, but it is selected directly and not through a group, so
    // there is nothing to skin.
    FuzzCase polyhedronSelected;
    polyhedronSelected.scene = skintest::StackedSquares(1);
    polyhedronSelected.scene.selection = 1;
    rows.push_back({"polyhedron selected", polyhedronSelected, Refused(errUnsuitableObject, 0)});
  }
  // Top has already been read when the walk gets to the bottom of the chain, so the refusal names
  // section 1 at every depth. The lamp sits inside the innermost group, one level deeper than that
  // group.
  for (int depth : {1, 2, 3, 4, 5, 64}) {
    rows.push_back({"empty group at depth " + std::to_string(depth), Chain(depth, Nothing),
                    Refused(errUnsuitableObject, 1)});
    rows.push_back({"other object at depth " + std::to_string(depth + 1), Chain(depth, ALamp),
                    Refused(errUnsuitableObject, 1)});
  }
  for (int32_t type : {0, 1, 203, 205, -1, INT_MAX}) {
    FuzzCase first;
    const int g = first.scene.AddGroup("G");
    // The object comes before P, so no section has been read and the refusal is at 0. Had it been
    // skipped, the run would have gone on to P.
    first.scene.AddOther("Thing", type, g);
    first.scene.AddPolyhedron("P", g, Square());
    first.scene.selection = g;
    rows.push_back({"other object of type " + std::to_string(type) + " before any section", first,
                    Refused(errUnsuitableObject, 0)});
  }
  FuzzCase emptyFirst;
  const int g = emptyFirst.scene.AddGroup("G");
  // An empty group ahead of a usable square must stop the run and not be passed over.
  emptyFirst.scene.AddGroup("Empty", g);
  emptyFirst.scene.AddPolyhedron("P", g, Square());
  emptyFirst.scene.selection = g;
  rows.push_back({"empty group before any section", emptyFirst, Refused(errUnsuitableObject, 0)});
  RunRows(rows);
}

TEST(BadHostData, EmptyGroupOrOtherObjectAMillionGroupsDownIsRefused) {
  // The results match those of the shallow chains, so depth must change neither the message nor
  // the section number. A walk that called itself for each level would run out of stack here.
  RunRows({{"empty group at depth 1,000,000", Chain(1'000'000, Nothing), Refused(errUnsuitableObject, 1)},
           {"other object at depth 1,000,001", Chain(1'000'000, ALamp), Refused(errUnsuitableObject, 1)}});
}

TEST(BadHostData, MillionNestedGroupsAreWalkedInOrder) {
  // This case is run directly and not through RunRows, because the finished skin is inspected
  // afterwards. The assertions stop the test early if no skin was made.
  const RunReport report = CheckSkinRun(Chain(1'000'000, ASection));
  ASSERT_TRUE(report.problems.empty()) << Problems(report);
  ASSERT_EQ(report.outcome, Made(3, 3));
  // Top is section 0 (the last block), Bottom a million groups down section 1, Last section 2.
  const std::vector<Vector3f> skinVertices = refhost::ViewPolyhedron(CommandState().skinObject).vertices;
  // Each block holds 3 vertices, so 3 * block is its first. The expected radius 3 - block gives 3
  // for Last, 2 for Bottom and 1 for Top, which shows that the sections were walked in order and
  // stored back to front.
  for (int block = 0; block < 3; ++block)
    EXPECT_NEAR(std::hypot(skinVertices[size_t(3 * block)].x, skinVertices[size_t(3 * block)].y), 3 - block,
                1e-6)
        << block;
}
