/*
 * Checks that a scene survives being written and read again, mostly in memory through a string
 * stream, and that a failed write leaves nothing partial on disk. A scene is built with the Add
 * calls or taken from refhost, written, read back and compared field by field with the one that
 * went in. Floats are compared by their bits, so a writer that drops digits or the sign of a zero
 * is caught. refhost keeps its scene between calls: it is loaded first, then an object is added,
 * then the current scene is asked for.
 */
#include <bit>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "refhost/RefHost.h"
#include "scenefile/SceneFile.h"

namespace {

using scenefile::NodeDescription;
using scenefile::NodeKind;
using scenefile::SceneDescription;

std::string Written(const SceneDescription& scene) {
  std::ostringstream out;
  scenefile::WriteScene(out, scene);
  return out.str();
}

SceneDescription RoundTrip(const SceneDescription& scene) {
  return scenefile::ReadSceneText(Written(scene), "saved.json");
}

// Tells 0 from -0, which == does not, and takes a NaN as equal to one with the same bits.
bool SameBits(float a, float b) {
  return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b);
}

void ExpectSameVector(const Vector3f& a, const Vector3f& b) {
  EXPECT_TRUE(SameBits(a.x, b.x) && SameBits(a.y, b.y) && SameBits(a.z, b.z))
      << "(" << a.x << ", " << a.y << ", " << a.z << ") against (" << b.x << ", " << b.y << ", " << b.z
      << ")";
}

// Nodes are matched by position and parents by index, so the order must survive too. The ASSERTs
// end this function only, not the calling test; they keep the loops from reading past the shorter
// of two lists.
void ExpectSameScene(const SceneDescription& got, const SceneDescription& expected) {
  ASSERT_EQ(got.nodes.size(), expected.nodes.size());
  EXPECT_EQ(got.selection, expected.selection);
  for (size_t i = 0; i < got.nodes.size(); ++i) {
    SCOPED_TRACE("node " + std::to_string(i));
    const NodeDescription& a = got.nodes[i];
    const NodeDescription& b = expected.nodes[i];
    EXPECT_EQ(a.name, b.name);
    EXPECT_EQ(a.kind, b.kind);
    EXPECT_EQ(a.otherType, b.otherType);
    EXPECT_EQ(a.parent, b.parent);
    ExpectSameVector(a.axes.position, b.axes.position);
    for (int axis = 0; axis < 3; ++axis) {
      ExpectSameVector(a.axes.orientation[axis], b.axes.orientation[axis]);
    }
    ASSERT_EQ(a.vertices.size(), b.vertices.size());
    for (size_t v = 0; v < a.vertices.size(); ++v) {
      ExpectSameVector(a.vertices[v], b.vertices[v]);
    }
    EXPECT_EQ(a.faces, b.faces);
    for (int row = 0; row < 3; ++row) {
      for (int column = 0; column < 4; ++column) {
        EXPECT_TRUE(SameBits(a.transform.m[row][column], b.transform.m[row][column]));
      }
    }
  }
}

// A group, three polyhedra in it and a lamp, five nodes in all. The transforms hold 0, 1/3 and
// 2/3, and the last two have no short exact decimal form, so they put the written digits to the
// test.
SceneDescription SectionsScene() {
  SceneDescription scene;
  scenefile::Axes groupAxes;
  groupAxes.position = {0.25f, -3, 7};
  const int group = scene.AddGroup("Vase", -1, groupAxes);
  for (int i = 0; i < 3; ++i) {
    Transform3f transform = scenefile::IdentityTransform();
    transform.m[2][3] = static_cast<float>(i) / 3;
    scene.AddPolyhedron("S" + std::to_string(i), group, {{1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, -1, 0}},
                        transform);
  }
  scene.AddOther("Lamp", 205);
  scene.selection = group;
  return scene;
}

TEST(SceneWriter, AHostSceneWithAnAddedObjectReadsBackAsItStands) {
  refhost::LoadScene(SectionsScene());
  const TsxHandle made = tsxCreateCylinder(4, 3, 1, 1, 1);
  ASSERT_NE(made, 0u);
  const Vector3f position{1.5f, 2, 3};
  tsxMNodeSetAxesPosition(made, &position);
  tsxSceneAddObject(made, 0);

  const SceneDescription current = refhost::CurrentScene();
  // The five loaded nodes and the made one, which comes last and at the top level.
  ASSERT_EQ(current.nodes.size(), 6u);
  const NodeDescription& skin = current.nodes.back();
  EXPECT_EQ(skin.kind, NodeKind::Polyhedron);
  EXPECT_EQ(skin.parent, -1);
  EXPECT_EQ(skin.vertices.size(), 12u);
  EXPECT_GT(skin.faces.size(), 2u); // quads and caps: more than two faces, of two lengths
  const SceneDescription read = RoundTrip(current);
  ExpectSameScene(read, current);

  // Loaded again, the host holds the same scene, the made object now one of the loaded ones.
  refhost::LoadScene(read);
  ExpectSameScene(refhost::CurrentScene(), current);
}

