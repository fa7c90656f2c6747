// The audit against the real command: start vertices and keys, near-ties, ring faces, ring pairs,
// where the command stops, and the ring measures underneath.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "skin/SkinCommand.h"
#include "tests/support/JsonTestSupport.h"
#include "tools/AuditReport.h"
#include "tools/SectionAudit.h"
#include "tools/SkinRun.h"

namespace {

using jsontest::Json;
using tsxskin::NearTieKind;
using tsxskin::SceneAudit;

// Builds a 3x4 placement whose last column is the translation. Turning over negates the second and
// third rows, which is still a proper rotation and not a mirror image, and it leaves z alone:
// Placed(0, 1, true) takes (x, y, 0) to (x, -y, 1).
Transform3f Placed(double degreesAboutZ, float z, bool turnedOver = false) {
  const double a = degreesAboutZ * std::numbers::pi / 180;
  const float c = float(std::cos(a)), s = float(std::sin(a)), flip = turnedOver ? -1.0f : 1.0f;
  // Turned over: half a turn about x after the turn about z.
  return Transform3f{{{c, -s, 0, 0}, {flip * s, flip * c, 0, 0}, {0, 0, flip, z}}};
}

// Vertices run counter-clockwise seen from +z, starting at the phase angle. Angles are worked out
// in double and narrowed to float at the end, so a phase of 90 leaves vertex 0 with an x that is
// tiny but not exactly 0.
std::vector<Vector3f> Polygon(int n, float radius, double phaseDegrees = 0) {
  std::vector<Vector3f> ring;
  for (int k = 0; k < n; ++k) {
    const double a = (phaseDegrees + 360.0 * k / n) * std::numbers::pi / 180;
    ring.push_back({float(radius * std::cos(a)), float(radius * std::sin(a)), 0});
  }
  return ring;
}

struct Section {
  std::vector<Vector3f> ring;
  Transform3f transform = refhost::IdentityTransform();
};

// With `asWritten` both faces list the ring as written, so that it is the ring face whatever its normal.
refhost::SceneDescription GroupOf(const std::vector<Section>& sections, bool asWritten = false) {
  refhost::SceneDescription scene;
  // The group is the first object added, so its index is 0; that is the parent number passed to
  // AddPolyhedron below.
  scene.selection = scene.AddGroup("G");
  for (size_t i = 0; i < sections.size(); ++i) {
    std::vector<std::vector<int32_t>> faces;
    // Listing the same ring twice makes ring positions equal to vertex indices, whichever face is
    // picked. Tests that expect given vertex numbers depend on this; the others pass no faces at
    // all.
    if (asWritten) {
      std::vector<int32_t> ring(sections[i].ring.size());
      std::iota(ring.begin(), ring.end(), 0);
      faces = {ring, ring};
    }
    scene.AddPolyhedron("S" + std::to_string(i), 0, sections[i].ring, sections[i].transform, {}, faces);
  }
  return scene;
}

// A stack of `count` copies of `ring`, one unit apart along z.
std::vector<Section> Stack(const std::vector<Vector3f>& ring, int count) {
  std::vector<Section> sections;
  for (int i = 0; i < count; ++i)
    sections.push_back({ring, Placed(0, float(i))});
  return sections;
}

// Reads `start` without checking it, so a caller must first assert that the section has one. The
// vertices keep the order in which the audit lists its near-ties, and the comparisons against
// expected vectors depend on that order.
std::vector<int> TieVertices(const SceneAudit& audit, int section, NearTieKind kind) {
  std::vector<int> vertices;
  for (const tsxskin::NearTie& tie : audit.sections[size_t(section)].start->nearTies)
    if (tie.kind == kind)
      vertices.push_back(tie.vertex);
  return vertices;
}

// Matches the kind by its exact text and ignores the section and the number of such warnings, so a
// test that cares about the section has to look at the warnings itself.
bool HasWarning(const SceneAudit& audit, const std::string& kind) {
  for (const tsxskin::AuditWarning& w : audit.warnings)
    if (w.kind == kind)
      return true;
  return false;
}

// Signed volume of a closed polyhedron: positive when its faces point outward.
double SignedVolume(const refhost::PolyhedronView& view) {
  double volume = 0;
  // Each face is cut into a fan of triangles from its first corner, which suits convex faces. A
  // face of fewer than three corners adds nothing.
  for (const std::vector<int32_t>& face : view.faces)
    for (size_t k = 1; k + 1 < face.size(); ++k) {
      const Vector3f a = view.vertices[size_t(face[0])], b = view.vertices[size_t(face[k])],
                     c = view.vertices[size_t(face[k + 1])];
      // A sixth of the determinant of a, b and c is the signed volume of the tetrahedron they form
      // with the origin. Over a closed surface the parts outside the solid cancel, so it does not
      // matter where the origin lies.
      volume +=
          (a.x * (b.y * c.z - b.z * c.y) - a.y * (b.x * c.z - b.z * c.x) + a.z * (b.x * c.y - b.y * c.x)) / 6;
    }
  return volume;
}

} // namespace

