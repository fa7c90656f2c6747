// PeerBench.cpp - the library from C against VTK's ruled surface on the same sections, and the library
// on several threads at once.
//
// The sections are rings in world coordinates, S rings of R points in one float array (S * R * 3), as a
// caller holds them. Every benchmark times itself (manual time), from that array to the mesh in hand:
// - Library/S/R: vs_scene_new, one group, vs_scene_add_polyhedra (all rings in one call), the selection,
//   vs_skin, the skin's vertices, corners and face sizes, and vs_scene_free; the outcome is freed after
//   the clock stopped.
// - VtkRuledSurface/S/R: the array wrapped as vtkPoints (no copy), one closed polyline per ring (its
//   first point repeated), vtkRuledSurfaceFilter in point-walk mode (the input points joined by
//   triangles, ring to ring, 2R - 1 of them between two rings) with a distance factor that joins every pair
//   of rings (its default leaves rings closer than their points apart unjoined), Update, and the
//   output's points and polygons; the output is released after the clock stopped.
// - Threads/T: 64 scenes of 101 x 101 made and skinned, as Library/101/101 does, by T threads that take
//   the next scene from a shared counter; the time from the start of the first to the end of the last.
//   Its counter speedup is the time of one thread over this one.
// Pages are fresh, as in skin_bench: just before every measured run every free page goes back to the
// kernel, and blocks of 128 KiB and more are mapped anew. With --reuse_pages nothing goes back, so that
// after the first runs the work is done in pages touched before.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <map>
#include <thread>
#include <utility>
#include <vector>

#include <vtkCellArray.h>
#include <vtkFloatArray.h>
#include <vtkNew.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkRuledSurfaceFilter.h>
#include <vtkSmartPointer.h>

#include "bench/PagePolicy.h"
#include "capi/veldamo_skin.h"

