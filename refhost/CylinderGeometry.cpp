#include "CylinderGeometry.h"

#include <cmath>
#include <utility>
#include <vector>

namespace refhost {

namespace {

constexpr double QuarterPi = 0.78539816339744830962;

FaceVertexEntry Corner(int64_t vertex) {
  return FaceVertexEntry{static_cast<int32_t>(vertex), {0, 0, 0}};
}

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
  cylinder->vertices.resize(static_cast<size_t>(n * k));
  for (int64_t q = 0; q < k; ++q) {
    // Weighted so that the first ring gets r1 and the last r2 exactly.
    const double radius =
        k == 1 ? double{r1}
               : (double{r1} * static_cast<double>(k - 1 - q) + double{r2} * static_cast<double>(q)) /
                     static_cast<double>(k - 1);
    const double z = k == 1 ? 0.0 : double{h} * static_cast<double>(q) / static_cast<double>(k - 1);
    Vector3f* ring = cylinder->vertices.data() + q * n;
    for (int64_t m = 0; m < n; ++m) {
      const CosSin& point = circle[static_cast<size_t>(m)];
      ring[m] = Vector3f{static_cast<float>(radius * point.cos), static_cast<float>(radius * point.sin),
                         static_cast<float>(z)};
    }
  }

  const int64_t quadCount = n * (k - 1);
  std::vector<FaceVertexEntry> corners;
  corners.reserve(static_cast<size_t>(4 * quadCount + 2 * n));
  std::vector<size_t> faceStarts;
  faceStarts.reserve(static_cast<size_t>(quadCount + 3));
  for (int64_t q = 0; q + 1 < k; ++q) {
    for (int64_t m = 0; m < n; ++m) {
      const int64_t next = (m + 1) % n;
      faceStarts.push_back(corners.size());
      corners.push_back(Corner(q * n + m));
      corners.push_back(Corner(q * n + next));
      corners.push_back(Corner((q + 1) * n + next));
      corners.push_back(Corner((q + 1) * n + m));
    }
  }
  // The first ring's cap runs backwards (facing down), the last ring's forwards (facing up).
  faceStarts.push_back(corners.size());
  for (int64_t m = n - 1; m >= 0; --m) {
    corners.push_back(Corner(m));
  }
  faceStarts.push_back(corners.size());
  for (int64_t m = 0; m < n; ++m) {
    corners.push_back(Corner((k - 1) * n + m));
  }
  faceStarts.push_back(corners.size());
  cylinder->SetFaces(std::move(corners), std::move(faceStarts));
  return cylinder;
}

} // namespace refhost
