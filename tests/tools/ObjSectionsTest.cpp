// The OBJ sections reader: what it makes of good files, and how it refuses bad ones.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "scenefile/SceneFile.h"
#include "tests/support/SeedCorpus.h"
#include "tools/SkinRun.h"

namespace {

// Runs the reader on text held in memory. "in.obj" is the file name that error messages start
// with, and "in" becomes the name of the group at node 0. Errors pass through as exceptions for
// the caller to catch.
refhost::SceneDescription Read(const std::string& text) {
  std::istringstream in(text);
  return scenefile::ReadObjSections(in, "in.obj", "in");
}

// Lays the points out as x, y, z, x, y, z and so on, so that whole vertex lists can be compared
// with ==. That comparison takes -0 and 0 as equal; where the sign of a zero matters, a test has
// to compare bits instead.
std::vector<float> Flatten(const std::vector<Vector3f>& points) {
  std::vector<float> out;
  for (const Vector3f& p : points)
    out.insert(out.end(), {p.x, p.y, p.z});
  return out;
}

} // namespace

// Indices in the text count from 1 over the whole file, while a node's faces count from 0 within
// its own section. The second section's 4, 5, 6 therefore come out as 0, 1, 2, and what follows a
// slash in a corner has no effect on the result.
TEST(ObjSections, SectionsBecomeASelectedGroupInFileOrder) {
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
    const Transform3f identity = refhost::IdentityTransform();
    // Comparing bytes is stricter than comparing values: a transform that is merely equivalent to
    // the identity, with a -0 for a 0, would fail here.
    EXPECT_EQ(0, std::memcmp(&node.transform, &identity, sizeof(Transform3f)));
  }
  EXPECT_EQ(Flatten(scene.nodes[2].vertices), (std::vector<float>{1, 0, 2, 0, 1, 2, -1, 0, 2}));
}

// With four vertices read so far, -4 is the first and -1 the last, giving 0, 1, 2, 3. The second
// face, 2 1 4 3, runs the other way round and stays {1, 0, 3, 2}: it is not turned to start at the
// same corner as a generated reverse, which would be {3, 2, 1, 0}.
TEST(ObjSections, TwoFacesAreTakenAsWrittenAndIndicesMayCountBack) {
  const refhost::SceneDescription scene = Read("o Square\n"
                                               "v 1 1 0\nv -1 1 0\nv -1 -1 0\nv 1 -1 0\n"
                                               "f -4 -3 -2 -1\n"
                                               "f 2 1 4 3\n"); // the second side, starting elsewhere
  ASSERT_EQ(scene.nodes.size(), 2u);
  EXPECT_EQ(scene.nodes[1].faces, (std::vector<std::vector<int32_t>>{{0, 1, 2, 3}, {1, 0, 3, 2}}));
  EXPECT_EQ(Flatten(scene.nodes[1].vertices), (std::vector<float>{1, 1, 0, -1, 1, 0, -1, -1, 0, 1, -1, 0}));
}

// A vertex may carry a fourth number, or three more after x, y and z, without a change to its
// position. The name ends before the spaces that lead up to the comment mark, so it is "A" and not
// "A  ". The backslash joins "f 1" and "2 3" into a single face of three corners.
TEST(ObjSections, IgnoresWhatDoesNotShapeASectionAndJoinsContinuedLines) {
  const refhost::SceneDescription scene = Read("mtllib a.mtl\r\n"
                                               "v 1 0 0 1\nv 0 1 0 0.5 0.5 0.5\nv -1 0 0\nvt 0 0\nvn 0 0 1\n"
                                               "o A  # a comment\nusemtl red\ns off\nf 1 \\\n 2 3\n");
  ASSERT_EQ(scene.nodes.size(), 2u);
  EXPECT_EQ(scene.nodes[1].name, "A");
  EXPECT_EQ(scene.nodes[1].faces[0], (std::vector<int32_t>{0, 1, 2}));
}

