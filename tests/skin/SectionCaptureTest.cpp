#include "skin/SectionCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>
#include <numbers>
#include <numeric>
#include <random>

#include "refhost/RefHost.h"
#include "skin/QuantizeFloat.h"
#include "skin/SelectionWalk.h"
#include "skin/SkinCommand.h"
#include "skin/SkinState.h"
#include "tests/skin/SkinStepSupport.h"

using namespace skin;
using skintest::Host;
using skintest::MessageRecorder;
using skintest::State;

namespace {

// Captures the one section of `scene` through the walk, the way the command does.
void Capture(const refhost::SceneDescription& scene, bool applyAxesRotation = false) {
  skintest::LoadFreshScene(scene);
  skintest::StartCommandByHand();
  CollectSections(State(), Host(), refhost::HandleOf("G"), applyAxesRotation);
}

const float Nan = std::numeric_limits<float>::quiet_NaN();

} // namespace

TEST(Capture, StartVertexFollowsSmallestAbsXThenPositiveSideThenDistance) {
  struct Row {
    const char* name;
    std::vector<Vector3f> ring;
    uint16_t start;
    size_t candidates; // distance calls made
  };
  const Row rows[] = {
      {"square: vertices 0 and 3 tie on x, 0 is nearer",
       {{1, 1, 0}, {-1, 1, 0}, {-1, -1, 0}, {1, -1, 0}},
       0,
       2},
      {"candidates 2 and 5 on x = 0, 5 is nearer",
       {{1, 2, 0}, {1, -2, 0}, {0, -1, 0}, {-1, -2, 0}, {-1, 2, 0}, {0, 1, 0}},
       5,
       2},
      {"only vertex 1 has the smallest |x| on the positive side",
       {{-0.5f, 3, 0}, {0.5f, -3, 0}, {2, 0, 0}},
       1,
       1},
      {"0.00004 and 0 share the key 0, so distance decides", {{0.00004f, 2, 0}, {0, 1, 0}, {5, 0, 0}}, 0, 2},
      {"-0.00004 ties with 0 as well", {{-0.00004f, 2, 0}, {0, 1, 0}, {5, 0, 0}}, 0, 2},
      {"equal single-precision distances keep the lower index",
       {{0, 1.0f, 0}, {3, 0, 0}, {0, 1.001f, 0}}, // 49999 and 49998.999 are both 49999.0f
       0,
       2},
      {"a nearer vertex on the mirror side loses", {{-0.1f, 5, 0}, {0.1f, -5, 0}, {3, 3, 0}}, 1, 1},
      // The reference point lies at z = 0: candidates mirrored in z tie, whichever comes first. With the
      // point at z = 1 or z = -1 one of these two rows would change.
      {"candidates mirrored in z tie: below first", {{0, 0, -300}, {0, 0, 300}, {5, 0, 0}}, 0, 2},
      {"candidates mirrored in z tie: above first", {{0, 0, 300}, {0, 0, -300}, {5, 0, 0}}, 0, 2},
  };
  MessageRecorder recorder;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Both faces list the ring in the order given, so it is the ring whichever face wins.
    std::vector<int32_t> order(row.ring.size());
    std::iota(order.begin(), order.end(), 0);
    Capture(skintest::OneSection(row.ring, {order, order}));
    ASSERT_EQ(State().LastErrorCode, errNone);
    ASSERT_EQ(State().SectionCount, 1);
    EXPECT_EQ(State().SectionTable[0]->StartIndex, row.start);
    EXPECT_EQ(skintest::CallsOf("tsxDistanceToPoint3f"), row.candidates);
  }
  EXPECT_TRUE(recorder.Shown().empty());
}

// The start vertex rule written out plainly: every key first, then the candidates, then their distances.
uint16_t StartVertexByTheRule(const std::vector<Vector3f>& ring, Vector3f reference) {
  std::vector<int32_t> keyX, keyAbsX;
  for (const Vector3f& v : ring) {
    keyX.push_back(QuantizeFloat(v.x));
    keyAbsX.push_back(QuantizeFloat(std::fabs(v.x)));
  }
  const int32_t smallestAbs = *std::min_element(keyAbsX.begin(), keyAbsX.end());
  int32_t largestX = INT32_MIN;
  for (size_t i = 0; i < ring.size(); ++i)
    if (keyAbsX[i] == smallestAbs)
      largestX = std::max(largestX, keyX[i]);
  int best = -1;
  int32_t bestDistance = 0;
  for (size_t i = 0; i < ring.size(); ++i) {
    if (keyAbsX[i] != smallestAbs || keyX[i] != largestX)
      continue;
    const int32_t distance = QuantizeFloat(tsxDistanceToPoint3f(&reference, &ring[i]));
    if (best < 0 || distance < bestDistance) {
      best = int(i);
      bestDistance = distance;
    }
  }
  return uint16_t(best);
}

