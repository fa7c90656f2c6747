// The fuzzer's byte format: scenes survive the trip through bytes bit for bit, and any bytes decode
// to a scene that the host takes and the checks can run on.
#include "tests/support/FuzzCaseCodec.h"

#include <gtest/gtest.h>

#include <bit>
#include <climits>
#include <cstring>
#include <filesystem>
#include <limits>
#include <random>
#include <string>

#include "scenefile/SceneFile.h"
#include "tests/support/SkinRunCheck.h"
#include "tests/support/SkinTestSupport.h"

using skinfuzz::DecodeFuzzCase;
using skinfuzz::EncodeFuzzCase;
using skinfuzz::FuzzCase;

namespace {

// Comparing bytes instead of using == lets a NaN match the same NaN and tells -0.0 from 0.0. The
// two arguments may have different types as long as their sizes agree, and any padding bytes would
// be compared too.
bool SameBits(const auto& a, const auto& b) {
  static_assert(sizeof a == sizeof b);
  return std::memcmp(&a, &b, sizeof a) == 0;
}

// Compares the fields that must come through the byte format; node names are not among them. A
// failed ASSERT here leaves only this function, so the calling test carries on after it.
void ExpectSameCase(const FuzzCase& decoded, const FuzzCase& original) {
  EXPECT_EQ(decoded.applyAxesRotation, original.applyAxesRotation);
  EXPECT_EQ(decoded.failAllocation, original.failAllocation);
  EXPECT_EQ(decoded.failAllAfter, original.failAllAfter);
  EXPECT_EQ(decoded.failCylinder, original.failCylinder);
  EXPECT_EQ(decoded.messageBoxThrows, original.messageBoxThrows);
  EXPECT_EQ(decoded.scene.selection, original.scene.selection);
  // Has to be an ASSERT: the loop below indexes decoded.scene.nodes with the original's count.
  ASSERT_EQ(decoded.scene.nodes.size(), original.scene.nodes.size());
  for (size_t i = 0; i < original.scene.nodes.size(); ++i) {
    SCOPED_TRACE(testing::Message() << "node " << i);
    const refhost::NodeDescription& got = decoded.scene.nodes[i];
    const refhost::NodeDescription& want = original.scene.nodes[i];
    EXPECT_EQ(got.kind, want.kind);
    EXPECT_EQ(got.parent, want.parent);
    EXPECT_TRUE(SameBits(got.axes, want.axes));
    // The type code is compared for Other nodes alone; for groups and polyhedra the kind already
    // says enough.
    if (want.kind == refhost::NodeKind::Other) {
      EXPECT_EQ(got.otherType, want.otherType);
    }
    // Transform, faces and vertices are compared for polyhedra only, so a difference in them on a
    // group or an Other node goes unreported.
    if (want.kind != refhost::NodeKind::Polyhedron)
      continue;
    EXPECT_TRUE(SameBits(got.transform, want.transform));
    EXPECT_EQ(got.faces, want.faces);
    // Stops before got.vertices[v] could run past a shorter decoded list.
    ASSERT_EQ(got.vertices.size(), want.vertices.size());
    for (size_t v = 0; v < want.vertices.size(); ++v)
      EXPECT_TRUE(SameBits(got.vertices[v], want.vertices[v])) << "vertex " << v;
  }
}

// Puts each problem on its own indented line for a failure message; a report without problems
// gives an empty string.
std::string Problems(const skinfuzz::RunReport& report) {
  std::string text;
  for (const std::string& problem : report.problems)
    text += "\n  " + problem;
  return text;
}

} // namespace

// Every .json scene under EXAMPLES_DIR makes the trip twice, once per rotation option.
// CheckSkinRun gets the decoded case, not the original, so the run also shows that the decoded
// scene is usable.
TEST(FuzzCaseCodec, ExampleScenesRoundTripBitForBitAndKeepThePromises) {
  int scenes = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(EXAMPLES_DIR)) {
    if (entry.path().extension() != ".json")
      continue;
    SCOPED_TRACE(entry.path().string());
    FuzzCase original;
    original.scene = scenefile::ReadSceneFile(entry.path().string());
    for (bool option : {false, true}) {
      original.applyAxesRotation = option;
      const FuzzCase decoded = DecodeFuzzCase(EncodeFuzzCase(original));
      ExpectSameCase(decoded, original);
      const skinfuzz::RunReport report = skinfuzz::CheckSkinRun(decoded);
      EXPECT_TRUE(report.problems.empty()) << Problems(report);
    }
    ++scenes;
  }
  // A folder without .json files would skip the loop body and pass with nothing checked; this
  // lower bound turns that into a failure.
  EXPECT_GE(scenes, 4); // the examples folder was found
}

