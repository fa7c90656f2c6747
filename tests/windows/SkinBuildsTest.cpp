// The two builds of the skin builder that the 32-bit plug-in holds, side by side against tsxapi.dll: the
// x87 build must make the SSE2 build's skin of every example and of the random rings of the capture's
// tests, under the control word that the plug-in sets at load and under Windows' own, and against a host
// that returns its distances and angles from the x87 unit unrounded. Each test prints its figures.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <iomanip>
#include <iostream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <windows.h>

#include "refhost/win32/RefHostHooks.h"
#include "skin/SkinCommand.h"
#include "tests/windows/BuildRun.h"
#include "tests/windows/HostMathUnit.h"
#include "tests/windows/Plugin.h"

namespace {

using skin::SkinBuild;

// The word the plug-in's load step sets (extended precision), and the one Windows starts a thread with
// (double precision); both round to nearest.
constexpr uint16_t PluginControlWord = 0x133F;
constexpr uint16_t WindowsControlWord = 0x027F;

struct Scene {
  std::string name;
  SceneLoad load;
  int sections = 0, ringVertices = 0; // filled after the first run
};

void LoadSceneFile(const std::string& path) {
  char error[512];
  ASSERT_EQ(refhostLoadSceneFile(path.c_str(), error, sizeof error), 0) << error;
}

void LoadObjSections(const std::string& path) {
  char error[512];
  ASSERT_EQ(refhostLoadObjSectionsFile(path.c_str(), error, sizeof error), 0) << error;
}

// Every scene file of the examples folder and of its errors folder, and every OBJ file of sections.
std::vector<Scene> ExampleScenes() {
  std::vector<Scene> scenes;
  for (const char* folder : {"", "errors/"}) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(ExamplePath(folder)))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
      const std::string file = std::string(folder) + name;
      const std::string path = ExamplePath(file);
      if (name.ends_with(".json"))
        scenes.push_back({file, [path] { LoadSceneFile(path); }});
      else if (name.ends_with(".obj"))
        scenes.push_back({file, [path] { LoadObjSections(path); }});
    }
  }
  return scenes;
}

// A float as the scene file reads it back bit for bit (a point or an exponent always, so that -0 stays
// negative).
std::string Number(float value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.9g", double(value));
  std::string number = text;
  if (number.find_first_of(".en") == std::string::npos)
    number += ".0";
  return number;
}

// One group of one section with this ring, both faces listing it in order, as the capture's tests make
// them.
std::string OneSectionScene(const std::vector<Vector3f>& ring) {
  std::ostringstream order, vertices;
  for (size_t i = 0; i < ring.size(); ++i) {
    order << (i ? "," : "") << i;
    vertices << (i ? "," : "") << "[" << Number(ring[i].x) << "," << Number(ring[i].y) << ","
             << Number(ring[i].z) << "]";
  }
  return R"({"selection": "G", "nodes": [{"name": "G", "type": "group", "children": [)"
         R"({"name": "P", "type": "polyhedron", "vertices": [)" +
         vertices.str() + R"(], "faces": [[)" + order.str() + "],[" + order.str() + "]]}]}]}";
}

// The random rings of the capture's test of the start vertex rule (tests/skin/SectionCaptureTest.cpp,
// Capture.StartVertexFollowsTheRuleOnRingsFullOfTies): the same generator, seed and recipe, each ring a
// scene file of its own.
std::vector<Scene> RandomRingScenes() {
  const float xs[] = {0.0f,  -0.0f,    0.00004f,  -0.00004f, 0.00005f, -0.00005f, 0.00006f, -0.00006f, 1.0f,
                      -1.0f, 1.00004f, -0.99996f, 1e-40f,    -1e-40f,  3.5f,      20000.5f, -20000.5f, 0.25f};
  const float ys[] = {1.0f, 1.001f, -1.0f, 2.0f, 0.0f, 50000.0f, -3.0f};
  std::mt19937 random(20261218);
  std::vector<Scene> scenes;
  for (int trial = 0; trial < 300; ++trial) {
    const int size = trial < 290 ? 1 + int(random() % 40) : skin::MaxRingVertices - int(random() % 2);
    std::vector<Vector3f> ring;
    for (int i = 0; i < size; ++i)
      ring.push_back({xs[random() % std::size(xs)], ys[random() % std::size(ys)], float(random() % 3)});
    const std::string name = "random-ring-" + std::to_string(trial) + ".json";
    const std::string path = BuildOutputPath(VELDAMO_SKIN_OUTPUT_DIR, name);
    FILE* file = std::fopen(path.c_str(), "wb");
    EXPECT_NE(file, nullptr) << path;
    if (!file)
      break;
    const std::string text = OneSectionScene(ring);
    std::fwrite(text.data(), 1, text.size(), file);
    std::fclose(file);
    scenes.push_back({name, [path] { LoadSceneFile(path); }});
  }
  return scenes;
}