TEST(ObjSections, LineEndsMarksSignsAndNamesAsEditorsWriteThem) {
  struct Row {
    const char* name;
    std::string text;
    std::string sectionName;
    std::vector<float> vertices;
  };
  // The common body for rows that are about the start of the file or the name alone; the rows
  // about line ends and numbers spell out their own.
  const std::string square = "v 0 0 0\nv 1 0 0\nv 1 1 0\nf 1 2 3\n";
  // The nearest-float row lies just above the midpoint between 1 and the next float, 1.00000012.
  // Parsed as a double first, it would land exactly on that midpoint and then round to the even
  // neighbour, 1; parsed straight to float it gives 1.00000012. The row of lone CRs also ends
  // without any line end, so the last face must be taken at the end of input.
  const Row rows[] = {
      {"a byte-order mark at the start", "\xEF\xBB\xBFo A\n" + square, "A", {0, 0, 0, 1, 0, 0, 1, 1, 0}},
      {"lone CRs", "o A\rv 0 0 0\rv 1 0 0\rv 1 1 0\rf 1 2 3", "A", {0, 0, 0, 1, 0, 0, 1, 1, 0}},
      {"CR LF", "o A\r\nv 0 0 0\r\nv 1 0 0\r\n\r\nv 1 1 0\r\nf 1 2 3\r\n", "A", {0, 0, 0, 1, 0, 0, 1, 1, 0}},
      {"plus signs",
       "o A\nv +1 +0.5 +2e1\nv 1 0 0\nv 1 1 0\nf +1 +2 +3\n",
       "A",
       {1, 0.5f, 20, 1, 0, 0, 1, 1, 0}},
      {"below the float range is zero",
       "o A\nv 1e-50 -1e-50 0\nv 1 0 0\nv 1 1 0\nf 1 2 3\n",
       "A",
       {0, -0.0f, 0, 1, 0, 0, 1, 1, 0}},
      {"the nearest float, not a double's rounding of it",
       "o A\nv 1.00000005960464477550 0 0\nv 1 0 0\nv 1 1 0\nf 1 2 3\n",
       "A",
       {1.00000012f, 0, 0, 1, 0, 0, 1, 1, 0}},
      {"runs of spaces and tabs within a name",
       "o  Left \t part  2 \t# note\n" + square,
       "Left \t part  2",
       {0, 0, 0, 1, 0, 0, 1, 1, 0}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    fuzzseeds::KeepAsSeed("obj-sections", row.text);
    const refhost::SceneDescription scene = Read(row.text);
    ASSERT_EQ(scene.nodes.size(), 2u);
    EXPECT_EQ(scene.nodes[1].name, row.sectionName);
    const std::vector<float> got = Flatten(scene.nodes[1].vertices);
    // The loop below indexes both vectors by the size of `got`, so a differing length has to end
    // the test here.
    ASSERT_EQ(got.size(), row.vertices.size());
    // Bits are compared because == would accept 0 where -0 is expected, as for -1e-50, which must
    // keep its sign when it falls to zero.
    for (size_t i = 0; i < got.size(); ++i)
      EXPECT_EQ(std::bit_cast<uint32_t>(got[i]), std::bit_cast<uint32_t>(row.vertices[i])) << i;
  }
}

TEST(ObjSections, BadFilesAreRefusedWithLineAndReason) {
  struct Row {
    std::string text;
    std::string message;
  };
  // Rows with a NUL byte give the string's length, since the constructor without one would stop at
  // the NUL. In "1\0002" the octal escape takes three digits at most, so the bytes are '1', NUL,
  // '2', and the length of 14 counts the NUL as one byte.
  const Row rows[] = {
      {"", "in.obj:1: no sections"},
      {"v 0 0 0\nv 1 0 0\nv 0 1 0\n", "in.obj:3: no sections"},
      {"v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n", "in.obj:4: a face before any 'o' or 'g'"},
      {"o A\nv 0 0 0\n", "in.obj:1: section 'A' has no face"},
      {"o A\no B\nv 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n", "in.obj:1: section 'A' has no face"},
      {"o A\nv 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\nf 3 2 1\nf 1 2 3\n",
       "in.obj:7: section 'A' has a third face"},
      {"o A\nv 0 zero 0\n", "in.obj:2: 'zero' is not a finite number"},
      {"o A\nv 0 0 0 w\n", "in.obj:2: 'w' is not a finite number"}, // a w value is a number too
      {"o A\nv 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\nf 3 2 9\n",
       "in.obj:6: vertex index 9 is out of range: the file has 3 vertices"}, // in the second face too
      {"o A\nv 0 0 0\nf 1 1 2\n", "in.obj:3: vertex index 2 is out of range: the file has 1 vertex"},
      {"o A\nv 0 0 0 1 1 x\n", "in.obj:2: 'x' is not a finite number"},
      {"o A\nv 0 nan 0\n", "in.obj:2: 'nan' is not a finite number"},
      {"o A\nv 0 1e39 0\n", "in.obj:2: '1e39' is out of range for a float"},
      {"o A\nv 0 -1e400 0\n", "in.obj:2: '-1e400' is out of range for a float"},
      {"o A\nv 0 ++1 0\n", "in.obj:2: '++1' is not a finite number"},
      {"o A\nv 0 +-1 0\n", "in.obj:2: '+-1' is not a finite number"},
      {"o A\nv 0 + 0 0\n", "in.obj:2: '+' is not a finite number"},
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
       "in.obj:2: '" + std::string(40, '9') + "... (100000 bytes)' is out of range for a float"},
      {std::string("o A\0B\n", 6), "in.obj:1: the name 'A\\x00B' holds a NUL byte"},
      // Only one mark is skipped, and only at the start.
      {"\xEF\xBB\xBF\xEF\xBB\xBFo A\n", "in.obj:1: unknown statement '\xEF\xBB\xBFo'"},
      {"o A\n\xEF\xBB\xBFv 1 0 0\n", "in.obj:2: unknown statement '\xEF\xBB\xBFv'"},
      // A lone CR ends a line: the second line is counted as such.
      {"o A\rfrobnicate\r\n", "in.obj:2: unknown statement 'frobnicate'"},
      {"o A\r\n\r\nfrobnicate\n", "in.obj:3: unknown statement 'frobnicate'"},
      {"o A\r\rfrobnicate\n", "in.obj:3: unknown statement 'frobnicate'"},
      {"o A\xFF\n", "in.obj:1: section 'A\\xFF' has no face"},
  };
  for (const Row& row : rows) {
    // The trace is cut to 60 bytes because one of the rows is some 20 million bytes long.
    SCOPED_TRACE(row.text.substr(0, 60));
    fuzzseeds::KeepAsSeed("obj-sections", row.text);
    // Just the reader's own error type is caught: an exception of another type escapes the loop
    // and fails the test.
    try {
      Read(row.text);
      ADD_FAILURE() << "accepted";
    } catch (const scenefile::ObjSectionsError& error) {
      // Searching backwards from position 0 can match at the very start or not at all, so this is
      // a test for a prefix. A row may thus give the beginning of a message and leave out its
      // wording further on.
      EXPECT_EQ(std::string(error.what()).rfind(row.message, 0), 0u) << error.what();
      // Holds the message to a bounded size however long the offending text is: 40 bytes of it are
      // quoted, followed by the full byte count.
      EXPECT_LT(std::string(error.what()).size(), 200u);
    }
  }
}

