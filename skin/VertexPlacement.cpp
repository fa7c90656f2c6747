// VertexPlacement.cpp - the captured rings written into the skin and moved by their transforms.
#include "skin/VertexPlacement.h"

#include <algorithm>

#include "skin/SinglePrecision.h"
#include "skin/SkinState.h"

namespace skin {

VELDAMO_SKIN_BUILD_NAMESPACE

namespace {

// Copies the ring into its block through the map, start vertex at the ring's start position, scaled by
// the section's scale factors on the way (each vertex is copied once and scaled once, so doing both in
// one pass gives the same floats as a copy followed by a scaling pass).
void CopyScaledRingIntoBlock(const SectionRecord& record, int ringSize, const int32_t* map,
                             int32_t startPosition, const float* scale, Vector3f* skinVertices) {
  const float sx = scale[0], sy = scale[1], sz = scale[2];
  int pos = startPosition;
  int src = record.StartIndex;
  // Position and source index both wrap from R - 1 to 0; between two wraps they run side by side, so
  // the ring is copied in at most three runs without a test per vertex.
  for (int left = ringSize; left > 0;) {
    const int run = std::min({left, ringSize - pos, ringSize - src});
    if (run <= 0)
      break; // never: ring mapping and capture keep both inside the ring
    for (int k = 0; k < run; ++k) {
      const Vector3f& v = record.Vertices[src + k];
      skinVertices[map[pos + k]] = Vector3f{v.x * sx, v.y * sy, v.z * sz};
    }
    left -= run;
    pos = pos + run == ringSize ? 0 : pos + run;
    src = src + run == ringSize ? 0 : src + run;
  }
}

// Scale, then rotation, then translation and the lowering by half the cylinder's height.
void PlaceRing(const SkinState& state, SkinHost& host, const SectionRecord& record, const int32_t* map,
               int32_t startPosition, Vector3f* skinVertices) {
  const int ringSize = state.RingVertexCount;
  Transform3f rotation;
  float scale[6]; // the host fills 24 bytes, sx, sy, sz first
  host.UnMatrix3f(&record.VertexTransform, &rotation, scale);
  CopyScaledRingIntoBlock(record, ringSize, map, startPosition, scale, skinVertices);

  // map[R-1] is the block's lowest index and the map runs through the block, so the block's R vectors
  // are exactly the ring's: the host turns them, and the translation walks them in memory order.
  Vector3f* block = &skinVertices[map[ringSize - 1]];
  host.RotateVecs3f(ringSize, block, block, &rotation);

  Vector3f translation;
  host.GetMxTranslation3f(&translation, &record.VertexTransform);
  const float lowering = state.CylinderHeight / 2.0f;
  for (int j = 0; j < ringSize; ++j) {
    Vector3f& v = block[j];
    v.x = v.x + translation.x;
    v.y = v.y + translation.y;
    // The sum is rounded to a float before the lowering, as SSE2 math rounds it: so the x87 build, which
    // would keep it at the control word's precision, gives the same float. Each single operation, its
    // result rounded to 64 or 53 bits and then to 24 when stored, gives the float that one rounding
    // gives, so the other coordinates need nothing of the kind.
    v.z = RoundToFloat(v.z + translation.z) - lowering;
  }
}

} // namespace

void PlaceSkinVertices(SkinState& state, SkinHost& host, TsxHandle skinObject) {
  Vector3f* skinVertices = host.PolyhGetVxArray(skinObject);
  const int sections = state.SectionCount;
  if (sections == 0 || !skinVertices)
    return;
  for (int i = 0; i < sections; ++i) {
    const SectionRecord& record = *state.SectionTable[i];
    PlaceRing(state, host, record, state.RingIndexMaps[i], state.RingStartInSkin[i], skinVertices);
  }
}

VELDAMO_SKIN_BUILD_NAMESPACE_END

} // namespace skin
