// SkinFuzzer.cpp - the libFuzzer entry: every input is a scene, an option and a host fault
// (FuzzCaseCodec.h); the Skin command must keep its promises on it (SkinRunCheck.h).
#include <cstdio>
#include <cstdlib>

#include "refhost/RefHost.h"
#include "tests/support/FuzzCaseCodec.h"
#include "tests/support/SkinRunCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const skinfuzz::FuzzCase fuzzCase = skinfuzz::DecodeFuzzCase({data, size});
  const skinfuzz::RunReport report = skinfuzz::CheckSkinRun(fuzzCase);
  // An empty host between inputs: each run gives back what it took, so libFuzzer's leak check only
  // looks twice at runs that really leak.
  refhost::Reset();
  if (report.problems.empty())
    return 0;
  for (const std::string& problem : report.problems)
    std::fprintf(stderr, "broken promise: %s\n", problem.c_str());
  std::abort(); // libFuzzer keeps the input as a crash
}
