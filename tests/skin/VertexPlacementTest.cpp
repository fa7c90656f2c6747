/*
 * Checks where each section vertex lands in the skin and how it is transformed on the way. Tests
 * add hand-made sections; Place then creates a cylinder, gives each section a descending index map
 * and runs PlaceSkinVertices. Vertex (start + k) mod r of a section goes to the skin index that
 * its map holds at (position + k) mod r. The tables are process-wide but point into the fixture,
 * so they are cleared before and after each test.
 */
#include "skin/VertexPlacement.h"

#include <gtest/gtest.h>

#include <numbers>
#include <vector>

#include "refhost/RefHost.h"
#include "skin/SkinState.h"
#include "tests/skin/SkinStepSupport.h"

using namespace skin;
using skintest::Host;
using skintest::State;

namespace {

// Sections and maps set up by hand in local storage, taken out of the tables again afterwards.
class Placement : public testing::Test {
protected:
  static constexpr int MaxTestSections = 3;
  SectionRecord records[MaxTestSections] = {};
  std::vector<Vector3f> buffers[MaxTestSections];
  int32_t maps[MaxTestSections][MaxRingVertices] = {};

  void SetUp() override {
    TearDown(); // the tables must not hand this fixture's local storage to the host's allocator
    skintest::LoadFreshScene({});
    skintest::StartCommandByHand();
    // StartCommandByHand leaves the height alone, so it is set here; the expected z values below
    // are lowered by half of it, 0.5.
    State().CylinderHeight = 1.0f;
  }
  void TearDown() override {
    for (int i = 0; i < MaxSections; ++i) {
      State().SectionTable[i] = nullptr;
      State().RingIndexMaps[i] = nullptr;
    }
  }

  void AddSection(std::vector<Vector3f> ring, uint16_t startIndex, int32_t startPosition,
                  Transform3f transform = refhost::IdentityTransform()) {
    const int i = State().SectionCount++;
    // The size is read before the ring is moved from. Each call overwrites the shared count, so
    // the sections of one test need rings of equal length.
    State().RingVertexCount = uint16_t(ring.size());
    buffers[i] = std::move(ring);
    // Resizing may move the storage, so it has to come before data() is taken for the record.
    buffers[i].resize(MaxRingVertices);
    records[i].Vertices = buffers[i].data();
    records[i].StartIndex = startIndex;
    records[i].VertexTransform = transform;
    State().SectionTable[i] = &records[i];
    State().RingStartInSkin[i] = startPosition;
  }

  // Makes the skin, fills the maps as ring mapping would, and places the sections.
  std::vector<Vector3f> Place() {
    const int s = State().SectionCount, r = State().RingVertexCount;
    State().SkinObject = tsxCreateCylinder(r, s, 1, 1, 1);
    // With 2 sections of 3 vertices, section 0 gets the indices 5, 4, 3 and section 1 gets 2, 1,
    // 0.
    for (int i = 0; i < s; ++i) {
      for (int j = 0; j < r; ++j)
        maps[i][j] = s * r - 1 - (i * r + j);
      State().RingIndexMaps[i] = maps[i];
    }
    PlaceSkinVertices(State(), Host(), State().SkinObject);
    const Vector3f* vertices = tsxPolyhGetVxArray(State().SkinObject);
    return std::vector<Vector3f>(vertices, vertices + s * r);
  }
};

void ExpectVertex(const Vector3f& got, const Vector3f& want) {
  EXPECT_FLOAT_EQ(got.x, want.x);
  EXPECT_FLOAT_EQ(got.y, want.y);
  EXPECT_FLOAT_EQ(got.z, want.z);
}

} // namespace

