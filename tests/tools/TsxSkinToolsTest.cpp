// tsxskin's audit, picture and OBJ route on the bundled examples, with a real OBJ reader (assimp)
// reading back what the tool writes.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/CommandLineTestSupport.h"
#include "tests/support/JsonTestSupport.h"

namespace fs = std::filesystem;
using jsontest::Json;

namespace {

using clitest::ReadText;

fs::path OutputDir() {
  return clitest::TestOutputDir(TSXSKIN_TOOLS_TEST_OUTPUT);
}

// The status is what clitest::ExitStatus makes of the raw std::system value. Both texts are
// copies, so they outlive the capture files.
struct Outcome {
  int status;
  std::string out, err;
};

// Runs a shell command, keeping its standard output and error.
Outcome Shell(const std::string& command, const std::string& tag) {
  // The tag names both capture files, so a later run with the same tag in the same directory
  // overwrites them.
  const fs::path out = OutputDir() / (tag + ".stdout"), err = OutputDir() / (tag + ".stderr");
  // The redirections come last, so in "cd DIR && TOOL ARGS" they bind to the tool alone. Paths are
  // put in single quotes and so must not contain one.
  const int raw = std::system((command + " >'" + out.string() + "' 2>'" + err.string() + "'").c_str());
  return {clitest::ExitStatus(raw), ReadText(out), ReadText(err)};
}

Outcome TsxSkin(const std::string& arguments, const std::string& tag) {
  return Shell(std::string("'") + TSXSKIN_BINARY + "' " + arguments, tag);
}

// The result is already quoted for the shell, so callers append options after it and add no quotes
// of their own.
std::string Example(const std::string& name) {
  return "'" + std::string(EXAMPLES_DIR) + "/" + name + "'";
}

// A multiset keeps repeats: seven twist warnings count as seven, which the audit rows rely on.
std::multiset<std::string> WarningKinds(const Json& audit) {
  std::multiset<std::string> kinds;
  for (const Json& w : audit["warnings"])
    kinds.insert(w["kind"].get<std::string>());
  return kinds;
}

// Width and height from a PNG's header, or {0, 0} when the file is no PNG.
std::pair<uint32_t, uint32_t> PngSize(const fs::path& path) {
  const std::string bytes = ReadText(path);
  // Width and height end at byte 24: 8 of signature, 4 of chunk length, 4 of chunk type, then 4
  // for each number. The size test comes first so that the reads below stay inside the string.
  if (bytes.size() < 24 || bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0 || bytes.compare(12, 4, "IHDR") != 0)
    return {0, 0};
  // PNG numbers are big-endian. The step through uint8_t stops a signed char from spreading its
  // sign bit: the bytes 00 00 01 E0 give 480.
  auto word = [&](size_t at) {
    return uint32_t(uint8_t(bytes[at])) << 24 | uint32_t(uint8_t(bytes[at + 1])) << 16 |
           uint32_t(uint8_t(bytes[at + 2])) << 8 | uint32_t(uint8_t(bytes[at + 3]));
  };
  return {word(16), word(20)};
}

// A field of `assimp info`, such as "Vertices" or "Faces"; -1 when it is missing.
long AssimpField(const std::string& info, const std::string& field) {
  std::smatch match;
  // The leading line break ties the name to the start of a line, so a longer label that merely
  // ends in the same word does not match.
  if (std::regex_search(info, match, std::regex("\\n" + field + ":\\s+(\\d+)")))
    return std::stol(match[1]);
  return -1;
}

Outcome AssimpInfo(const fs::path& file, const std::string& flags, const std::string& tag) {
  // Status -1 fails the callers' ASSERT_EQ against 0, and the text in err then tells the reader
  // what to install.
  if (std::string(ASSIMP_BINARY).empty())
    return {-1, "", "assimp not found: install assimp-utils"};
  return Shell(std::string("'") + ASSIMP_BINARY + "' info '" + file.string() + "' " + flags, tag);
}

// Vertices are only counted, because the edge check works on face indices and needs no positions.
struct ObjMesh {
  size_t vertices = 0;
  std::vector<std::vector<long>> faces; // 0-based
};

ObjMesh ReadObj(const fs::path& path) {
  ObjMesh mesh;
  std::istringstream in(ReadText(path));
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string kind;
    fields >> kind;
    // The whole first word is compared, so lines such as "vn" or "vt" are not counted as vertices.
    if (kind == "v") {
      ++mesh.vertices;
    } else if (kind == "f") {
      std::vector<long> face;
      long index = 0;
      // Reading stops at the first token that is no plain integer. "f 1 2 3" gives 0, 1, 2, but "f
      // 1/1 2/2 3/3" would give just 0, so this reader needs faces written with bare indices.
      while (fields >> index)
        face.push_back(index - 1);
      mesh.faces.push_back(face);
    }
  }
  return mesh;
}

} // namespace

