// tsxskin on the example scenes: exit status, report fields, OBJ output.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/support/CommandLineTestSupport.h"
#include "tests/support/JsonTestSupport.h"

namespace fs = std::filesystem;
using jsontest::Json;

namespace {

// `report` stays a null Json when the program wrote no report, so tests should check that it is an
// object before reading fields.
struct Outcome {
  int status;
  std::string stderrText;
  Json report;
};

using clitest::ReadText;

fs::path OutputDir() {
  return clitest::TestOutputDir(TSXSKIN_TEST_OUTPUT);
}

// Runs tsxskin on an example scene with `options`, writing the report and the OBJ into the test's folder.
Outcome RunTsxSkin(const std::string& scene, const std::string& options, const std::string& tag) {
  // The tag names the three output files. Runs that share a tag overwrite each other's results, so
  // each run needs its own.
  const fs::path dir = OutputDir();
  const fs::path report = dir / (tag + ".json"), obj = dir / (tag + ".obj"), err = dir / (tag + ".stderr");
  // An OBJ left by an earlier run must not pass for the output of this one.
  fs::remove(obj);
  // Paths are put in single quotes for the shell and so must not contain one themselves. The
  // options are left unquoted on purpose, so that the shell splits "--fail-alloc 7" into two
  // words.
  const std::string command = std::string("'") + TSXSKIN_BINARY + "' '" + EXAMPLES_DIR + "/" + scene + "' " +
                              options + " --report '" + report.string() + "' --obj '" + obj.string() +
                              "' 2>'" + err.string() + "'";
  // std::system returns a wait status, not the exit code, so it has to be decoded before it is
  // compared.
  const int raw = std::system(command.c_str());
  Outcome outcome{clitest::ExitStatus(raw), ReadText(err), Json()};
  if (fs::exists(report))
    outcome.report = Json::parse(ReadText(report));
  return outcome;
}

} // namespace

TEST(TsxSkin, ExampleScenesGiveTheirOutcome) {
  struct Row {
    const char* scene;
    const char* options;
    int status;
    int32_t code;
    const char* message; // the one message shown, or "" for none
    int sections;
  };
  // Status 0 goes with a skin, 1 with an error message from the command and 2 with a failed
  // conversion, which leaves the error code at 0. The last column is the number of sections
  // counted when the command ended: a vertex count mismatch in the second section gives 1, and the
  // seventh allocation failing in the vase gives 3.
  const Row rows[] = {
      {"vase.json", "", 0, 0, "", 10},
      {"twisted.json", "", 0, 0, "", 8},
      {"twisted.json", "--apply-axes-rotation", 0, 0, "", 8},
      {"nested-groups.json", "", 0, 0, "", 4},
      {"errors/no-selection.json", "", 1, -1001, "VLX : 01 - No object selected.", 0},
      {"errors/not-a-group.json", "", 1, -1002, "VLX : 02 - This is unsuitable object for skin.", 0},
      {"errors/other-object.json", "", 1, -1002, "VLX : 02 - This is unsuitable object for skin.", 1},
      {"errors/empty-group.json", "", 1, -1002, "VLX : 02 - This is unsuitable object for skin.", 1},
      {"errors/one-face.json", "", 1, -1002, "VLX : 02 - This is unsuitable object for skin.", 0},
      {"errors/too-many-sections.json", "", 1, -1003, "VLX : 03 - This is unsuitable grouping for skin.",
       1001},
      {"errors/vertex-count-mismatch.json", "", 1, -1004,
       "VLX : 04 - Each section must have the same number of vertices.", 1},
      {"errors/two-vertex-sections.json", "", 1, -1005, "VLX : 05 - Can not make cylinder primitive.", 2},
      {"vase.json", "--fail-cylinder", 1, -1005, "VLX : 05 - Can not make cylinder primitive.", 10},
      {"errors/z-axis-turned.json", "--apply-axes-rotation", 1, -1006,
       "VLX : 06 - Direction of Z Axis is changed. Can not use \"Apply Rotation of Axis\".", 1},
      {"errors/z-axis-turned.json", "", 0, 0, "", 2},
      {"vase.json", "--fail-alloc 7", 1, -2, "VLX : 07 - No memory available.", 3},
      {"errors/conversion-failure.json", "", 2, 0, "", 1},
  };
  // Scenes occur more than once in the table, so the files are numbered by run and not named after
  // the scene.
  int tag = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.scene) + " " + row.options);
    const Outcome outcome = RunTsxSkin(row.scene, row.options, "run" + std::to_string(tag++));
    EXPECT_EQ(outcome.status, row.status) << outcome.stderrText;
    ASSERT_TRUE(outcome.report.is_object());
    const Json& report = outcome.report;
    EXPECT_EQ(report["lastErrorCode"], row.code);
    EXPECT_EQ(report["sectionCount"], row.sections);
    // Checked for failing runs too: memory must be given back on the error paths as well,
    // including the one where an allocation itself fails.
    EXPECT_EQ(report["outstandingBlocks"], 0);
    EXPECT_TRUE(report["hostFaults"].empty());
    if (*row.message) {
      ASSERT_EQ(report["messages"].size(), 1u);
      EXPECT_EQ(report["messages"][0]["text"], row.message);
      EXPECT_EQ(report["messages"][0]["kind"], "error");
      EXPECT_EQ(outcome.stderrText, std::string("error: ") + row.message + "\n");
    } else if (row.status != 2) {
      EXPECT_TRUE(report["messages"].empty());
      EXPECT_EQ(outcome.stderrText, "");
    }
    if (row.status == 0) {
      const Json& skin = report["skin"];
      ASSERT_TRUE(skin.is_object());
      // The skin has one full ring of vertices for each section and no extra ones for the ends.
      EXPECT_EQ(skin["vertices"].size(), size_t(row.sections) * report["ringVertexCount"].get<size_t>());
      EXPECT_EQ(report["ringStartInSkin"].size(), size_t(row.sections));
    } else {
      EXPECT_TRUE(report["skin"].is_null());
    }
  }
}

