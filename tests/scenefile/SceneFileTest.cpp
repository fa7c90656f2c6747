/*
 * Checks the reader that turns a JSON scene into a flat list of nodes linked by parent index, and
 * the messages it gives when it refuses one. Many tests hand text to ReadSceneText with a made-up
 * file name and look at the nodes, or catch SceneFileError and compare its text. That text starts
 * with the file name, then gives a line and column for a syntax error, or the node's name and path
 * for a fault in a node. Small helpers build texts too long or too deep to write out. The tests at
 * the end use ReadSceneFile on a folder, pipes, a FIFO and ordinary paths.
 */
#include <algorithm>
#include <bit>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "scenefile/SceneFile.h"
#include "tests/support/SeedCorpus.h"

namespace {

using scenefile::NodeKind;
using scenefile::ReadSceneText;
using scenefile::SceneDescription;
using scenefile::SceneFileError;

// The values tested differ from the defaults, such as 5 for the position's z and 0.5 in the
// transform, so a field that was skipped would show. The byte-order mark test and the file test
// read this text again.
const char* const VaseAndLamp = R"({ "selection": "Vase",
  "nodes": [
    { "name": "Vase", "type": "group",
      "axes": { "position": [0, 0, 5], "orientation": [[1,0,0],[0,1,0],[0,0,1]] },
      "children": [
        { "name": "S0", "type": "polyhedron",
          "vertices": [[1,0,0],[0,1,0],[-1,0,0],[0,-1,0]],
          "faces": [[0,1,2,3],[3,2,1,0]],
          "transform": [[1,0,0,0.5],[0,1,0,0],[0,0,1,0]],
          "axes": { "position": [0,0,0], "orientation": [[0,1,0],[-1,0,0],[0,0,1]] } } ] },
    { "name": "Lamp", "type": 205 } ] })";

TEST(SceneFile, ReadsAGroupWithAPolyhedronAndAnOtherObjectWithEveryField) {
  const SceneDescription scene = ReadSceneText(VaseAndLamp, "example.json");
  // The tree is flattened with a parent before its children, and the children before the parent's
  // next sibling: Vase, S0, Lamp.
  ASSERT_EQ(scene.nodes.size(), 3u);
  // The selection is written as a name and comes out as an index into nodes; without one it is -1.
  EXPECT_EQ(scene.selection, 0);

  const scenefile::NodeDescription& vase = scene.nodes[0];
  EXPECT_EQ(vase.name, "Vase");
  EXPECT_EQ(vase.kind, NodeKind::Group);
  EXPECT_EQ(vase.parent, -1);
  EXPECT_EQ(vase.axes.position.z, 5.0f);

  const scenefile::NodeDescription& section = scene.nodes[1];
  EXPECT_EQ(section.name, "S0");
  EXPECT_EQ(section.kind, NodeKind::Polyhedron);
  EXPECT_EQ(section.parent, 0);
  ASSERT_EQ(section.vertices.size(), 4u);
  EXPECT_EQ(section.vertices[2].x, -1.0f);
  EXPECT_EQ(section.faces, (std::vector<std::vector<int32_t>>{{0, 1, 2, 3}, {3, 2, 1, 0}}));
  // Row 0, column 3: the 0.5 at the end of the first row, so rows are the first index as in the
  // text.
  EXPECT_EQ(section.transform.m[0][3], 0.5f);
  EXPECT_EQ(section.axes.orientation[1].x, -1.0f);

  const scenefile::NodeDescription& lamp = scene.nodes[2];
  EXPECT_EQ(lamp.kind, NodeKind::Other);
  // A numeric type is kept as written in otherType, and kind only says that the node is neither a
  // group nor a polyhedron.
  EXPECT_EQ(lamp.otherType, 205);
  EXPECT_EQ(lamp.parent, -1);
}

TEST(SceneFile, MissingFieldsTakeTheirDefaults) {
  const SceneDescription scene = ReadSceneText(R"({"nodes": [
      {"type": "polyhedron", "vertices": [[1,0,0],[0,1,0],[-1,0,0]]},
      {"type": "polyhedron", "vertices": [[1,0,0]], "faces": []},
      {"type": "group", "axes": {"position": [1, 2, 3]}}]})",
                                               "defaults.json");
  ASSERT_EQ(scene.nodes.size(), 3u);
  EXPECT_EQ(scene.selection, -1);
  const scenefile::NodeDescription& ring = scene.nodes[0];
  EXPECT_EQ(ring.name, "");
  // Faces left out become the ring and its reverse, built from the vertex count: three vertices
  // give 0, 1, 2 and 2, 1, 0.
  EXPECT_EQ(ring.faces, (std::vector<std::vector<int32_t>>{{0, 1, 2}, {2, 1, 0}}));
  const Transform3f identity = scenefile::IdentityTransform();
  // Compares the whole matrix by its bytes, so even a zero with the wrong sign would fail.
  EXPECT_EQ(std::memcmp(&ring.transform, &identity, sizeof identity), 0);
  EXPECT_EQ(ring.axes.orientation[0].x, 1.0f);
  EXPECT_EQ(ring.axes.orientation[2].z, 1.0f);
  // An empty array is not the same as a missing field: it stays empty and does not bring the
  // default faces.
  EXPECT_TRUE(scene.nodes[1].faces.empty());
  EXPECT_EQ(scene.nodes[2].axes.position.y, 2.0f);
  // The two parts of "axes" have separate defaults: giving the position alone leaves the
  // orientation unrotated.
  EXPECT_EQ(scene.nodes[2].axes.orientation[1].y, 1.0f);
}