TEST(Capture, StartVertexFollowsTheRuleOnRingsFullOfTies) {
  // Coordinates on both sides of key boundaries, signed zeros and denormals, so that many vertices share
  // keys; ring sizes of both parities up to the full capacity.
  const float xs[] = {0.0f,  -0.0f,    0.00004f,  -0.00004f, 0.00005f, -0.00005f, 0.00006f, -0.00006f, 1.0f,
                      -1.0f, 1.00004f, -0.99996f, 1e-40f,    -1e-40f,  3.5f,      20000.5f, -20000.5f, 0.25f};
  const float ys[] = {1.0f, 1.001f, -1.0f, 2.0f, 0.0f, 50000.0f, -3.0f};
  std::mt19937 random(20261218);
  MessageRecorder recorder;
  for (int trial = 0; trial < 300; ++trial) {
    const int size = trial < 290 ? 1 + int(random() % 40) : MaxRingVertices - int(random() % 2);
    std::vector<Vector3f> ring;
    for (int i = 0; i < size; ++i)
      ring.push_back({xs[random() % std::size(xs)], ys[random() % std::size(ys)], float(random() % 3)});
    std::vector<int32_t> order(ring.size());
    std::iota(order.begin(), order.end(), 0);
    Capture(skintest::OneSection(ring, {order, order}));
    ASSERT_EQ(State().SectionCount, 1) << "trial " << trial;
    ASSERT_EQ(State().SectionTable[0]->StartIndex, StartVertexByTheRule(ring, {0, 50000, 0}))
        << "trial " << trial;
  }
  EXPECT_TRUE(recorder.Shown().empty());
}

TEST(Capture, KeepsTheRingBitForBitAndZeroesTheRestOfTheBuffer) {
  const float denormal = std::numeric_limits<float>::denorm_min();
  const std::vector<Vector3f> ring = {{-0.0f, 1, 0}, {denormal, -1, 2}, {1.5f, 0.25f, -0.0f}};
  Transform3f transform = skintest::Translation(1, 2, 3);
  refhost::Axes axes;
  axes.position = {4, 5, 6};
  axes.orientation[1] = {0, 0.6f, 0.8f};
  MessageRecorder recorder;
  Capture(skintest::OneSection(ring, {}, transform, axes));
  ASSERT_EQ(State().SectionCount, 1);
  const SectionRecord& record = *State().SectionTable[0];
  for (int i = 0; i < 3; ++i)
    EXPECT_TRUE(skintest::SameBits(record.Vertices[i], ring[i])) << i;
  for (int i = 3; i < MaxRingVertices; ++i)
    ASSERT_TRUE(skintest::SameBits(record.Vertices[i], Vector3f{0, 0, 0})) << i;
  EXPECT_EQ(std::memcmp(&record.VertexTransform, &transform, sizeof transform), 0);
  EXPECT_TRUE(skintest::SameBits(record.AxesPosition, axes.position));
  EXPECT_TRUE(skintest::SameBits(record.AxesOrientation[1], axes.orientation[1]));
}

TEST(Capture, RingFaceIsTheLastFaceWhoseNormalPointsToPositiveZ) {
  // Vertices of a square; the faces list them in different orders so the copied ring tells which won.
  const std::vector<Vector3f> square = {{1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, -1, 0}};
  struct Row {
    const char* name;
    std::vector<std::vector<int32_t>> faces;
    int firstVertex; // the vertex the ring starts with
  };
  const Row rows[] = {
      {"face 0 up, face 1 down", {{0, 1, 2, 3}, {3, 2, 1, 0}}, 0},
      {"face 0 down, face 1 up", {{3, 2, 1, 0}, {1, 2, 3, 0}}, 1},
      {"both up: face 1", {{0, 1, 2, 3}, {2, 3, 0, 1}}, 2},
      {"both down: face 0", {{3, 2, 1, 0}, {2, 1, 0, 3}}, 3},
  };
  MessageRecorder recorder;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Capture(skintest::OneSection(square, row.faces));
    ASSERT_EQ(State().SectionCount, 1);
    EXPECT_TRUE(skintest::SameBits(State().SectionTable[0]->Vertices[0], square[row.firstVertex]));
  }
}

