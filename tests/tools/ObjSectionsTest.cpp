// The OBJ sections reader: what it makes of good files, and how it refuses bad ones.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>

#include "scenefile/SceneFile.h"
#include "tests/support/SeedCorpus.h"
#include "tools/SkinRun.h"

namespace {

// "in.obj" is the name that starts the error messages, and "in" becomes the name of the group.
refhost::SceneDescription Read(const std::string& text) {
  std::istringstream in(text);
  return scenefile::ReadObjSections(in, "in.obj", "in");
}

// Lays the points out as x, y, z, x, y, z and so on, so that vectors of floats can be compared
// exactly, with no tolerance.
std::vector<float> Flatten(const std::vector<Vector3f>& points) {
  std::vector<float> out;
  for (const Vector3f& p : points)
    out.insert(out.end(), {p.x, p.y, p.z});
  return out;
}

} // namespace

TEST(ObjSections, SectionsBecomeASelectedGroupInFileOrder) {
  // The second face uses all the slash forms; only the number before the first slash picks a
  // vertex. Its 4, 5 and 6 count through the whole file and become 0, 1 and 2 in the section's own
  // vertex list.
  const refhost::SceneDescription scene = Read("# two sections\n"
                                               "v 1 0 0\nv 0 1 0\nv -1 0 0\n"
                                               "o First\nf 1 2 3\n"
                                               "v 1 0 2\nv 0 1 2\nv -1 0 2\n"
                                               "g Second part\nf 4/1 5/2/3 6//1\n");
  ASSERT_EQ(scene.nodes.size(), 3u);
  EXPECT_EQ(scene.selection, 0);
  EXPECT_EQ(scene.nodes[0].kind, refhost::NodeKind::Group);
  EXPECT_EQ(scene.nodes[0].name, "in");
  EXPECT_EQ(scene.nodes[1].name, "First");
  EXPECT_EQ(scene.nodes[2].name, "Second part");
  for (int i = 1; i <= 2; ++i) {
    SCOPED_TRACE(i);
    const refhost::NodeDescription& node = scene.nodes[size_t(i)];
    EXPECT_EQ(node.kind, refhost::NodeKind::Polyhedron);
    EXPECT_EQ(node.parent, 0);
    EXPECT_EQ(node.faces, (std::vector<std::vector<int32_t>>{{0, 1, 2}, {2, 1, 0}})); // the reverse added
    // The bytes are compared, so even a -0.0 in place of 0 would fail.
    const Transform3f identity = refhost::IdentityTransform();
    EXPECT_EQ(0, std::memcmp(&node.transform, &identity, sizeof(Transform3f)));
  }
  EXPECT_EQ(Flatten(scene.nodes[2].vertices), (std::vector<float>{1, 0, 2, 0, 1, 2, -1, 0, 2}));
}

TEST(ObjSections, TwoFacesAreTakenAsWrittenAndIndicesMayCountBack) {
  // With four vertices read, -4 means the first and -1 the last, giving 0, 1, 2, 3. As the section
  // already has a second face, no reverse is added and that face keeps its own starting corner.
  const refhost::SceneDescription scene = Read("o Square\n"
                                               "v 1 1 0\nv -1 1 0\nv -1 -1 0\nv 1 -1 0\n"
                                               "f -4 -3 -2 -1\n"
                                               "f 2 1 4 3\n"); // the second side, starting elsewhere
  ASSERT_EQ(scene.nodes.size(), 2u);
  EXPECT_EQ(scene.nodes[1].faces, (std::vector<std::vector<int32_t>>{{0, 1, 2, 3}, {1, 0, 3, 2}}));
  EXPECT_EQ(Flatten(scene.nodes[1].vertices), (std::vector<float>{1, 1, 0, -1, 1, 0, -1, -1, 0, 1, -1, 0}));
}

TEST(ObjSections, IgnoresWhatDoesNotShapeASectionAndJoinsContinuedLines) {
  // Covers Windows line ends, a fourth coordinate, colours after the position, and statements that
  // are skipped. The backslash joins "f 1" and "2 3" into one triangle; without the join the face
  // would have a single corner.
  const refhost::SceneDescription scene = Read("mtllib a.mtl\r\n"
                                               "v 1 0 0 1\nv 0 1 0 0.5 0.5 0.5\nv -1 0 0\nvt 0 0\nvn 0 0 1\n"
                                               "o A  # a comment\nusemtl red\ns off\nf 1 \\\n 2 3\n");
  ASSERT_EQ(scene.nodes.size(), 2u);
  EXPECT_EQ(scene.nodes[1].name, "A");
  EXPECT_EQ(scene.nodes[1].faces[0], (std::vector<int32_t>{0, 1, 2}));
}