// Packs values that are easily lost on the way into one scene: NaNs, infinities, subnormals,
// negative zeros, face entries that name no vertex, odd type codes, and counts too large for one
// byte.
TEST(FuzzCaseCodec, BadValuesRoundTripBitForBit) {
  FuzzCase original;
  original.applyAxesRotation = true;
  original.failAllocation = 65535;
  original.failAllAfter = true;
  original.failCylinder = true;
  original.messageBoxThrows = true;
  refhost::SceneDescription& scene = original.scene;
  // All exponent bits set with a non-zero fraction makes this a NaN, and the fraction bits
  // 0x212345 are its payload. A codec that wrote some standard NaN instead would pass an isnan
  // check but fail SameBits.
  const float nanWithPayload = std::bit_cast<float>(0x7FA12345u);
  const int g = scene.AddGroup(
      "G", -1, refhost::Axes{{-0.0f, 1e-45f, 3.5f}, {{0, 0, 0}, {1, 1, 1}, {0.125f, -15, 14.875f}}});
  Transform3f odd = skintest::Translation(0.1f, -0.0f, 214748.375f);
  odd.m[1][1] = std::numeric_limits<float>::infinity();
  // With three vertices the valid entries are 0 to 2, so -1, INT_MAX, INT_MIN, 3 and 239 name no
  // vertex and must still come back unchanged. Both faces have three entries, as a polyhedron with
  // exactly two faces needs.
  scene.AddPolyhedron("P", g,
                      {{nanWithPayload, -0.0f, std::numeric_limits<float>::quiet_NaN()},
                       {-15.125f, 15, -std::numeric_limits<float>::infinity()},
                       {3e38f, -1e-40f, 0.03125f}},
                      odd, {}, {{0, -1, INT_MAX}, {INT_MIN, 3, 239}});
  const int sub = scene.AddGroup("Sub", g);
  scene.AddPolyhedron("NoFaces", sub, {{1, 2, 3}}, skintest::Translation(1, 2, 3));
  // Clearing the list leaves the node without faces, whatever the call above put there.
  scene.nodes.back().faces.clear();
  // Three faces with 1, 0 and 3 entries on a single vertex: the rule that a face has one entry per
  // vertex applies only when there are exactly two faces.
  scene.AddPolyhedron("ThreeFaces", sub, {{1, 2, 3}}, refhost::IdentityTransform(), {}, {{0}, {}, {0, 0, 0}});
  scene.AddGroup("Empty", sub);
  scene.AddOther("Raw", 123456, sub);
  scene.AddOther("Listed", -201, g);
  scene.AddPolyhedron("Wide", -1, skintest::RegularRing(19000));
  // Nine nodes come before these, so Top0 has index 9 and the selection of 280 below is Top271.
  // Both the node count and the selection are thus beyond 255.
  for (int i = 0; i < 300; ++i)
    scene.AddGroup("Top" + std::to_string(i));
  scene.selection = 280;
  ExpectSameCase(DecodeFuzzCase(EncodeFuzzCase(original)), original);

  // Second trip with the opposite extremes: -1, which is no node's index, in place of 280, and 0
  // in place of 65535.
  original.scene.selection = -1;
  original.failAllocation = 0;
  ExpectSameCase(DecodeFuzzCase(EncodeFuzzCase(original)), original);
}