TEST(SceneFile, GeometryPassesAsWritten) {
  // Vertex indices are checked for fitting 32 bits, not against the vertex count, so -5 and 99
  // pass. Face lengths are free for Bad, which has three faces. Two has exactly two, and each then
  // needs one entry per vertex; with two vertices, [7, -1] and [99, 99] satisfy that.
  const SceneDescription scene = ReadSceneText(R"({"selection": null, "nodes": [
      {"name": "Bad", "type": "polyhedron",
       "vertices": [["nan", "inf", "-inf"], ["-nan", "nan:0x7F800001", 0], [1, 1, 1]],
       "faces": [[-5, 2147483647, -2147483648], [0], [0, 1, 2, 2, 1]]},
      {"name": "Two", "type": "polyhedron", "vertices": [[0,0,0],[1,0,0]], "faces": [[7, -1], [99, 99]]}]})",
                                               "bad.json");
  const scenefile::NodeDescription& bad = scene.nodes[0];
  EXPECT_TRUE(std::isnan(bad.vertices[0].x));
  // Each NaN text gives its own bits: the quiet NaN, the negative quiet NaN, and the bits written.
  EXPECT_EQ(std::bit_cast<uint32_t>(bad.vertices[0].x), 0x7FC00000u);
  // NaN compares unequal even to itself, so the checks go by bits; the sign bit turns 0x7FC00000
  // into 0xFFC00000.
  EXPECT_EQ(std::bit_cast<uint32_t>(bad.vertices[1].x), 0xFFC00000u);
  // The quiet bit is clear in this NaN. Arithmetic or a conversion to another width could set it,
  // so the reader must carry the bits over unchanged.
  EXPECT_EQ(std::bit_cast<uint32_t>(bad.vertices[1].y), 0x7F800001u);
  EXPECT_EQ(bad.vertices[0].y, std::numeric_limits<float>::infinity());
  EXPECT_EQ(bad.vertices[0].z, -std::numeric_limits<float>::infinity());
  // The two ends of the 32-bit range, next to a plain negative index.
  EXPECT_EQ(bad.faces[0], (std::vector<int32_t>{-5, 2147483647, -2147483648}));
  EXPECT_EQ(bad.faces.size(), 3u);
  EXPECT_EQ(scene.nodes[1].faces[1], (std::vector<int32_t>{99, 99}));
}

TEST(SceneFile, ReadsAMadePolyhedronOfManyFacesOfAnyLengths) {
  // As a saved scene holds a skin: quads between the rings and a cap of another length at each end.
  const SceneDescription scene = ReadSceneText(R"({"nodes": [{"type": "polyhedron",
      "vertices": [[1,0,0],[0,1,0],[-1,0,0],[1,0,1],[0,1,1],[-1,0,1]],
      "faces": [[0,1,4,3],[1,2,5,4],[2,0,3,5],[2,1,0],[3,4,5],[]]}]})",
                                               "skin.json");
  ASSERT_EQ(scene.nodes.size(), 1u);
  // Six faces, so the rule of one entry per vertex that binds a pair of faces does not apply:
  // lengths 4, 3 and 0 stand together, and the empty face keeps its place.
  EXPECT_EQ(scene.nodes[0].faces, (std::vector<std::vector<int32_t>>{
                                      {0, 1, 4, 3}, {1, 2, 5, 4}, {2, 0, 3, 5}, {2, 1, 0}, {3, 4, 5}, {}}));
}

TEST(SceneFile, RefusesABadFaceOfAManyFacedPolyhedronNamingIt) {
  const struct {
    const char* faces;
    const char* fragment;
  } cases[] = {
      {R"([[0,1,2],[0,1,2],[0,1.5,2]])", "faces[2][1] must be a 32-bit integer"},
      {R"([[0,1,2],[0,1,2],[0,1,2],7])", "faces[3] must be an array of vertex indices"},
      {R"([[0,1,2],[0,1,2],[0,1,2,4294967296]])", "faces[2][3] must be a 32-bit integer"},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.faces);
    try {
      ReadSceneText(
          std::string(
              R"({"nodes": [{"name": "Skin", "type": "polyhedron", "vertices": [[0,0,0]], "faces": )") +
              row.faces + "}]}",
          "bad.json");
      // ADD_FAILURE does not leave the function as FAIL would, so the remaining rows still run.
      ADD_FAILURE() << "accepted";
    } catch (const SceneFileError& error) {
      const std::string message = error.what();
      // A named node is shown by its name with the path after it in brackets; a node without a
      // name is shown by the path alone.
      EXPECT_NE(message.find("bad.json: node \"Skin\" (nodes[0])"), std::string::npos) << message;
      EXPECT_NE(message.find(row.fragment), std::string::npos) << message;
    }
  }
}

// Puts the number into the JSON text as given, so the reader sees its exact spelling and no
// rounding by the C++ compiler comes in between.
float ReadX(const std::string& number) {
  const SceneDescription scene = ReadSceneText(
      R"({"nodes": [{"type": "polyhedron", "vertices": [[)" + number + ", 0, 0]]}]}", "number.json");
  return scene.nodes[0].vertices[0].x;
}

