// ReaderFuzzer.cpp - the libFuzzer entry of the readers' harnesses: every input is the bytes of an
// input file of tsxskin, a scene file in scene_file_fuzzer and OBJ sections in obj_sections_fuzzer
// (READER_FUZZ_FORMAT), taken through the reader, the audit, the command and every writer. With
// VELDAMO_FUZZ_PICTURE=1 in the environment each input's picture is drawn and written too (the large
// inputs' run of scripts/fuzz.sh).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "tests/support/ReaderRunCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool drawPicture = [] {
    const char* mode = std::getenv("VELDAMO_FUZZ_PICTURE");
    return mode != nullptr && std::string_view(mode) == "1";
  }();
  const readerfuzz::ReaderReport report =
      readerfuzz::CheckReaderRun(readerfuzz::InputFormat::READER_FUZZ_FORMAT,
                                 std::string_view(reinterpret_cast<const char*>(data), size), drawPicture);
  if (report.problems.empty())
    return 0;
  for (const std::string& problem : report.problems)
    std::fprintf(stderr, "broken promise: %s\n", problem.c_str());
  std::abort(); // libFuzzer keeps the input as a crash
}