// The x87 build against the SSE2 build on one scene with one option, three ways.
struct Comparison {
  BuildDistance hostFloats;   // the reference host's floats, the plug-in's control word
  BuildDistance doubleWord;   // the same with Windows' control word for the x87 build
  BuildDistance extendedHost; // a host that returns unrounded extended results, for both builds
  BuildOutcome reference;     // the SSE2 build's, with the reference host's floats
};

Comparison Compare(const Scene& scene, bool applyAxesRotation) {
  Comparison comparison;
  SetHostResults(HostResults::Float);
  comparison.reference = RunBuild(SkinBuild::Sse2, PluginControlWord, scene.load, applyAxesRotation);
  comparison.hostFloats = Distance(RunBuild(SkinBuild::X87, PluginControlWord, scene.load, applyAxesRotation),
                                   comparison.reference);
  comparison.doubleWord = Distance(
      RunBuild(SkinBuild::X87, WindowsControlWord, scene.load, applyAxesRotation), comparison.reference);
  SetHostResults(HostResults::Extended);
  const BuildOutcome sse2 = RunBuild(SkinBuild::Sse2, PluginControlWord, scene.load, applyAxesRotation);
  comparison.extendedHost =
      Distance(RunBuild(SkinBuild::X87, PluginControlWord, scene.load, applyAxesRotation), sse2);
  SetHostResults(HostResults::Float);
  return comparison;
}

// The figures of many comparisons.
struct Tally {
  int runs = 0, skins = 0, startVertices = 0, startPositions = 0, vertices = 0;
  int differingRuns[3] = {}, differingStartVertices[3] = {}, differingStartPositions[3] = {};
  int differingFaces[3] = {}, verticesNotSameBits[3] = {};
  uint32_t largestUlps[3] = {};

  void Add(const Comparison& comparison) {
    ++runs;
    skins += !comparison.reference.vertices.empty();
    startVertices += int(comparison.reference.startVertices.size());
    startPositions += int(comparison.reference.startPositions.size());
    vertices += int(comparison.reference.vertices.size());
    const BuildDistance* distances[3] = {&comparison.hostFloats, &comparison.doubleWord,
                                         &comparison.extendedHost};
    for (int k = 0; k < 3; ++k) {
      const BuildDistance& d = *distances[k];
      differingRuns[k] += !d.None();
      differingStartVertices[k] += d.startVertices;
      differingStartPositions[k] += d.startPositions;
      differingFaces[k] += !d.sameFaces;
      verticesNotSameBits[k] += d.verticesNotSameBits;
      largestUlps[k] = std::max(largestUlps[k], d.largestUlps);
    }
  }

  void Print(const char* what) const {
    static const char* const ways[3] = {"host floats, control word 0x133F",
                                        "host floats, control word 0x027F",
                                        "unrounded extended host results"};
    std::cout << what << ": " << runs << " commands, " << skins << " skins (" << vertices << " vertices), "
              << startVertices << " start vertices, " << startPositions << " start positions\n";
    for (int k = 0; k < 3; ++k)
      std::cout << "  x87 against SSE2, " << ways[k] << ": " << differingRuns[k] << " commands differ; "
                << differingStartVertices[k] << " start vertices, " << differingStartPositions[k]
                << " start positions, " << differingFaces[k] << " face lists, " << verticesNotSameBits[k]
                << " vertices differ; largest difference " << largestUlps[k] << " ULP\n";
  }

  void ExpectNoDifference() const {
    for (int k = 0; k < 3; ++k) {
      EXPECT_EQ(differingRuns[k], 0) << "way " << k;
      EXPECT_EQ(largestUlps[k], 0u) << "way " << k;
    }
  }
};

std::string Describe(const BuildDistance& d) {
  if (d.None())
    return "same";
  std::ostringstream text;
  text << "ending " << (d.sameEnding ? "same" : "differs") << ", start vertices " << d.startVertices
       << ", start positions " << d.startPositions << ", faces " << (d.sameFaces ? "same" : "differ")
       << ", vertices " << d.verticesNotSameBits << ", largest " << d.largestUlps << " ULP";
  return text.str();
}

class SkinBuilds : public ::testing::Test {
protected:
  void SetUp() override { skin::SetSkinMessageHandler(nullptr); }
  void TearDown() override {
    SetHostResults(HostResults::Float);
    refhostFailCylinder(0);
    skin::SelectSkinBuild(SkinBuild::X87);
  }

  void CompareAll(const std::vector<Scene>& scenes, bool printEach, Tally& tally) {
    for (const Scene& scene : scenes) {
      for (bool option : {false, true}) {
        SCOPED_TRACE(scene.name + (option ? " --apply-axes-rotation" : ""));
        const Comparison comparison = Compare(scene, option);
        tally.Add(comparison);
        const BuildOutcome& reference = comparison.reference;
        const bool same =
            comparison.hostFloats.None() && comparison.doubleWord.None() && comparison.extendedHost.None();
        if (printEach || !same)
          std::cout << std::left << std::setw(34) << scene.name << std::setw(8) << (option ? "option" : "")
                    << " error " << std::setw(6) << reference.lastErrorCode << " start vertices "
                    << std::setw(4) << reference.startVertices.size() << " skin vertices " << std::setw(6)
                    << reference.vertices.size() << " | " << Describe(comparison.hostFloats) << " | "
                    << Describe(comparison.doubleWord) << " | " << Describe(comparison.extendedHost) << "\n";
        EXPECT_TRUE(comparison.hostFloats.None()) << Describe(comparison.hostFloats);
        EXPECT_TRUE(comparison.doubleWord.None()) << Describe(comparison.doubleWord);
        EXPECT_TRUE(comparison.extendedHost.None()) << Describe(comparison.extendedHost);
      }
    }
  }
};

} // namespace