TEST(SceneFile, NumbersAreTheNearestFloat) {
  struct Case {
    const char* text;
    float expected;
  };
  const float inf = std::numeric_limits<float>::infinity();
  // Ties go to the even neighbour: 16777217 lies halfway between 16777216 and 16777218 and goes
  // down, 16777219 lies halfway between 16777218 and 16777220 and goes up. Near the top, the limit
  // is half a step above the largest float, about 3.40282357e38, so ...235e38 stays finite and
  // ...236e38 becomes infinite. Near zero, half the smallest float is about 7.006e-46, so 8e-46
  // rounds up to that float and 7e-46 to zero.
  const Case cases[] = {
      {"0.1", 0.1f},
      {"-2.5", -2.5f},
      {"1e3", 1000.0f},
      {"16777217", 16777216.0f},
      {"16777219", 16777220.0f},
      {"-9223372036854775807", -9223372036854775807.0f},
      {"-9223372036854775808", -9223372036854775808.0f},
      {"18446744073709551615", 18446744073709551615.0f},
      // Integers beyond 64 bits are read as floats.
      {"-9223372036854775809", -9223372036854775809.0f},
      {"18446744073709551617", 18446744073709551617.0f},
      {"123456789012345678901234567890", 123456789012345678901234567890.0f},
      // Just above the midpoint between 1 and the next float; the double nearest to it is the midpoint
      // itself, so a detour through double would round to 1.
      {"1.00000005960464477539062501", std::nextafter(1.0f, 2.0f)},
      {"3.4028235e38", std::numeric_limits<float>::max()},
      {"3.4028236e38", inf},
      {"1.7e308", inf},
      {"1e39", inf},
      {"-1e300", -inf},
      {"8e-46", std::numeric_limits<float>::denorm_min()},
      {"7e-46", 0.0f},
      {"1e-400", 0.0f},
      // An integer zero is +0 whatever its sign; a float zero keeps its sign (below).
      {"-0", 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Compared by bits because 0.0f == -0.0f is true, and the row "-0" has to give the positive
    // zero.
    EXPECT_EQ(std::bit_cast<uint32_t>(ReadX(c.text)), std::bit_cast<uint32_t>(c.expected));
  }
  // A value too small for a float becomes zero but keeps its sign; -1e-400 is too small even for a
  // double.
  EXPECT_TRUE(std::signbit(ReadX("-1e-50")));
  EXPECT_TRUE(std::signbit(ReadX("-0.0")));
  EXPECT_TRUE(std::signbit(ReadX("-1e-400")));
}

TEST(SceneFile, SkipsAByteOrderMark) {
  // The mark is the three bytes EF BB BF. The text is made a std::string first, since two
  // character pointers cannot be added.
  const SceneDescription scene = ReadSceneText("\xEF\xBB\xBF" + std::string(VaseAndLamp), "marked.json");
  ASSERT_EQ(scene.nodes.size(), 3u);
  EXPECT_EQ(scene.nodes[0].name, "Vase");
}

// Writes depth opening pieces, then the innermost node, then as many closing pieces. The groups
// are unnamed and hold one child each, so the innermost node ends up at index depth in the flat
// list.
std::string NestedGroups(int depth, const std::string& deepest) {
  std::string text = R"({"nodes": [)";
  for (int i = 0; i < depth; ++i) {
    text += R"({"type": "group", "children": [)";
  }
  text += deepest;
  for (int i = 0; i < depth; ++i) {
    text += "]}";
  }
  return text + "]}";
}

TEST(SceneFile, ReadsDeepNesting) {
  // Deep enough that reading or releasing the scene by one recursive call per level could exhaust
  // the stack.
  constexpr int depth = 100'000;
  const SceneDescription scene = ReadSceneText(
      NestedGroups(depth, R"({"name": "Deep", "type": "polyhedron", "vertices": []})"), "deep.json");
  ASSERT_EQ(scene.nodes.size(), static_cast<size_t>(depth + 1));
  EXPECT_EQ(scene.nodes.back().name, "Deep");
  // The last group has index depth - 1 and the node follows directly after it.
  EXPECT_EQ(scene.nodes.back().parent, depth - 1);
  EXPECT_EQ(scene.nodes[1].parent, 0);
}

TEST(SceneFile, NamesADeepNodeByAShortenedPath) {
  try {
    // The node has no "vertices", which is the fault to be reported. It lies under 1000 groups, so
    // its path has 1001 places; twelve are shown and 989 counted.
    ReadSceneText(NestedGroups(1000, R"({"name": "Deep", "type": "polyhedron"})"), "deep.json");
    FAIL() << "no error";
  } catch (const SceneFileError& error) {
    const std::string message = error.what();
    // Searching backwards from position 0 can match at the start alone, so this asks whether the
    // message begins with the text.
    EXPECT_EQ(message.rfind("deep.json: node \"Deep\" (nodes[0].children[0]", 0), 0u) << message;
    EXPECT_NE(message.find("(989 levels)"), std::string::npos) << message;
    EXPECT_NE(message.find("needs \"vertices\""), std::string::npos) << message;
    // Written in full, a thousand steps of ".children[0]" would take 12,000 characters.
    EXPECT_LT(message.size(), 400u);
  }
}

TEST(SceneFile, NamesANestedNodeByItsPathInOrderAtAnyDepth) {
  // At level k the node on the path has k % 3 others before it, so that every place in the path differs
  // from its neighbours'; a path of more than twelve places keeps the first six and the last six.
  for (const size_t places : {size_t{1}, size_t{11}, size_t{12}, size_t{13}, size_t{100}}) {
    SCOPED_TRACE(places);
    // close gathers the endings of the groups opened along the way and is added once, after the
    // innermost node.
    std::string text = R"({"nodes": [)", close;
    std::vector<std::string> steps;
    for (size_t level = 0; level < places; ++level) {
      // Level 0 has no other node before it, level 1 has one, level 2 has two, level 3 none again.
      // A path written in reverse or with a step missing would therefore differ from the expected
      // one.
      for (size_t other = 0; other < level % 3; ++other)
        text += R"({"type": 205}, )";
      steps.push_back((level == 0 ? "nodes[" : ".children[") + std::to_string(level % 3) + "]");
      // The last place is the node itself, so no group is opened for it.
      if (level + 1 < places) {
        text += R"({"type": "group", "children": [)";
        close += "]}";
      }
    }
    text += R"({"name": "Deep", "type": "polyhedron"})" + close + "]}";
    std::string path;
    for (size_t level = 0; level < places; ++level) {
      if (places > 12 && level == 6) {
        // Thirteen places leave out just one, and the message then says "level" in the singular.
        path += places == 13 ? " ... (1 level) ..." : " ... (" + std::to_string(places - 12) + " levels) ...";
        // The loop's own increment follows, so the next place written is places - 6, the first of
        // the last six. With 13 places, level stays 6 here, becomes 7, and steps 7 to 12 are
        // written.
        level = places - 7;
        continue;
      }
      path += steps[level];
    }
    try {
      ReadSceneText(text, "deep.json");
      ADD_FAILURE() << "accepted";
    } catch (const SceneFileError& error) {
      // The closing bracket and colon belong to the comparison, so a path with extra places at its
      // end fails as well.
      EXPECT_EQ(std::string(error.what()).rfind("deep.json: node \"Deep\" (" + path + "): ", 0), 0u)
          << error.what() << "\nexpected the path " << path;
    }
  }
}

struct Malformed {
  const char* what;
  // A std::string and not a pointer, because one of the texts contains a NUL byte and must keep
  // what follows it.
  std::string text;
  std::vector<std::string> fragments; // each must appear in the message, after the file name
};

// Keeps everything on one line, so the columns in the table can be counted: the wrapper puts 11
// characters in front of the first node.
std::string Nodes(const std::string& nodes) {
  return R"({"nodes": [)" + nodes + "]}";
}

// A field without braces, to be placed inside a node. Its four vertices are what the face lengths
// in the table are measured against.
const std::string Square = R"("vertices": [[1,0,0],[0,1,0],[-1,0,0],[0,-1,0]])";

// An object of `count` keys k0, k1, ... and then `last`.
std::string ManyKeys(int count, const std::string& last) {
  // "type" is the first key, so k0 is the second and k13 the fifteenth. The caller's last text
  // goes in unchanged and has to bring its own comma.
  std::string text = R"({"type": "group")";
  for (int i = 0; i < count; ++i) {
    text += R"(, "k)" + std::to_string(i) + R"(": 0)";
  }
  return text + last + "}";
}

// A node of many keys, `key` among them, and `key` again at the end; the place is its second closing quote.
Malformed RepeatedKey(const char* what, const std::string& key, int count = 40) {
  const std::string node = ManyKeys(count, ", \"" + key + "\": 1");
  // The search finds the opening quote of the last occurrence, counted from 0. The closing quote
  // is the key's length plus one further on, and columns count from 1, hence plus 2. Searching
  // with both quotes keeps k3 from matching k30.
  const size_t column = node.rfind("\"" + key + "\"") + key.size() + 2;
  return {what,
          "{\"nodes\": [\n" + node + "]}",
          {"bad.json:2:" + std::to_string(column) + ": ", "key \"" + key + "\" appears twice"}};
}

// Each row holds one text and pieces its message must contain. Syntax errors, repeated keys and
// number overflow carry line and column, counted from 1. Faults in a node's fields carry the
// node's path, and faults at the top level the file name alone. The column is that of the
// offending character, of a number's first character, of a repeated key's closing quote, or one
// past the end when the text stops early. A byte-order mark at the start is not counted, so the
// same trailing comma is at column 14 with and without it.
std::vector<Malformed> MalformedFiles() {
  // A 1 and 400 zeros make 401 digits, too large for a double; the message is to show the first 40
  // and the total.
  const std::string manyDigits = "1" + std::string(400, '0');
  // A NaN with bits must be "nan:0x" in lower case, followed by exactly eight hex digits that form
  // a NaN: 0x7F800000 is infinity and is refused. A selection is a name or a list of positions
  // from the top level down: with [0, 2] the first node is found, but it has two children, so
  // position 2 is out of range. A name borne by two nodes is refused and not settled by taking the
  // first.
  return {
      {"empty file", "", {"bad.json:1:1: ", "unexpected end of input"}},
      {"bad literal on line 3",
       "{\n \"nodes\": [\n  {\"type\": grup}\n]}",
       {"bad.json:3:12: ", "invalid value: unexpected 'g'"}},
      {"trailing comma", R"({"nodes": [1,]})", {"bad.json:1:14: ", "unexpected ']'"}},
      {"trailing comma after a byte-order mark",
       "\xEF\xBB\xBF{\"nodes\": [1,]}",
       {"bad.json:1:14: ", "unexpected ']'"}},
      {"byte-order mark twice", "\xEF\xBB\xBF\xEF\xBB\xBF{}", {"bad.json:1:1: ", "unexpected byte 0xEF"}},
      {"no colon", R"({"nodes" []})", {"bad.json:1:10: ", "expected ':'", "unexpected '['"}},
      {"zero byte after the top level",
       std::string("{\"nodes\": []}\0{}", 16),
       {"bad.json:1:14: ", "unexpected byte 0x00"}},
      {"invalid UTF-8",
       "{\"nodes\": [], \"selection\": \"\xFF\"}",
       {"bad.json:1:29: ", "invalid UTF-8 in a string"}},
      {"control character in a string",
       "{\"nodes\": [], \"selection\": \"a\tb\"}",
       {"bad.json:1:30: ", "control character in a string"}},
      // The JSON parser itself refuses numbers beyond the double range; "inf" is the way to write them.
      {"number beyond double",
       Nodes(R"({"type": "polyhedron", "vertices": [[1e400, 0, 0]]})"),
       {"bad.json:1:49: ", "number overflow parsing '1e400'"}},
      {"number just beyond double",
       Nodes(R"({"type": "polyhedron", "vertices": [[0, -1.8e308, 0]]})"),
       {"bad.json:1:52: ", "number overflow parsing '-1.8e308'"}},
      {"integer beyond double",
       Nodes(R"({"type": "polyhedron", "vertices": [[)" + manyDigits + ", 0, 0]]}"),
       {"bad.json:1:49: ", "number overflow parsing '" + manyDigits.substr(0, 40) + "... (401 bytes)'"}},
      {"unterminated", R"({"nodes": [])", {"bad.json:1:13: ", "unexpected end of input"}},
      {"key twice",
       "{\"nodes\": [\n{\"type\": \"group\", \"type\": \"group\"}]}",
       {"bad.json:2:24: ", "key \"type\" appears twice"}},
      // An object's first keys are compared one by one, the rest looked up among all kept sorted.
      RepeatedKey("key twice in an object of many keys, first among the first", "k3"),
      RepeatedKey("key twice in an object of many keys, first among the rest", "k17"),
      // Around the count at which the keys begin to be kept sorted (16): the 16th key repeats the 15th,
      // the 17th the 16th.
      RepeatedKey("the 16th key repeats the 15th", "k13", 14),
      RepeatedKey("the 17th key repeats the 16th", "k14", 15),
      RepeatedKey("the 18th key repeats the 16th", "k14", 16),
      {"key twice after a nested object",
       "{\"nodes\": [\n{\"name\": \"G\", \"axes\": {\"position\": [0, 0, 0]}, \"name\": \"H\"}]}",
       {"bad.json:2:53: ", "key \"name\" appears twice"}},
      // The same object without the repeated key passes the parser.
      {"many keys",
       Nodes(ManyKeys(40, "")),
       {"bad.json: node nodes[0]: ", "unknown field \"k0\" for a group"}},
      {"top level array", "[]", {"bad.json: ", "top level must be an object"}},
      {"unknown top-level field",
       R"({"nodes": [], "selected": "A"})",
       {"bad.json: ", "unknown top-level field \"selected\""}},
      {"no nodes", R"({"selection": null})", {"bad.json: ", "\"nodes\" must be an array"}},
      {"nodes not array", R"({"nodes": {}})", {"bad.json: ", "\"nodes\" must be an array"}},
      {"node not an object",
       Nodes(R"({"type": "group"}, 7)"),
       {"bad.json: node nodes[1]: ", "must be an object"}},
      {"no type", Nodes(R"({"name": "A"})"), {"bad.json: node \"A\" (nodes[0]): ", "no \"type\""}},
      {"unknown type word",
       Nodes(R"({"name": "A", "type": "poly"})"),
       {"node \"A\" (nodes[0]): ", "\"type\" must be"}},
      {"type 201 as a number",
       Nodes(R"({"name": "A", "type": 201})"),
       {"node \"A\"", "must be written \"polyhedron\""}},
      {"fractional type",
       Nodes(R"({"name": "A", "type": 205.5})"),
       {"node \"A\"", "32-bit integer type code"}},
      {"name not a string",
       Nodes(R"({"name": 5, "type": "group"})"),
       {"node nodes[0]: ", "\"name\" must be a string"}},
      {"selection naming two nodes",
       R"({"selection": "S", "nodes": [{"name": "G", "type": "group", "children": [{"name": "S", "type": 205}, {"name": "S", "type": 205}]}]})",
       {"bad.json: ", "the selection \"S\" names more than one node; give the place of one instead"}},
      {"selection place beyond the nodes",
       R"({"selection": [0, 2], "nodes": [{"name": "G", "type": "group", "children": [{"type": 205}, {"type": 205}]}]})",
       {"bad.json: ", "the selection's place names no node: place[1] is 2, where there are 2 nodes"}},
      {"selection place into a node without children",
       R"({"selection": [0, 0], "nodes": [{"type": 205}]})",
       {"bad.json: ", "the selection's place names no node: place[1] is 0, where there are 0 nodes"}},
      {"selection place empty",
       R"({"selection": [], "nodes": [{"type": 205}]})",
       {"bad.json: ", "the selection's place names no node: it is empty"}},
      {"selection place negative",
       R"({"selection": [-1], "nodes": [{"type": 205}]})",
       {"bad.json: ", "the selection's place[0] must be a position"}},
      {"NaN bits of a number",
       Nodes(R"({"type": "polyhedron", "vertices": [["nan:0x3F800000", 0, 0]]})"),
       {"node nodes[0]: ", "vertices[0][0] must be a number"}},
      {"NaN bits of an infinity",
       Nodes(R"({"type": "polyhedron", "vertices": [["nan:0x7F800000", 0, 0]]})"),
       {"node nodes[0]: ", "vertices[0][0] must be a number"}},
      {"NaN bits too few",
       Nodes(R"({"type": "polyhedron", "vertices": [["nan:0x7FC0000", 0, 0]]})"),
       {"node nodes[0]: ", "vertices[0][0] must be a number"}},
      {"NaN text with a capital X",
       Nodes(R"({"type": "polyhedron", "vertices": [["nan:0X7FC00001", 0, 0]]})"),
       {"node nodes[0]: ", "vertices[0][0] must be a number"}},
      {"NaN text of a capital N",
       Nodes(R"({"type": "polyhedron", "vertices": [["Nan:0x7FC00001", 0, 0]]})"),
       {"node nodes[0]: ", "vertices[0][0] must be a number"}},
      {"NaN bits too many",
       Nodes(R"({"type": "polyhedron", "vertices": [["nan:0x7FC000001", 0, 0]]})"),
       {"node nodes[0]: ", "vertices[0][0] must be a number"}},
      {"NaN text with a space",
       Nodes(R"({"type": "polyhedron", "vertices": [["nan ", 0, 0]]})"),
       {"node nodes[0]: ", "vertices[0][0] must be a number"}},
      {"negative NaN text with bits",
       Nodes(R"({"type": "polyhedron", "vertices": [["-nan:0xFFC00001", 0, 0]]})"),
       {"node nodes[0]: ", "vertices[0][0] must be a number"}},
      {"infinity with a plus",
       Nodes(R"({"type": "polyhedron", "vertices": [["+inf", 0, 0]]})"),
       {"node nodes[0]: ", "vertices[0][0] must be a number"}},
      {"NaN bits not hex",
       Nodes(R"({"type": "polyhedron", "vertices": [["nan:0x7FC0000G", 0, 0]]})"),
       {"node nodes[0]: ", "vertices[0][0] must be a number"}},
      {"selection names no node",
       R"({"selection": "Vase", "nodes": [{"name": "A", "type": "group"}]})",
       {"bad.json: ", "selection \"Vase\" names no node"}},
      {"selection not a name", R"({"selection": 0, "nodes": []})", {"bad.json: ", "\"selection\" must be"}},
      {"polyhedron without vertices",
       Nodes(R"({"name": "P", "type": "polyhedron"})"),
       {"node \"P\"", "needs \"vertices\""}},
      {"short vertex",
       Nodes(R"({"name": "P", "type": "polyhedron", "vertices": [[0,0,0],[1,0]]})"),
       {"node \"P\" (nodes[0]): ", "vertices[1] must be an array of 3 numbers"}},
      {"coordinate word",
       Nodes(R"({"name": "P", "type": "polyhedron", "vertices": [[0,0,"NaN"]]})"),
       {"node \"P\"", "vertices[0][2] must be a number, \"inf\", \"-inf\" or a NaN"}},
      {"coordinate boolean",
       Nodes(R"({"name": "P", "type": "polyhedron", "vertices": [[true,0,0]]})"),
       {"node \"P\"", "vertices[0][0] must be a number"}},
      {"faces not an array",
       Nodes(R"({"name": "P", "type": "polyhedron", "vertices": [], "faces": 2})"),
       {"node \"P\"", "\"faces\" must be an array"}},
      {"face not an array",
       Nodes(R"({"name": "P", "type": "polyhedron", "vertices": [], "faces": [[], 3]})"),
       {"node \"P\"", "faces[1] must be an array"}},
      {"fractional index",
       Nodes(R"({"name": "P", "type": "polyhedron", "vertices": [], "faces": [[0, 1.5]]})"),
       {"node \"P\"", "faces[0][1] must be a 32-bit integer"}},
      {"index beyond 32 bits",
       Nodes(R"({"name": "P", "type": "polyhedron", "vertices": [], "faces": [[2147483648]]})"),
       {"node \"P\"", "faces[0][0] must be a 32-bit integer"}},
      {"index below 32 bits",
       Nodes(R"({"name": "P", "type": "polyhedron", "vertices": [], "faces": [[-2147483649]]})"),
       {"node \"P\"", "faces[0][0] must be a 32-bit integer"}},
      {"two faces, one short",
       Nodes(R"({"name": "G", "type": "group", "children": [{"name": "P", "type": "polyhedron", )" + Square +
             R"(, "faces": [[0,1,2,3],[2,1,0]]}]})"),
       {"bad.json: node \"P\" (nodes[0].children[0]): ", "faces[1] has 3 entries", "one per vertex (4)"}},
      {"two faces, one long",
       Nodes(R"({"name": "P", "type": "polyhedron", )" + Square + R"(, "faces": [[0,1,2,3,0],[3,2,1,0]]})"),
       {"node \"P\"", "faces[0] has 5 entries"}},
      {"short transform row",
       Nodes(R"({"name": "P", "type": "polyhedron", "vertices": [],
          "transform": [[1,0,0,0],[0,1,0],[0,0,1,0]]})"),
       {"node \"P\"", "transform[1] must be an array of 4 numbers"}},
      {"transform of two rows",
       Nodes(R"({"name": "P", "type": "polyhedron", "vertices": [], "transform": [[],[]]})"),
       {"node \"P\"", "\"transform\" must be an array of 3 rows"}},
      {"axes not an object",
       Nodes(R"({"name": "G", "type": "group", "axes": []})"),
       {"node \"G\"", "\"axes\" must be"}},
      {"unknown axes field",
       Nodes(R"({"name": "G", "type": "group", "axes": {"origin": [0,0,0]}})"),
       {"node \"G\"", "unknown field \"origin\" in \"axes\""}},
      {"orientation of two axes",
       Nodes(R"({"name": "G", "type": "group", "axes": {"orientation": [[1,0,0],[0,1,0]]}})"),
       {"node \"G\"", "\"axes.orientation\" must be"}},
      {"bad axis direction",
       Nodes(R"({"name": "G", "type": "group", "axes": {"orientation": [[1,0,0],[0,1,0],[0,0]]}})"),
       {"node \"G\"", "axes.orientation[2] must be an array of 3 numbers"}},
      {"children of a polyhedron",
       Nodes(R"({"name": "P", "type": "polyhedron", "vertices": [], "children": []})"),
       {"node \"P\"", "unknown field \"children\" for a polyhedron"}},
      {"vertices of a group",
       Nodes(R"({"name": "G", "type": "group", "vertices": []})"),
       {"node \"G\"", "unknown field \"vertices\" for a group"}},
      {"children not an array",
       Nodes(R"({"name": "G", "type": "group", "children": {}})"),
       {"node \"G\"", "\"children\" must be an array"}},
      // Of two faults in one object, the one of the first key in key order is named, wherever it is written.
      {"two unknown fields",
       Nodes(R"({"name": "G", "type": "group", "zeta": 1, "alpha": 2})"),
       {"node \"G\"", "unknown field \"alpha\" for a group"}},
      {"two unknown top-level fields",
       R"({"zz": 1, "nodes": [], "aa": 2})",
       {"unknown top-level field \"aa\""}},
      {"bad position and orientation",
       Nodes(R"({"name": "G", "type": "group", "axes": {"position": [0, 0], "orientation": []}})"),
       {"node \"G\"", "\"axes.orientation\" must be"}},
      {"bad position and unknown axes field",
       Nodes(R"({"name": "G", "type": "group", "axes": {"position": [0, 0], "origin": []}})"),
       {"node \"G\"", "unknown field \"origin\" in \"axes\""}},
      {"faces on another object",
       Nodes(R"({"name": "L", "type": 205, "faces": []})"),
       {"node \"L\"", "unknown field \"faces\" for an object of another type"}},
  };
}

