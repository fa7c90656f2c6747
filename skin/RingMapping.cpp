// RingMapping.cpp - index maps into the skin's vertex array and the start position of each ring.
#include "skin/RingMapping.h"

#include <algorithm>
#include <vector>

#include "skin/QuantizeFloat.h"
#include "skin/SectionCapture.h"
#include "skin/SinglePrecision.h"
#include "skin/SkinErrors.h"
#include "skin/SkinState.h"

namespace skin {

VELDAMO_SKIN_BUILD_NAMESPACE

void BuildRingMaps(SkinState& state, SkinHost& host, TsxHandle skinObject) {
  const int sections = state.SectionCount;
  const int ringSize = state.RingVertexCount;

  std::fill(std::begin(state.RingIndexMaps), std::end(state.RingIndexMaps), nullptr);
  for (int i = 0; i < sections; ++i) {
    void* block = host.Malloc(IndexMapBytes);
    if (!block) {
      ReportSkinError(state, host, errNoMemory);
      return;
    }
    state.RingIndexMaps[i] = static_cast<int32_t*>(block);
  }
  // Section i goes into block S-1-i, its positions running down through the block; the entries beyond
  // the ring are 0. Each entry is written once, with the value that zeroing every entry and then
  // writing the ring's positions would leave in it.
  int32_t skinIndex = sections * ringSize - 1;
  for (int i = 0; i < sections; ++i) {
    int32_t* map = state.RingIndexMaps[i];
    for (int j = 0; j < ringSize; ++j)
      map[j] = skinIndex--;
    std::fill(map + ringSize, map + MaxRingVertices, 0);
  }

  const Vector3f* skinVertices = host.PolyhGetVxArray(skinObject);
  if (!skinVertices) {
    ReportSkinError(state, host, errCylinderFailed); // a cylinder without vertices is no cylinder
    return;
  }
  for (int i = 0; i < sections; ++i)
    state.RingStartInSkin[i] = FindSkinRingStart(state, host, state.RingIndexMaps[i], skinVertices);
}

int32_t FindSkinRingStart(const SkinState& state, SkinHost& host, const int32_t* indexMap,
                          const Vector3f* skinVertices) {
  const int ringSize = state.RingVertexCount; // at most MaxRingVertices: the capture refuses larger rings
  const Vector3f reference = RingReferencePoint;
  // Of the positions at the smallest key, the last whose vertex has x > 0, else the first. The keys are
  // compared as they come: a comparison asks the host nothing, so only the best key need be kept.
  int32_t best = 0;
  int32_t bestDistance = 0;
  for (int j = 0; j < ringSize; ++j) {
    const Vector3f& vertex = skinVertices[indexMap[j]];
    const int32_t distance = QuantizeFloat(RoundToFloat(host.DistanceToPoint3f(&reference, &vertex)));
    if (j == 0 || distance < bestDistance || (distance == bestDistance && vertex.x > 0.0f)) {
      best = j;
      bestDistance = distance;
    }
  }
  return best;
}

VELDAMO_SKIN_BUILD_NAMESPACE_END

} // namespace skin

namespace skin {

VELDAMO_SKIN_BUILD_NAMESPACE

std::vector<int32_t> MapRingStarts(SkinState& state, SkinHost& host, TsxHandle skinObject) {
  BuildRingMaps(state, host, skinObject);
  std::vector<int32_t> starts(state.RingStartInSkin, state.RingStartInSkin + state.SectionCount);
  ReleaseSections(state, host); // gives the index maps back
  return starts;
}

VELDAMO_SKIN_BUILD_NAMESPACE_END

} // namespace skin
