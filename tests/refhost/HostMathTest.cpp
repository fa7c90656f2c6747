/*
 * Compares the host's vector and matrix functions with results worked out separately, many of them
 * to the last bit. A Transform3f is three rows of four numbers: the left 3 by 3 part acts on
 * column vectors, and the last column is the translation. The fixture ends each test by demanding
 * an empty fault list. The face tests go through a loaded scene with one polyhedron, under handle
 * 1.
 */
#include <cmath>
#include <cstring>
#include <numbers>
#include <random>

#include <gtest/gtest.h>

#include "refhost/RefHost.h"

namespace {

class HostMath : public ::testing::Test {
protected:
  void SetUp() override { refhost::Reset(); }
  void TearDown() override { EXPECT_TRUE(refhost::Faults().empty()); }
};

void ExpectVector(const Vector3f& got, float x, float y, float z, float tolerance = 0) {
  EXPECT_NEAR(got.x, x, tolerance);
  EXPECT_NEAR(got.y, y, tolerance);
  EXPECT_NEAR(got.z, z, tolerance);
}

TEST_F(HostMath, UnMatrixSplitsColumnsIntoScaleAndDirection) {
  // Scale (2, 3, 4) after a quarter turn about z, plus a translation that must not show up.
  const Transform3f m{{{0, -3, 0, 5}, {2, 0, 0, 6}, {0, 0, 4, 7}}};
  Transform3f rotation;
  std::memset(&rotation, 0x7F, sizeof rotation);
  float scale[6] = {9, 9, 9, 9, 9, 9};
  tsxUnMatrix3f(&m, &rotation, scale);
  // Column 0 is (0, 2, 0): length 2, direction (0, 1, 0). Column 1 is (-3, 0, 0): length 3,
  // direction (-1, 0, 0). The last three scale entries must be overwritten with zeros.
  const Transform3f expected{{{0, -1, 0, 0}, {1, 0, 0, 0}, {0, 0, 1, 0}}};
  EXPECT_EQ(std::memcmp(&rotation, &expected, sizeof expected), 0);
  const float expectedScale[6] = {2, 3, 4, 0, 0, 0};
  EXPECT_EQ(std::memcmp(scale, expectedScale, sizeof scale), 0);
}

TEST_F(HostMath, UnMatrixGivesZeroScaleAndTheUnitAxisForAZeroColumn) {
  const Transform3f m{{{0, 0, 0, 0}, {0, 5, 0, 0}, {0, 0, 0, 0}}};
  Transform3f rotation;
  float scale[6];
  // Dividing a zero column by its length would give NaN, so it gets scale 0 and the matching unit
  // axis instead.
  tsxUnMatrix3f(&m, &rotation, scale);
  const Transform3f expected = refhost::IdentityTransform();
  EXPECT_EQ(std::memcmp(&rotation, &expected, sizeof expected), 0);
  EXPECT_EQ(scale[0], 0.0f);
  EXPECT_EQ(scale[1], 5.0f);
  EXPECT_EQ(scale[2], 0.0f);
}

TEST_F(HostMath, UnMatrixMayWriteOverItsInput) {
  Transform3f m{{{3, 0, 0, 1}, {4, 2, 0, 1}, {0, 0, 1, 1}}};
  float scale[6];
  // Input and output are one matrix here, so a column must be read in full before its entries are
  // replaced: column 0 is (3, 4, 0), of length 5, and becomes (0.6, 0.8, 0).
  tsxUnMatrix3f(&m, &m, scale);
  EXPECT_EQ(scale[0], 5.0f);
  EXPECT_EQ(scale[1], 2.0f);
  EXPECT_FLOAT_EQ(m.m[0][0], 0.6f);
  EXPECT_FLOAT_EQ(m.m[1][0], 0.8f);
  EXPECT_EQ(m.m[1][1], 1.0f);
}

TEST_F(HostMath, RotateVecsWorksInPlaceAndIgnoresTranslation) {
  const Transform3f quarterTurnZ{{{0, -1, 0, 10}, {1, 0, 0, 20}, {0, 0, 1, 30}}};
  Vector3f vectors[3] = {{1, 0, 0}, {0, 1, 0}, {1, 2, 3}};
  // With source and destination the same, the old x must outlive the store of the new one: for (1,
  // 2, 3) the new y is the old x, 1, not the new x, -2. Adding the translation would give 8, 21
  // and 33.
  tsxRotateVecs3f(3, vectors, vectors, &quarterTurnZ);
  ExpectVector(vectors[0], 0, 1, 0);
  ExpectVector(vectors[1], -1, 0, 0);
  ExpectVector(vectors[2], -2, 1, 3);
}

TEST_F(HostMath, RotateVecsTouchesOnlyCountVectors) {
  const Transform3f quarterTurnZ{{{0, -1, 0, 0}, {1, 0, 0, 0}, {0, 0, 1, 0}}};
  const Vector3f src[2] = {{1, 0, 0}, {1, 0, 0}};
  Vector3f dst[2] = {{7, 7, 7}, {7, 7, 7}};
  tsxRotateVecs3f(1, src, dst, &quarterTurnZ);
  ExpectVector(dst[0], 0, 1, 0);
  ExpectVector(dst[1], 7, 7, 7);
  tsxRotateVecs3f(0, src, dst, &quarterTurnZ);
}

TEST_F(HostMath, RotateVecsGivesThePlainScalarSumsToTheBit) {
  // Each component is the row's three products summed from left to right in double, rounded once to
  // float. The products of floats are exact in double, so only the order of the two additions can
  // change a result, and it does where two products cancel and the third is too small to survive
  // beside them: half the values come from a few magnitudes far apart, so that this happens often.
  std::mt19937 random(20261218);
  std::uniform_real_distribution<float> unit(-1, 1);
  std::uniform_int_distribution<int> exponent(-20, 20);
  // Products of these reach 2^60, and a double has 53 significant bits. So (2^60 + 1) - 2^60 gives
  // 0 while (2^60 - 2^60) + 1 gives 1, which is how a changed order of additions shows.
  const float magnitudes[] = {1.0f, 3.0f, 0x1p30f, 0x1p-30f};
  auto value = [&] {
    if (random() % 2)
      return std::ldexp(unit(random), exponent(random));
    const float magnitude = magnitudes[random() % std::size(magnitudes)];
    return random() % 2 ? magnitude : -magnitude;
  };
  for (int trial = 0; trial < 200; ++trial) {
    Transform3f m;
    for (auto& row : m.m)
      for (float& entry : row)
        entry = value();
    // 17 is one more than a multiple of 2, 4, 8 and 16, so code that works in such groups also has
    // a single vector left over to handle.
    Vector3f src[17];
    for (Vector3f& v : src)
      v = {value(), value(), value()};
    Vector3f dst[17];
    tsxRotateVecs3f(17, src, dst, &m);
    for (int i = 0; i < 17; ++i) {
      const double x = src[i].x, y = src[i].y, z = src[i].z;
      const float want[3] = {
          static_cast<float>(double{m.m[0][0]} * x + double{m.m[0][1]} * y + double{m.m[0][2]} * z),
          static_cast<float>(double{m.m[1][0]} * x + double{m.m[1][1]} * y + double{m.m[1][2]} * z),
          static_cast<float>(double{m.m[2][0]} * x + double{m.m[2][1]} * y + double{m.m[2][2]} * z)};
      ASSERT_EQ(std::memcmp(&dst[i], want, sizeof want), 0)
          << "trial " << trial << " vector " << i << ": got " << dst[i].x << " " << dst[i].y << " "
          << dst[i].z << ", want " << want[0] << " " << want[1] << " " << want[2];
    }
  }
}

TEST_F(HostMath, PureRotationIsRightHandedAboutTheNormalisedAxis) {
  struct Case {
    const char* name;
    Vector3f axis;
    float angle;
    Vector3f in, out;
  };
  const float quarter = std::numbers::pi_v<float> / 2;
  const Case cases[] = {
      {"z, x to y", {0, 0, 2}, quarter, {1, 0, 0}, {0, 1, 0}},
      {"x, y to z", {3, 0, 0}, quarter, {0, 1, 0}, {0, 0, 1}},
      {"y, z to x", {0, 1, 0}, quarter, {0, 0, 1}, {1, 0, 0}},
      {"minus z, x to minus y", {0, 0, -1}, quarter, {1, 0, 0}, {0, -1, 0}},
      {"diagonal, third turn permutes axes",
       {1, 1, 1},
       2 * std::numbers::pi_v<float> / 3,
       {1, 0, 0},
       {0, 1, 0}},
      {"no axis, no turn", {0, 0, 0}, quarter, {1, 2, 3}, {1, 2, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Transform3f m, inverse;
    // The axis may have any length, and a zero axis gives no turn. A third of a turn about (1, 1,
    // 1) moves x to y, y to z and z to x.
    tsxMakePureRotMx3f(&c.axis, c.angle, &m, &inverse);
    Vector3f v = c.in;
    tsxRotateVecs3f(1, &v, &v, &m);
    ExpectVector(v, c.out.x, c.out.y, c.out.z, 1e-6f);
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(m.m[i][3], 0.0f);
      for (int j = 0; j < 3; ++j) {
        EXPECT_EQ(inverse.m[i][j], m.m[j][i]);
      }
    }
  }
}

TEST_F(HostMath, TranslationIsTheLastColumn) {
  const Transform3f m{{{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}}};
  Vector3f translation;
  tsxGetMxTranslation3f(&translation, &m);
  ExpectVector(translation, 4, 8, 12);
}

TEST_F(HostMath, DistanceIsEuclidean) {
  const Vector3f a{1, 2, 3}, b{4, 6, 3};
  EXPECT_EQ(tsxDistanceToPoint3f(&a, &b), 5.0f);
  EXPECT_EQ(tsxDistanceToPoint3f(&b, &a), 5.0f);
  // Far from the origin a float distance resolves steps of 1/256.
  const Vector3f reference{0, 50000, 0}, near{0, 0.003f, 0};
  // The true distance is about 49999.997. The nearest floats are 50000 and 50000 - 1/256 =
  // 49999.99609375, and the second is closer.
  EXPECT_EQ(tsxDistanceToPoint3f(&reference, &near), 49999.99609375f);
}

TEST_F(HostMath, AngleBetweenVectorsFromAnOrigin) {
  struct Case {
    const char* name;
    Vector3f a, b, origin;
    float angle;
  };
  const float pi = std::numbers::pi_v<float>;
  const Case cases[] = {
      {"right angle", {2, 0, 0}, {0, 3, 0}, {0, 0, 0}, pi / 2},
      {"right angle about an origin", {2, 1, 1}, {1, 2, 1}, {1, 1, 1}, pi / 2},
      {"alike", {1, 1, 0}, {2, 2, 0}, {0, 0, 0}, 0},
      {"opposite", {1, 0, 0}, {-1, 0, 0}, {0, 0, 0}, pi},
      {"tiny angle keeps its precision",
       {1, 0, 0},
       {1, 1e-6f, 0},
       {0, 0, 0},
       static_cast<float>(std::atan(double{1e-6f}))},
      {"a is the origin", {1, 1, 1}, {0, 1, 0}, {1, 1, 1}, 0},
      {"b is zero", {1, 0, 0}, {0, 0, 0}, {0, 0, 0}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both vectors are taken relative to the origin. The tiny angle would be lost if its cosine
    // went through float, since 1 - 5e-13 rounds to 1 there. A vector of zero length has no
    // direction and gives 0 instead of NaN.
    EXPECT_EQ(tsxAngleBtwVecs3f(&c.a, &c.b, &c.origin), c.angle);
  }
}

refhost::SceneDescription OneFace(std::vector<Vector3f> vertices, std::vector<int32_t> face) {
  refhost::SceneDescription scene;
  // The only object of its scene, so it gets handle 1, which NormalOfOnlyFace() uses.
  scene.AddPolyhedron("P", -1, std::move(vertices), refhost::IdentityTransform(), {}, {std::move(face)});
  return scene;
}

Vector3f NormalOfOnlyFace() {
  FaceRecord** faces = tsxPolyhGetFaceptrArray(1);
  // Filled with 9s so that a call that leaves the output alone is noticed when the expected normal
  // is zero.
  Vector3f normal{9, 9, 9};
  tsxPolyhGetFaceNormal(1, faces[0], &normal);
  return normal;
}

TEST_F(HostMath, FaceNormalIsNewellsNormalised) {
  struct Case {
    const char* name;
    std::vector<Vector3f> vertices;
    std::vector<int32_t> face;
    Vector3f normal;
  };
  // For the tilted triangle the edges (1, 0, 0) and (0, 1, 1) have the cross product (0, -1, 1),
  // which divided by its length, the root of 2, gives -half and half.
  const float half = static_cast<float>(std::numbers::sqrt2 / 2);
  const Case cases[] = {
      {"counter-clockwise square faces up",
       {{1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, -1, 0}},
       {0, 1, 2, 3},
       {0, 0, 1}},
      {"clockwise faces down", {{1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, -1, 0}}, {3, 2, 1, 0}, {0, 0, -1}},
      {"large triangle in the yz plane", {{5, 0, 0}, {5, 100, 0}, {5, 0, 100}}, {0, 1, 2}, {1, 0, 0}},
      {"tilted", {{0, 0, 0}, {1, 0, 0}, {0, 1, 1}}, {0, 1, 2}, {0, -half, half}},
      {"collinear", {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}}, {0, 1, 2}, {0, 0, 0}},
      {"repeated corner", {{1, 2, 3}}, {0, 0, 0}, {0, 0, 0}},
      {"corner beyond the vertices", {{1, 0, 0}, {0, 1, 0}, {-1, 0, 0}}, {0, 1, 3}, {0, 0, 0}},
      {"negative corner", {{1, 0, 0}, {0, 1, 0}, {-1, 0, 0}}, {0, -1, 2}, {0, 0, 0}},
      {"no corners", {{1, 0, 0}}, {}, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Loading replaces the scene of the case before, so the polyhedron is again handle 1. A face
    // without area, or with an index that is negative or past the last vertex, gives a zero
    // normal.
    refhost::LoadScene(OneFace(c.vertices, c.face));
    const Vector3f normal = NormalOfOnlyFace();
    ExpectVector(normal, c.normal.x, c.normal.y, c.normal.z, 1e-7f);
  }
}

TEST_F(HostMath, FaceNormalUsesLocalCoordinates) {
  refhost::SceneDescription scene;
  const Transform3f quarterTurnX{{{1, 0, 0, 0}, {0, 0, -1, 0}, {0, 1, 0, 0}}};
  scene.AddPolyhedron("P", -1, {{1, 0, 0}, {0, 1, 0}, {-1, 0, 0}}, quarterTurnX);
  refhost::LoadScene(scene);
  // The transform would turn the local normal (0, 0, 1) to (0, -1, 0); the expected result is the
  // unturned one.
  ExpectVector(NormalOfOnlyFace(), 0, 0, 1);
}

} // namespace