TEST(SceneFile, RefusesMalformedFilesNamingFilePlaceAndProblem) {
  for (const Malformed& file : MalformedFiles()) {
    SCOPED_TRACE(file.what);
    // Stands before the read because the read is expected to throw for every row, and nothing
    // after it in the block would run.
    fuzzseeds::KeepAsSeed("scene-file", file.text);
    try {
      ReadSceneText(file.text, "bad.json");
      ADD_FAILURE() << "accepted";
    } catch (const SceneFileError& error) {
      const std::string message = error.what();
      EXPECT_EQ(message.rfind("bad.json", 0), 0u) << message;
      // The pieces may stand anywhere in the message and in any order; a row fails separately for
      // each one that is missing.
      for (const std::string& fragment : file.fragments) {
        EXPECT_NE(message.find(fragment), std::string::npos) << message << "\nlacks: " << fragment;
      }
    }
  }
}

// Offending text reaches a message as a short excerpt, escaped: a NUL byte cannot cut the message short
// and a huge word or number is not echoed whole.
TEST(SceneFile, MessagesShowAShortEscapedExcerptOfTheOffendingText) {
  // The number is a 1 and 100,000 zeros, hence the 100001 bytes in its message. The key is long
  // enough that a message repeating it whole, even once, would be far over the limit checked
  // below.
  const std::string hugeKey(20'000'000, 'k'), hugeNumber = "1" + std::string(100'000, '0');
  const Malformed rows[] = {
      {"a 20 MB unknown key",
       R"({"nodes": [], ")" + hugeKey + R"(": 1})",
       {"unknown top-level field \"" + std::string(40, 'k') + "... (20000000 bytes)\""}},
      {"a 20 MB key twice",
       R"({"nodes": [], ")" + hugeKey + R"(": 1, ")" + hugeKey + R"(": 2})",
       {"key \"" + std::string(40, 'k') + "... (20000000 bytes)\" appears twice"}},
      {"a 100,000-digit number",
       Nodes(R"({"type": "polyhedron", "vertices": [[)" + hugeNumber + ", 0, 0]]}"),
       {"number overflow parsing '" + hugeNumber.substr(0, 40) + "... (100001 bytes)'"}},
      {"a NUL byte in a selection that names two nodes",
       R"({"selection": "a\u0000b", "nodes": [{"name": "a\u0000b", "type": "group"}, {"name": "a\u0000b", "type": "group"}]})",
       {"the selection \"a\\x00b\" names more than one node"}},
      {"a NUL byte in the selection",
       R"({"nodes": [], "selection": "x\u0000y"})",
       {"the selection \"x\\x00y\" names no node"}},
  };
  for (const Malformed& file : rows) {
    SCOPED_TRACE(file.what);
    try {
      ReadSceneText(file.text, "bad.json");
      ADD_FAILURE() << "accepted";
    } catch (const SceneFileError& error) {
      const std::string message = error.what();
      // The message is itself cut to 300 characters when printed, so a failure here does not put
      // 20 MB into the test's output.
      EXPECT_LT(message.size(), 200u) << message.substr(0, 300);
      for (const std::string& fragment : file.fragments) {
        EXPECT_NE(message.find(fragment), std::string::npos)
            << message.substr(0, 300) << "\nlacks: " << fragment;
      }
    }
  }
}

// What cannot be read is told apart from what is malformed, with the cause.
TEST(SceneFile, AFileThatCannotBeReadIsRefusedWithItsCause) {
  // The folder has the name of a scene file, so nothing in the path gives away that it is a
  // folder.
  const std::filesystem::path folder =
      std::filesystem::path(::testing::TempDir()) / "scenefile_scene_folder.json";
  std::filesystem::create_directories(folder);
  try {
    scenefile::ReadSceneFile(folder.string());
    ADD_FAILURE() << "read a folder";
  } catch (const SceneFileError& error) {
    // On Linux a folder can be opened for reading and fails only when read, so the whole message
    // is compared to hold the reader to naming the real cause.
    EXPECT_EQ(std::string(error.what()), folder.string() + ": is a folder, not a file");
  }
  std::filesystem::remove(folder);
}

// A scene of more than the 64 KiB a pipe holds, written by another thread while it is read, through a
// pipe named by its descriptor and through a FIFO: read whole, as from a file.
TEST(SceneFile, APipeOrAFifoOfMoreThanAPipeHoldsIsReadWhole) {
  std::string text = R"({"selection": "G", "nodes": [{"name": "G", "type": "group", "children": [)";
  for (int i = 0; i < 3000; ++i)
    text += std::string(i > 0 ? ", " : "") + R"({"name": "S)" + std::to_string(i) +
            R"(", "type": "polyhedron", "vertices": [[1, 0, 0], [0, 1, 0], [-1, 0, 0]]})";
  text += "]}]}";
  // 4 << 16 is 262,144 bytes, four times what the pipe holds, so the writer has to wait for the
  // reader several times.
  ASSERT_GT(text.size(), size_t(4) << 16);
  const std::filesystem::path folder = std::filesystem::path(::testing::TempDir()) / "scenefile-pipe-read";
  // A folder left by an interrupted run would still hold the FIFO, and mkfifo fails when the name
  // exists.
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  const std::filesystem::path fifo = folder / "scene.json";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  for (const bool named : {false, true}) {
    SCOPED_TRACE(named ? "FIFO" : "pipe");
    int ends[2] = {-1, -1};
    if (!named) {
      ASSERT_EQ(::pipe(ends), 0);
    }
    // Writing needs its own thread: a write into a full pipe waits for a reader, so doing both in
    // turn on one thread would hang. The thread closes its end when done, which is how the reader
    // learns that the text is complete.
    std::thread writer([&] {
      // Opening a FIFO for writing waits until someone opens it for reading, so this too has to
      // happen in the thread while the main one goes on to ReadSceneFile.
      const int fd = named ? ::open(fifo.c_str(), O_WRONLY) : ends[1];
      for (size_t done = 0; fd >= 0 && done < text.size();) {
        // A write may take less than it was offered, so the next one starts at the bytes not yet
        // taken; an error or zero ends the loop.
        const ssize_t wrote = ::write(fd, text.data() + done, text.size() - done);
        if (wrote <= 0)
          break;
        done += size_t(wrote);
      }
      ::close(fd);
    });
    // An unnamed pipe is reached through the path of its descriptor, so ReadSceneFile is given a
    // path in both cases.
    const std::string path = named ? fifo.string() : "/dev/fd/" + std::to_string(ends[0]);
    const scenefile::SceneDescription scene = scenefile::ReadSceneFile(path);
    writer.join();
    // Only the reading end is left to close here, as the thread has closed the other; the FIFO
    // leaves no descriptor in this function.
    if (!named)
      ::close(ends[0]);
    // The group and its 3000 polyhedra, the last of which is S2999; a text cut short would have
    // been refused or given fewer.
    ASSERT_EQ(scene.nodes.size(), 3001u);
    EXPECT_EQ(scene.nodes.back().name, "S2999");
  }
  std::filesystem::remove_all(folder);
}

