// ObjReaderBench.cpp - the OBJ sections reader on one section of two faces of N corners each, the second
// the first reversed: the second face's corners are found in the first in constant time each, so the time
// per corner stays flat as N grows (it grew with N while they were searched for one by one).
#include <benchmark/benchmark.h>

#include <sstream>
#include <string>

#include "scenefile/SceneFile.h"

namespace {

std::string TwoFaces(int corners) {
  std::string text = "o A\n";
  for (int i = 0; i < corners; ++i)
    text += "v " + std::to_string(i) + " 0 0\n";
  text += "f";
  for (int i = 1; i <= corners; ++i)
    text += " " + std::to_string(i);
  text += "\nf";
  for (int i = corners; i >= 1; --i)
    text += " " + std::to_string(i);
  text += "\n";
  return text;
}

void TwoFacedSection(benchmark::State& state) {
  const std::string text = TwoFaces(int(state.range(0)));
  for (auto _ : state) {
    std::istringstream in(text);
    benchmark::DoNotOptimize(scenefile::ReadObjSections(in, "bench.obj", "bench"));
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.SetBytesProcessed(state.iterations() * int64_t(text.size()));
}
BENCHMARK(TwoFacedSection)->RangeMultiplier(8)->Range(1 << 10, 1 << 21)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
