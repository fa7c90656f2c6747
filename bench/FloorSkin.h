// FloorSkin.h - the least work that writes what the Skin command writes, as a yardstick for it.
#ifndef VELDAMO_FLOOR_SKIN_H
#define VELDAMO_FLOOR_SKIN_H

#include <cstdint>
#include <memory>

#include "bench/BenchScene.h"

namespace bench {

struct FloorSkin {
  std::unique_ptr<Vector3f[]> vertices; // sections * ringSize
  std::unique_ptr<int32_t[]> quads;     // (sections - 1) * ringSize quads, four vertex indices each
};

// Into freshly allocated memory: every ring vertex scaled, rotated and translated by its section's pose
// (lowered by half the unit cylinder's height, as the skin is), and the vertex indices of the quads that
// join neighbouring rings.
FloorSkin WriteFloorSkin(const BenchScene& scene);

} // namespace bench

#endif
