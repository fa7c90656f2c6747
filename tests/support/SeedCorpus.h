// SeedCorpus.h - lets a test's table of inputs seed the fuzzer: when VELDAMO_FUZZ_SEEDS names a
// folder, each input given is also written there (under the format's name), so that the readers'
// harnesses start from every file the tests refuse. Otherwise nothing is written.
#ifndef VELDAMO_SEED_CORPUS_H
#define VELDAMO_SEED_CORPUS_H

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string_view>

namespace fuzzseeds {

// `format` is the harness's name of it: "scene-file" or "obj-sections".
inline void KeepAsSeed(const char* format, std::string_view text) {
  const char* folder = std::getenv("VELDAMO_FUZZ_SEEDS");
  if (!folder || !*folder)
    return;
  // Named by content (FNV-1a), so that a second run writes the same files.
  uint64_t hash = 14695981039346656037ull;
  for (const char c : text)
    hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
  char name[32];
  std::snprintf(name, sizeof name, "table-%016llx", static_cast<unsigned long long>(hash));
  const std::filesystem::path path = std::filesystem::path(folder) / format / name;
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary).write(text.data(), static_cast<std::streamsize>(text.size()));
}

} // namespace fuzzseeds

#endif
