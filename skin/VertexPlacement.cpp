// VertexPlacement.cpp - the captured rings written into the skin and moved by their transforms.
#include "VertexPlacement.h"

#include "SkinState.h"

namespace skin {

namespace {

// Copies the ring into its block through the map, start vertex at the ring's start position.
void CopyRingIntoBlock(const SectionRecord& record, const int32_t* map, int32_t startPosition,
                       Vector3f* skinVertices) {
  const int ringSize = RingVertexCount;
  int pos = startPosition;
  int src = record.StartIndex;
  for (int n = 0; n < ringSize; ++n) {
    skinVertices[map[pos]] = record.Vertices[src];
    if (++pos > ringSize - 1)
      pos = 0;
    if (++src > ringSize - 1)
      src = 0;
  }
}

// Scale, then rotation, then translation and the lowering by half the cylinder's height.
void TransformBlock(const SectionRecord& record, const int32_t* map, Vector3f* skinVertices) {
  const int ringSize = RingVertexCount;
  Transform3f rotation;
  float scale[6]; // the host fills 24 bytes, sx, sy, sz first
  tsxUnMatrix3f(&record.VertexTransform, &rotation, scale);
  for (int j = 0; j < ringSize; ++j) {
    Vector3f& v = skinVertices[map[j]];
    v.x = v.x * scale[0];
    v.y = v.y * scale[1];
    v.z = v.z * scale[2];
  }

  // map[R-1] is the block's lowest index, so the host turns exactly the block's R vectors.
  Vector3f* block = &skinVertices[map[ringSize - 1]];
  tsxRotateVecs3f(ringSize, block, block, &rotation);

  Vector3f translation;
  tsxGetMxTranslation3f(&translation, &record.VertexTransform);
  const float lowering = CylinderHeight / 2.0f;
  for (int j = 0; j < ringSize; ++j) {
    Vector3f& v = skinVertices[map[j]];
    v.x = v.x + translation.x;
    v.y = v.y + translation.y;
    v.z = (v.z + translation.z) - lowering;
  }
}

} // namespace

void PlaceSkinVertices(TsxHandle skinObject) {
  Vector3f* skinVertices = tsxPolyhGetVxArray(skinObject);
  const int sections = SectionCount;
  if (sections == 0 || !skinVertices)
    return;
  for (int i = 0; i < sections; ++i) {
    const SectionRecord& record = *SectionTable[i];
    CopyRingIntoBlock(record, RingIndexMaps[i], RingStartInSkin[i], skinVertices);
    TransformBlock(record, RingIndexMaps[i], skinVertices);
  }
}

} // namespace skin