TEST_F(Placement, StartVertexLandsAtStartPositionAndTheRingRunsDownTheBlock) {
  const std::vector<Vector3f> v = {{1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, -1, 0}};
  AddSection(v, /*startIndex*/ 3, /*startPosition*/ 1);
  const std::vector<Vector3f> skinVertices = Place();
  // Identity transform: each skin vertex is its section vertex lowered by half the height.
  auto lowered = [](Vector3f p) { return Vector3f{p.x, p.y, p.z - 0.5f}; };
  // The map is 3, 2, 1, 0. Position 1 holds index 2, which takes start vertex 3; the next step
  // wraps to vertex 0 at index 1.
  ExpectVertex(skinVertices[2], lowered(v[3]));
  ExpectVertex(skinVertices[1], lowered(v[0]));
  ExpectVertex(skinVertices[0], lowered(v[1]));
  ExpectVertex(skinVertices[3], lowered(v[2]));
}

TEST_F(Placement, StartZeroAtPositionZeroRunsAgainstTheSkinIndexOrder) {
  const std::vector<Vector3f> v = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}};
  AddSection(v, 0, 0);
  const std::vector<Vector3f> skinVertices = Place();
  for (int k = 0; k < 3; ++k)
    ExpectVertex(skinVertices[2 - k], {v[k].x, v[k].y, v[k].z - 0.5f});
}

TEST_F(Placement, ScaleThenRotationThenTranslationAndLowering) {
  Transform3f scaleAndLift = refhost::IdentityTransform();
  scaleAndLift.m[0][0] = 2;
  scaleAndLift.m[2][3] = 3;
  AddSection({{1, 1, 1}, {0, 0, 0}, {0, 0, 0}}, 0, 0, scaleAndLift);
  ExpectVertex(Place()[2], {2, 1, 3.5f});

  // Resets the section count, so the second case is again a skin of one section in slot 0.
  SetUp();
  // A quarter turn about z after scaling x by 2, then a move: (1, 0, 0) -> (2, 0, 0) -> (0, 2, 0) -> (1,
  // 4, 4.5).
  const Transform3f turn = {{{0, -1, 0, 1}, {2, 0, 0, 2}, {0, 0, 1, 5}}};
  AddSection({{1, 0, 0}, {0, 0, 0}, {0, 0, 0}}, 0, 0, turn);
  const Vector3f p = Place()[2];
  EXPECT_NEAR(p.x, 1, 1e-6);
  // Turning before scaling would leave y at 1 + 2 = 3, so this value pins the order.
  EXPECT_NEAR(p.y, 4, 1e-6);
  EXPECT_NEAR(p.z, 4.5, 1e-6);
}

TEST_F(Placement, OneSectionsRotationTouchesOnlyItsBlock) {
  const std::vector<Vector3f> ring = {{1, 0, 0}, {0, 1, 0}, {-1, 0, 0}};
  AddSection(ring, 0, 0);
  AddSection(ring, 0, 0, skintest::RotationAboutZ(std::numbers::pi / 3, 2));
  const std::vector<Vector3f> skinVertices = Place();
  // Section 0 is block 1 (indices 3 to 5), untouched by section 1's rotation in block 0.
  for (int k = 0; k < 3; ++k)
    EXPECT_TRUE(skintest::SameBits(skinVertices[5 - k], Vector3f{ring[k].x, ring[k].y, ring[k].z - 0.5f}))
        << k;
  // Section 1 starts at index 2: (1, 0, 0) turned by 60 degrees is (0.5, 0.866, 0), then raised by
  // 2 and lowered by 0.5.
  EXPECT_NEAR(skinVertices[2].x, 0.5, 1e-6);
  EXPECT_NEAR(skinVertices[2].y, std::sqrt(3.0) / 2, 1e-6);
  EXPECT_NEAR(skinVertices[2].z, 1.5, 1e-6);
}

TEST_F(Placement, NoSectionsWritesNothing) {
  // Place would ask for a cylinder of 0 by 0 here, so one of 4 by 2 is made directly, and its 8
  // vertices are copied for the comparison after the call.
  State().SkinObject = tsxCreateCylinder(4, 2, 1, 1, 1);
  const Vector3f* vertices = tsxPolyhGetVxArray(State().SkinObject);
  const std::vector<Vector3f> before(vertices, vertices + 8);
  PlaceSkinVertices(State(), Host(), State().SkinObject);
  for (int k = 0; k < 8; ++k)
    EXPECT_TRUE(skintest::SameBits(vertices[k], before[k])) << k;
}
