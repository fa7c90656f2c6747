// BenchScene.cpp - tube scenes with a different scale, rotation and translation on every section.
#include "bench/BenchScene.h"

#include <cmath>
#include <numbers>
#include <string>

namespace bench {

namespace {

// A right-handed rotation about the unit axis (ax, ay, az) by `angle` radians.
void AxisRotation(double ax, double ay, double az, double angle, double out[3][3]) {
  const double c = std::cos(angle), s = std::sin(angle), t = 1.0 - c;
  out[0][0] = t * ax * ax + c;
  out[0][1] = t * ax * ay - s * az;
  out[0][2] = t * ax * az + s * ay;
  out[1][0] = t * ax * ay + s * az;
  out[1][1] = t * ay * ay + c;
  out[1][2] = t * ay * az - s * ax;
  out[2][0] = t * ax * az - s * ay;
  out[2][1] = t * ay * az + s * ax;
  out[2][2] = t * az * az + c;
}

// The pose of section i of `sections`: the tube widens, twists, leans and rises along its length.
SectionPose PoseOf(int i, int sections) {
  const double along = sections > 1 ? double(i) / (sections - 1) : 0.0;
  const double wave = std::sin(along * 2.0 * std::numbers::pi);
  SectionPose pose{};
  pose.scale[0] = float(1.0 + 0.5 * along);
  pose.scale[1] = float(1.0 + 0.25 * wave);
  pose.scale[2] = float(1.0 + 0.1 * along);

  // A twist about an axis tilted away from Z, so that every column of the rotation is in use.
  const double norm = std::sqrt(0.2 * 0.2 + 0.1 * 0.1 + 1.0);
  double rotation[3][3];
  AxisRotation(0.2 / norm, 0.1 / norm, 1.0 / norm, 0.05 + 1.5 * along, rotation);
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c)
      pose.rotation[r][c] = float(rotation[r][c]);

  pose.translation = {float(0.3 * wave), float(0.2 * along), float(4.0 * along)};
  return pose;
}

// The vertex transform carrying the pose: the rotation's columns times the scale, then the translation.
Transform3f TransformOf(const SectionPose& pose) {
  Transform3f m{};
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c)
      m.m[r][c] = pose.rotation[r][c] * pose.scale[c];
  }
  m.m[0][3] = pose.translation.x;
  m.m[1][3] = pose.translation.y;
  m.m[2][3] = pose.translation.z;
  return m;
}

} // namespace

BenchScene MakeBenchScene(int sections, int ringSize) {
  BenchScene scene;
  scene.sections = sections;
  scene.ringSize = ringSize;

  std::vector<Vector3f> ring(ringSize);
  for (int m = 0; m < ringSize; ++m) {
    const double angle = 2.0 * std::numbers::pi * m / ringSize;
    ring[m] = {float(std::cos(angle)), float(std::sin(angle)), 0.0f};
  }

  const int group = scene.description.AddGroup(BenchGroupName);
  scene.description.selection = group;
  scene.description.nodes.reserve(size_t(sections) + 1);
  scene.rings.reserve(size_t(sections) * ringSize);
  scene.poses.reserve(sections);
  for (int i = 0; i < sections; ++i) {
    const SectionPose pose = PoseOf(i, sections);
    scene.description.AddPolyhedron("S" + std::to_string(i), group, ring, TransformOf(pose));
    scene.rings.insert(scene.rings.end(), ring.begin(), ring.end());
    scene.poses.push_back(pose);
  }
  return scene;
}

} // namespace bench
