// ReaderFuzzTool.cpp - the readers' harnesses without libFuzzer, in any build:
//
//   reader_fuzz_tool replay FORMAT INPUT...   checks each input file (or every file of a folder) as the
//                                             harness of FORMAT (scene-file, obj-sections) does; exit
//                                             status 1 when a promise is broken
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/ReaderRunCheck.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* Usage = "usage: reader_fuzz_tool replay scene-file|obj-sections INPUT...\n";

// The files named, a folder standing for the files in it, in name order.
std::vector<fs::path> InputFiles(const std::vector<std::string>& arguments) {
  std::vector<fs::path> files;
  for (const std::string& argument : arguments) {
    if (!fs::is_directory(argument)) {
      files.emplace_back(argument);
      continue;
    }
    std::vector<fs::path> inFolder;
    for (const fs::directory_entry& entry : fs::directory_iterator(argument))
      if (entry.is_regular_file() && entry.path().filename().string().front() != '.')
        inFolder.push_back(entry.path());
    std::sort(inFolder.begin(), inFolder.end());
    files.insert(files.end(), inFolder.begin(), inFolder.end());
  }
  return files;
}

int Replay(readerfuzz::InputFormat format, const std::vector<std::string>& arguments) {
  const std::vector<fs::path> files = InputFiles(arguments);
  if (files.empty()) {
    std::fprintf(stderr, "reader_fuzz_tool: no input to replay\n");
    return 1;
  }
  int broken = 0;
  for (const fs::path& file : files) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
      std::fprintf(stderr, "reader_fuzz_tool: cannot read %s\n", file.c_str());
      return 1;
    }
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const readerfuzz::ReaderReport report = readerfuzz::CheckReaderRun(format, bytes);
    const std::string outcome = report.refused
                                    ? "refused: " + report.refusal.substr(0, 120)
                                    : std::to_string(report.skinsMade) + " of 2 commands made a skin";
    std::printf("%s %s: %s\n", report.problems.empty() ? "ok    " : "BROKEN", file.filename().c_str(),
                outcome.c_str());
    for (const std::string& problem : report.problems)
      std::printf("         %s\n", problem.c_str());
    broken += !report.problems.empty();
  }
  std::printf("%zu inputs replayed, %d broke a promise\n", files.size(), broken);
  return broken == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  if (arguments.size() < 3 || arguments[0] != "replay" || !readerfuzz::FormatNamed(arguments[1])) {
    std::fputs(Usage, stderr);
    return 64;
  }
  return Replay(*readerfuzz::FormatNamed(arguments[1]), {arguments.begin() + 2, arguments.end()});
}
