// BenchScene.h - the scenes the benchmarks skin: one group of S ring sections of R vertices each.
//
// Every section carries its own scale, rotation and translation in its vertex transform, so the Skin
// command does the whole of its placement work. The same data is kept in plain arrays for the floor,
// which writes the same output with the least work.
#ifndef VELDAMO_BENCH_SCENE_H
#define VELDAMO_BENCH_SCENE_H

#include <vector>

#include "refhost/RefHost.h"

namespace bench {

// One section's placement as the floor applies it: p' = rotation * (scale * p) + translation.
struct SectionPose {
  float scale[3];
  float rotation[3][3];
  Vector3f translation;
};

struct BenchScene {
  int sections = 0;
  int ringSize = 0;
  refhost::SceneDescription description; // the group "Tube" (selected) holding sections "S0" to "S<S-1>"
  std::vector<Vector3f> rings;    // sections * ringSize vertices, section after section, as in the scene
  std::vector<SectionPose> poses; // one per section
};

// The group's name in every bench scene.
inline constexpr const char* BenchGroupName = "Tube";

// A tube of `sections` rings of `ringSize` vertices (ringSize >= 3). Each ring is a regular polygon of
// unit radius in its local XY plane, its first face running counter-clockwise. When ringSize is a
// multiple of 4, exactly two vertices of a ring (top and bottom) lie on the local YZ plane.
BenchScene MakeBenchScene(int sections, int ringSize);

} // namespace bench

#endif
