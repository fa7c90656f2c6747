// PagePolicy.cpp - glibc's allocator set up for fresh or reused pages.
#include "bench/PagePolicy.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <string_view>

namespace bench {
namespace {

bool ReusePages = false;

} // namespace

bool SetPagePolicyFromArguments(int& argc, char** argv) {
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    if (std::string_view(argv[i]) == "--reuse_pages")
      ReusePages = true;
    else
      argv[kept++] = argv[i];
  }
  argc = kept;
  if (ReusePages) {
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024); // the most glibc takes: every array of a skin fits below
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
  } else {
    mallopt(M_MMAP_THRESHOLD, 128 * 1024); // glibc's own start value, kept fixed
  }
  return ReusePages;
}

const char* PagePolicyName() {
  return ReusePages ? "reused (--reuse_pages)" : "fresh (free pages go back before each run)";
}

void PrepareMeasuredRun() {
  if (!ReusePages)
    malloc_trim(0);
}

int RunBenchmarks(int argc, char** argv) {
  SetPagePolicyFromArguments(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv))
    return 1;
  benchmark::AddCustomContext("pages", PagePolicyName());
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

} // namespace bench
