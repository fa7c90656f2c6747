// SkinBench.cpp - the Skin command end to end against the reference host, beside its floor.
//
// Every benchmark times itself (manual time) so that only the work in question is measured:
// - Floor/S/R: WriteFloorSkin, the least work that writes the skin's output, into memory it allocates.
// - Memcpy/S/R: a plain copy of the S*R ring vertices into memory already touched.
// - Skin/S/R: one BuildSkin on the scene, loaded once per benchmark as a user loads a scene before
//   skinning it; after each run the skin is taken out of the scene and freed, outside the measured time,
//   as the floor frees its output after each run. (Loading the scene anew before each run would leave
//   tens of megabytes of freshly written cache lines to be written back inside the next measured run.)
//   Call logging is off and messages go to a counting handler that shows nothing; a command that
//   reports anything, or a host fault, fails the benchmark.
//   Its counter floor_ratio is its time over the time of floor runs made one before each command (the
//   floor's own times are Floor/S/R's; floor_us is the mean of those runs), and peak_host_bytes the host
//   allocator's peak during the command.
//
// Memory. Whether a page the work writes is touched for the first time (the kernel then finds and zeroes
// it) can cost more than the work itself, and a process's history decides it, so both the floor and the
// skin run under one rule, chosen on the command line:
// - fresh pages (the default): blocks of 128 KiB and more are mapped anew and unmapped when freed, and
//   just before every measured run every free page goes back to the kernel (malloc_trim). Whatever the
//   work writes outside live data, the skin's host blocks and cylinder as the floor's arrays, comes fresh:
//   the cost of a first big mesh.
// - --reuse_pages: nothing goes back, so that after the first runs both work in pages touched before:
//   the cost of the work alone.
// glibc's own rule, a threshold that moves with the blocks freed, would give the floor's tight loop
// reused pages and the skin, with a scene loaded between two runs, mostly fresh ones.
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <chrono>
#include <cstring>
#include <map>
#include <string_view>
#include <utility>
#include <vector>

#include "bench/BenchScene.h"
#include "bench/FloorSkin.h"
#include "refhost/RefHost.h"
#include "skin/SkinCommand.h"

namespace {

using Clock = std::chrono::steady_clock;
using SizeKey = std::pair<int, int>;

double SecondsBetween(Clock::time_point start, Clock::time_point end) {
  return std::chrono::duration<double>(end - start).count();
}

// Scenes are made once per size: a 1001 x 1001 scene takes longer to make than to skin.
const bench::BenchScene& SceneOf(const benchmark::State& state) {
  static std::map<SizeKey, bench::BenchScene> scenes;
  const SizeKey key{int(state.range(0)), int(state.range(1))};
  auto found = scenes.find(key);
  if (found == scenes.end())
    found = scenes.emplace(key, bench::MakeBenchScene(key.first, key.second)).first;
  return found->second;
}

enum class Pages { Fresh, Reused };
Pages PagePolicy = Pages::Fresh;

void SetPagePolicy(Pages pages) {
  PagePolicy = pages;
  if (pages == Pages::Fresh) {
    mallopt(M_MMAP_THRESHOLD, 128 * 1024); // glibc's own start value, kept fixed
  } else {
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024); // the most glibc takes: every array of a skin fits below
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
  }
}

// Untimed, just before a measured run.
void PrepareMeasuredRun() {
  if (PagePolicy == Pages::Fresh)
    malloc_trim(0);
}

double TimeOneFloor(const bench::BenchScene& scene) {
  PrepareMeasuredRun();
  const auto start = Clock::now();
  bench::FloorSkin out = bench::WriteFloorSkin(scene);
  benchmark::DoNotOptimize(out.vertices.get());
  benchmark::DoNotOptimize(out.quads.get());
  benchmark::ClobberMemory();
  const auto end = Clock::now();
  return SecondsBetween(start, end); // the output is freed after the clock stopped
}