TEST(SectionAudit, StartVerticesAndCandidatesAreTheCommands) {
  struct Row {
    const char* name;
    std::vector<Vector3f> ring;
    int start;
    std::vector<int> candidates;
    std::vector<int32_t> distanceKeys;
  };
  // In these rows a key equals (50000 - y) * 10000: y = 1 gives 499990000 and y = -1 gives
  // 500010000, and the smaller key wins. Candidates share the least |x| on the non-negative side,
  // after rounding to steps of 0.0001. That is why x = 0.00004 counts as 0 and ties with vertex 1
  // in the last row.
  const Row rows[] = {
      {"square", {{1, 1, 0}, {-1, 1, 0}, {-1, -1, 0}, {1, -1, 0}}, 0, {0, 3}, {499990000, 500010000}},
      {"six",
       {{1, 2, 0}, {1, -2, 0}, {0, -1, 0}, {-1, -2, 0}, {-1, 2, 0}, {0, 1, 0}},
       5,
       {2, 5},
       {500010000, 499990000}},
      {"one candidate", {{-0.5f, 3, 0}, {0.5f, -3, 0}, {2, 0, 0}}, 1, {1}, {500030000}},
      {"tiny x ties zero", {{0.00004f, 5, 0}, {0, -5, 0}, {3, 0, 0}}, 0, {0, 1}, {499950000, 500050000}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The sections are only shifted along z and not turned, so the option must change neither the
    // candidates nor the keys; one expected row serves both runs.
    for (bool option : {false, true}) {
      SCOPED_TRACE(option ? "with Apply Rotation of Axes" : "without");
      const SceneAudit audit = tsxskin::AuditScene(GroupOf(Stack(row.ring, 2), true), option);
      ASSERT_TRUE(audit.outcome.SkinMade());
      const tsxskin::SectionAudit& s = audit.sections[0];
      // Both are optionals that the next lines dereference. One is checked against the other
      // through the row's value, so agreement on a wrong vertex fails too.
      ASSERT_TRUE(s.start && s.commandStart);
      EXPECT_EQ(*s.commandStart, row.start);
      EXPECT_EQ(s.start->start, row.start);
      // Gathered into plain vectors so that one comparison covers count, order and values
      // together.
      std::vector<int> candidates;
      std::vector<int32_t> keys;
      for (const tsxskin::StartCandidate& c : s.start->candidates) {
        candidates.push_back(c.vertex);
        keys.push_back(c.distanceKey);
      }
      EXPECT_EQ(candidates, row.candidates);
      EXPECT_EQ(keys, row.distanceKeys);
      EXPECT_FALSE(HasWarning(audit, "rule-mismatch"));
    }
  }
}

TEST(SectionAudit, FollowsApplyRotationOfAxes) {
  // A square turned by 30 degrees about z against identity axes: with the option its ring is turned
  // back by minus that angle before the choice, and the choice moves.
  const std::vector<Vector3f> square = {{1, 1, 0}, {-1, 1, 0}, {-1, -1, 0}, {1, -1, 0}};
  // Unturned, the corner (1, 1) wins as in the square row of the test above. Turned by -30
  // degrees, (1, -1) comes to about (0.37, -1.37) and has the least |x| with a positive x, so the
  // choice moves there.
  const std::vector<Section> sections = {{square, Placed(30, 0)}, {square, Placed(30, 1)}};
  for (bool option : {false, true}) {
    SCOPED_TRACE(option);
    const SceneAudit audit = tsxskin::AuditScene(GroupOf(sections), option);
    // A separate run of the command on an equal scene, so that the ring starts the audit reports
    // are held against a result it had no part in.
    const tsxskin::RunResult run = tsxskin::RunSkinCommand(GroupOf(sections), {option, 0, false}, false);
    ASSERT_TRUE(run.SkinMade());
    ASSERT_TRUE(audit.sections[0].start);
    EXPECT_EQ(audit.sections[0].start->start, *audit.sections[0].commandStart);
    // The angle is present exactly when the option is on; without it the axes play no part in the
    // choice.
    EXPECT_EQ(audit.sections[0].axesYAngle.has_value(), option);
    EXPECT_EQ(audit.ringStartInSkin, run.ringStartInSkin);
  }
  // Guards the loop above: if both settings chose the same vertex, the loop would pass even if the
  // audit ignored the option.
  EXPECT_NE(tsxskin::AuditScene(GroupOf(sections), false).sections[0].start->start,
            tsxskin::AuditScene(GroupOf(sections), true).sections[0].start->start);
}

TEST(SectionAudit, NamesTheNearTiesThatMakeTheChoiceFragile) {
  struct Row {
    const char* name;
    std::vector<Vector3f> ring;
    NearTieKind kind;
    std::vector<int> vertices;
  };
  // In the distance row the two vertices lie at 50000.001 and 49999.997 by exact arithmetic. As
  // floats these become 50000 and about 49999.9961, one step apart, so vertex 1 wins and vertex 0
  // is listed as the near-tie. The vertices listed in a row are the losers, not the start.
  const Row rows[] = {
      // Vertex 1's |x| key is one quantum above vertex 0's.
      {"abs-x", {{0.0001f, 1, 0}, {0.0002f, -1, 0}, {2, 0, 0}}, NearTieKind::AbsX, {1}},
      // The mirror images of a square's right column lose on the sign of x alone.
      {"sign", {{1, 1, 0}, {-1, 1, 0}, {-1, -1, 0}, {1, -1, 0}}, NearTieKind::Sign, {1, 2}},
      // Two candidates at the same distance: the lower index decides.
      {"index", {{0, 0, 3}, {0, 0, -3}, {2, 0, 0}}, NearTieKind::Index, {1}},
      // Near 50000 units single precision steps by 1/256: these distances are neighbouring floats.
      {"distance", {{0, -0.001f, 0}, {0, 0.003f, 0}, {2, 0, 0}}, NearTieKind::Distance, {0}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const SceneAudit audit = tsxskin::AuditScene(GroupOf(Stack(row.ring, 2), true), false);
    ASSERT_TRUE(audit.sections[0].start);
    // Only ties of the row's own kind are compared; a ring may have near-ties of other kinds
    // without failing here.
    EXPECT_EQ(TieVertices(audit, 0, row.kind), row.vertices);
    EXPECT_TRUE(HasWarning(audit, "near-tie"));
    // A near-tie alone is enough to fail the audit, although the command makes its skin.
    EXPECT_FALSE(audit.Passed());
  }
  // A regular polygon with a vertex on top has no near-tie.
  const SceneAudit clean = tsxskin::AuditScene(GroupOf(Stack(Polygon(8, 1, 90), 2)), false);
  // The top and bottom vertices both have x keys of 0, but their distances differ by 2 units, far
  // more than one float step, so the decision is not close.
  EXPECT_TRUE(clean.sections[0].start->nearTies.empty());
}

TEST(SectionAudit, RingFaceAndItsReason) {
  struct Row {
    const char* name;
    std::vector<std::vector<int32_t>> faces;
    int face;
    const char* reason;
  };
  // The square runs counter-clockwise seen from +z, so [0,1,2,3] has a normal towards +z.
  const Row rows[] = {
      {"only face 0 up", {{0, 1, 2, 3}, {3, 2, 1, 0}}, 0, "only its normal points to +z"},
      {"only face 1 up", {{3, 2, 1, 0}, {0, 1, 2, 3}}, 1, "only its normal points to +z"},
      {"both up", {{0, 1, 2, 3}, {1, 2, 3, 0}}, 1, "both normals point to +z; the later face wins"},
      {"neither up", {{3, 2, 1, 0}, {2, 1, 0, 3}}, 0, "neither normal points to +z, so face 0 is kept"},
  };
  // The placement is the identity, so the normals follow from the corner order alone. In the row
  // with both faces up the second face is the same cycle begun one corner later: same normal, yet
  // a different ring.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    refhost::SceneDescription scene;
    scene.selection = scene.AddGroup("G");
    scene.AddPolyhedron("A", 0, {{1, 1, 0}, {-1, 1, 0}, {-1, -1, 0}, {1, -1, 0}},
                        refhost::IdentityTransform(), {}, row.faces);
    const SceneAudit audit = tsxskin::AuditScene(scene, false);
    EXPECT_EQ(audit.sections[0].ringFace.face, row.face);
    EXPECT_EQ(audit.sections[0].ringFace.reason, row.reason);
    EXPECT_FALSE(HasWarning(audit, "rule-mismatch")); // the ring read is the ring the capture stored
  }
}

TEST(SectionAudit, RingPairsShowTwistsAndWinding) {
  const std::vector<Vector3f> octagon = Polygon(8, 1, 90);
  struct Row {
    const char* name;
    std::vector<Section> sections;
    std::vector<bool> twisted; // per pair
    int twistSteps;            // of the twisted pairs, in either direction
    bool windsAgainst;
  };
  std::vector<Section> nudged = Stack(octagon, 3);
  // At 90.01 degrees the top vertex has x of about -0.00017 and the bottom one +0.00017. The |x|
  // keys tie and the sign picks the bottom vertex, four places round the octagon, so the pair
  // before and the pair after this section are both twisted by 4.
  nudged[1].ring = Polygon(8, 1, 90.01); // top vertex to x < 0, bottom to x > 0: the start flips
  std::vector<Section> turned = Stack(octagon, 2);
  // Both rings start at vertex 0, which now lies 40 degrees further round. Pairing with the
  // neighbouring vertex instead leaves a gap of only 5 degrees, since the vertices are 45 degrees
  // apart; hence one twist step.
  turned[1].transform = Placed(40, 1); // turned by almost one vertex step, yet started at the same vertex
  std::vector<Section> flipped = Stack(octagon, 2);
  // Half a turn about x reverses the direction of the ring seen from +z. That must be reported as
  // winding against its neighbour and not as a twist.
  flipped[1].transform = Placed(0, 1, true);
  const Row rows[] = {
      {"aligned", Stack(octagon, 3), {false, false}, 0, false},
      {"nudged", nudged, {true, true}, 4, false},
      {"turned", turned, {true}, 1, false},
      {"flipped", flipped, {false}, 0, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const SceneAudit audit = tsxskin::AuditScene(GroupOf(row.sections), false);
    // Has to stop the test on a mismatch, because pair.from is used below as an index into
    // row.twisted.
    ASSERT_EQ(audit.pairs.size(), row.twisted.size());
    for (const tsxskin::PairAudit& pair : audit.pairs) {
      SCOPED_TRACE(pair.from);
      EXPECT_EQ(pair.twisted, row.twisted[size_t(pair.from)]);
      // The sign of twistSteps gives the direction, which the rows leave open; only its size is
      // compared.
      EXPECT_EQ(std::abs(pair.twistSteps), pair.twisted ? row.twistSteps : 0);
      EXPECT_EQ(pair.windsAgainst, row.windsAgainst);
      // The best distance is the least over all shifts, so the one the command chose can equal it
      // but not fall below it.
      EXPECT_GE(pair.chosenDistance, pair.best.distance);
    }
    // The row's name decides what is expected here, so renaming the "aligned" row changes the
    // test.
    const bool clean = std::string(row.name) == "aligned";
    EXPECT_EQ(audit.Passed(), clean);
    EXPECT_EQ(HasWarning(audit, "twist"), !clean && !row.windsAgainst);
    EXPECT_EQ(HasWarning(audit, "winds-against"), row.windsAgainst);
  }
}

TEST(SectionAudit, FacesInwardWhereTheSkinWillBeInsideOut) {
  // Stacked upwards in walk order the skin's faces point out; stacked downwards, in.
  for (bool downwards : {false, true}) {
    SCOPED_TRACE(downwards ? "downwards" : "upwards");
    std::vector<Section> sections = Stack(Polygon(8, 1, 90), 3);
    // Reversing the list keeps each ring and its height as they were and changes only the order in
    // which the command walks them.
    if (downwards)
      std::reverse(sections.begin(), sections.end());
    const SceneAudit audit = tsxskin::AuditScene(GroupOf(sections), false);
    const tsxskin::RunResult run = tsxskin::RunSkinCommand(GroupOf(sections), {}, false);
    ASSERT_TRUE(run.SkinMade());
    // The sign of the real skin's volume is the independent witness: negative means the faces
    // point inward, and the warning has to agree with it.
    const double volume = SignedVolume(refhost::ViewPolyhedron(run.skin));
    EXPECT_EQ(volume < 0, downwards) << volume;
    EXPECT_EQ(HasWarning(audit, "faces-inward"), downwards);
  }
}

TEST(SectionAudit, TellsWhereTheCommandStops) {
  struct Row {
    const char* name;
    refhost::SceneDescription scene;
    bool option;
    int32_t code;
    std::string stopsAt; // "" for nowhere
    int offending;       // -1 for no section
  };
  const std::vector<Vector3f> square = {{1, 1, 0}, {-1, 1, 0}, {-1, -1, 0}, {1, -1, 0}};
  std::vector<Row> rows;
  {
    refhost::SceneDescription s;
    s.AddGroup("G");
    s.AddPolyhedron("A", 0, square);
    rows.push_back({"nothing selected", s, false, skin::errNoObjectSelected, "", -1});
    // Index 1 is the polyhedron A, as the group took 0. The row pushed before holds its own copy
    // of the scene, so this change does not reach it.
    s.selection = 1;
    rows.push_back({"a polyhedron selected", s, false, skin::errUnsuitableObject, "A", -1});
  }
  {
    refhost::SceneDescription s;
    s.selection = s.AddGroup("G");
    s.AddPolyhedron("A", 0, square);
    const int sub = s.AddGroup("Sub", 0);
    // The object sits one group down and before B in the walk, so the path has to name each group
    // on the way. It is not a section, hence no offending section number.
    s.AddOther("Lamp", 205, sub);
    s.AddPolyhedron("B", 0, square, Placed(0, 1));
    rows.push_back({"another object", s, false, skin::errUnsuitableObject, "G/Sub/Lamp", -1});
  }
  {
    refhost::SceneDescription s;
    s.selection = s.AddGroup("G");
    s.AddPolyhedron("A", 0, square);
    // The second section is the one blamed, since the first sets the vertex count that the others
    // must match.
    s.AddPolyhedron("B", 0, Polygon(5, 1), Placed(0, 1));
    rows.push_back({"vertex count", s, false, skin::errVertexCountMismatch, "G/B", 1});
  }
  {
    refhost::SceneDescription s;
    s.selection = s.AddGroup("G");
    s.AddPolyhedron("A", 0, square, refhost::IdentityTransform(), {}, {{0, 1, 2, 3}});
    rows.push_back({"one face", s, false, skin::errUnsuitableObject, "G/A", 0});
  }
  {
    // A tilt of 0.35 radians, about 20 degrees, about the x axis moves the z axis off its
    // direction. The same scene serves two rows because the tilt is an error with the option on
    // and accepted with it off.
    const float c = float(std::cos(0.35)), sn = float(std::sin(0.35));
    refhost::SceneDescription s;
    s.selection = s.AddGroup("G");
    s.AddPolyhedron("A", 0, square);
    s.AddPolyhedron("Tilted", 0, square, Transform3f{{{1, 0, 0, 0}, {0, c, -sn, 0}, {0, sn, c, 1}}});
    rows.push_back({"z axis, option on", s, true, skin::errZAxisChanged, "G/Tilted", 1});
    rows.push_back({"z axis, option off", s, false, 0, "", -1});
  }
  {
    refhost::SceneDescription s;
    s.selection = s.AddGroup("G");
    // Two-vertex rings agree with each other in count and pass the checks on single sections. The
    // failure comes when the cylinder is made, so neither a path nor a section is named.
    s.AddPolyhedron("A", 0, {{1, 0, 0}, {-1, 0, 0}});
    s.AddPolyhedron("B", 0, {{1, 0, 0}, {-1, 0, 0}}, Placed(0, 1));
    rows.push_back({"no cylinder of two", s, false, skin::errCylinderFailed, "", -1});
  }
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const SceneAudit audit = tsxskin::AuditScene(row.scene, row.option);
    const tsxskin::RunResult run = tsxskin::RunSkinCommand(row.scene, {row.option, 0, false}, false);
    // Comparing with the run before the row's code tells two failures apart: the audit straying
    // from the command, and both straying from the table.
    EXPECT_EQ(audit.outcome.code, run.lastErrorCode);
    EXPECT_EQ(audit.outcome.code, row.code);
    EXPECT_EQ(audit.outcome.SkinMade(), run.SkinMade());
    EXPECT_EQ(audit.outcome.message, run.messages.empty() ? "" : run.messages[0].text);
    // An absent place and an absent section are mapped to the table's "" and -1, so a value that
    // appears where none is expected fails as well.
    EXPECT_EQ(audit.outcome.stopsAt.value_or(""), row.stopsAt);
    EXPECT_EQ(audit.outcome.offendingSection.value_or(-1), row.offending);
    EXPECT_EQ(HasWarning(audit, "error"), row.code != 0);
  }
}

TEST(SectionAudit, ConversionFailureIsForetoldAtItsSection) {
  refhost::SceneDescription s;
  s.selection = s.AddGroup("G");
  s.AddPolyhedron("A", 0, {{1, 1, 0}, {-1, 1, 0}, {-1, -1, 0}, {1, -1, 0}});
  // An x of 300000 in steps of 0.0001 gives 3000000000, above the 32-bit limit of 2147483647. The
  // failure message quotes that number.
  s.AddPolyhedron("Far", 0, {{300000, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, -1, 0}}, Placed(0, 1));
  const SceneAudit audit = tsxskin::AuditScene(s, false);
  ASSERT_TRUE(audit.outcome.conversionFailure);
  EXPECT_EQ(*audit.outcome.conversionFailure, "'3000000000' は整数ではありません");
  EXPECT_EQ(audit.outcome.stopsAt.value_or(""), "G/Far");
  EXPECT_EQ(audit.outcome.offendingSection.value_or(-1), 1);
  // The key could not be formed, so the section has no start, while the section itself is still
  // listed.
  EXPECT_FALSE(audit.sections[1].start);
}

TEST(SectionAudit, PastTheSectionLimitKeepsTheFirstAndLastFewAndCountsTheRest) {
  struct Row {
    int sections, emptyGroupsAfter;
    size_t keptSections, keptOthers;
    long leftOutSections, leftOutOthers;
  };
  // The literal counts in the last two rows hold only while KeptPastSectionLimit is 8. With
  // MaxSections sections and 30 groups, 8 groups are kept after the limit and 8 at the end, 16 in
  // all, which leaves out 14. Change the rows along with the constant.
  const int kept = skin::MaxSections + tsxskin::KeptPastSectionLimit; // before the last few
  // The first two rows straddle the edge: a walk that just fits leaves nothing out, and one more
  // section leaves out exactly one. In the last row the final 8 entries are all empty groups, so 3
  // sections and 22 groups fall in the gap.
  const Row rows[] = {
      {kept + tsxskin::KeptPastSectionLimit, 0, size_t(kept + tsxskin::KeptPastSectionLimit), 0, 0, 0},
      {kept + tsxskin::KeptPastSectionLimit + 1, 0, size_t(kept + tsxskin::KeptPastSectionLimit), 0, 1, 0},
      {5000, 0, size_t(kept + tsxskin::KeptPastSectionLimit), 0, 5000 - kept - tsxskin::KeptPastSectionLimit,
       0},
      {skin::MaxSections, 30, size_t(skin::MaxSections), 16, 0, 14},
      {kept + 3, 30, size_t(kept), 8, 3, 22},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.sections) + " sections, " + std::to_string(row.emptyGroupsAfter) +
                 " empty groups");
    refhost::SceneDescription s;
    s.selection = s.AddGroup("G");
    for (int i = 0; i < row.sections; ++i)
      s.AddPolyhedron("S" + std::to_string(i), 0, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    for (int i = 0; i < row.emptyGroupsAfter; ++i)
      s.AddGroup("E" + std::to_string(i), 0);
    const SceneAudit audit = tsxskin::AuditScene(s, false);
    EXPECT_EQ(audit.sections.size(), row.keptSections);
    EXPECT_EQ(audit.otherEntries.size(), row.keptOthers);
    // The walk count includes the sections left out, so it stays the true total when the list is
    // cut short.
    EXPECT_EQ(audit.walkSections, row.sections);
    EXPECT_EQ(audit.leftOutSections, row.leftOutSections);
    EXPECT_EQ(audit.leftOutOtherEntries, row.leftOutOthers);
    // The sections kept keep their numbers in the walk, the last one included.
    if (row.emptyGroupsAfter == 0) {
      // Checked only without empty groups, since otherwise the end of the walk holds groups, and
      // the last section kept need not be the last in the scene.
      EXPECT_EQ(audit.sections.back().index, row.sections - 1);
      EXPECT_EQ(audit.sections.back().name, "S" + std::to_string(row.sections - 1));
    }
    const std::string text = tsxskin::AuditText(audit, "many");
    EXPECT_EQ(text.find("left out") != std::string::npos, row.leftOutSections + row.leftOutOthers > 0);
    if (row.leftOutSections > 0) {
      // The text is matched only as far as "section", so singular and plural both pass.
      EXPECT_NE(text.find("  ... " + std::to_string(row.leftOutSections) + " section"), std::string::npos);
    }
    const Json json = Json::parse(tsxskin::AuditJson(audit, "many"));
    EXPECT_EQ(json["walkSections"].get<long>(), row.sections);
    EXPECT_EQ(json["leftOut"]["sections"].get<long>(), row.leftOutSections);
    EXPECT_EQ(json["leftOut"]["otherEntries"].get<long>(), row.leftOutOthers);
    EXPECT_EQ(json["sections"].size(), row.keptSections);
    // The command's refusal is foretold all the same.
    EXPECT_EQ(audit.outcome.code, row.sections + row.emptyGroupsAfter > skin::MaxSections
                                      ? (row.sections > skin::MaxSections ? skin::errUnsuitableGrouping
                                                                          : skin::errUnsuitableObject)
                                      : 0);
  }
}

