// ReplayInputs.h - replaying kept fuzzer inputs outside libFuzzer: the inputs named on a command line, and
// a line per input with its outcome and the promises it broke.
#ifndef VELDAMO_REPLAY_INPUTS_H
#define VELDAMO_REPLAY_INPUTS_H

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace fuzzreplay {

// The files named, a folder standing for the files in it (hidden ones left out), in name order.
inline std::vector<std::filesystem::path> InputFiles(const std::vector<std::string>& arguments) {
  namespace fs = std::filesystem;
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

struct InputVerdict {
  std::string outcome;               // how the input ended, for the line printed
  std::vector<std::string> problems; // the promises it broke; empty when it kept them all
};

// Checks every input with `check` and prints its verdict. Gives 0 when every input kept every promise,
// 1 when one broke a promise, none was named or one cannot be read.
inline int ReplayInputs(const char* tool, const std::vector<std::string>& arguments,
                        const std::function<InputVerdict(const std::string& bytes)>& check) {
  const std::vector<std::filesystem::path> files = InputFiles(arguments);
  if (files.empty()) {
    std::fprintf(stderr, "%s: no input to replay\n", tool);
    return 1;
  }
  int broken = 0;
  for (const std::filesystem::path& file : files) {
    std::ifstream in(file, std::ios::binary);
    if (!std::filesystem::is_regular_file(file) || !in) {
      std::fprintf(stderr, "%s: cannot read %s\n", tool, file.c_str());
      return 1;
    }
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const InputVerdict verdict = check(bytes);
    std::printf("%s %s: %s\n", verdict.problems.empty() ? "ok    " : "BROKEN", file.filename().c_str(),
                verdict.outcome.c_str());
    for (const std::string& problem : verdict.problems)
      std::printf("         %s\n", problem.c_str());
    broken += !verdict.problems.empty();
  }
  std::printf("%zu inputs replayed, %d broke a promise\n", files.size(), broken);
  return broken == 0 ? 0 : 1;
}

} // namespace fuzzreplay

#endif
