#include "refhost/CylinderGeometry.h"

#include <cmath>
#include <utility>
#include <vector>

namespace refhost {

namespace {

constexpr double QuarterPi = 0.78539816339744830962;

} // namespace

CosSin UnitCirclePoint(int64_t m, int64_t n) {
  // 2 pi m / n = octant * pi/4 + pi/4 * remainder / n, worked out in integers.
  const int64_t eighths = 8 * m;
  const int64_t octant = eighths / n;
  const int64_t remainder = eighths % n;
  double c, s;
  if (octant % 2 == 0) {
    const double phi = QuarterPi * static_cast<double>(remainder) / static_cast<double>(n);
    c = std::cos(phi);
    s = std::sin(phi);
  } else if (remainder == 0) {
    // An odd multiple of pi/4: cos and sin are alike, and must stay alike under every mirroring.
    c = std::sqrt(0.5);
    s = c;
  } else {
    // In an odd octant the angle is pi/2 - psi with psi in (0, pi/4).
    const double psi = QuarterPi * static_cast<double>(n - remainder) / static_cast<double>(n);
    c = std::sin(psi);
    s = std::cos(psi);
  }
  // Turn by whole quadrants; adding 0.0 makes an exact zero positive.
  switch (octant / 2) {
  case 0:
    return CosSin{c, s};
  case 1:
    return CosSin{-s + 0.0, c};
  case 2:
    return CosSin{-c + 0.0, -s + 0.0};
  default:
    return CosSin{s, -c + 0.0};
  }
}

std::unique_ptr<Polyhedron> MakeCylinder(int32_t perRing, int32_t rings, float r1, float r2, float h) {
  if (perRing < 3 || rings < 1 || int64_t{perRing} * rings > MaxCylinderVertices) {
    return nullptr;
  }
  const int64_t n = perRing;
  const int64_t k = rings;

  std::vector<CosSin> circle(static_cast<size_t>(n));
  for (int64_t m = 0; m < n; ++m) {
    circle[static_cast<size_t>(m)] = UnitCirclePoint(m, n);
  }

  auto cylinder = std::make_unique<Polyhedron>();
  // A cylinder may have millions of vertices and corners: each is written once, straight into its place.
  std::vector<Vector3f>& vertices = cylinder->vertices;
  vertices.reserve(static_cast<size_t>(n * k));
  for (int64_t q = 0; q < k; ++q) {
    // Weighted so that the first ring gets r1 and the last r2 exactly.
    const double radius =
        k == 1 ? double{r1}
               : (double{r1} * static_cast<double>(k - 1 - q) + double{r2} * static_cast<double>(q)) /
                     static_cast<double>(k - 1);
    const auto z =
        static_cast<float>(k == 1 ? 0.0 : double{h} * static_cast<double>(q) / static_cast<double>(k - 1));
    for (const CosSin& point : circle) {
      vertices.push_back(
          Vector3f{static_cast<float>(radius * point.cos), static_cast<float>(radius * point.sin), z});
    }
  }

  // Vertex indices stay below MaxCylinderVertices, so they and the corner counts fit 32 bits.
  const auto ringSize = static_cast<int32_t>(n);
  const auto quadCount = static_cast<uint32_t>(n * (k - 1));
  // The quads need no starts: face f < quadCount owns corners 4f to 4f + 3.
  FaceList faces = FaceList::Unwritten(size_t{quadCount} + 2,
                                       size_t{4} * quadCount + 2 * static_cast<size_t>(n), quadCount, 4);
  int32_t* corner = faces.cornerVertices.get();
  uint32_t* faceStarts = faces.faceStarts.get();
  for (int32_t ring = 0; ring < ringSize * static_cast<int32_t>(k - 1); ring += ringSize) {
    const int32_t above = ring + ringSize;
    for (int32_t m = 0; m < ringSize; ++m) {
      const int32_t next = m + 1 < ringSize ? m + 1 : 0;
      corner[0] = ring + m;
      corner[1] = ring + next;
      corner[2] = above + next;
      corner[3] = above + m;
      corner += 4;
    }
  }
  // The first ring's cap runs backwards (facing down), the last ring's forwards (facing up).
  for (int32_t m = ringSize - 1; m >= 0; --m) {
    *corner++ = m;
  }
  faceStarts[1] = 4 * quadCount + static_cast<uint32_t>(ringSize); // where the last cap starts
  const int32_t lastRing = ringSize * static_cast<int32_t>(k - 1);
  for (int32_t m = 0; m < ringSize; ++m) {
    *corner++ = lastRing + m;
  }
  cylinder->SetFaces(std::move(faces));
  return cylinder;
}

} // namespace refhost