TEST(SectionAudit, WarnsOfPlacesThatAreNotFiniteAndTellsWhatTheCommandDoesWithThem) {
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  struct Row {
    const char* name;
    int vertex, axis; // the bad coordinate; vertex -1 for the transform's translation in x
    float value;
    bool skinMade;
    const char* says;
  };
  // Vertices 1 and 3 of the square are the start's candidates, whose distances are keyed; 0 and 2 are not.
  const Row rows[] = {
      {"y not a number off the candidates", 0, 1, nan, true, "vertex 0 at (1, nan, 0)"},
      {"z infinite off the candidates", 2, 2, -inf, true, "vertex 2 at (-1, 0, -inf)"},
      {"x not a number at a candidate", 1, 0, nan, false, "refuses them: 'NAN' は整数ではありません"},
      {"the transform's translation", -1, 0, nan, true, "4 vertices whose place"},
  };
  // The expected texts quote vertices as stored, before the placement: section 1 stands at z = 1,
  // yet its vertex 0 is given with z = 0. A bad translation spoils the whole ring, hence all 4
  // vertices in the last row.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::vector<Section> sections = Stack({{1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, -1, 0}}, 3);
    if (row.vertex >= 0) {
      // A reference into the section's own ring; the chain of conditions below yields the chosen
      // coordinate itself, so the assignment writes into the scene's data.
      Vector3f& v = sections[1].ring[size_t(row.vertex)];
      (row.axis == 0 ? v.x : row.axis == 1 ? v.y : v.z) = row.value;
    } else {
      sections[1].transform.m[0][3] = row.value;
    }
    const refhost::SceneDescription scene = GroupOf(sections);
    const SceneAudit audit = tsxskin::AuditScene(scene, false);
    EXPECT_EQ(audit.outcome.SkinMade(), row.skinMade);
    EXPECT_EQ(tsxskin::RunSkinCommand(scene, {}, false).SkinMade(), row.skinMade);
    // Fails even in the rows where the command makes a skin, since that skin would carry the bad
    // values.
    EXPECT_FALSE(audit.Passed());
    const auto warning = std::find_if(audit.warnings.begin(), audit.warnings.end(),
                                      [](const tsxskin::AuditWarning& w) { return w.kind == "not-finite"; });
    // Must stop the test here, because the iterator is dereferenced next.
    ASSERT_NE(warning, audit.warnings.end());
    EXPECT_EQ(warning->section, 1);
    EXPECT_NE(warning->text.find(row.says), std::string::npos) << warning->text;
    EXPECT_NE(warning->text.find(row.skinMade ? "carries them into the skin" : "conversion"),
              std::string::npos)
        << warning->text;
  }
}