TEST(SceneWriter, EveryFloatComesBackBitForBit) {
  const float values[] = {0.0f,
                          -0.0f,
                          0.1f,
                          -1.0f / 3,
                          1e-45f, // the smallest denormal
                          std::numeric_limits<float>::min(),
                          std::numeric_limits<float>::max(),
                          -std::numeric_limits<float>::max(),
                          16777217.0f,
                          1e10f,
                          std::numeric_limits<float>::infinity(),
                          -std::numeric_limits<float>::infinity()};
  SceneDescription scene;
  std::vector<Vector3f> vertices;
  for (const float value : values) {
    // Each value gives three floats: itself, its negative and its half, where half of the smallest
    // denormal rounds to 0. Twelve values make twelve vertices, which the last face below lists as
    // 0 to 11.
    vertices.push_back({value, -value, value * 0.5f});
  }
  scene.AddPolyhedron("Numbers", -1, vertices, scenefile::IdentityTransform(), {},
                      {{0, 1, 2}, {2, 1}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}});
  const SceneDescription read = RoundTrip(scene);
  ExpectSameScene(read, scene);

  SceneDescription withNan;
  // NaN has a scene of its own because only its being NaN is asked for, while ExpectSameScene
  // would also compare its bits.
  withNan.AddPolyhedron("NaN", -1, {{std::numeric_limits<float>::quiet_NaN(), 0, 0}});
  EXPECT_TRUE(std::isnan(RoundTrip(withNan).nodes[0].vertices[0].x));
}

TEST(SceneWriter, NamesAreEscapedAndUnnamedNodesStayUnnamed) {
  SceneDescription scene;
  const int group = scene.AddGroup("quote \" backslash \\ tab \t line\n 断面");
  scene.AddPolyhedron("", group, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
  scene.AddOther("", -7, group);
  scene.selection = group;
  ExpectSameScene(RoundTrip(scene), scene);

  scene.selection = 1; // an unnamed node cannot be named as the selection
  // The selection is saved as a name, so one without a name is dropped with no error and reads
  // back as -1.
  EXPECT_EQ(RoundTrip(scene).selection, -1);
}

TEST(SceneWriter, WritesTreesOfAnyDepthAndEmptyGroups) {
  SceneDescription scene;
  int parent = -1;
  // Each group goes into the one just added, since `parent` takes the index AddGroup returns.
  for (int depth = 0; depth < 5000; ++depth) {
    parent = scene.AddGroup("G" + std::to_string(depth), parent);
  }
  scene.AddPolyhedron("Deep", parent, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
  // Back at the top level, so the writer has to close all 5000 groups before this one.
  scene.AddGroup("Empty");
  ExpectSameScene(RoundTrip(scene), scene);
}

TEST(SceneWriter, ACutSavedFileIsRefusedWithItsPlace) {
  const std::string text = Written(SectionsScene());
  try {
    // The brace that closes the top level stands at the end of the text, so the first half cannot
    // be complete JSON.
    scenefile::ReadSceneText(text.substr(0, text.size() / 2), "cut.json");
    FAIL() << "a cut file was read";
  } catch (const scenefile::SceneFileError& error) {
    const std::string message = error.what();
    EXPECT_EQ(message.rfind("cut.json:", 0), 0u) << message;
    EXPECT_NE(message.find("unexpected end of input"), std::string::npos) << message;
  }
}

TEST(SceneWriter, AFailedWriteLeavesNoFileAndKeepsAnEarlierOne) {
  const std::filesystem::path folder = std::filesystem::path(::testing::TempDir()) / "scene_writer_test";
  // Clears what an interrupted run may have left, which could upset the checks for absent files.
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  const std::filesystem::path saved = folder / "saved.json";
  scenefile::WriteSceneFile(saved.string(), SectionsScene());
  ExpectSameScene(scenefile::ReadSceneFile(saved.string()), SectionsScene());
  // The text goes first to a file of this name beside the target and is then renamed, so none may
  // remain after success.
  EXPECT_FALSE(std::filesystem::exists(saved.string() + ".partial"));

  // The writer does not create missing folders, and its message names the target asked for, not
  // the partial file.
  const std::string missingFolder = (folder / "no such folder" / "saved.json").string();
  try {
    scenefile::WriteSceneFile(missingFolder, SectionsScene());
    FAIL() << "wrote into a missing folder";
  } catch (const std::runtime_error& error) {
    EXPECT_EQ(std::string(error.what()),
              missingFolder +
                  ": cannot be written: cannot create a file in its folder: No such file or directory");
  }

  // A folder where the file should go: the rename fails, the folder stays, nothing partial is left.
  const std::filesystem::path blocked = folder / "blocked.json";
  // The entry inside lets the check below show that the folder kept its contents.
  std::filesystem::create_directories(blocked / "inside");
  EXPECT_THROW(scenefile::WriteSceneFile(blocked.string(), SectionsScene()), std::runtime_error);
  EXPECT_TRUE(std::filesystem::is_directory(blocked / "inside"));
  EXPECT_FALSE(std::filesystem::exists(blocked.string() + ".partial"));
  std::filesystem::remove_all(folder);
}

} // namespace