TEST(ObjSections, BadFilesAreRefusedWithLineAndReason) {
  struct Row {
    std::string text;
    std::string message;
  };
  // 1e39 is refused because it exceeds the largest float, about 3.4e38. The row with a NUL gives
  // its length, 14, since a string built from the bare literal would end at the NUL; \000 takes
  // three octal digits, so the 2 after it is a character of its own.
  const Row rows[] = {
      {"", "in.obj:1: no sections"},
      {"v 0 0 0\nv 1 0 0\nv 0 1 0\n", "in.obj:3: no sections"},
      {"v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n", "in.obj:4: a face before any 'o' or 'g'"},
      {"o A\nv 0 0 0\n", "in.obj:1: section 'A' has no face"},
      {"o A\no B\nv 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n", "in.obj:1: section 'A' has no face"},
      {"o A\nv 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\nf 3 2 1\nf 1 2 3\n",
       "in.obj:7: section 'A' has a third face"},
      {"o A\nv 0 zero 0\n", "in.obj:2: 'zero' is not a finite number"},
      {"o A\nv 0 nan 0\n", "in.obj:2: 'nan' is not a finite number"},
      {"o A\nv 0 1e39 0\n", "in.obj:2: '1e39' is not a finite number"},
      {"o A\nv 0 0\n", "in.obj:2: a vertex has x, y and z"},
      {"o A\nv 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 4\n", "in.obj:5: vertex index 4 is out of range"},
      {"o A\nv 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 -4\n",
       "in.obj:5: vertex index -4 reaches before the first vertex"},
      {"o A\nv 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 0\n", "in.obj:5: '0' is not a vertex index"},
      {"o A\nv 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 x/1\n", "in.obj:5: 'x/1' is not a vertex index"},
      {"o A\nv 0 0 0\nv 1 0 0\nf 1 2\n", "in.obj:4: a face needs at least three corners"},
      {"o A\nv 0 0 0\nv 1 0 0\nv 0 1 0\nv 1 1 0\nf 1 2 3\nf 3 2 1 4\n",
       "in.obj:7: the two faces of section 'A' have 3 and 4 corners"},
      {"o A\nv 0 0 0\nv 1 0 0\nv 0 1 0\nv 1 1 0\nf 1 2 3\nf 4 2 1\n",
       "in.obj:7: the second face of section 'A' uses vertex 4, which its first face does not"},
      {"o A\nv 0 0 0\nv 1 0 0\nl 1 2\n", "in.obj:4: 'l' draws lines or points"},
      {"o A\ncurv 0 1 1 2\n", "in.obj:2: unknown statement 'curv'"},
      {"o\n", "in.obj:1: 'o' without a name"},
      // Offending text is shown short and escaped: a NUL byte does not cut the message short.
      {std::string("o A\nv 0 1\0002 0\n", 14), "in.obj:2: '1\\x002' is not a finite number"},
      {"o A\n" + std::string(20'000'000, 'w') + "\n",
       "in.obj:2: unknown statement '" + std::string(40, 'w') + "... (20000000 bytes)'"},
      {"o A\nv 0 " + std::string(100'000, '9') + " 0\n",
       "in.obj:2: '" + std::string(40, '9') + "... (100000 bytes)' is not a finite number"},
      {"o A\xFF\n", "in.obj:1: section 'A\\xFF' has no face"},
  };
  for (const Row& row : rows) {
    // Cut to 60 characters because one row is 20 million bytes long.
    SCOPED_TRACE(row.text.substr(0, 60));
    // Done before the read, so the text is handed over whether the read throws or not.
    fuzzseeds::KeepAsSeed("obj-sections", row.text);
    try {
      Read(row.text);
      ADD_FAILURE() << "accepted";
    } catch (const scenefile::ObjSectionsError& error) {
      // rfind with position 0 matches only at the start, so the expected text is a prefix and more
      // may follow it.
      EXPECT_EQ(std::string(error.what()).rfind(row.message, 0), 0u) << error.what();
      // Holds for the huge tokens too, so a message can't grow with the input.
      EXPECT_LT(std::string(error.what()).size(), 200u);
    }
  }
}

// A stream of `count` empty lines and then `last`, made as it is read: gigabytes without the memory.
class EmptyLinesThen : public std::streambuf {
public:
  // The block is filled once and handed out again and again. The last text must not be empty,
  // because underflow reads its first character.
  EmptyLinesThen(uint64_t count, std::string last) : left_(count), last_(std::move(last)) {
    std::memset(block_, '\n', sizeof block_);
  }

protected:
  // Called when the current characters are used up. It points the get area at the block again,
  // then once at the last text, then reports the end. For 2^31 + 10 empty lines that is 32768 full
  // blocks of 65536 and one of 10.
  int_type underflow() override {
    if (left_ > 0) {
      const size_t size = size_t(std::min<uint64_t>(left_, sizeof block_));
      left_ -= size;
      setg(block_, block_, block_ + size);
    } else if (!lastGiven_) {
      lastGiven_ = true;
      setg(last_.data(), last_.data(), last_.data() + last_.size());
    } else {
      return traits_type::eof();
    }
    // Converting through the traits keeps a byte such as 0xFF distinct from the end-of-file value.
    return traits_type::to_int_type(*gptr());
  }

private:
  // Newlines not yet handed out; it drops by a whole block at a time, not as characters are read.
  uint64_t left_;
  std::string last_;
  bool lastGiven_ = false;
  char block_[1 << 16];
};

TEST(ObjSections, LinesAreCountedBeyondTwoToThe31st) {
  // The section opens at line empty + 1 and the bad statement is at empty + 2, which is
  // 2147483660. That is past 2147483647, the largest signed 32-bit value, so a counter of that
  // type couldn't report it.
  const uint64_t empty = (uint64_t(1) << 31) + 10;
  EmptyLinesThen lines(empty, "o A\nfrobnicate\n");
  std::istream in(&lines);
  try {
    scenefile::ReadObjSections(in, "in.obj", "in");
    ADD_FAILURE() << "accepted";
  } catch (const scenefile::ObjSectionsError& error) {
    // The whole message is compared here, so a wrong line number can't slip through.
    EXPECT_EQ(std::string(error.what()),
              "in.obj:" + std::to_string(empty + 2) + ": unknown statement 'frobnicate'");
  }
}

TEST(ObjSections, SkinsExactlyAsTheSameGroupOfSectionsWould) {
  // The same three sections, once from OBJ text and once built as a group in a scene.
  const std::vector<std::vector<Vector3f>> rings = {
      {{1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, -1, 0}},
      {{1.5f, 0, 1}, {0, 1.5f, 1}, {-1.5f, 0, 1}, {0, -1.5f, 1}},
      {{0.5f, 0.1f, 2}, {-0.1f, 0.5f, 2}, {-0.5f, -0.1f, 2}, {0.1f, -0.5f, 2}},
  };
  // The default stream precision of six digits is enough for these short coordinates to read back
  // as the same floats.
  std::ostringstream obj;
  refhost::SceneDescription built;
  const int group = built.AddGroup("sections");
  built.selection = group;
  for (size_t i = 0; i < rings.size(); ++i) {
    obj << "o S" << i << "\n";
    for (const Vector3f& v : rings[i])
      obj << "v " << v.x << " " << v.y << " " << v.z << "\n";
    // OBJ indices start at 1 and run on across sections, so with four vertices each the second
    // section's face is 5 6 7 8.
    obj << "f " << 4 * i + 1 << " " << 4 * i + 2 << " " << 4 * i + 3 << " " << 4 * i + 4 << "\n";
    // The names, the order and the group's name match the OBJ text, leaving the route into the
    // scene as the only difference.
    built.AddPolyhedron("S" + std::to_string(i), group, rings[i]);
  }
  std::istringstream in(obj.str());
  const refhost::SceneDescription read = scenefile::ReadObjSections(in, "sections.obj", "sections");

  const tsxskin::RunResult fromObj = tsxskin::RunSkinCommand(read, {}, false);
  // Asserted before the skin is viewed, so a run that made none ends the test here.
  ASSERT_TRUE(fromObj.SkinMade());
  const refhost::PolyhedronView objSkin = refhost::ViewPolyhedron(fromObj.skin);
  const tsxskin::RunResult fromScene = tsxskin::RunSkinCommand(built, {}, false);
  ASSERT_TRUE(fromScene.SkinMade());
  const refhost::PolyhedronView sceneSkin = refhost::ViewPolyhedron(fromScene.skin);
  // Exact equality is meant: both routes must hand the command the same floats, and so get the
  // same vertices, faces and ring starts.
  EXPECT_EQ(Flatten(objSkin.vertices), Flatten(sceneSkin.vertices));
  EXPECT_EQ(objSkin.faces, sceneSkin.faces);
  EXPECT_EQ(fromObj.ringStartInSkin, fromScene.ringStartInSkin);
}

// The extension decides, whatever its case; a file called just "obj" has none and is not taken.
TEST(ObjSections, RecognisesObjPathsInAnyCase) {
  EXPECT_TRUE(scenefile::IsObjPath("a/b.obj"));
  EXPECT_TRUE(scenefile::IsObjPath("B.OBJ"));
  EXPECT_FALSE(scenefile::IsObjPath("vase.json"));
  EXPECT_FALSE(scenefile::IsObjPath("obj"));
}