TEST(SectionAudit, GivesEveryBlockBackAndBreaksNoHostRule) {
  for (bool option : {false, true}) {
    // The returned audit is a temporary that is gone by the end of this statement, so the counts
    // below are taken after everything it held has been released.
    tsxskin::AuditScene(GroupOf(Stack(Polygon(6, 1), 4)), option);
    EXPECT_EQ(refhost::Allocations().outstandingBlocks, 0u);
    EXPECT_TRUE(refhost::Faults().empty());
  }
}

TEST(SectionAudit, MeasuresPlanarityAreaAndWinding) {
  struct Row {
    const char* name;
    std::vector<Vector3f> ring;
    double planarity, area;
    tsxskin::Winding winding;
  };
  const Row rows[] = {
      // Corners alternately 0.1 above and below z = 0, which is the best-fit plane by symmetry.
      {"saddle",
       {{1, 1, 0.1f}, {-1, 1, -0.1f}, {-1, -1, 0.1f}, {1, -1, -0.1f}},
       0.1,
       4,
       tsxskin::Winding::CounterClockwise},
      {"flat clockwise", {{1, -1, 0}, {-1, -1, 0}, {-1, 1, 0}, {1, 1, 0}}, 0, 4, tsxskin::Winding::Clockwise},
      {"edge-on", {{1, 0, 1}, {-1, 0, 1}, {-1, 0, -1}, {1, 0, -1}}, 0, 4, tsxskin::Winding::EdgeOn},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    refhost::SceneDescription scene;
    scene.selection = scene.AddGroup("G");
    // Both faces as written, so that the ring keeps the written order whatever the normals say.
    std::vector<int32_t> ring = {0, 1, 2, 3};
    scene.AddPolyhedron("A", 0, row.ring, refhost::IdentityTransform(), {}, {ring, ring});
    const SceneAudit audit = tsxskin::AuditScene(scene, false);
    const tsxskin::SectionAudit& s = audit.sections[0];
    EXPECT_NEAR(s.planarity, row.planarity, 1e-6);
    // The tolerance is wide enough for either way of measuring the saddle: its projection has area
    // 4, while two triangles cut along a diagonal add up to about 4.04.
    EXPECT_NEAR(s.area, row.area, 0.05);
    EXPECT_EQ(s.winding, row.winding);
    // A flat ring must not raise the warning, whatever its winding or direction.
    EXPECT_EQ(HasWarning(audit, "not-flat"), row.planarity > 0);
  }
}