TEST(SkinBuildChoice, ProcessorTestAgreesWithWindows) {
  EXPECT_EQ(skin::ProcessorHasSse2(), IsProcessorFeaturePresent(PF_XMMI64_INSTRUCTIONS_AVAILABLE) != 0);
}

TEST(SkinBuildChoice, ChosenBuildRunsEveryCallUntilAnotherIsChosen) {
  // Nothing selected: the command reports errNoObjectSelected in the state of the build that ran it.
  refhostReset();
  skin::SelectSkinBuild(SkinBuild::X87);
  skin::BuildSkin(false); // leaves the x87 build's state at errNoObjectSelected
  LoadSceneFile(ExamplePath("vase.json"));
  skin::SelectSkinBuild(SkinBuild::Sse2);
  EXPECT_EQ(skin::SelectedSkinBuild(), SkinBuild::Sse2);
  skin::BuildSkin(false);
  EXPECT_EQ(skin::CommandState().lastErrorCode, skin::errNone) << "the SSE2 build made the skin";
  skin::SelectSkinBuild(SkinBuild::X87);
  EXPECT_EQ(skin::SelectedSkinBuild(), SkinBuild::X87);
  EXPECT_EQ(skin::CommandState().lastErrorCode, skin::errNoObjectSelected) << "the x87 build's own state";
}

TEST_F(SkinBuilds, X87BuildMakesTheSse2SkinOfEveryExample) {
  Tally tally;
  CompareAll(ExampleScenes(), true, tally);
  tally.Print("examples");
  EXPECT_GT(tally.skins, 0);
  tally.ExpectNoDifference();
}

TEST_F(SkinBuilds, X87BuildMakesTheSse2SkinOfTheRandomRings) {
  Tally tally;
  CompareAll(RandomRingScenes(), false, tally);
  tally.Print("random rings");
  EXPECT_EQ(tally.runs, 600);
  tally.ExpectNoDifference();
}

// Two start vertex candidates (x = 0 both) whose distances from the reference point (0, 50000, 0)
// differ by less than half a float's unit there (1/256): 50000.000999... for (0, 0, 10) and 50000 for
// (0, 0, 0). As floats both are 50000, with the same key, and the earlier candidate, vertex 0, is the
// start vertex. Keyed unrounded, as a host's x87 unit gives them, the keys would be 500000010 and
// 500000000, and vertex 1 would win. Both builds round first, as the rule asks.
TEST_F(SkinBuilds, BothBuildsKeepTheTieThatAnUnroundedDistanceWouldBreak) {
  const Vector3f reference = skin::RingReferencePoint;
  const std::vector<Vector3f> ring = {{0, 0, 10}, {0, 0, 0}, {1, -1, 0}, {-1, -1, 0}};
  const long double farther = ExtendedDistance(reference, ring[0]),
                    nearer = ExtendedDistance(reference, ring[1]);
  ASSERT_EQ(float(farther), float(nearer)) << "the same float";
  ASSERT_NE(llroundl(farther * 10000), llroundl(nearer * 10000)) << "different keys unrounded";
  const std::string path = BuildOutputPath(VELDAMO_SKIN_OUTPUT_DIR, "tie-of-distances.json");
  FILE* file = std::fopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr);
  const std::string text = OneSectionScene(ring);
  std::fwrite(text.data(), 1, text.size(), file);
  std::fclose(file);
  const SceneLoad load = [path] { LoadSceneFile(path); };
  for (HostResults results : {HostResults::Float, HostResults::Extended}) {
    SetHostResults(results);
    for (SkinBuild build : {SkinBuild::Sse2, SkinBuild::X87}) {
      SCOPED_TRACE(std::string(build == SkinBuild::Sse2 ? "SSE2" : "x87") +
                   (results == HostResults::Float ? ", host floats" : ", unrounded host results"));
      const BuildOutcome outcome = RunBuild(build, PluginControlWord, load, false);
      ASSERT_EQ(outcome.startVertices.size(), 1u);
      EXPECT_EQ(outcome.startVertices[0], 0) << "the tie goes to the earlier candidate";
    }
  }
  std::cout << std::setprecision(21) << "distances: " << farther << " and " << nearer << ", as floats "
            << float(farther) << "; keys unrounded " << llroundl(farther * 10000) << " and "
            << llroundl(nearer * 10000) << ", as floats " << llroundl(double(float(farther)) * 10000) << "\n";
}
