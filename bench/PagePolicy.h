// PagePolicy.h - whether a benchmark's measured runs touch fresh pages or reuse freed ones.
//
// A first touch of a page is a good part of the cost of a large skin. With fresh pages (the default) the
// allocator hands freed memory back to the system before each measured run, as a long-lived program's
// first call meets it; with --reuse_pages it keeps every freed array in the process, as a loop of calls
// does.
#ifndef VELDAMO_BENCH_PAGE_POLICY_H
#define VELDAMO_BENCH_PAGE_POLICY_H

namespace bench {

// Takes --reuse_pages out of the arguments (call it before benchmark::Initialize) and sets the
// allocator up for the policy chosen. True when the pages are reused.
bool SetPagePolicyFromArguments(int& argc, char** argv);

// The policy as the benchmark's context names it.
const char* PagePolicyName();

// Untimed, just before a measured run.
void PrepareMeasuredRun();

// A benchmark program's main: the page policy from the arguments, then every benchmark asked for, with
// the policy named in the output's context.
int RunBenchmarks(int argc, char** argv);

} // namespace bench

#endif