TEST(RingGeometry, BestShiftIsTheLowestShiftOfTheLeastSummedDistanceBitForBit) {
  // Against the definition, one PairDistance per shift: random rings, where shifts end early or late, a
  // star whose every shift runs to the end, and rings of equal sums at several shifts.
  std::mt19937 random(16);
  std::uniform_real_distribution<double> place(-100, 100);
  auto randomRing = [&](size_t n) {
    tsxskin::Ring ring(n);
    for (Eigen::Vector3d& p : ring)
      p = {place(random), place(random), place(random)};
    return ring;
  };
  // The radius alternates between 1 and 100. With an odd n the first and last points are both
  // short, and this seam makes one turn the only exact fit.
  auto star = [](size_t n, size_t turn, double z) {
    tsxskin::Ring ring;
    for (size_t k = 0; k < n; ++k) {
      const size_t m = (k + turn) % n;
      const double r = m % 2 == 0 ? 1 : 100, angle = 2 * std::numbers::pi * double(m) / double(n);
      ring.push_back({r * std::cos(angle), r * std::sin(angle), z});
    }
    return ring;
  };
  std::vector<std::pair<tsxskin::Ring, tsxskin::Ring>> pairs;
  for (size_t n : {1, 2, 3, 4, 5, 7, 8, 9, 31, 64, 257})
    pairs.push_back({randomRing(n), randomRing(n)});
  // With turns of 0 and 337 the rings line up at shift 1001 - 337 = 664, where each pair is just
  // the 1 unit of z apart and the sum is 1001.
  pairs.push_back({star(1001, 0, 0), star(1001, 337, 1)});
  pairs.push_back({star(101, 5, 0), star(101, 60, 1)});
  // The second ring is half a vertex step further round, so shift 0 leaves it 15 degrees ahead and
  // shift 11 leaves it 15 degrees behind: equal sums but for rounding.
  pairs.push_back({tsxskin::ToRing(Polygon(12, 1)), tsxskin::ToRing(Polygon(12, 1, 15))}); // ties
  const tsxskin::Ring flat(9, Eigen::Vector3d(1, 2, 3));
  pairs.push_back({flat, flat}); // every shift ties at 0
  for (const auto& [a, b] : pairs) {
    SCOPED_TRACE(a.size());
    int shift = 0;
    // Starting from shift 0 and replacing it only for a strictly smaller sum keeps the lowest
    // shift among equals.
    double least = tsxskin::PairDistance(a, b, 0);
    for (int s = 1; s < int(a.size()); ++s)
      if (const double d = tsxskin::PairDistance(a, b, s); d < least)
        shift = s, least = d;
    const tsxskin::BestShift best = tsxskin::FindBestShift(a, b);
    EXPECT_EQ(best.shift, shift);
    EXPECT_EQ(best.distance, least); // exactly: the same sums in the same order
  }
}

