/*
 * Checks that scenes survive being written as JSON and read back, and that writes to files, pipes
 * and sockets either arrive whole or fail with the system's error. The SceneWriter tests build a
 * scene in memory, pass it through RoundTrip and let ExpectSameScene compare the two node by node,
 * floats by their bits. The WholeOutput tests call the writers on real paths, then look at the
 * result's error and at what is left on disk, in the pending signals or among the open
 * descriptors. The SIGPIPE action is process-wide, so tests that change it restore it or work in a
 * forked child.
 */
#include <bit>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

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

// The file name is only a label for the reader's error messages; the text comes from memory and no
// such file is opened.
SceneDescription RoundTrip(const SceneDescription& scene) {
  return scenefile::ReadSceneText(Written(scene), "saved.json");
}

// Comparing with == would take 0.0f and -0.0f as equal and a NaN as different from itself. The bit
// patterns tell the zeros apart and let a NaN match only the same NaN, payload and sign included.
bool SameBits(float a, float b) {
  return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b);
}

void ExpectSameVector(const Vector3f& a, const Vector3f& b) {
  EXPECT_TRUE(SameBits(a.x, b.x) && SameBits(a.y, b.y) && SameBits(a.z, b.z))
      << "(" << a.x << ", " << a.y << ", " << a.z << ") against (" << b.x << ", " << b.y << ", " << b.z
      << ")";
}

