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

void BuildRingMaps(TsxHandle skinObject) {
  const int sections = SectionCount;
  const int ringSize = RingVertexCount;

  std::fill(std::begin(RingIndexMaps), std::end(RingIndexMaps), nullptr);
  for (int i = 0; i < sections; ++i) {
    void* block = tsxMalloc(IndexMapBytes);
    if (!block) {
      ReportSkinError(errNoMemory);
      return;
    }
    RingIndexMaps[i] = static_cast<int32_t*>(block);
  }
  // Section i goes into block S-1-i, its positions running down through the block; the entries beyond
  // the ring are 0. Each entry is written once, with the value that zeroing every entry and then
  // writing the ring's positions would leave in it.
  int32_t skinIndex = sections * ringSize - 1;
  for (int i = 0; i < sections; ++i) {
    int32_t* map = RingIndexMaps[i];
    for (int j = 0; j < ringSize; ++j)
      map[j] = skinIndex--;
    std::fill(map + ringSize, map + MaxRingVertices, 0);
  }

  const Vector3f* skinVertices = tsxPolyhGetVxArray(skinObject);
  if (!skinVertices) {
    ReportSkinError(errCylinderFailed); // a cylinder without vertices is no cylinder
    return;
  }
  for (int i = 0; i < sections; ++i)
    RingStartInSkin[i] = FindSkinRingStart(RingIndexMaps[i], skinVertices);
}

int32_t FindSkinRingStart(const int32_t* indexMap, const Vector3f* skinVertices) {
  const int ringSize = RingVertexCount; // at most MaxRingVertices: the capture refuses larger rings
  const Vector3f reference = RingReferencePoint;
  // Of the positions at the smallest key, the last whose vertex has x > 0, else the first. The keys are
  // compared as they come: a comparison asks the host nothing, so only the best key need be kept.
  int32_t best = 0;
  int32_t bestDistance = 0;
  for (int j = 0; j < ringSize; ++j) {
    const Vector3f& vertex = skinVertices[indexMap[j]];
    const int32_t distance = QuantizeFloat(RoundToFloat(tsxDistanceToPoint3f(&reference, &vertex)));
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

std::vector<int32_t> MapRingStarts(TsxHandle skinObject) {
  BuildRingMaps(skinObject);
  std::vector<int32_t> starts(RingStartInSkin, RingStartInSkin + SectionCount);
  ReleaseSections(); // gives the index maps back
  return starts;
}

VELDAMO_SKIN_BUILD_NAMESPACE_END

} // namespace skin