// Each case breaks one rule of the format and must end in std::invalid_argument instead of bytes
// that would decode to a different scene.
TEST(FuzzCaseCodec, EncoderRefusesWhatTheFormatCannotHold) {
  FuzzCase notDepthFirst;
  // The format needs depth-first order, where a group's whole content follows it before the next
  // sibling. Here the nodes are A, B, InA, and InA names A (index 0) as its parent after B has
  // already begun.
  const int a = notDepthFirst.scene.AddGroup("A");
  notDepthFirst.scene.AddGroup("B");
  notDepthFirst.scene.AddOther("InA", 205, a); // follows B, not its own group
  EXPECT_THROW(EncodeFuzzCase(notDepthFirst), std::invalid_argument);

  // Four vertices and two faces, but the first face has three entries; with exactly two faces both
  // need one entry per vertex.
  FuzzCase shortFace;
  shortFace.scene.AddPolyhedron("P", -1, skintest::RegularRing(4), refhost::IdentityTransform(), {},
                                {{0, 1, 2}, {3, 2, 1, 0}});
  EXPECT_THROW(EncodeFuzzCase(shortFace), std::invalid_argument);

  FuzzCase sameCodeAsAGroup;
  sameCodeAsAGroup.scene.AddOther("G", ObjTypeGroup);
  EXPECT_THROW(EncodeFuzzCase(sameCodeAsAGroup), std::invalid_argument);
}

// The fixed seed and the direct use of the engine's numbers, without a distribution, give the same
// 500 inputs on every run, so the input number in a failure's trace is enough to repeat it.
// Lengths run from 0 to 399, which allows an empty input.
TEST(FuzzCaseCodec, AnyBytesDecodeToASceneTheHostTakes) {
  std::mt19937 random(20240607);
  for (int input = 0; input < 500; ++input) {
    std::vector<uint8_t> bytes(random() % 400);
    for (uint8_t& byte : bytes)
      byte = uint8_t(random());
    SCOPED_TRACE(input);
    const FuzzCase decoded = DecodeFuzzCase(bytes);
    const refhost::SceneDescription& scene = decoded.scene;
    ASSERT_LE(scene.nodes.size(), skinfuzz::MaxNodes);
    // The cast keeps the comparison signed: against a size_t, a selection of -1 would turn into a
    // huge number and fail. In a scene without nodes only a negative selection passes.
    ASSERT_LT(scene.selection, int(scene.nodes.size()));
    size_t vertices = 0, corners = 0;
    for (size_t i = 0; i < scene.nodes.size(); ++i) {
      const refhost::NodeDescription& node = scene.nodes[i];
      // Parents come before their children, so node 0 can only have a negative parent, and the
      // lookup below stays among nodes already visited.
      ASSERT_LT(node.parent, int(i));
      if (node.parent >= 0) {
        ASSERT_EQ(scene.nodes[size_t(node.parent)].kind, refhost::NodeKind::Group);
      }
      if (node.kind == refhost::NodeKind::Other) {
        ASSERT_TRUE(node.otherType != ObjTypePolyhedron && node.otherType != ObjTypeGroup);
      }
      // The same two-face rule that the encoder enforces, seen from the decoding side.
      if (node.kind == refhost::NodeKind::Polyhedron && node.faces.size() == 2) {
        for (const std::vector<int32_t>& face : node.faces)
          ASSERT_EQ(face.size(), node.vertices.size());
      }
      // Both limits hold for the scene as a whole, so the sums run over all nodes.
      vertices += node.vertices.size();
      for (const std::vector<int32_t>& face : node.faces)
        corners += face.size();
    }
    ASSERT_LE(vertices, skinfuzz::MaxVertices);
    ASSERT_LE(corners, skinfuzz::MaxCorners);
    ASSERT_NO_THROW(refhost::LoadScene(scene));
  }
}

// Taken literally, the request is 65535 * 65535, about 4.3 billion entries, from roughly 3000
// bytes of input. The number of faces is kept in full, even though only 1000 face records follow;
// the entries are what gets cut, and their total must reach MaxCorners exactly.
TEST(FuzzCaseCodec, HugeFacesAreCutToWhatIsLeft) {
  // One polyhedron of 3 vertices asking for 65535 faces of 65535 entries each.
  std::vector<uint8_t> bytes = {0, 0, 0, 0, 0x00, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF};
  for (int face = 0; face < 1000; ++face)
    bytes.insert(bytes.end(), {0xFF, 0xFF, 0xFF});
  const FuzzCase decoded = DecodeFuzzCase(bytes);
  ASSERT_EQ(decoded.scene.nodes.size(), 1u);
  const refhost::NodeDescription& polyhedron = decoded.scene.nodes[0];
  EXPECT_EQ(polyhedron.faces.size(), 65535u);
  size_t corners = 0;
  for (const std::vector<int32_t>& face : polyhedron.faces)
    corners += face.size();
  EXPECT_EQ(corners, skinfuzz::MaxCorners);
}