// The ASSERT lines guard the indexing below them: with unequal sizes the loops would run past the
// shorter list. A failed ASSERT leaves only this function, so the calling test carries on after
// it.
void ExpectSameScene(const SceneDescription& got, const SceneDescription& expected) {
  ASSERT_EQ(got.nodes.size(), expected.nodes.size());
  EXPECT_EQ(got.selection, expected.selection);
  for (size_t i = 0; i < got.nodes.size(); ++i) {
    // Names the node in the message of a failure inside the loop, which would otherwise show only
    // the differing values.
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

// Builds five nodes: the group at index 0, its sections S0 to S2 at 1 to 3, and the other object
// at 4. AddGroup returns the node's index, which serves both as the parent of the sections and as
// the selection.
SceneDescription SectionsScene() {
  SceneDescription scene;
  scenefile::Axes groupAxes;
  groupAxes.position = {0.25f, -3, 7};
  const int group = scene.AddGroup("Vase", -1, groupAxes);
  for (int i = 0; i < 3; ++i) {
    Transform3f transform = scenefile::IdentityTransform();
    // Gives 0, 1/3 and 2/3. The thirds have no exact binary or short decimal form, so a writer
    // that printed too few digits would be caught by the bit comparison.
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
  // Five nodes from SectionsScene and the one just added. The new one is expected last and without
  // a parent, which is why back() finds it.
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
  // The literal 16777217 is 2^24 + 1, which a float cannot hold, so 16777216 is what gets stored.
  // The infinities matter because JSON has no number for them.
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
    // Each value is also tried negated and halved, which adds cases: half of the smallest normal
    // float is a denormal, while half of the smallest denormal rounds to zero.
    vertices.push_back({value, -value, value * 0.5f});
  }
  // The twelve values give vertices 0 to 11, so the longest face uses each of them once. Faces of
  // three, two and twelve corners show that the lengths are kept and not evened out.
  scene.AddPolyhedron("Numbers", -1, vertices, scenefile::IdentityTransform(), {},
                      {{0, 1, 2}, {2, 1}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}});
  const SceneDescription read = RoundTrip(scene);
  ExpectSameScene(read, scene);

  SceneDescription withNan;
  withNan.AddPolyhedron("NaN", -1, {{std::numeric_limits<float>::quiet_NaN(), 0, 0}});
  // A NaN cannot be a JSON number, so it is written as a string. The plain quiet NaN has the short
  // form "nan"; other NaN patterns are tried further down and must keep their bits as well.
  EXPECT_TRUE(SameBits(RoundTrip(withNan).nodes[0].vertices[0].x, std::numeric_limits<float>::quiet_NaN()));
  EXPECT_NE(Written(withNan).find(R"(["nan", 0, 0])"), std::string::npos); // as earlier files write it
}

TEST(SceneWriter, NamesAreEscapedAndUnnamedNodesStayUnnamed) {
  SceneDescription scene;
  // Mixes the two characters JSON escapes with a backslash, two control characters and text
  // outside ASCII, so one name goes through each way of writing a character.
  const int group = scene.AddGroup("quote \" backslash \\ tab \t line\n 断面");
  scene.AddPolyhedron("", group, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
  // The two unnamed nodes, at 1 and 2, have the same empty name and the same parent, so only their
  // order tells them apart by more than kind.
  scene.AddOther("", -7, group);
  scene.selection = group;
  ExpectSameScene(RoundTrip(scene), scene);
  // As the file's own bytes: what JSON must escape escaped (controls by their numbers), the rest (the
  // Japanese too) as raw UTF-8.
  EXPECT_NE(Written(scene).find(R"("name": "quote \" backslash \\ tab \u0009 line\u000a 断面")"),
            std::string::npos)
      << Written(scene);

  scene.selection = 1; // an unnamed node is selected by its place
  ExpectSameScene(RoundTrip(scene), scene);
}

// Puts the same bits in a vertex, the transform and the axes, so one scene checks each place where
// a node holds floats. The caller must pass a NaN pattern: all exponent bits set and a mantissa
// that is not zero.
SceneDescription WithNan(uint32_t bits) {
  SceneDescription scene;
  const float nan = std::bit_cast<float>(bits);
  Transform3f transform = scenefile::IdentityTransform();
  transform.m[1][3] = nan;
  scene.AddPolyhedron("NaN", -1, {{nan, 0, 0}, {0, nan, 0}, {0, 0, 1}}, transform);
  scene.nodes[0].axes.position.z = nan;
  return scene;
}

// The group is node 0, and nodes 1 and 2 share the second name. With selection 2, a file that
// recorded the selection by name alone would read back as 1, the first match.
SceneDescription TwoNamed(const std::string& first, const std::string& second, int selection) {
  SceneDescription scene;
  scene.AddGroup(first);
  scene.AddPolyhedron(second, 0, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
  scene.AddOther(second, 205);
  scene.selection = selection;
  return scene;
}

// Whatever the reader took or the host holds is written so that it reads back the same, bit for bit.
TEST(SceneWriter, ScenesTheReaderTookOrTheHostHoldsReadBackBitForBit) {
  struct Row {
    const char* name;
    SceneDescription scene;
  };
  // Most rows fail if bytes are repaired or replaced on the way. In the row with escapes and bytes
  // side by side, the name holds a real backslash followed by udc9a; left unescaped in the file,
  // it would be read as an escape and turn into the single byte 0x9A. For the NaNs, bit 22 marks a
  // quiet one: 0x7F800001 has it clear, and the last row comes to 0x7FE01234. A conversion that
  // quiets or normalises NaNs would change these bits.
  const Row rows[] = {
      {"a name that is not UTF-8", TwoNamed("Section \x9A", "\xFF\xFE", 0)},
      {"a name cut inside a character", TwoNamed("\xE6\x96", "ok", 0)},
      {"a surrogate's three bytes in a name", TwoNamed("\xED\xB0\x80 and \xED\xB2\x80", "x", 0)},
      {"escapes and bytes side by side", TwoNamed("\\udc9a\x9A\"", "\x80\xC0\xF5\xF4\x90\x80\x80", 0)},
      {"two nodes sharing a name, the first selected", TwoNamed("G", "Ring", 1)},
      {"two nodes sharing a name, the second selected", TwoNamed("G", "Ring", 2)},
      {"a group named like its member, selected", TwoNamed("Ring", "Ring", 0)},
      {"the quiet NaN", WithNan(0x7FC00000)},
      {"the quiet NaN with its sign", WithNan(0xFFC00000)},
      {"a signalling NaN", WithNan(0x7F800001)},
      {"a NaN with a payload and its sign", WithNan(0xFFFFFFFF)},
      {"a quiet NaN with a payload", WithNan(0x7FA00000 | 0x00400000 | 0x1234)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ExpectSameScene(RoundTrip(row.scene), row.scene);
  }
}

// A name the reader took from an escape keeps its bytes on the way back: the lone low surrogates stay
// what the reader made of them, and a byte written as its escape comes back as the byte.
TEST(SceneWriter, NamesReadFromEscapesReadBackTheSame) {
  struct Row {
    const char* text;
    // A std::string, unlike the text, because one expected name is a single zero byte, at which a
    // C string would end.
    std::string name;
  };
  const Row rows[] = {
      {R"({"selection": "\udc00", "nodes": [{"name": "\udc00", "type": "group"}]})", "\xED\xB0\x80"},
      {R"({"selection": "a\udc9ab", "nodes": [{"name": "a\udc9ab", "type": "group"}]})", "a\x9A"
                                                                                         "b"},
      {R"({"selection": "\udcff\udd00", "nodes": [{"name": "\udcff\udd00", "type": "group"}]})",
       "\xFF\xED\xB4\x80"},
      {R"({"selection": "\u0000", "nodes": [{"name": "\u0000", "type": "group"}]})", std::string(1, '\0')},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    const SceneDescription read = scenefile::ReadSceneText(row.text, "in.json");
    ASSERT_EQ(read.nodes.size(), 1u);
    EXPECT_EQ(read.nodes[0].name, row.name);
    // The files give the selection as a name, so this also shows that the selection's escapes are
    // decoded the same way as the node's; otherwise the two would not match.
    EXPECT_EQ(read.selection, 0);
    ExpectSameScene(RoundTrip(read), read);
  }
}

TEST(SceneWriter, WritesTreesOfAnyDepthAndEmptyGroups) {
  SceneDescription scene;
  int parent = -1;
  // Each group becomes the parent of the next, giving a chain 5000 deep. Code that recursed once
  // per level would need stack in proportion to it.
  for (int depth = 0; depth < 5000; ++depth) {
    parent = scene.AddGroup("G" + std::to_string(depth), parent);
  }
  scene.AddPolyhedron("Deep", parent, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
  // A group without members has no child to imply it, so it must be written and read back in its
  // own right.
  scene.AddGroup("Empty");
  ExpectSameScene(RoundTrip(scene), scene);
}

TEST(SceneWriter, ASceneFileGrowsAsItsSceneDoesAtAnyDepth) {
  // A chain of nested groups, each with one section, takes no more than a hundred bytes of indentation a
  // node (four lines) beyond the same nodes side by side at the top, however deep it goes, and reads back
  // bit for bit.
  for (const int depth : {1, 100, 2000, 20000}) {
    SCOPED_TRACE(depth);
    // Both scenes get the same names and shapes in the same order; only the parents differ. The
    // difference in text size is therefore what the nesting costs.
    SceneDescription nested, flat;
    int parent = -1;
    for (int level = 0; level < depth; ++level) {
      parent = nested.AddGroup("G" + std::to_string(level), parent);
      nested.AddPolyhedron("S" + std::to_string(level), parent, {{1, 0, 0}, {0, 1, 0}, {-1, 0, 0}});
      const int alone = flat.AddGroup("G" + std::to_string(level));
      flat.AddPolyhedron("S" + std::to_string(level), alone, {{1, 0, 0}, {0, 1, 0}, {-1, 0, 0}});
    }
    const std::string text = Written(nested);
    const size_t nodes = nested.nodes.size();
    // At depth 20000 there are 40000 nodes, so the allowance is 4,000,000 bytes. Indenting by even
    // one space a level would cost about 10000 bytes a line on average, and the total would grow
    // with the square of the depth.
    EXPECT_LE(text.size(), Written(flat).size() + 100 * nodes) << text.size() / nodes << " bytes a node";
    ExpectSameScene(scenefile::ReadSceneText(text, "deep.json"), nested);
  }
}

TEST(SceneWriter, ACutSavedFileIsRefusedWithItsPlace) {
  const std::string text = Written(SectionsScene());
  try {
    // Half of the text cannot hold the closing brace of the outermost object, so the reader must
    // run out of input wherever the cut falls.
    scenefile::ReadSceneText(text.substr(0, text.size() / 2), "cut.json");
    FAIL() << "a cut file was read";
  } catch (const scenefile::SceneFileError& error) {
    const std::string message = error.what();
    // Searching backwards from position 0 can match only at the start, so this tests that the
    // message begins with the file's name.
    EXPECT_EQ(message.rfind("cut.json:", 0), 0u) << message;
    EXPECT_NE(message.find("unexpected end of input"), std::string::npos) << message;
  }
}

TEST(SceneWriter, AFailedWriteLeavesNoFileAndKeepsAnEarlierOne) {
  const std::filesystem::path folder = std::filesystem::path(::testing::TempDir()) / "scene_writer_test";
  // Clears what an interrupted earlier run may have left, since the folder's name is the same each
  // time.
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  const std::filesystem::path saved = folder / "saved.json";
  scenefile::WriteSceneFile(saved.string(), SectionsScene());
  ExpectSameScene(scenefile::ReadSceneFile(saved.string()), SectionsScene());
  // The writer's working file has this suffix. After a success it has taken the target's name, so
  // nothing may remain under the suffix.
  EXPECT_FALSE(std::filesystem::exists(saved.string() + ".partial"));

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
  // The inner folder makes the target a folder with contents, so the check below shows that those
  // survive too.
  std::filesystem::create_directories(blocked / "inside");
  EXPECT_THROW(scenefile::WriteSceneFile(blocked.string(), SectionsScene()), std::runtime_error);
  EXPECT_TRUE(std::filesystem::is_directory(blocked / "inside"));
  EXPECT_FALSE(std::filesystem::exists(blocked.string() + ".partial"));
  std::filesystem::remove_all(folder);
}

// A folder of the running test's own, empty.
std::filesystem::path OwnFolder() {
  // Must be called from within a running test: outside one, current_test_info() is null. The
  // folder carries the test's name, so tests with different names do not clear each other's files.
  const std::filesystem::path folder =
      std::filesystem::path(::testing::TempDir()) /
      ("whole-output-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  return folder;
}

// Binary mode keeps the bytes as they are. A file that cannot be opened gives an empty string, the
// same as an empty file.
std::string FileText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(WholeOutput, EverySizeAroundTheWriteBufferArrivesWhole) {
  const std::filesystem::path folder = OwnFolder();
  // The sizes lie at and on either side of 65536, and 200001 needs three full blocks of that size
  // and 3393 bytes more.
  for (const size_t size :
       {size_t{0}, size_t{1}, size_t{65535}, size_t{65536}, size_t{65537}, size_t{200001}}) {
    SCOPED_TRACE(size);
    // The letters repeat every 23 bytes, which does not divide 65536: the second block starts at
    // 'j', not 'a'. A block written twice or out of order therefore changes the text.
    std::string text(size, 'v');
    for (size_t i = 0; i < size; ++i)
      text[i] = char('a' + i % 23);
    const std::filesystem::path target = folder / ("out-" + std::to_string(size));
    EXPECT_EQ(scenefile::WriteStreamWhole(target.string(), [&](std::ostream& out) { out << text; }).reason,
              "");
    // Compared inside EXPECT_TRUE so that a failure prints the size and not up to 200001 letters.
    EXPECT_TRUE(FileText(target) == text) << FileText(target).size() << " bytes";
  }
  std::filesystem::remove_all(folder);
}

TEST(WholeOutput, ACircleOfLinksIsRefusedAndStaysAsItWas) {
  const std::filesystem::path folder = OwnFolder();
  // The link targets are relative, so they resolve within this folder: a leads to b and b back to
  // a, with no file at the end.
  std::filesystem::create_symlink("b", folder / "a");
  std::filesystem::create_symlink("a", folder / "b");
  EXPECT_EQ(
      scenefile::WriteStreamWhole((folder / "a").string(), [](std::ostream& out) { out << "text"; }).reason,
      std::strerror(ELOOP));
  EXPECT_TRUE(std::filesystem::is_symlink(folder / "a"));
  EXPECT_TRUE(std::filesystem::is_symlink(folder / "b"));
  // Exactly the two links: a working file left behind by the refused write would make it three.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()),
            2);
  std::filesystem::remove_all(folder);
}

// The error number a reader's or a writer's failure carries; 0 when the file itself was at fault.
int SystemErrorOf(const std::function<void()>& call) {
  // Only FileError is caught; another type of exception leaves this function and fails the test,
  // since it carries no error number to compare.
  try {
    call();
  } catch (const scenefile::FileError& error) {
    return error.SystemError();
  }
  // FAIL would return without a value, which a function returning int cannot do. The -1 equals
  // none of the expected numbers, so the caller's comparison fails as well.
  ADD_FAILURE() << "no failure";
  return -1;
}

TEST(WholeOutput, FailuresCarryTheSystemsErrorNumber) {
  const std::filesystem::path folder = OwnFolder();
  const std::string missing = (folder / "missing" / "scene.json").string();
  const std::string malformed = (folder / "malformed.json").string();
  // The temporary stream closes at the end of this statement, so the text is on disk before a row
  // reads it.
  std::ofstream(malformed) << "{\"nodes\": [}";
  // A reader gone from a pipe: the write fails with EPIPE (SIGPIPE is ignored here; the next test is
  // about the signal).
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  ::close(ends[0]);
  // The writers take a path, and this one names the already open write end of the pipe.
  const std::string gone = "/dev/fd/" + std::to_string(ends[1]);
  const struct sigaction ignore = [] {
    struct sigaction action {};
    action.sa_handler = SIG_IGN;
    return action;
  }();
  // Keeps the action in force before, which is put back at the end. The checks in between are
  // EXPECTs, so a failed one does not return early and leave SIGPIPE ignored for later tests.
  struct sigaction before {};
  ::sigaction(SIGPIPE, &ignore, &before);
  // The calls capture by reference and run in the loop below, while the paths they use are still
  // alive. The malformed file expects 0 because it opens and reads without a system error; only
  // its contents are wrong.
  const struct {
    const char* what;
    std::function<void()> call;
    int error;
  } rows[] = {
      {"a missing scene file", [&] { scenefile::ReadSceneFile(missing); }, ENOENT},
      {"a missing OBJ file", [&] { scenefile::ReadObjSectionsFile(missing + ".obj"); }, ENOENT},
      {"a folder as a scene file", [&] { scenefile::ReadSceneFile(folder.string()); }, EISDIR},
      {"a folder as an OBJ file", [&] { scenefile::ReadObjSectionsFile(folder.string()); }, EISDIR},
      {"a malformed scene file", [&] { scenefile::ReadSceneFile(malformed); }, 0},
      {"a scene file into a missing folder", [&] { scenefile::WriteSceneFile(missing, SectionsScene()); },
       ENOENT},
      {"an OBJ file into a missing folder",
       [&] {
         scenefile::WriteObjFile(missing, {{0, 0, 0}}, {{0, 0, 0}});
       },
       ENOENT},
      {"a folder as an output", [&] { scenefile::WriteSceneFile(folder.string(), SectionsScene()); }, EISDIR},
      {"a pipe without a reader", [&] { scenefile::WriteSceneFile(gone, SectionsScene()); }, EPIPE},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    EXPECT_EQ(SystemErrorOf(row.call), row.error);
  }
  // WriteStreamWhole reports a failure in its result, where WriteSceneFile throws. Getting EPIPE
  // again on the same path also shows that the failed write in the rows did not close the caller's
  // descriptor.
  const scenefile::WriteResult result =
      scenefile::WriteStreamWhole(gone, [](std::ostream& out) { out << "text"; });
  EXPECT_EQ(result.reason, std::strerror(EPIPE));
  EXPECT_EQ(result.systemError, EPIPE);
  EXPECT_EQ(scenefile::WriteStreamWhole((folder / "written").string(), [](std::ostream& out) { out << 'x'; })
                .systemError,
            0);
  ::sigaction(SIGPIPE, &before, nullptr);
  ::close(ends[1]);
  std::filesystem::remove_all(folder);
}

// Whether SIGPIPE is waiting on this thread.
bool PipeSignalPending() {
  // A signal stays pending only while it is blocked, so after an ordinary, unblocked start this is
  // false.
  sigset_t pending;
  return ::sigpending(&pending) == 0 && sigismember(&pending, SIGPIPE) == 1;
}

// A write to a pipe or a socket whose reader has gone fails with EPIPE and does not end the program, whose
// SIGPIPE keeps its default (to end it); a SIGPIPE the program held back before stays its own.
TEST(WholeOutput, AReaderGoneIsAFailedWriteNotTheProgramsEnd) {
  for (const bool socket : {false, true})
    for (const bool heldBefore : {false, true}) {
      SCOPED_TRACE(std::string(socket ? "socket" : "pipe") +
                   (heldBefore ? ", SIGPIPE held and pending" : ""));
      // Each of the four cases runs in its own child: a SIGPIPE that got through would end only
      // that child, and the changed action and mask vanish with it.
      const pid_t child = ::fork();
      ASSERT_GE(child, 0);
      if (child == 0) {
        ::signal(SIGPIPE, SIG_DFL);
        int ends[2];
        // The child leaves by _exit so that it neither runs the test program's exit handlers nor
        // flushes output buffers copied from the parent. The status tells where it stopped: 10 for
        // the setup, 11 for a wrong result, 12 for a wrong signal state.
        if ((socket ? ::socketpair(AF_UNIX, SOCK_STREAM, 0, ends) : ::pipe(ends)) != 0)
          _exit(10);
        ::close(ends[0]);
        // Blocking has to come before raising, or the default action would end the child here.
        // Standard signals do not queue, so a second SIGPIPE from the write merges with this one,
        // and a writer that simply took any pending SIGPIPE would lose the program's own.
        if (heldBefore) {
          sigset_t pipeSignal;
          sigemptyset(&pipeSignal);
          sigaddset(&pipeSignal, SIGPIPE);
          ::pthread_sigmask(SIG_BLOCK, &pipeSignal, nullptr);
          ::raise(SIGPIPE);
        }
        const scenefile::WriteResult result = scenefile::WriteStreamWhole(
            "/dev/fd/" + std::to_string(ends[1]), [](std::ostream& out) { out << std::string(200000, 'v'); });
        if (result.systemError != EPIPE || result.reason != std::strerror(EPIPE))
          _exit(11);
        // The write took back the signal it raised, and only that one.
        if (PipeSignalPending() != heldBefore)
          _exit(12);
        _exit(0);
      }
      int raw = 0;
      ASSERT_EQ(::waitpid(child, &raw, 0), child);
      // WTERMSIG and WEXITSTATUS have meaning only for their own kind of ending, hence the
      // conditions; -1 stands for a child ended by a signal.
      EXPECT_TRUE(WIFEXITED(raw)) << "ended by signal " << (WIFSIGNALED(raw) ? WTERMSIG(raw) : 0);
      EXPECT_EQ(WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, 0);
    }
}

// The listing itself holds a descriptor open and so counts it. That adds the same one to each
// call, so compare two results and do not read one as an exact number. It relies on Linux's /proc.
size_t OpenDescriptors() {
  return size_t(std::distance(std::filesystem::directory_iterator("/proc/self/fd"),
                              std::filesystem::directory_iterator()));
}

TEST(WholeOutput, AThousandWritesAndReadsLeaveNoDescriptorOpen) {
  const std::filesystem::path folder = OwnFolder();
  const std::filesystem::path saved = folder / "saved.json";
  scenefile::WriteSceneFile(saved.string(), SectionsScene());
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  const std::string pipePath = "/dev/fd/" + std::to_string(ends[1]);
  // Taken once both pipe ends are open, so they appear in this count and in the final one.
  const size_t before = OpenDescriptors();
  for (int i = 0; i < 1000; ++i) {
    // Into the pipe directly (each read back at once), and now and then a file replaced whole.
    ASSERT_EQ(scenefile::WriteStreamWhole(pipePath, [](std::ostream& out) { out << 'x'; }).reason, "");
    char got = 0;
    // Emptying the pipe in each round keeps it from filling up, which would make a later write
    // wait for a reader that is this same thread.
    ASSERT_EQ(::read(ends[0], &got, 1), 1);
    ASSERT_EQ(got, 'x');
    // True for 20 of the 1000 rounds. Each replacement writes the same scene, so the node count
    // checked next stays the same.
    if (i % 50 == 0)
      scenefile::WriteSceneFile(saved.string(), SectionsScene());
    ASSERT_EQ(scenefile::ReadSceneFile(saved.string()).nodes.size(), SectionsScene().nodes.size());
    // The failing open is repeated as well, since an error path can leak a descriptor just as a
    // successful one can.
    EXPECT_THROW(scenefile::ReadSceneFile((folder / "missing.json").string()), scenefile::SceneFileError);
  }
  // Has to come before the two closes below, which would lower the count by two.
  EXPECT_EQ(OpenDescriptors(), before);
  // The caller's own descriptor is still open.
  EXPECT_NE(::fcntl(ends[1], F_GETFD), -1);
  ::close(ends[0]);
  ::close(ends[1]);
  std::filesystem::remove_all(folder);
}

} // namespace