void Floor(benchmark::State& state) {
  const bench::BenchScene& scene = SceneOf(state);
  for (auto _ : state)
    state.SetIterationTime(TimeOneFloor(scene));
  state.SetItemsProcessed(int64_t(state.iterations()) * scene.sections * scene.ringSize);
}

void Memcpy(benchmark::State& state) {
  const bench::BenchScene& scene = SceneOf(state);
  std::vector<Vector3f> target(scene.rings.size()); // touched once here, so no page faults below
  const size_t bytes = scene.rings.size() * sizeof(Vector3f);
  for (auto _ : state) {
    const auto start = Clock::now();
    std::memcpy(target.data(), scene.rings.data(), bytes);
    benchmark::ClobberMemory();
    state.SetIterationTime(SecondsBetween(start, Clock::now()));
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}

int MessagesShown = 0;
void CountMessage(const char*, skin::SkinMessageKind) {
  ++MessagesShown;
}

void Skin(benchmark::State& state) {
  const bench::BenchScene& scene = SceneOf(state);
  skin::SetSkinMessageHandler(&CountMessage);
  MessagesShown = 0;
  double total = 0, floorTotal = 0;
  size_t peakBytes = 0;
  refhost::LoadScene(scene.description);
  refhost::SetCallLogging(false);
  for (auto _ : state) {
    // A floor run just before each command, for the ratio: both are measured in the same moments, so
    // that a machine whose speed drifts during the run moves both alike.
    floorTotal += TimeOneFloor(scene);
    refhost::ResetCounters();
    PrepareMeasuredRun();
    const auto start = Clock::now();
    skin::BuildSkin(false);
    const auto end = Clock::now();
    state.SetIterationTime(SecondsBetween(start, end));
    total += SecondsBetween(start, end);

    const refhost::AllocationStats stats = refhost::Allocations();
    if (skin::CommandState().lastErrorCode != skin::errNone || MessagesShown != 0 ||
        stats.outstandingBlocks != 0 || refhost::SceneObjects().size() != 2 || !refhost::Faults().empty()) {
      state.SkipWithError("the Skin command did not make its skin cleanly");
      break;
    }
    peakBytes = stats.peakBytes;
    refhost::DiscardMadeObjects(); // the skin goes, as the floor's output is freed after its run
  }
  refhost::Reset(); // the last skin is not kept past the benchmark
  if (state.iterations() == 0 || state.error_occurred())
    return;
  state.counters["floor_ratio"] = total / floorTotal;
  state.counters["floor_us"] = 1e6 * floorTotal / double(state.iterations()); // those floor runs' mean
  state.counters["peak_host_bytes"] = double(peakBytes);
  state.SetItemsProcessed(int64_t(state.iterations()) * scene.sections * scene.ringSize);
}

// The three sizes, each benchmark timing itself.
void Sizes(benchmark::internal::Benchmark* b) {
  b->Args({10, 32})->Args({101, 101})->Args({1001, 1001});
  b->UseManualTime()->Unit(benchmark::kMicrosecond);
}

BENCHMARK(Floor)->Apply(Sizes);
BENCHMARK(Memcpy)->Apply(Sizes);
BENCHMARK(Skin)->Apply(Sizes);

// Removes --reuse_pages from the arguments; true when it was there.
bool TakeReusePagesFlag(int& argc, char** argv) {
  bool found = false;
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    if (std::string_view(argv[i]) == "--reuse_pages")
      found = true;
    else
      argv[kept++] = argv[i];
  }
  argc = kept;
  return found;
}

} // namespace

int main(int argc, char** argv) {
  const bool reusePages = TakeReusePagesFlag(argc, argv);
  SetPagePolicy(reusePages ? Pages::Reused : Pages::Fresh);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv))
    return 1;
  benchmark::AddCustomContext("pages", reusePages ? "reused (--reuse_pages)"
                                                  : "fresh (free pages go back before each run)");
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