// A stream of `count` empty lines and then `last`, made as it is read: gigabytes without the memory.
class EmptyLinesThen : public std::streambuf {
public:
  // The block is filled once and handed out again for each refill, as reading does not change it.
  // No get area is set yet, so the first read goes to underflow().
  EmptyLinesThen(uint64_t count, std::string last) : left_(count), last_(std::move(last)) {
    std::memset(block_, '\n', sizeof block_);
  }

protected:
  // Called when the get area is used up. It gives out the empty lines block by block, then `last_`
  // once, then end of file on this and later calls.
  int_type underflow() override {
    if (left_ > 0) {
      // The final block may be a short one: for 2^31 + 10 lines there are 32768 full blocks of
      // 65536 and then one of 10. The minimum is taken in 64 bits, before narrowing to size_t.
      const size_t size = size_t(std::min<uint64_t>(left_, sizeof block_));
      left_ -= size;
      setg(block_, block_, block_ + size);
    } else if (!lastGiven_) {
      lastGiven_ = true;
      setg(last_.data(), last_.data(), last_.data() + last_.size());
    } else {
      return traits_type::eof();
    }
    // Returns the current character without moving past it, as underflow must. The conversion
    // keeps a 0xFF byte distinct from end of file where char is signed.
    return traits_type::to_int_type(*gptr());
  }

private:
  uint64_t left_;
  std::string last_;
  bool lastGiven_ = false;
  char block_[1 << 16];
};

