// FloorSkin.cpp - one affine pass over the rings and one pass over the quads, nothing else.
#include "bench/FloorSkin.h"

namespace bench {

FloorSkin WriteFloorSkin(const BenchScene& scene) {
  const int sections = scene.sections;
  const int ringSize = scene.ringSize;
  FloorSkin out;
  // Left uninitialised, as a host's new vertex array is before it is filled: the first touch of each
  // page is part of the cost, as it is for the skin.
  out.vertices = std::make_unique_for_overwrite<Vector3f[]>(size_t(sections) * ringSize);
  out.quads =
      std::make_unique_for_overwrite<int32_t[]>(size_t(sections > 0 ? sections - 1 : 0) * ringSize * 4);

  const Vector3f* src = scene.rings.data();
  Vector3f* dst = out.vertices.get();
  for (int i = 0; i < sections; ++i) {
    const SectionPose& pose = scene.poses[i];
    float m[3][3];
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c)
        m[r][c] = pose.rotation[r][c] * pose.scale[c];
    const float tx = pose.translation.x, ty = pose.translation.y, tz = pose.translation.z - 0.5f;
    for (int j = 0; j < ringSize; ++j, ++src, ++dst) {
      const float x = src->x, y = src->y, z = src->z;
      dst->x = m[0][0] * x + m[0][1] * y + m[0][2] * z + tx;
      dst->y = m[1][0] * x + m[1][1] * y + m[1][2] * z + ty;
      dst->z = m[2][0] * x + m[2][1] * y + m[2][2] * z + tz;
    }
  }

  int32_t* quad = out.quads.get();
  for (int q = 0; q + 1 < sections; ++q) {
    const int32_t ring = q * ringSize, next = ring + ringSize;
    for (int m = 0; m < ringSize; ++m) {
      const int32_t m1 = m + 1 < ringSize ? m + 1 : 0;
      quad[0] = ring + m;
      quad[1] = ring + m1;
      quad[2] = next + m1;
      quad[3] = next + m;
      quad += 4;
    }
  }
  return out;
}

} // namespace bench