TEST(TsxSkin, ConversionFailureIsReportedWithItsTextAndNothingIsAdded) {
  const Outcome outcome = RunTsxSkin("errors/conversion-failure.json", "", "conversion");
  // The conversion failure has an exit status of its own, apart from the 1 that the command's
  // reported errors give.
  EXPECT_EQ(outcome.status, 2);
  EXPECT_EQ(outcome.report["conversionFailure"], "'3000000000' は整数ではありません");
  EXPECT_EQ(outcome.stderrText, "error: '3000000000' は整数ではありません\n");
  EXPECT_EQ(outcome.report["sceneObjects"].size(), 1u); // the group alone
  EXPECT_TRUE(outcome.report["skin"].is_null());
}

TEST(TsxSkin, ObjHoldsTheSkinVerticesOfTheReportAndItsFaces) {
  const Outcome outcome = RunTsxSkin("vase.json", "", "vase");
  ASSERT_EQ(outcome.status, 0);
  const Json& vertices = outcome.report["skin"]["vertices"];
  std::ifstream obj(OutputDir() / "vase.obj");
  ASSERT_TRUE(obj);
  size_t v = 0, f = 0;
  std::string line;
  while (std::getline(obj, line)) {
    std::istringstream fields(line);
    std::string kind;
    fields >> kind;
    if (kind == "v") {
      // Read back as float and compared exactly, so the OBJ must be written with enough digits to
      // restore each value; 9 significant digits are enough for a float.
      float xyz[3];
      fields >> xyz[0] >> xyz[1] >> xyz[2];
      // Stops before an extra vertex line could index past the end of the report's list.
      ASSERT_LT(v, vertices.size());
      for (int k = 0; k < 3; ++k)
        EXPECT_EQ(xyz[k], vertices[v][k].get<float>()) << "vertex " << v;
      ++v;
    } else if (kind == "f") {
      int index = 0, corners = 0;
      // Face lines must hold plain vertex numbers. In a form such as 1/2/3 reading would stop
      // after the first number, and the corner count below would fail.
      while (fields >> index) {
        // OBJ numbers vertices from 1, so the last valid index equals the vertex count.
        EXPECT_GE(index, 1);
        EXPECT_LE(index, int(vertices.size()));
        ++corners;
      }
      EXPECT_GE(corners, 3);
      ++f;
    }
  }
  EXPECT_EQ(v, vertices.size());
  EXPECT_EQ(f, outcome.report["skin"]["faceCount"].get<size_t>());
}

TEST(TsxSkin, WrongUsageAndUnreadableScenes) {
  struct Row {
    const char* arguments;
    int status;
  };
  const std::string examples = EXAMPLES_DIR;
  // 64 and 65 are the usual sysexits codes for wrong usage and bad input data. A missing file
  // counts as bad input, while a missing or malformed option counts as usage.
  const Row rows[] = {
      {"", 64},
      {"--obj", 64},
      {"--fail-alloc x vase.json", 64},
      {"--frobnicate vase.json", 64},
      {"no-such-file.json", 65},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.arguments);
    // Run from the examples folder so that vase.json does exist there; the failure can then come
    // only from the options and not from the scene.
    const std::string command =
        std::string("cd '") + examples + "' && '" + TSXSKIN_BINARY + "' " + row.arguments + " 2>/dev/null";
    const int raw = std::system(command.c_str());
    EXPECT_EQ(clitest::ExitStatus(raw), row.status);
  }
}

// The Windows suite compares the plug-in's skins with files that this build made; they must stay what
// this build makes.
TEST(TsxSkin, SkinsAreThoseTheWindowsSuiteExpects) {
  struct Row {
    const char* scene;
    const char* options;
    const char* expected; // in the Windows suite's folder of expected skins
  };
  const Row rows[] = {
      {"vase.json", "", "vase.obj"},
      {"twisted.json", "", "twisted.obj"},
      {"twisted.json", "--apply-axes-rotation", "twisted--apply-axes-rotation.obj"},
  };
  int tag = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.expected);
    const std::string name = "expected" + std::to_string(tag++);
    ASSERT_EQ(RunTsxSkin(row.scene, row.options, name).status, 0);
    const std::string expected = ReadText(fs::path(EXPECTED_SKINS_DIR) / row.expected);
    // Two empty texts would compare equal, so an empty expected file has to fail here.
    ASSERT_FALSE(expected.empty());
    // The whole text is compared, number formatting included. A plain truth check keeps a failure
    // from printing both files in full; the hint below gives the command to run instead.
    EXPECT_TRUE(ReadText(OutputDir() / (name + ".obj")) == expected)
        << "remake it: tsxskin examples/" << row.scene << " " << row.options
        << " --obj tests/windows/expected/" << row.expected;
  }
}