TEST(TsxSkinAudit, FlagsTheTwistedExamplesAndPassesTheAlignedOnes) {
  struct Row {
    const char* input;
    const char* options;
    bool passed;
    std::multiset<std::string> kinds; // at least these warnings
    const char* textMark;             // a line of the readable report
  };
  const Row rows[] = {
      {"vase.json", "", true, {}, "Warnings: none. The audit passes."},
      {"bottle.obj", "", true, {}, "Warnings: none. The audit passes."},
      {"twisted.json",
       "",
       false,
       {"twist", "twist", "twist", "twist", "twist", "twist", "twist"},
       "TWISTED by 1 step"},
      {"nudged-ring.json", "", false, {"near-tie", "twist", "twist"}, "lost on the sign of x"},
      {"flipped.json", "", false, {"winds-against", "winds-against"}, "WINDS AGAINST"},
      {"nested-groups.json", "", false, {"near-tie"}, "near-tie: vertex 1"},
      {"errors/z-axis-turned.json",
       "--apply-axes-rotation",
       false,
       {"error", "refused"},
       "refused: B has a vertex transform that turns its Z axis"},
      {"errors/other-object.json", "", false, {"error"}, "not a section: G/Sub/Lamp (an object of type 205)"},
  };
  int tag = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.input) + " " + row.options);
    const fs::path jsonPath = OutputDir() / ("audit" + std::to_string(tag) + ".json");
    const Outcome run =
        TsxSkin(Example(row.input) + " " + row.options + " --audit --audit-json '" + jsonPath.string() + "'",
                "run" + std::to_string(tag++));
    // A failed audit and a missing skin are separate things: twisted.json fails the audit yet
    // makes its skin and exits with 0, while the inputs under errors/ make none and exit with 1.
    const bool skinExpected = std::string(row.input).find("errors/") == std::string::npos;
    EXPECT_EQ(run.status, skinExpected ? 0 : 1)
        << run.err; // the audit leaves the command's exit status alone
    const Json audit = Json::parse(ReadText(jsonPath));
    EXPECT_EQ(audit["passed"], row.passed);
    EXPECT_EQ(audit["outcome"]["skinMade"], skinExpected);
    const std::multiset<std::string> kinds = WarningKinds(audit);
    // Going through a set checks each kind once, against the number of times the row lists it. The
    // nudged ring needs at least one near-tie and two twists; further warnings do not fail the
    // row.
    for (const std::string& kind : std::set<std::string>(row.kinds.begin(), row.kinds.end()))
      EXPECT_GE(kinds.count(kind), row.kinds.count(kind)) << kind;
    EXPECT_NE(run.out.find(row.textMark), std::string::npos) << run.out;
  }
}

