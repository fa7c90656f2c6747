// ReaderFuzzer.cpp - the libFuzzer entry of the readers' harnesses: every input is the bytes of an
// input file of tsxskin, a scene file in scene_file_fuzzer and OBJ sections in obj_sections_fuzzer
// (READER_FUZZ_FORMAT), taken through the reader, the audit, the command and every writer.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "tests/support/ReaderRunCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const readerfuzz::ReaderReport report =
      readerfuzz::CheckReaderRun(readerfuzz::InputFormat::READER_FUZZ_FORMAT,
                                 std::string_view(reinterpret_cast<const char*>(data), size));
  if (report.problems.empty())
    return 0;
  for (const std::string& problem : report.problems)
    std::fprintf(stderr, "broken promise: %s\n", problem.c_str());
  std::abort(); // libFuzzer keeps the input as a crash
}
