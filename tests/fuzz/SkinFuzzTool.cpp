// SkinFuzzTool.cpp - the fuzzer's companion in any build, without libFuzzer:
//
//   skin_fuzz_tool replay INPUT...            checks each input file (or every file of a folder) as the
//                                             fuzzer does; exit status 1 when a promise is broken
//   skin_fuzz_tool seeds OUT_DIR SCENE.json...  writes each scene file as fuzzer input, once without and
//                                             once with "Apply Rotation of Axes"
//   skin_fuzz_tool describe INPUT             prints the case an input decodes to
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "scenefile/SceneFile.h"
#include "tests/support/FuzzCaseCodec.h"
#include "tests/support/ReplayInputs.h"
#include "tests/support/SkinRunCheck.h"

namespace fs = std::filesystem;

namespace {

// Turns fuzz cases into bytes and back, to check them, to make them from scenes or to print them.
// main picks the mode by the first argument and hands on the rest. Replay and describe both decode
// bytes into a case, the one to run and check it, the other to list its contents; seeds goes the
// other way and encodes scenes read from files. All three share one codec, so files written as
// seeds can be given to the other two modes.
constexpr const char* Usage = "usage: skin_fuzz_tool replay INPUT...\n"
                              "       skin_fuzz_tool seeds OUT_DIR SCENE.json...\n"
                              "       skin_fuzz_tool describe INPUT\n";

std::vector<uint8_t> ReadBytes(const fs::path& path) {
  // Binary mode keeps line-end translation from changing the bytes the decoder sees.
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

int Replay(const std::vector<std::string>& arguments) {
  return fuzzreplay::ReplayInputs("skin_fuzz_tool", arguments, [](const std::string& bytes) {
    // The decoder takes a vector of uint8_t, so the string's chars are copied into one first.
    const skinfuzz::RunReport report =
        skinfuzz::CheckSkinRun(skinfuzz::DecodeFuzzCase(std::vector<uint8_t>(bytes.begin(), bytes.end())));
    return fuzzreplay::InputVerdict{skinfuzz::Describe(report.outcome), report.problems};
  });
}

int WriteSeeds(const std::vector<std::string>& arguments) {
  if (arguments.size() < 2) {
    std::fputs(Usage, stderr);
    return 64;
  }
  const fs::path folder = arguments[0];
  fs::create_directories(folder);
  for (size_t i = 1; i < arguments.size(); ++i) {
    // A new case for each scene, so nothing carries over from the one before; fields not set below
    // keep their defaults in both seeds.
    skinfuzz::FuzzCase seed;
    try {
      seed.scene = scenefile::ReadSceneFile(arguments[i]);
    } catch (const scenefile::SceneFileError& error) {
      std::fprintf(stderr, "skin_fuzz_tool: %s\n", error.what());
      return 65;
    }
    const std::string stem = fs::path(arguments[i]).stem().string();
    // For example, cube.json gives cube.bin with the option off, then cube-axes-rotation.bin with
    // it on, both from the one scene read above.
    for (bool option : {false, true}) {
      seed.applyAxesRotation = option;
      const std::vector<uint8_t> bytes = skinfuzz::EncodeFuzzCase(seed);
      std::ofstream out(folder / (stem + (option ? "-axes-rotation" : "") + ".bin"), std::ios::binary);
      out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
      if (!out) {
        std::fprintf(stderr, "skin_fuzz_tool: cannot write into %s\n", folder.c_str());
        return 73;
      }
    }
  }
  return 0;
}

const char* KindName(refhost::NodeKind kind) {
  switch (kind) {
  case refhost::NodeKind::Group:
    return "group";
  case refhost::NodeKind::Polyhedron:
    return "polyhedron";
  case refhost::NodeKind::Other:
    return "other";
  }
  // Reached only for a value outside the three enumerators. The switch has no default label, so
  // compilers can warn when a new kind is not handled.
  return "?";
}

int DescribeInput(const std::string& path) {
  const skinfuzz::FuzzCase fuzzCase = skinfuzz::DecodeFuzzCase(ReadBytes(path));
  std::printf(
      "option %s, fail allocation %llu%s%s%s, selection %d, %zu nodes\n",
      fuzzCase.applyAxesRotation ? "on" : "off", static_cast<unsigned long long>(fuzzCase.failAllocation),
      fuzzCase.failAllAfter ? " and all after" : "", fuzzCase.failCylinder ? ", cylinder refused" : "",
      fuzzCase.messageBoxThrows ? ", message box throws" : "", fuzzCase.scene.selection,
      fuzzCase.scene.nodes.size());
  for (size_t i = 0; i < fuzzCase.scene.nodes.size(); ++i) {
    const refhost::NodeDescription& node = fuzzCase.scene.nodes[i];
    std::printf("%zu: %s in %d", i, KindName(node.kind), node.parent);
    if (node.kind == refhost::NodeKind::Other)
      std::printf(", type %d", node.otherType);
    if (node.kind == refhost::NodeKind::Polyhedron) {
      std::printf(", %zu vertices, %zu faces", node.vertices.size(), node.faces.size());
      // Lists at most the first eight vertices: a node with 20 still shows "20 vertices" before
      // them.
      for (size_t v = 0; v < std::min<size_t>(node.vertices.size(), 8); ++v)
        std::printf(" (%g %g %g)", double(node.vertices[v].x), double(node.vertices[v].y),
                    double(node.vertices[v].z));
    }
    std::printf("\n");
  }
  return 0;
}

} // namespace

int main(int argc, char** argv) {
  // Without arguments argc is 1, so the range starts at argv + 1, its own end, and the vector is
  // empty; a fixed argv + 2 would start past the end.
  const std::vector<std::string> arguments(argv + std::min(argc, 2), argv + argc);
  const std::string mode = argc >= 2 ? argv[1] : "";
  if (mode == "replay")
    return Replay(arguments);
  if (mode == "seeds")
    return WriteSeeds(arguments);
  // Describe takes exactly one input; with none or several, control falls through to the usage
  // text and 64.
  if (mode == "describe" && arguments.size() == 1)
    return DescribeInput(arguments[0]);
  std::fputs(Usage, stderr);
  return 64;
}