TEST(TsxSkinAudit, ReportsEverySectionInWalkOrder) {
  const fs::path jsonPath = OutputDir() / "nested.json";
  const Outcome run =
      TsxSkin(Example("nested-groups.json") + " --audit-json '" + jsonPath.string() + "'", "nested");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, ""); // without --audit nothing goes to standard output
  const Json audit = Json::parse(ReadText(jsonPath));
  std::vector<std::string> paths;
  for (const Json& s : audit["sections"]) {
    // Paths are gathered in the order of the JSON array, so the comparison after the loop checks
    // the order as well as the names.
    paths.push_back(s["path"]);
    EXPECT_EQ(s["vertexCount"], 4);
    EXPECT_EQ(s["ringFace"]["face"], 0);
    EXPECT_EQ(s["start"]["vertex"], s["start"]["commandVertex"]);
    EXPECT_EQ(s["geometry"]["winding"], "counter-clockwise");
  }
  EXPECT_EQ(paths, (std::vector<std::string>{"Tower/Base", "Tower/Middle/Lower", "Tower/Middle/Upper",
                                             "Tower/Top"}));
  // Four sections in a row give three pairs of neighbours.
  EXPECT_EQ(audit["pairs"].size(), 3u);
}

TEST(TsxSkinPicture, WritesThePictureOfTheSkinOrOfTheSectionsAndTheMessage) {
  struct Row {
    const char* input;
    const char* options;
    int status;
    std::pair<uint32_t, uint32_t> size;
  };
  // Without --png-size the picture is 480 by 360. The rows that end with status 1 or 2 expect a
  // picture all the same, at full size.
  const Row rows[] = {
      {"vase.json", "", 0, {480, 360}},
      {"twisted.json", "--png-size 640x400 --view -30,40", 0, {640, 400}},
      {"bottle.obj", "", 0, {480, 360}},
      {"errors/vertex-count-mismatch.json", "", 1, {480, 360}},
      {"errors/conversion-failure.json", "", 2, {480, 360}},
      {"errors/no-selection.json", "", 1, {480, 360}},
      {"vase.json", "--fail-cylinder", 1, {480, 360}},
  };
  int tag = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.input) + " " + row.options);
    const fs::path png = OutputDir() / ("picture" + std::to_string(tag) + ".png");
    const Outcome run = TsxSkin(Example(row.input) + " " + row.options + " --png '" + png.string() + "'",
                                "run" + std::to_string(tag++));
    EXPECT_EQ(run.status, row.status) << run.err;
    // PngSize gives {0, 0} for a file that is no PNG, so this also checks that a real picture was
    // written.
    EXPECT_EQ(PngSize(png), row.size);
  }
}

TEST(TsxSkinPicture, AnUnwritablePictureIsReported) {
  // The parent directories do not exist, so the file cannot be created although the input itself
  // is good.
  const Outcome run =
      TsxSkin(Example("vase.json") + " --png '" + (OutputDir() / "no/such/dir/x.png").string() + "'", "x");
  EXPECT_EQ(run.status, 73);
  EXPECT_NE(run.err.find("cannot write PNG"), std::string::npos) << run.err;
}

TEST(TsxSkinObjRoute, TheRealReaderReadsTheSectionsFile) {
  // The bundled sections file is plain OBJ: assimp finds one mesh per section, with its faces.
  const Outcome info = AssimpInfo(fs::path(EXAMPLES_DIR) / "bottle.obj", "-r", "info");
  ASSERT_EQ(info.status, 0) << info.err;
  EXPECT_EQ(AssimpField(info.out, "Meshes"), 6);
  // Six meshes with seven faces: five sections have one face each and one has two.
  EXPECT_EQ(AssimpField(info.out, "Faces"), 7); // Bottle2 is written with both of its sides

  const fs::path report = OutputDir() / "report.json";
  const Outcome run = TsxSkin(Example("bottle.obj") + " --report '" + report.string() + "'", "run");
  ASSERT_EQ(run.status, 0) << run.err;
  // The tool must count as many sections as assimp found meshes, so a two-sided section still
  // counts once.
  EXPECT_EQ(Json::parse(ReadText(report))["sectionCount"], 6);
}