TEST(ObjSections, LinesAreCountedBeyondTwoToThe31st) {
  // Ten lines more than 2^31, past what a signed 32-bit counter holds. "o A" stands on line empty
  // + 1 and the bad statement on empty + 2, which is 2147483660.
  const uint64_t empty = (uint64_t(1) << 31) + 10;
  EmptyLinesThen lines(empty, "o A\nfrobnicate\n");
  std::istream in(&lines);
  try {
    scenefile::ReadObjSections(in, "in.obj", "in");
    ADD_FAILURE() << "accepted";
  } catch (const scenefile::ObjSectionsError& error) {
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
  std::ostringstream obj;
  refhost::SceneDescription built;
  const int group = built.AddGroup("sections");
  built.selection = group;
  for (size_t i = 0; i < rings.size(); ++i) {
    obj << "o S" << i << "\n";
    // The stream prints six significant digits, which is enough for these coordinates: 0.1f is
    // written as 0.1 and read back as the same float. Coordinates that need more digits would come
    // back changed and break the exact comparisons below, unless the precision is raised.
    for (const Vector3f& v : rings[i])
      obj << "v " << v.x << " " << v.y << " " << v.z << "\n";
    // Indices run on through the file with four vertices to a ring, so ring 1 writes 5 6 7 8.
    obj << "f " << 4 * i + 1 << " " << 4 * i + 2 << " " << 4 * i + 3 << " " << 4 * i + 4 << "\n";
    built.AddPolyhedron("S" + std::to_string(i), group, rings[i]);
  }
  std::istringstream in(obj.str());
  const refhost::SceneDescription read = scenefile::ReadObjSections(in, "sections.obj", "sections");

  const tsxskin::RunResult fromObj = tsxskin::RunSkinCommand(read, {}, false);
  ASSERT_TRUE(fromObj.SkinMade());
  const refhost::PolyhedronView objSkin = refhost::ViewPolyhedron(fromObj.skin);
  const tsxskin::RunResult fromScene = tsxskin::RunSkinCommand(built, {}, false);
  ASSERT_TRUE(fromScene.SkinMade());
  const refhost::PolyhedronView sceneSkin = refhost::ViewPolyhedron(fromScene.skin);
  // No tolerance is needed: both runs start from the same floats in the same order, so any
  // difference comes from how the sections were read or built.
  EXPECT_EQ(Flatten(objSkin.vertices), Flatten(sceneSkin.vertices));
  EXPECT_EQ(objSkin.faces, sceneSkin.faces);
  EXPECT_EQ(fromObj.ringStartInSkin, fromScene.ringStartInSkin);
}

// The reader takes 64 KiB at a time: a continued line, a line end of two bytes and a statement each cut by
// the edge of a block, at every place around it, are read as when whole.
TEST(ObjSections, LinesCutByTheEdgeOfABlockAreReadWhole) {
  const size_t block = size_t(1) << 16;
  const std::string tail[] = {"o A\nv 1 0 0\nv 0 1 0\nv -1 0 0\nf 1 \\\n 2 3\n",
                              "o A\r\nv 1 0 0\r\nv 0 1 0\r\nv -1 0 0\r\nf 1 \\\r\n 2 3\r\n"};
  for (const std::string& sections : tail) {
    // `cut` is the number of bytes of `sections` that fall in the first block: 0 starts it exactly
    // on the edge, and the last value leaves a single byte for the second block. The '#', the dots
    // and the newline add up to block - cut bytes.
    for (size_t cut = 0; cut < sections.size(); ++cut) {
      SCOPED_TRACE(std::to_string(cut) + (sections.find('\r') != std::string::npos ? " CR LF" : " LF"));
      // A comment fills the first block up to the place where `sections` is cut.
      const std::string text = "#" + std::string(block - cut - 2, '.') + "\n" + sections;
      // Guards the arithmetic of the padding: if it were off, the cuts would miss the edge and the
      // test would pass without trying it.
      ASSERT_EQ(text.find(sections), block - cut);
      const refhost::SceneDescription scene = Read(text);
      ASSERT_EQ(scene.nodes.size(), 2u);
      EXPECT_EQ(scene.nodes[1].faces[0], (std::vector<int32_t>{0, 1, 2}));
    }
  }
  try {
    Read("#" + std::string(block - 2, '.') + "\no A\nfrobnicate\n");
    ADD_FAILURE() << "accepted";
  } catch (const scenefile::ObjSectionsError& error) {
    EXPECT_EQ(std::string(error.what()), "in.obj:3: unknown statement 'frobnicate'"); // lines counted across
  }
}

// The folder's own name holds a dot, so looking for the extension in the whole path rather than in
// the file name would show. A leading dot does not start an extension, which is why ".obj" keeps
// its full name while "..obj" becomes ".".
TEST(ObjSections, TheGroupIsNamedAfterTheFileWithoutItsLastExtension) {
  const std::filesystem::path folder =
      std::filesystem::path(::testing::TempDir()) / "obj-sections-group-names" / "in.folder";
  // Clears what an earlier run may have left behind, since a failed ASSERT returns before the
  // removal at the end.
  std::filesystem::remove_all(folder.parent_path());
  std::filesystem::create_directories(folder);
  const std::pair<const char*, const char*> rows[] = {
      {"a.obj", "a"}, {".obj", ".obj"}, {"x.y.obj", "x.y"}, {"b.OBJ", "b"}, {"..obj", "."}};
  for (const auto& [file, group] : rows) {
    SCOPED_TRACE(file);
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before the reader opens it.
    std::ofstream(folder / file) << "o S\nv 1 0 0\nv 0 1 0\nv -1 0 0\nf 1 2 3\n";
    const refhost::SceneDescription scene = scenefile::ReadObjSectionsFile((folder / file).string());
    ASSERT_EQ(scene.nodes.size(), 2u);
    EXPECT_EQ(scene.nodes[0].name, group);
    EXPECT_EQ(scene.selection, 0);
  }
  std::filesystem::remove_all(folder.parent_path());
}

// The last case has the right letters but no dot, so it is a plain file name and not an extension.
TEST(ObjSections, RecognisesObjPathsInAnyCase) {
  EXPECT_TRUE(scenefile::IsObjPath("a/b.obj"));
  EXPECT_TRUE(scenefile::IsObjPath("B.OBJ"));
  EXPECT_FALSE(scenefile::IsObjPath("vase.json"));
  EXPECT_FALSE(scenefile::IsObjPath("obj"));
}
