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
// - Library/S/R: the same command through the C interface of libveldamo_skin.so: vs_skin on the scene
//   built node by node through the interface (made, and skinned once, before the clock runs: the
//   thread's arena in the library then holds a command's memory, as the benchmark's host above holds
//   its scene), then the skin's arrays
//   read (vertices, corners, each face's size), as a caller takes them. Freeing the outcome comes after
//   the clock stopped, as the skin's discarding above. One command inside this benchmark's own host is
//   timed just before each library run: command_ratio is the library's time over theirs, command_us
//   their mean. The library holds its own copy of the skin builder and a host of its own, apart from
//   this program's.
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

#include <chrono>
#include <cstring>
#include <map>
#include <utility>
#include <vector>

#include "bench/BenchScene.h"
#include "bench/FloorSkin.h"
#include "bench/PagePolicy.h"
#include "capi/veldamo_skin.h"
#include "capi/veldamo_skin_testing.h"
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

double TimeOneFloor(const bench::BenchScene& scene) {
  bench::PrepareMeasuredRun();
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
    bench::PrepareMeasuredRun();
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

// The bench scene as a library scene, built node by node through the C interface.
vs_scene LibrarySceneOf(const bench::BenchScene& scene) {
  vs_scene made = VS_NO_SCENE;
  vs_scene_new(&made);
  std::vector<vs_node> handles;
  for (const refhost::NodeDescription& node : scene.description.nodes) {
    const vs_node parent = node.parent < 0 ? VS_NO_NODE : handles[size_t(node.parent)];
    vs_node handle = VS_NO_NODE;
    if (node.kind == refhost::NodeKind::Group) {
      vs_scene_add_group(made, parent, node.name.c_str(), nullptr, &handle);
    } else {
      std::vector<uint32_t> sizes;
      std::vector<int32_t> corners;
      for (const std::vector<int32_t>& face : node.faces) {
        sizes.push_back(uint32_t(face.size()));
        corners.insert(corners.end(), face.begin(), face.end());
      }
      vs_scene_add_polyhedron(made, parent, node.name.c_str(), &node.vertices[0].x, node.vertices.size(),
                              sizes.data(), sizes.size(), corners.data(), &node.transform.m[0][0], nullptr,
                              &handle);
    }
    handles.push_back(handle);
  }
  vs_scene_select(made, handles[size_t(scene.description.selection)]);
  return made;
}

void Library(benchmark::State& state) {
  const bench::BenchScene& scene = SceneOf(state);
  skin::SetSkinMessageHandler(&CountMessage);
  MessagesShown = 0;
  refhost::LoadScene(scene.description);
  refhost::SetCallLogging(false);
  const vs_scene libraryScene = LibrarySceneOf(scene);
  vs_outcome outcome = VS_NO_OUTCOME;
  if (vs_skin(libraryScene, 0, &outcome) != VS_OK) // the library's host takes the scene
    state.SkipWithError(vs_last_error());
  vs_outcome_free(outcome);
  double total = 0, commandTotal = 0;
  for (auto _ : state) {
    refhost::ResetCounters();
    bench::PrepareMeasuredRun();
    const auto commandStart = Clock::now();
    skin::BuildSkin(false);
    commandTotal += SecondsBetween(commandStart, Clock::now());
    refhost::DiscardMadeObjects();

    bench::PrepareMeasuredRun();
    const auto start = Clock::now();
    int32_t result = -1;
    const float* vertices = nullptr;
    const int32_t* corners = nullptr;
    const uint32_t* sizes = nullptr;
    size_t vertexCount = 0, faults = 1, blocks = 1;
    const bool ran = vs_skin(libraryScene, 0, &outcome) == VS_OK &&
                     vs_outcome_vertices(outcome, &vertices, &vertexCount) == VS_OK &&
                     vs_outcome_faces(outcome, &corners, nullptr, nullptr) == VS_OK &&
                     vs_outcome_face_sizes(outcome, &sizes) == VS_OK;
    benchmark::DoNotOptimize(vertices);
    benchmark::DoNotOptimize(corners);
    benchmark::DoNotOptimize(sizes);
    const auto end = Clock::now();
    state.SetIterationTime(SecondsBetween(start, end));
    total += SecondsBetween(start, end);

    vs_outcome_result(outcome, &result, nullptr);
    vs_outcome_host(outcome, &faults, &blocks);
    vs_outcome_free(outcome);
    if (!ran || result != VS_SKIN_MADE || faults != 0 || blocks != 0 ||
        vertexCount != size_t(scene.sections) * size_t(scene.ringSize) || MessagesShown != 0 ||
        skin::CommandState().lastErrorCode != skin::errNone) {
      state.SkipWithError("the Skin command did not make its skin cleanly");
      break;
    }
  }
  vs_scene_free(libraryScene);
  refhost::Reset();
  if (state.iterations() == 0 || state.error_occurred())
    return;
  state.counters["command_ratio"] = total / commandTotal;
  state.counters["command_us"] = 1e6 * commandTotal / double(state.iterations());
  state.SetItemsProcessed(int64_t(state.iterations()) * scene.sections * scene.ringSize);
}

// Building a library scene one vs_scene_add_polyhedron call per node: N four-vertex sections under one
// group, and the scene freed outside the clock. The time per node (ns_per_node) stays flat as N grows when
// each call costs amortised constant time.
void AddOneAtATime(benchmark::State& state) {
  const size_t count = size_t(state.range(0));
  const float square[] = {1, 0, 0, 0, 1, 0, -1, 0, 0, 0, -1, 0};
  double total = 0;
  for (auto _ : state) {
    vs_scene made = VS_NO_SCENE;
    vs_node group = VS_NO_NODE;
    bool added = vs_scene_new(&made) == VS_OK &&
                 vs_scene_add_group(made, VS_NO_NODE, "Sections", nullptr, &group) == VS_OK;
    const auto start = Clock::now();
    for (size_t i = 0; i < count && added; ++i)
      added = vs_scene_add_polyhedron(made, group, nullptr, square, 4, nullptr, 0, nullptr, nullptr, nullptr,
                                      nullptr) == VS_OK;
    const auto end = Clock::now();
    state.SetIterationTime(SecondsBetween(start, end));
    total += SecondsBetween(start, end);
    size_t nodes = 0;
    vs_scene_node_count(made, &nodes);
    vs_scene_free(made);
    if (!added || nodes != count + 1) {
      state.SkipWithError(vs_last_error());
      break;
    }
  }
  if (state.iterations() > 0 && !state.error_occurred())
    state.counters["ns_per_node"] = 1e9 * total / double(state.iterations()) / double(count);
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(count));
}
BENCHMARK(AddOneAtATime)
    ->Arg(10000)
    ->Arg(40000)
    ->Arg(80000)
    ->Arg(320000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The three sizes, each benchmark timing itself.
void Sizes(benchmark::internal::Benchmark* b) {
  b->Args({10, 32})->Args({101, 101})->Args({1001, 1001});
  b->UseManualTime()->Unit(benchmark::kMicrosecond);
}

BENCHMARK(Floor)->Apply(Sizes);
BENCHMARK(Memcpy)->Apply(Sizes);
BENCHMARK(Skin)->Apply(Sizes);
BENCHMARK(Library)->Apply(Sizes);

} // namespace

int main(int argc, char** argv) {
  return bench::RunBenchmarks(argc, argv);
}