TEST(TsxSkinObjRoute, TheSkinOfAnObjIsAClosedManifoldThatTheRealReaderReads) {
  for (const char* input : {"bottle.obj", "vase.json", "nested-groups.json"}) {
    SCOPED_TRACE(input);
    const fs::path obj = OutputDir() / (std::string(input) + ".skin.obj");
    const fs::path report = OutputDir() / (std::string(input) + ".report.json");
    const Outcome run =
        TsxSkin(Example(input) + " --obj '" + obj.string() + "' --report '" + report.string() + "'",
                std::string(input) + ".run");
    ASSERT_EQ(run.status, 0) << run.err;
    const Json skin = Json::parse(ReadText(report))["skin"];

    // Raw: the faces as written. Triangulated and with equal vertices joined: a closed surface of
    // genus 0 has V - F/2 = 2 triangles, its Euler characteristic.
    const Outcome raw = AssimpInfo(obj, "-r", std::string(input) + ".raw");
    ASSERT_EQ(raw.status, 0) << raw.err;
    // The raw count is taken before any triangulation, so it can be compared with the number of
    // faces the tool reports.
    EXPECT_EQ(AssimpField(raw.out, "Faces"), skin["faceCount"].get<long>());
    const Outcome cooked = AssimpInfo(obj, "", std::string(input) + ".cooked");
    ASSERT_EQ(cooked.status, 0) << cooked.err;
    const long vertices = AssimpField(cooked.out, "Vertices"), triangles = AssimpField(cooked.out, "Faces");
    // Had two skin vertices the same position, joining would merge them and this count would fall
    // short of the report's.
    EXPECT_EQ(vertices, long(skin["vertices"].size()));
    // Each triangle has three edges and each edge belongs to two triangles, so E = 3F/2 and V - E
    // + F becomes V - F/2. A triangulated cube has 8 vertices and 12 triangles: 8 - 6 = 2.
    EXPECT_EQ(vertices - triangles / 2, 2) << cooked.out;

    // Every edge is met once in each direction: closed, manifold and consistently oriented.
    const ObjMesh mesh = ReadObj(obj);
    // Keys are (from, to) index pairs in the order the face runs through them. The modulo closes
    // the loop: face 0, 1, 2 adds 0-1, 1-2 and 2-0.
    std::map<std::pair<long, long>, int> directed;
    for (const std::vector<long>& face : mesh.faces)
      for (size_t k = 0; k < face.size(); ++k)
        ++directed[{face[k], face[(k + 1) % face.size()]}];
    for (const auto& [edge, count] : directed) {
      // A count of 2 means that two faces run along the edge in the same direction, so one is
      // turned over or too many faces meet there.
      EXPECT_EQ(count, 1) << edge.first << "-" << edge.second;
      // A missing reverse edge means a hole. The lookup uses count() because operator[] would
      // insert the missing key into the map being walked.
      EXPECT_EQ(directed.count({edge.second, edge.first}), 1u) << edge.first << "-" << edge.second;
    }
  }
}

TEST(TsxSkinObjRoute, BadObjFilesAreRefusedWithFileLineAndReason) {
  struct Row {
    const char* text;
    const char* reason;
  };
  const Row rows[] = {
      {"v 0 0 0\n", ":1: no sections"},
      {"o A\nv 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 9\n", ":5: vertex index 9 is out of range"},
      {"o A\nv 0 0 x\n", ":2: 'x' is not a finite number"},
  };
  int tag = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    const fs::path file = OutputDir() / ("bad" + std::to_string(tag) + ".obj");
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the tool opens it.
    std::ofstream(file) << row.text;
    const Outcome run =
        TsxSkin("'" + file.string() + "' --audit --png '" + (OutputDir() / "bad.png").string() + "'",
                "run" + std::to_string(tag++));
    EXPECT_EQ(run.status, 65);
    // rfind with position 0 can match only at the start, so the message must begin with this text;
    // whatever follows is free.
    EXPECT_EQ(run.err.rfind("tsxskin: " + file.string() + row.reason, 0), 0u) << run.err;
    EXPECT_EQ(run.out, ""); // nothing is audited or run
  }
  // A file that does not exist ends with the same status as one that cannot be parsed.
  const Outcome missing = TsxSkin("'" + (OutputDir() / "missing.obj").string() + "'", "missing");
  EXPECT_EQ(missing.status, 65);
}