TEST(Capture, AxesRotationChangesOnlyTheStartVertex) {
  struct Row {
    const char* name;
    std::vector<Vector3f> ring;
    double turn; // of the vertex transform about z, against the section's own (unturned) axes
    uint16_t startWithout, startWith;
  };
  const double pi = std::numbers::pi;
  const Row rows[] = {
      // Turned back by a quarter turn, (x, y) comes to (y, -x): vertices 1 and 2 to x = 3 and x = -3,
      // and the positive side takes 1. Turned the other way, 2 would come to x = 3 and win.
      {"quarter turn, the turn's direction decides the side",
       {{0, 10, 0}, {5, 3, 0}, {-5, -3, 0}},
       pi / 2,
       0,
       1},
      // Without the option the start is vertex 1 (x = 0.5, upper side); turned back, vertices 2 and 5
      // lie on x = 0 and 2 wins.
      {"hexagon turned by 30 degrees", skintest::RegularRing(6), pi / 6, 1, 2},
      // Turned back by half a turn, vertices 1 and 2 lie at x = 1, and the reference point, turned with
      // them, lies below: vertex 1, at y = -1, is nearer. An unturned reference point would pick 2.
      {"square turned by 180 degrees", {{1, 1, 0}, {-1, 1, 0}, {-1, -1, 0}, {1, -1, 0}}, pi, 0, 1},
      // Turned back by a quarter turn, vertices 0 and 2 come to within 1e-4 of x = 0 (both keys 0), at
      // y = 1000 and y = -1000, and the reference point (x, 50000, 0) comes to (50000, -x, 0). Its x of 0
      // leaves them equally far, and the lower index wins; were its x 1 or -1, one of these two rows
      // would change.
      {"quarter turn, x of the reference point: plus side second",
       {{-1000, 0, 0}, {0, 5, 0}, {1000, 0, 0}, {0, -5, 0}},
       pi / 2,
       1,
       0},
      {"quarter turn, x of the reference point: minus side second",
       {{1000, 0, 0}, {0, 5, 0}, {-1000, 0, 0}, {0, -5, 0}},
       pi / 2,
       1,
       0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Both faces list the ring in the order given, so it is the ring whichever face wins.
    std::vector<int32_t> order(row.ring.size());
    std::iota(order.begin(), order.end(), 0);
    const auto scene = skintest::OneSection(row.ring, {order, order}, skintest::RotationAboutZ(row.turn));
    MessageRecorder recorder;

    Capture(scene, false);
    ASSERT_EQ(State().SectionCount, 1);
    EXPECT_EQ(State().SectionTable[0]->StartIndex, row.startWithout);
    std::vector<Vector3f> without(State().SectionTable[0]->Vertices,
                                  State().SectionTable[0]->Vertices + row.ring.size());

    Capture(scene, true);
    ASSERT_EQ(State().SectionCount, 1);
    EXPECT_EQ(State().SectionTable[0]->StartIndex, row.startWith);
    for (size_t i = 0; i < row.ring.size(); ++i)
      EXPECT_TRUE(skintest::SameBits(State().SectionTable[0]->Vertices[i], without[i])) << i;
    EXPECT_TRUE(recorder.Shown().empty());
  }
}

TEST(Capture, TheAxesTurnIsTheAngleOfTheYAxesAndTurnsTheReferencePointBackByIt) {
  struct Row {
    const char* name;
    double turn;        // of the vertex transform about z
    Vector3f reference; // the reference point turned back by it
  };
  const double pi = std::numbers::pi;
  const Row rows[] = {
      {"no turn", 0, {0, 50000, 0}},
      {"30 degrees", pi / 6, {25000, 43301.27f, 0}},
      {"a quarter turn", pi / 2, {50000, 0, 0}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    refhost::LoadScene({});
    const Vector3f axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    Vector3f ring[1] = {{0, 1, 0}};
    Vector3f reference = RingReferencePoint;
    const AxesTurn turn = TurnAgainstAxes(skintest::RotationAboutZ(row.turn), axes, ring, 1, &reference);
    EXPECT_FALSE(turn.zAxisChanged);
    EXPECT_NEAR(turn.yAngle, row.turn, 1e-6);
    EXPECT_NEAR(reference.x, row.reference.x, 0.02);
    EXPECT_NEAR(reference.y, row.reference.y, 0.02);
    EXPECT_NEAR(ring[0].x, row.reference.x / 50000, 1e-6);
    EXPECT_NEAR(ring[0].y, row.reference.y / 50000, 1e-6);
  }
}

TEST(Capture, AxesRotationRefusesATransformThatTurnsTheZAxis) {
  Transform3f tilt = refhost::IdentityTransform(); // 10 degrees about x
  const double a = 10 * std::numbers::pi / 180;
  tilt.m[1][1] = float(std::cos(a));
  tilt.m[1][2] = float(-std::sin(a));
  tilt.m[2][1] = float(std::sin(a));
  tilt.m[2][2] = float(std::cos(a));
  refhost::Axes tiltedAxes;
  tiltedAxes.orientation[1] = {0, float(std::cos(a)), float(std::sin(a))};
  tiltedAxes.orientation[2] = {0, float(-std::sin(a)), float(std::cos(a))};

  struct Row {
    const char* name;
    Transform3f transform;
    refhost::Axes axes;
    bool option;
    int32_t code;
  };
  const Row rows[] = {
      {"tilted transform, option on", tilt, {}, true, errZAxisChanged},
      {"tilted transform, option off", tilt, {}, false, errNone},
      {"axes tilted the same way", tilt, tiltedAxes, true, errNone},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    MessageRecorder recorder;
    Capture(skintest::OneSection(skintest::RegularRing(5), {}, row.transform, row.axes), row.option);
    EXPECT_EQ(State().LastErrorCode, row.code);
    if (row.code == errNone) {
      EXPECT_EQ(State().SectionCount, 1);
      continue;
    }
    ASSERT_EQ(recorder.Shown().size(), 1u);
    EXPECT_EQ(recorder.Shown()[0].text,
              "VLX : 06 - Direction of Z Axis is changed. Can not use \"Apply Rotation of Axis\".");
    EXPECT_EQ(State().SectionCount, 0);
    EXPECT_EQ(State().SectionTable[0], nullptr);
    EXPECT_EQ(refhost::Allocations().outstandingBlocks, 0u);
  }
}

TEST(Capture, RefusesSectionsItCannotRead) {
  const std::vector<Vector3f> square = {{1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, -1, 0}};
  struct Row {
    const char* name;
    refhost::SceneDescription scene;
    int32_t code;
    uint64_t allocations;     // host blocks asked for before the refusal
    uint16_t ringVertexCount; // the first section's count stays set when its capture fails
  };
  std::vector<Row> rows;
  rows.push_back({"one face", skintest::OneSection(square, {{0, 1, 2, 3}}), errUnsuitableObject, 2, 4});
  rows.push_back({"three faces", skintest::OneSection(square, {{0, 1, 2, 3}, {3, 2, 1, 0}, {0, 1, 2}}),
                  errUnsuitableObject, 2, 4});
  rows.push_back({"no faces", skintest::OneSection(square), errUnsuitableObject, 2, 4});
  rows.back().scene.nodes.back().faces.clear(); // AddPolyhedron gave it the default faces
  for (int32_t bad : {-1, 4, INT_MAX, INT_MIN})
    rows.push_back({"ring face index out of the vertex array",
                    skintest::OneSection(square, {{0, 1, bad, 3}, {3, 2, 1, 0}}), errUnsuitableObject, 2, 4});
  // Counts the tables cannot hold are refused before anything is taken from them.
  rows.push_back({"no vertices", skintest::OneSection({}), errUnsuitableObject, 0, 0});
  rows.push_back({"more than 1001 vertices", skintest::OneSection(skintest::RegularRing(1002)),
                  errUnsuitableObject, 0, 0});
  rows.push_back({"65,537 vertices (1 when cut to 16 bits)",
                  skintest::OneSection(skintest::RegularRing(65537)), errUnsuitableObject, 0, 0});

  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    MessageRecorder recorder;
    Capture(row.scene);
    EXPECT_EQ(State().LastErrorCode, row.code);
    ASSERT_EQ(recorder.Shown().size(), 1u);
    EXPECT_EQ(recorder.Shown()[0].text, SkinMessageFor(row.code).text);
    EXPECT_EQ(State().SectionCount, 0);
    EXPECT_EQ(State().RingVertexCount, row.ringVertexCount);
    EXPECT_EQ(refhost::Allocations().allocations, row.allocations);
    EXPECT_EQ(refhost::Allocations().outstandingBlocks, 0u);
    EXPECT_TRUE(refhost::Faults().empty());
  }
}

TEST(Capture, RingsOfOneAndOfTheFullCapacityAreTaken) {
  MessageRecorder recorder;
  for (int size : {1, 2, 1000, 1001}) {
    SCOPED_TRACE(size);
    Capture(skintest::OneSection(skintest::RegularRing(size)));
    EXPECT_EQ(State().LastErrorCode, errNone);
    EXPECT_EQ(State().SectionCount, 1);
    EXPECT_EQ(State().RingVertexCount, size);
  }
  EXPECT_TRUE(recorder.Shown().empty());
}

TEST(Capture, LaterSectionWithAnotherVertexCountFailsBeforeAllocating) {
  refhost::SceneDescription scene;
  scene.selection = scene.AddGroup("G");
  scene.AddPolyhedron("A", scene.selection, skintest::RegularRing(4));
  scene.AddPolyhedron("B", scene.selection, skintest::RegularRing(5));
  scene.AddPolyhedron("C", scene.selection, skintest::RegularRing(4));
  MessageRecorder recorder;
  Capture(scene);
  EXPECT_EQ(State().LastErrorCode, errVertexCountMismatch);
  ASSERT_EQ(recorder.Shown().size(), 1u);
  EXPECT_EQ(refhost::Allocations().allocations, 2u); // the first section's two blocks only
  EXPECT_EQ(refhost::Allocations().outstandingBlocks, 0u);
  EXPECT_EQ(State().SectionCount, 1);
  EXPECT_EQ(State().RingVertexCount, 4);
}

TEST(Capture, KeysBeyondTheIntegerRangeEndTheCommandWithTheConversionFailure) {
  struct Row {
    const char* name;
    std::vector<Vector3f> ring;
    const char* message;
    std::vector<std::vector<int32_t>> faces = {}; // the ring and its reverse when empty
  };
  const Row rows[] = {
      {"|x| of 300000", {{300000, 0, 0}, {0, 1, 0}, {-1, 0, 0}}, "'3000000000' は整数ではありません"},
      {"a candidate 250000 units from the reference point",
       {{0, -200000, 0}, {1, 0, 0}, {2, 0, 0}},
       "'2500000000' は整数ではありません"},
      {"NaN coordinate", {{Nan, 0, 0}, {0, 1, 0}, {1, 0, 0}}, "'NAN' は整数ではありません"},
      // The keys are taken in ring order, whichever way they are computed: the first failing vertex
      // names the failure.
      {"a NaN at an odd position", {{0, 1, 0}, {Nan, 0, 0}, {300000, 0, 0}}, "'NAN' は整数ではありません"},
      {"the earlier of two failing vertices",
       {{0, 1, 0}, {0, 2, 0}, {-300000, 0, 0}, {Nan, 0, 0}},
       "'-3000000000' は整数ではありません"},
      {"the last vertex of an odd ring",
       {{0, 1, 0}, {1, 0, 0}, {300000, 0, 0}},
       "'3000000000' は整数ではありません"},
      // Both faces list the ring as given, so the first pair of keys holds two failing vertices.
      {"both vertices of the first pair",
       {{300000, 0, 0}, {-300000, 1, 0}, {0, 1, 0}},
       "'3000000000' は整数ではありません",
       {{0, 1, 2}, {0, 1, 2}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    MessageRecorder recorder;
    skintest::LoadFreshScene(skintest::OneSection(row.ring, row.faces));
    const size_t objectsBefore = refhost::SceneObjects().size();
    try {
      BuildSkin(false);
      ADD_FAILURE() << "no conversion failure";
    } catch (const EConvertError& failure) {
      EXPECT_STREQ(failure.what(), row.message);
    }
    EXPECT_EQ(State().LastErrorCode, errNone);
    EXPECT_TRUE(recorder.Shown().empty());
    EXPECT_EQ(refhost::Allocations().outstandingBlocks, 0u);
    EXPECT_EQ(refhost::SceneObjects().size(), objectsBefore);
    EXPECT_TRUE(refhost::Faults().empty());
  }
}