TEST(RingGeometry, BestShiftFindsTheTurnBetweenRings) {
  const tsxskin::Ring a = tsxskin::ToRing(Polygon(6, 1));
  for (int turn = 0; turn < 6; ++turn) {
    SCOPED_TRACE(turn);
    tsxskin::Ring b;
    // Moves the ring on by `turn` places, so that a[k] lies directly under b[k + turn]; for turn
    // 2, b[2] is a[0]. Adding 6 keeps the index from going negative before the remainder is taken.
    for (int k = 0; k < 6; ++k)
      b.push_back(a[size_t((k + 6 - turn) % 6)] + Eigen::Vector3d(0, 0, 1));
    const tsxskin::BestShift best = tsxskin::FindBestShift(a, b);
    EXPECT_EQ(best.shift, turn);
    // Six pairs, each exactly one unit apart in z.
    EXPECT_NEAR(best.distance, 6.0, 1e-9);
  }
}

// A ring beyond the capacity is refused for its size alone: its face names one vertex per corner.
TEST(SectionAudit, ARingTooLargeIsRefusedForItsSizeAlone) {
  for (const int count : {skin::MaxRingVertices + 1, skin::MaxRingVertices + 100}) {
    SCOPED_TRACE(count);
    refhost::SceneDescription s;
    s.selection = s.AddGroup("G");
    s.AddPolyhedron("Large", 0, Polygon(count, 1));
    const SceneAudit audit = tsxskin::AuditScene(s, false);
    ASSERT_EQ(audit.sections.size(), 1u);
    // Comparing the whole list shows that size is the single complaint. The upper bound is written
    // out in the text, so changing MaxRingVertices from 1001 means changing this string.
    EXPECT_EQ(audit.sections[0].problems,
              std::vector<std::string>{"has " + std::to_string(count) + " vertices; a ring holds 1 to 1001"});
  }
}
