/*
 * Checks how captured rings are matched to the vertices of the skin cylinder. Each section gets a
 * map from ring position to skin vertex index, and a start position: the one nearest to a far
 * reference point, with a rule for ties. Some tests build the maps on a real host cylinder, while
 * others hand a small map and vertex list straight to the start search. Counts and cylinder must
 * be in the state before the maps are built, and the maps have to be released afterwards.
 */
#include "skin/RingMapping.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "refhost/RefHost.h"
#include "skin/SkinState.h"
#include "tests/skin/SkinStepSupport.h"

using namespace skin;
using skintest::Host;
using skintest::State;

namespace {

// Builds the maps for S sections of R vertices on a host cylinder big enough to hold them.
void MapSections(int sections, int ringSize) {
  skintest::LoadFreshScene({});
  skintest::StartCommandByHand();
  State().SectionCount = uint16_t(sections);
  State().RingVertexCount = uint16_t(ringSize);
  // Only the cylinder is widened to three vertices a ring. With a ring size of 1 the maps still
  // number one vertex per section.
  State().SkinObject = tsxCreateCylinder(std::max(ringSize, 3), sections, 1, 1, 1);
  ASSERT_NE(State().SkinObject, 0u);
  BuildRingMaps(State(), Host(), State().SkinObject);
  ASSERT_EQ(State().LastErrorCode, errNone);
}

// Valid only while the maps are held, so call it before ReleaseSections.
std::vector<int32_t> MapEntries(int section, int count) {
  return std::vector<int32_t>(State().RingIndexMaps[section], State().RingIndexMaps[section] + count);
}

} // namespace

// Entry j of section i is (S-1-i)*R + (R-1-j). For S=3 and R=4, section 0 starts at 2*4+3 = 11 and
// section 2 ends at 0.
TEST(RingMaps, SectionIGoesIntoBlockSMinus1MinusIRunningDown) {
  struct Row {
    int sections, ringSize;
    std::vector<std::vector<int32_t>> maps;
  };
  const Row rows[] = {
      {3, 4, {{11, 10, 9, 8}, {7, 6, 5, 4}, {3, 2, 1, 0}}},
      {1, 4, {{3, 2, 1, 0}}},
      {3, 1, {{2}, {1}, {0}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "S=" << row.sections << " R=" << row.ringSize);
    MapSections(row.sections, row.ringSize);
    for (int i = 0; i < row.sections; ++i) {
      EXPECT_EQ(MapEntries(i, row.ringSize), row.maps[i]);
      // The entries past the ring, up to full capacity, must be zero.
      for (int j = row.ringSize; j < MaxRingVertices; ++j)
        ASSERT_EQ(State().RingIndexMaps[i][j], 0) << "section " << i << " entry " << j;
      if (row.ringSize == 1) {
        EXPECT_EQ(State().RingStartInSkin[i], 0);
      }
    }
    for (int i = row.sections; i < MaxSections; ++i)
      ASSERT_EQ(State().RingIndexMaps[i], nullptr);
    // One host block per section, whatever the ring size.
    EXPECT_EQ(refhost::Allocations().outstandingBlocks, size_t(row.sections));
    ReleaseSections(State(), Host());
  }
}

// A later tied position takes over only if its x is above zero. From -0.5 to 0.5 the start moves
// from 2 to 5; with 0.0 at position 5 it stays at 2.
TEST(RingMaps, StartPositionTiesGoToTheLastPositionWithPositiveX) {
  // Positions 2 and 5 are at the same quantised distance (49999.0f); every other one is farther.
  struct Row {
    const char* name;
    float x2, x5;
    int32_t start;
  };
  const Row rows[] = {
      {"negative then positive", -0.5f, 0.5f, 5}, {"positive then negative", 0.5f, -0.5f, 2},
      {"both at most zero", -0.5f, 0.0f, 2},      {"both positive", 0.5f, 0.25f, 5},
      {"zero never displaces", 0.0f, -0.0f, 2},   {"negative zero first", -0.0f, 0.0f, 2},
  };
  skintest::LoadFreshScene({});
  State().RingVertexCount = 8;
  // Runs down, so position 2 is skin vertex 5 and a mix-up of position and index would give the
  // wrong start.
  const int32_t map[8] = {7, 6, 5, 4, 3, 2, 1, 0};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The filler lies 50005 from the reference point, farther than the tied pair at y = 1.
    std::vector<Vector3f> skinVertices(8, Vector3f{0, -5, 0});
    skinVertices[map[2]] = {row.x2, 1, 0};
    skinVertices[map[5]] = {row.x5, 1, 0};
    EXPECT_EQ(FindSkinRingStart(State(), Host(), map, skinVertices.data()), row.start);
  }
}

TEST(RingMaps, AloneNearestPositionWinsWhateverItsX) {
  skintest::LoadFreshScene({});
  State().RingVertexCount = 5;
  const int32_t map[5] = {4, 3, 2, 1, 0};
  // Skin vertices 4 and 3 come first at about 49999, both with x above zero, yet vertex 2 at about
  // 49998 wins with x = -3.
  std::vector<Vector3f> skinVertices = {{1, 0, 0}, {2, 0, 0}, {-3, 2, 0}, {4, 1, 0}, {5, 1, 0}};
  EXPECT_EQ(FindSkinRingStart(State(), Host(), map, skinVertices.data()), 2); // skin vertex 2 is position 2
  State().RingVertexCount = 0;
  EXPECT_EQ(FindSkinRingStart(State(), Host(), map, skinVertices.data()), 0);
}

TEST(RingMaps, FinelyDividedCylinderTopQuantisesToTiesThatTheRulePicksAmong) {
  // Near 50,000 units single precision resolves 1/256 of a unit, so several vertices at the top of a
  // 1001-vertex ring share one key. Among them the rule takes the one with the lowest skin index and
  // x > 0, which is the cylinder vertex of smallest angle in the tie.
  MapSections(2, 1001);
  const Vector3f* skinVertices = tsxPolyhGetVxArray(State().SkinObject);
  for (int i = 0; i < 2; ++i) {
    const int32_t start = State().RingStartInSkin[i];
    // The start is a position in the ring; the map turns it into a skin vertex.
    const int32_t chosen = State().RingIndexMaps[i][start];
    EXPECT_GT(skinVertices[chosen].x, 0.0f);
    const Vector3f reference = {0, 50000, 0};
    const float chosenDistance = tsxDistanceToPoint3f(&reference, &skinVertices[chosen]);
    int tied = 0;
    for (int j = 0; j < 1001; ++j) {
      const float d = tsxDistanceToPoint3f(&reference, &skinVertices[State().RingIndexMaps[i][j]]);
      ASSERT_GE(d, chosenDistance) << "position " << j << " is nearer";
      if (d == chosenDistance) {
        ++tied;
        // Such a position would have displaced the chosen one. Earlier ties may have either sign.
        if (j > start) {
          EXPECT_LE(skinVertices[State().RingIndexMaps[i][j]].x, 0.0f) << "a later tied position has x > 0";
        }
      }
    }
    // The count includes the chosen vertex itself, so more than 1 proves that the tie rule was
    // really used.
    EXPECT_GT(tied, 1) << "the top of the ring should quantise to a tie";
  }
  ReleaseSections(State(), Host());
}