// A pipe is read up to the bound and no further: a scene of exactly 256 MiB (a short scene and spaces)
// is read, one of a byte more refused as too large, not cut short and read.
TEST(SceneFile, APipeIsReadUpToTheBoundAndRefusedBeyondIt) {
  const std::string scene = R"({"nodes": [{"name": "G", "type": "group"}]})";
  std::signal(SIGPIPE, SIG_IGN); // a writer left writing when the reader has stopped gets EPIPE instead
  // The same scene is sent at the bound and one byte above it, so the length alone decides between
  // the two outcomes.
  for (const uint64_t size : {scenefile::MaxInputBytes, scenefile::MaxInputBytes + 1}) {
    SCOPED_TRACE(size);
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    // The thread uses size, scene and ends by reference, so it must be joined before the loop's
    // round ends.
    std::thread writer([&] {
      // JSON allows white space after the top-level value, so spaces add length without changing
      // the scene. They go out in pieces of 1 MiB, which avoids a second text of 256 MiB in the
      // writer.
      const std::string spaces(1 << 20, ' ');
      // The scene's own bytes count towards the total, so scene and spaces together come to
      // exactly size.
      uint64_t left = size - scene.size();
      // The scene is far smaller than the pipe, so a single write takes it whole; anything less
      // ends the writing.
      bool open = ::write(ends[1], scene.data(), scene.size()) == ssize_t(scene.size());
      while (open && left > 0) {
        const ssize_t wrote =
            ::write(ends[1], spaces.data(), size_t(std::min<uint64_t>(left, spaces.size())));
        // When the reader has stopped and its end is closed, the write returns -1; the loop then
        // ends and the failed result is not subtracted from left.
        open = wrote > 0;
        left -= open ? uint64_t(wrote) : 0;
      }
      ::close(ends[1]);
    });
    const std::string path = "/dev/fd/" + std::to_string(ends[0]);
    try {
      const scenefile::SceneDescription read = scenefile::ReadSceneFile(path);
      // Reached when the read succeeded, which is right for the smaller size alone; the handler
      // below makes the opposite check.
      EXPECT_EQ(size, scenefile::MaxInputBytes) << "read";
      EXPECT_EQ(read.nodes.size(), 1u);
    } catch (const SceneFileError& error) {
      EXPECT_EQ(size, scenefile::MaxInputBytes + 1) << error.what();
      EXPECT_NE(std::string(error.what()).find("is too large"), std::string::npos) << error.what();
    }
    ::close(ends[0]); // the writer, should it still write, then ends
    // The join has to follow the close: a writer waiting on a full pipe would not return while the
    // reading end is open, and the join would wait for it without end.
    writer.join();
  }
}

TEST(SceneFile, ReadsAFileAndNamesAMissingOne) {
  const std::filesystem::path path =
      std::filesystem::path(::testing::TempDir()) / "scenefile_scene_file_test.json";
  {
    // The inner block closes the stream, which writes out its buffer before the file is read back.
    std::ofstream file(path);
    file << VaseAndLamp;
  }
  EXPECT_EQ(scenefile::ReadSceneFile(path.string()).nodes.size(), 3u);
  // Removing the file makes the same path serve as the missing one, so nothing but the file's
  // absence differs between the two reads.
  std::filesystem::remove(path);
  try {
    scenefile::ReadSceneFile(path.string());
    FAIL() << "read a missing file";
  } catch (const SceneFileError& error) {
    // The words after the last colon are the system's own text for a path that does not exist.
    EXPECT_EQ(std::string(error.what()), path.string() + ": cannot be opened: No such file or directory");
  }
}

} // namespace