namespace {

using Clock = std::chrono::steady_clock;

double SecondsBetween(Clock::time_point start, Clock::time_point end) {
  return std::chrono::duration<double>(end - start).count();
}

// Rings of unit radius, each scaled, turned and moved on its own, in world coordinates: the sections of
// bench/python_bench.py.
std::vector<float> Tube(int sections, int ringSize) {
  std::vector<float> xyz(size_t(sections) * size_t(ringSize) * 3);
  for (int s = 0; s < sections; ++s) {
    const double radius = 1 + 0.3 * std::sin(s * 0.05);
    for (int v = 0; v < ringSize; ++v) {
      const double angle = v * (2 * M_PI / ringSize) + 0.01 * s;
      float* p = &xyz[(size_t(s) * size_t(ringSize) + size_t(v)) * 3];
      p[0] = float(radius * std::cos(angle));
      p[1] = float(radius * std::sin(angle) * 0.9);
      p[2] = float(s * 0.02);
    }
  }
  return xyz;
}

const std::vector<float>& TubeOf(int sections, int ringSize) {
  static std::map<std::pair<int, int>, std::vector<float>> tubes;
  auto found = tubes.find({sections, ringSize});
  if (found == tubes.end())
    found = tubes.emplace(std::pair{sections, ringSize}, Tube(sections, ringSize)).first;
  return found->second;
}

// The library's skin of the rings, from the array to the arrays in hand; 0 when anything failed.
vs_outcome LibrarySkin(const float* xyz, int sections, int ringSize) {
  vs_scene scene = VS_NO_SCENE;
  vs_node group = VS_NO_NODE;
  vs_outcome outcome = VS_NO_OUTCOME;
  const std::vector<size_t> counts(static_cast<size_t>(sections), static_cast<size_t>(ringSize));
  const float* vertices = nullptr;
  const int32_t* corners = nullptr;
  const uint32_t* sizes = nullptr;
  size_t vertexCount = 0;
  int32_t result = -1;
  const bool made = vs_scene_new(&scene) == VS_OK &&
                    vs_scene_add_group(scene, VS_NO_NODE, nullptr, nullptr, &group) == VS_OK &&
                    vs_scene_add_polyhedra(scene, group, size_t(sections), nullptr, xyz, counts.data(),
                                           nullptr, nullptr, nullptr, nullptr, nullptr, nullptr) == VS_OK &&
                    vs_scene_select(scene, group) == VS_OK && vs_skin(scene, 0, &outcome) == VS_OK &&
                    vs_outcome_result(outcome, &result, nullptr) == VS_OK && result == VS_SKIN_MADE &&
                    vs_outcome_vertices(outcome, &vertices, &vertexCount) == VS_OK &&
                    vs_outcome_faces(outcome, &corners, nullptr, nullptr) == VS_OK &&
                    vs_outcome_face_sizes(outcome, &sizes) == VS_OK;
  benchmark::DoNotOptimize(vertices);
  benchmark::DoNotOptimize(corners);
  benchmark::DoNotOptimize(sizes);
  vs_scene_free(scene);
  if (!made || vertexCount != size_t(sections) * size_t(ringSize)) {
    vs_outcome_free(outcome);
    return VS_NO_OUTCOME;
  }
  return outcome;
}

void Library(benchmark::State& state) {
  const int sections = int(state.range(0)), ringSize = int(state.range(1));
  const std::vector<float>& xyz = TubeOf(sections, ringSize);
  for (auto _ : state) {
    bench::PrepareMeasuredRun();
    const auto start = Clock::now();
    const vs_outcome outcome = LibrarySkin(xyz.data(), sections, ringSize);
    state.SetIterationTime(SecondsBetween(start, Clock::now()));
    if (vs_same_outcome(outcome, VS_NO_OUTCOME)) {
      state.SkipWithError(vs_last_error());
      break;
    }
    vs_outcome_free(outcome);
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * sections * ringSize);
}

void VtkRuledSurface(benchmark::State& state) {
  const int sections = int(state.range(0)), ringSize = int(state.range(1));
  const std::vector<float>& xyz = TubeOf(sections, ringSize);
  for (auto _ : state) {
    bench::PrepareMeasuredRun();
    const auto start = Clock::now();
    vtkNew<vtkFloatArray> coordinates;
    coordinates->SetNumberOfComponents(3);
    // Borrowed, as numpy_support.numpy_to_vtk lends a numpy array: VTK neither copies nor frees it.
    coordinates->SetArray(const_cast<float*>(xyz.data()), vtkIdType(xyz.size()), /*save*/ 1);
    vtkNew<vtkPoints> points;
    points->SetData(coordinates);
    vtkNew<vtkCellArray> lines;
    lines->AllocateExact(sections, vtkIdType(sections) * (ringSize + 1));
    std::vector<vtkIdType> ids(size_t(ringSize) + 1);
    for (int s = 0; s < sections; ++s) {
      for (int v = 0; v < ringSize; ++v)
        ids[size_t(v)] = vtkIdType(s) * ringSize + v;
      ids[size_t(ringSize)] = vtkIdType(s) * ringSize; // closed: the first point again
      lines->InsertNextCell(vtkIdType(ids.size()), ids.data());
    }
    vtkNew<vtkPolyData> input;
    input->SetPoints(points);
    input->SetLines(lines);
    vtkNew<vtkRuledSurfaceFilter> ruled;
    ruled->SetInputData(input);
    ruled->SetRuledModeToPointWalk();
    ruled->SetDistanceFactor(1e9); // every pair of rings joined, however far apart they lie
    ruled->Update();
    vtkSmartPointer<vtkPolyData> output = ruled->GetOutput();
    benchmark::DoNotOptimize(output->GetPoints()->GetVoidPointer(0));
    benchmark::DoNotOptimize(output->GetPolys()->GetNumberOfCells());
    state.SetIterationTime(SecondsBetween(start, Clock::now()));
    if (output->GetPolys()->GetNumberOfCells() < (2 * vtkIdType(ringSize) - 1) * (sections - 1)) {
      state.SkipWithError("VTK left rings unjoined");
      break;
    }
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * sections * ringSize);
}

constexpr int ThreadScenes = 64;
constexpr int ThreadSections = 101;
constexpr int ThreadRing = 101;

double ThreadsRun(int threads) {
  const std::vector<float>& xyz = TubeOf(ThreadSections, ThreadRing);
  std::atomic<int> next{0};
  std::atomic<int> failed{0};
  std::vector<vs_outcome> outcomes(ThreadScenes, VS_NO_OUTCOME);
  bench::PrepareMeasuredRun();
  const auto start = Clock::now();
  std::vector<std::thread> workers;
  for (int t = 0; t < threads; ++t)
    workers.emplace_back([&] {
      for (int s = next++; s < ThreadScenes; s = next++) {
        outcomes[size_t(s)] = LibrarySkin(xyz.data(), ThreadSections, ThreadRing);
        if (vs_same_outcome(outcomes[size_t(s)], VS_NO_OUTCOME))
          ++failed;
      }
    });
  for (std::thread& worker : workers)
    worker.join();
  const double seconds = SecondsBetween(start, Clock::now());
  for (vs_outcome outcome : outcomes)
    vs_outcome_free(outcome);
  return failed == 0 ? seconds : -1;
}

void Threads(benchmark::State& state) {
  const int threads = int(state.range(0));
  double total = 0, oneThread = 0;
  for (auto _ : state) {
    oneThread += ThreadsRun(1); // beside each run, so that a change of the machine's load moves both
    const double seconds = ThreadsRun(threads);
    if (seconds < 0) {
      state.SkipWithError(vs_last_error());
      break;
    }
    state.SetIterationTime(seconds);
    total += seconds;
  }
  if (state.iterations() > 0 && !state.error_occurred())
    state.counters["speedup"] = oneThread / total;
}

void Sizes(benchmark::internal::Benchmark* b) {
  b->Args({10, 32})->Args({101, 101})->Args({1001, 1001});
  b->UseManualTime()->Unit(benchmark::kMicrosecond);
}

BENCHMARK(Library)->Apply(Sizes);
BENCHMARK(VtkRuledSurface)->Apply(Sizes);
BENCHMARK(Threads)->Arg(1)->Arg(8)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
  return bench::RunBenchmarks(argc, argv);
}