TEST(TsxSkinOptions, HelpPrintsTheUsageWithEveryOptionAndSucceeds) {
  // Help must win even where --obj would otherwise take "--help" as its value, and where an
  // unknown option stands before it.
  for (const char* arguments : {"--help", "-h", "vase.json --obj --help", "--frobnicate --help"}) {
    SCOPED_TRACE(arguments);
    const Outcome run =
        Shell(std::string("cd '") + EXAMPLES_DIR + "' && '" + TSXSKIN_BINARY + "' " + arguments, "help");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out.rfind("usage: tsxskin", 0), 0u) << run.out;
    // Each option appears as "[--option]" or "[--option VALUE]".
    auto names = [&](const std::string& option) {
      // The bracket or space after the name matters: without it "--png" would be found in
      // "[--png-size" and "--audit" in "[--audit-json".
      return run.out.find("[" + option + "]") != std::string::npos ||
             run.out.find("[" + option + " ") != std::string::npos;
    };
    for (const char* option : {"--apply-axes-rotation", "--obj", "--report", "--png", "--png-size", "--view",
                               "--audit", "--audit-json", "--fail-alloc", "--fail-cylinder", "--timings"})
      EXPECT_TRUE(names(option)) << option << " missing from:\n" << run.out;
  }
}

TEST(TsxSkinOptions, WrongUsageOfTheNewOptions) {
  // The list covers options left without a value, values with one half missing, and well-formed
  // values that are refused, such as 100x100, an angle of 90 and nan.
  for (const char* arguments : {"vase.json --png", "vase.json --audit-json", "vase.json --png-size 100x100",
                                "vase.json --png-size 480", "vase.json --view 30,90", "vase.json --view 30",
                                "vase.json --view nan,10"}) {
    SCOPED_TRACE(arguments);
    const Outcome run =
        Shell(std::string("cd '") + EXAMPLES_DIR + "' && '" + TSXSKIN_BINARY + "' " + arguments, "usage");
    EXPECT_EQ(run.status, 64) << run.err;
  }
}

TEST(TsxSkinTour, TheCommittedAuditsArePrintedByTheToolAsItIsNow) {
  // docs/make-tour.sh writes these; a change of the audit must come with the tour made anew.
  int audits = 0;
  for (const fs::directory_entry& entry : fs::directory_iterator(fs::path(DOCS_DIR) / "tour")) {
    const std::string file = entry.path().filename().string();
    const std::string suffix = ".audit.txt";
    // The length test comes first because the subtraction is unsigned and would wrap for a short
    // name. It also drops a file called just ".audit.txt", which has no example name left.
    if (file.size() <= suffix.size() || file.compare(file.size() - suffix.size(), suffix.size(), suffix) != 0)
      continue;
    const std::string name = file.substr(0, file.size() - suffix.size());
    SCOPED_TRACE(name);
    std::string example;
    // The last candidate that exists wins, so an .obj is taken over a .json of the same name.
    for (const std::string& candidate : {name + ".json", name + ".obj", "errors/" + name + ".json"})
      if (fs::exists(fs::path(EXAMPLES_DIR) / candidate))
        example = candidate;
    ASSERT_FALSE(example.empty()) << "no example for " << file;
    const Outcome run = Shell(
        std::string("cd '") + EXAMPLES_DIR + "' && '" + TSXSKIN_BINARY + "' " + example + " --audit", name);
    // The text must match exactly. The exit status is not checked, since examples from errors/ may
    // end with a nonzero one.
    EXPECT_EQ(run.out, ReadText(entry.path()));
    const fs::path png = fs::path(DOCS_DIR) / "tour" / (name + ".png");
    EXPECT_EQ(PngSize(png), (std::pair<uint32_t, uint32_t>{480, 360}));
    EXPECT_LT(fs::file_size(png), 80u * 1024); // small enough to commit
    ++audits;
  }
  // Without this the test would pass on a directory that holds no audits.
  EXPECT_GT(audits, 0);
}
