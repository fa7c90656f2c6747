/*
 * Checks cylinder making at two levels: UnitCirclePoint(m, n), the point m/n of a turn round the
 * unit circle, and the polyhedra that tsxCreateCylinder builds. Vertices are stored ring by ring,
 * so position m of ring q is at index q * n + m, and the faces refer to those indices. A shape
 * that is refused or made to fail gives handle 0; one that succeeds is an orphan until
 * tsxSceneAddObject puts it in the scene.
 */
#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <set>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "refhost/CylinderGeometry.h"
#include "refhost/RefHost.h"

namespace {

class Cylinder : public ::testing::Test {
protected:
  void SetUp() override { refhost::Reset(); }
};

TEST(UnitCircle, QuarterTurnsAreExactAndPositiveZero) {
  const std::pair<double, double> expected[] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
  for (int64_t n : {4, 8, 12, 1000}) {
    for (int quarter = 0; quarter < 4; ++quarter) {
      SCOPED_TRACE("n = " + std::to_string(n) + ", quarter " + std::to_string(quarter));
      // Every n here is a multiple of 4, so the division is exact: for n = 12 the quarters are m =
      // 0, 3, 6 and 9.
      const refhost::CosSin point = refhost::UnitCirclePoint(quarter * n / 4, n);
      EXPECT_EQ(point.cos, expected[quarter].first);
      EXPECT_EQ(point.sin, expected[quarter].second);
      // -0.0 compares equal to 0.0, so the equality checks above can't see the sign of a zero.
      EXPECT_FALSE(std::signbit(point.cos) && point.cos == 0);
      EXPECT_FALSE(std::signbit(point.sin) && point.sin == 0);
    }
  }
}

TEST(UnitCircle, MirrorImagesAreBitForBit) {
  for (int64_t n : {3, 7, 8, 12, 360, 1001}) {
    for (int64_t m = 1; m < n; ++m) {
      SCOPED_TRACE("n = " + std::to_string(n) + ", m = " + std::to_string(m));
      const refhost::CosSin point = refhost::UnitCirclePoint(m, n);
      // Positions m and n - m lie at opposite angles, so cos is the same and sin changes sign, as
      // with 3 and 5 of 8. At m = n / 2 the point is its own mirror image, which forces sin to be
      // zero.
      const refhost::CosSin mirror = refhost::UnitCirclePoint(n - m, n);
      EXPECT_EQ(point.cos, mirror.cos);
      EXPECT_EQ(point.sin, -mirror.sin);
      // Needs a whole quarter: with n = 12, m = 1 is 30 degrees and its complement, m = 2, is 60.
      if (n % 4 == 0 && m < n / 4) {
        // The angle and its complement swap cos and sin.
        const refhost::CosSin complement = refhost::UnitCirclePoint(n / 4 - m, n);
        EXPECT_EQ(point.cos, complement.sin);
        EXPECT_EQ(point.sin, complement.cos);
      }
    }
  }
}

TEST(UnitCircle, AgreesWithTheLibraryToRounding) {
  for (int64_t n : {3, 7, 1001}) {
    for (int64_t m = 0; m < n; ++m) {
      const double angle = 2 * std::numbers::pi * static_cast<double>(m) / static_cast<double>(n);
      const refhost::CosSin point = refhost::UnitCirclePoint(m, n);
      EXPECT_NEAR(point.cos, std::cos(angle), 1e-15);
      EXPECT_NEAR(point.sin, std::sin(angle), 1e-15);
    }
  }
}

TEST_F(Cylinder, VerticesLieOnTheirRings) {
  const int32_t n = 12, k = 4;
  const float r1 = 1.0f, r2 = 2.5f, h = 3.0f;
  const TsxHandle cylinder = tsxCreateCylinder(n, k, r1, r2, h);
  ASSERT_NE(cylinder, 0u);
  ASSERT_EQ(tsxPolyhGetNbrVxs(cylinder), n * k);
  const Vector3f* vertices = tsxPolyhGetVxArray(cylinder);
  for (int q = 0; q < k; ++q) {
    // Radius and height run linearly from ring 0 to ring k - 1: with k = 4, ring 1 has radius 1 +
    // 1.5 / 3 = 1.5 and height 1. The formula needs k above 1, so a single ring has its own test.
    const double radius = r1 + (r2 - r1) * q / (k - 1.0);
    const double z = h * q / (k - 1.0);
    for (int m = 0; m < n; ++m) {
      SCOPED_TRACE("ring " + std::to_string(q) + ", position " + std::to_string(m));
      const Vector3f& v = vertices[q * n + m];
      const double angle = 2 * std::numbers::pi * m / n;
      EXPECT_NEAR(v.x, radius * std::cos(angle), 1e-6);
      EXPECT_NEAR(v.y, radius * std::sin(angle), 1e-6);
      EXPECT_FLOAT_EQ(v.z, static_cast<float>(z));
    }
  }
  // The ends of the radius and height ranges are met exactly.
  EXPECT_EQ(vertices[0].x, r1);
  EXPECT_EQ(vertices[(k - 1) * n].x, r2);
  EXPECT_EQ(vertices[(k - 1) * n + 3].y, r2);
  EXPECT_EQ(vertices[(k - 1) * n + 3].x, 0.0f);
  EXPECT_EQ(vertices[(k - 1) * n].z, h);
  EXPECT_EQ(vertices[0].z, 0.0f);
}

TEST_F(Cylinder, SingleRingLiesAtHeightZeroWithRadiusR1) {
  // With one ring there is nothing to interpolate, so r2 = 7 and h = 9 must not show in the
  // vertices.
  const TsxHandle cylinder = tsxCreateCylinder(5, 1, 2.0f, 7.0f, 9.0f);
  ASSERT_NE(cylinder, 0u);
  const Vector3f* vertices = tsxPolyhGetVxArray(cylinder);
  for (int m = 0; m < 5; ++m) {
    EXPECT_EQ(vertices[m].z, 0.0f);
    EXPECT_NEAR(std::hypot(vertices[m].x, vertices[m].y), 2.0, 1e-6);
  }
}

struct Shape {
  int32_t perRing, rings;
};

TEST_F(Cylinder, FacesFormAClosedConsistentlyWoundMesh) {
  for (const Shape shape : {Shape{3, 1}, Shape{4, 2}, Shape{7, 5}, Shape{1001, 3}}) {
    SCOPED_TRACE(std::to_string(shape.perRing) + " x " + std::to_string(shape.rings));
    const TsxHandle cylinder = tsxCreateCylinder(shape.perRing, shape.rings, 1.0f, 1.0f, 1.0f);
    ASSERT_NE(cylinder, 0u);
    // Each gap between neighbouring rings has perRing side faces, and the two caps are added: 7 x
    // 5 gives 7 * 4 + 2 = 30, and one ring gives just 2.
    ASSERT_EQ(tsxPolyhGetNbrFaces(cylinder), shape.perRing * (shape.rings - 1) + 2);
    const refhost::PolyhedronView view = refhost::ViewPolyhedron(cylinder);
    // Closed and consistently wound: every directed edge once, and its reverse once.
    std::set<std::pair<int32_t, int32_t>> edges;
    for (const std::vector<int32_t>& face : view.faces) {
      ASSERT_GE(face.size(), 3u);
      for (size_t i = 0; i < face.size(); ++i) {
        // insert() reports false for an edge already seen, which means that two faces run along it
        // in the same direction. The modulo closes the face from its last corner to its first.
        EXPECT_TRUE(edges.insert({face[i], face[(i + 1) % face.size()]}).second);
      }
    }
    for (const auto& [from, to] : edges) {
      EXPECT_TRUE(edges.contains({to, from})) << from << " -> " << to;
    }
  }
}

TEST_F(Cylinder, FacesPointOutwards) {
  const int32_t n = 6, k = 3;
  const TsxHandle cylinder = tsxCreateCylinder(n, k, 1.0f, 1.0f, 2.0f);
  ASSERT_NE(cylinder, 0u);
  const Vector3f* vertices = tsxPolyhGetVxArray(cylinder);
  FaceRecord** faces = tsxPolyhGetFaceptrArray(cylinder);
  const int32_t faceCount = tsxPolyhGetNbrFaces(cylinder);
  for (int32_t f = 0; f < faceCount; ++f) {
    SCOPED_TRACE("face " + std::to_string(f));
    Vector3f normal{};
    tsxPolyhGetFaceNormal(cylinder, faces[f], &normal);
    // From the centre of the cylinder to the face's first corner is outwards.
    const Vector3f& corner = vertices[faces[f]->vertices[0].vertexIndex];
    // Height 2 starting at z = 0 puts the centre at (0, 0, 1), hence corner.z - 1. The solid is
    // convex, so the dot product is positive for a face that points outwards, and a zero normal
    // fails too.
    const double outward = normal.x * corner.x + normal.y * corner.y + normal.z * (corner.z - 1.0);
    EXPECT_GT(outward, 0);
  }
  EXPECT_TRUE(refhost::Faults().empty());
}

TEST_F(Cylinder, SingleRingHasTwoOppositeCaps) {
  const TsxHandle cylinder = tsxCreateCylinder(4, 1, 1.0f, 1.0f, 1.0f);
  ASSERT_EQ(tsxPolyhGetNbrFaces(cylinder), 2);
  FaceRecord** faces = tsxPolyhGetFaceptrArray(cylinder);
  Vector3f first{}, second{};
  tsxPolyhGetFaceNormal(cylinder, faces[0], &first);
  tsxPolyhGetFaceNormal(cylinder, faces[1], &second);
  EXPECT_EQ(first.z, -1.0f);
  EXPECT_EQ(second.z, 1.0f);
}

TEST_F(Cylinder, RefusesShapesOutsideTheLimits) {
  // Fewer than 3 positions or less than 1 ring is refused, and so are more than 4194304 vertices.
  // 2049 x 2048 is 4196352; 65536 x 65536 is 2 to the 32nd, which would wrap to 0 in 32-bit
  // arithmetic and slip past a limit check.
  const Shape refused[] = {{2, 1},  {0, 5},       {-3, 2},        {3, 0},
                           {3, -1}, {2049, 2048}, {4'194'305, 1}, {65536, 65536}};
  for (const Shape shape : refused) {
    SCOPED_TRACE(std::to_string(shape.perRing) + " x " + std::to_string(shape.rings));
    EXPECT_EQ(tsxCreateCylinder(shape.perRing, shape.rings, 1.0f, 1.0f, 1.0f), 0u);
  }
  EXPECT_TRUE(refhost::OrphanObjects().empty());
  EXPECT_NE(tsxCreateCylinder(3, 1, 1.0f, 1.0f, 1.0f), 0u);
}

TEST_F(Cylinder, LargestShapeIsMade) {
  const TsxHandle cylinder = tsxCreateCylinder(4'194'304, 1, 1.0f, 1.0f, 1.0f);
  ASSERT_NE(cylinder, 0u);
  EXPECT_EQ(tsxPolyhGetNbrVxs(cylinder), 4'194'304);
}

TEST_F(Cylinder, FailsOnRequestUntilSwitchedOff) {
  refhost::FailCylinder(true);
  EXPECT_EQ(tsxCreateCylinder(4, 2, 1.0f, 1.0f, 1.0f), 0u);
  refhost::FailCylinder(false);
  EXPECT_NE(tsxCreateCylinder(4, 2, 1.0f, 1.0f, 1.0f), 0u);
}

TEST_F(Cylinder, IsANewOrphanPolyhedronUntilAdded) {
  refhost::SceneDescription scene;
  scene.AddGroup("G");
  scene.AddOther("Lamp", 205);
  refhost::LoadScene(scene);
  const TsxHandle first = tsxCreateCylinder(4, 2, 1.0f, 1.0f, 1.0f);
  const TsxHandle second = tsxCreateCylinder(4, 2, 1.0f, 1.0f, 1.0f);
  // The scene's two objects take handles 1 and 2, so the cylinders go on from 3.
  EXPECT_EQ(first, 3u);
  EXPECT_EQ(second, 4u);
  EXPECT_EQ(tsxSobjGetType(first), ObjTypePolyhedron);
  EXPECT_EQ(refhost::OrphanObjects(), (std::vector<TsxHandle>{first, second}));
  EXPECT_EQ(refhost::SceneObjects(), (std::vector<TsxHandle>{1, 2}));

  tsxSceneAddObject(second, 0);
  EXPECT_EQ(refhost::OrphanObjects(), (std::vector<TsxHandle>{first}));
  EXPECT_EQ(refhost::SceneObjects(), (std::vector<TsxHandle>{1, 2, second}));
  // Handle 2 was the last object, so the added one follows it as its next sibling, though first
  // has the lower handle and is still an orphan.
  EXPECT_EQ(tsxGNodeGetNext(2), second);

  const refhost::PolyhedronView view = refhost::ViewPolyhedron(first);
  const Transform3f identity = refhost::IdentityTransform();
  EXPECT_EQ(std::memcmp(&view.transform, &identity, sizeof identity), 0);
  EXPECT_EQ(view.axes.orientation[2].z, 1.0f);
  EXPECT_TRUE(refhost::Faults().empty());
}

} // namespace
