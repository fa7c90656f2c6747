// HostMath.cpp - the host's vector math, the face normal and the cylinder, in double, rounded once.
#include "hostmath/HostMath.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <span>
#include <vector>

#include <emmintrin.h>

namespace hostmath {

namespace {

constexpr double QuarterPi = 0.78539816339744830962;

struct Vec {
  double x, y, z;
};

Vec ToVec(const Vector3f& v) {
  return Vec{v.x, v.y, v.z};
}
Vector3f ToFloat(const Vec& v) {
  return Vector3f{static_cast<float>(v.x), static_cast<float>(v.y), static_cast<float>(v.z)};
}
Vec Minus(const Vec& a, const Vec& b) {
  return Vec{a.x - b.x, a.y - b.y, a.z - b.z};
}
double Dot(const Vec& a, const Vec& b) {
  return a.x * b.x + a.y * b.y + a.z * b.z;
}
Vec Cross(const Vec& a, const Vec& b) {
  return Vec{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double Length(const Vec& v) {
  return std::sqrt(Dot(v, v));
}
bool IsZero(const Vec& v) {
  return v.x == 0 && v.y == 0 && v.z == 0;
}

// The 3x3 part of a transform in double.
struct Mat3 {
  double m[3][3];
};

Mat3 Rotation3x3(const Transform3f& t) {
  Mat3 r{};
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      r.m[i][j] = t.m[i][j];
    }
  }
  return r;
}

// A transform with the given 3x3 part and no translation.
Transform3f ToTransform(const Mat3& r) {
  Transform3f t{};
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      t.m[i][j] = static_cast<float>(r.m[i][j]);
    }
  }
  return t;
}

} // namespace

void UnMatrix(const Transform3f* m, Transform3f* rotation, float* scale24) {
  // Read in full first: the outputs may overlap the input.
  const Mat3 in = Rotation3x3(*m);
  Mat3 out{};
  double scale[3];
  for (int column = 0; column < 3; ++column) {
    const Vec axis{in.m[0][column], in.m[1][column], in.m[2][column]};
    scale[column] = Length(axis);
    for (int row = 0; row < 3; ++row) {
      // A zero column has no direction; the unit axis stands in for it.
      out.m[row][column] =
          scale[column] == 0 ? (row == column ? 1.0 : 0.0) : in.m[row][column] / scale[column];
    }
  }
  *rotation = ToTransform(out);
  const float scales[6] = {
      static_cast<float>(scale[0]), static_cast<float>(scale[1]), static_cast<float>(scale[2]), 0, 0, 0};
  std::memcpy(scale24, scales, sizeof scales);
}

void RotateVectors(int32_t count, const Vector3f* src, Vector3f* dst, const Transform3f* m) {
  if (count <= 0)
    return;
  const Mat3 r = Rotation3x3(*m);
  // Rows 0 and 1 side by side in the two lanes of one register: each lane does the scalar operations in
  // the scalar order, so the results are the same to the bit, in about half the instructions (a skin
  // turns a million vectors).
  using TwoRows = double __attribute__((vector_size(16)));
  const TwoRows column0 = {r.m[0][0], r.m[1][0]};
  const TwoRows column1 = {r.m[0][1], r.m[1][1]};
  const TwoRows column2 = {r.m[0][2], r.m[1][2]};
  for (int32_t i = 0; i < count; ++i) {
    // The whole vector is read before any of it is written: src may equal dst.
    const Vec v = ToVec(src[i]);
    const TwoRows xy = column0 * v.x + column1 * v.y + column2 * v.z;
    dst[i] = ToFloat(Vec{xy[0], xy[1], r.m[2][0] * v.x + r.m[2][1] * v.y + r.m[2][2] * v.z});
  }
}

void PureRotation(const Vector3f* axis, float angle, Transform3f* m, Transform3f* inverse) {
  Vec k = ToVec(*axis);
  const double length = Length(k);
  Mat3 r{};
  if (length == 0) {
    // No axis, no rotation.
    r = Mat3{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  } else {
    k = Vec{k.x / length, k.y / length, k.z / length};
    // Rodrigues: R = cos I + sin [k]x + (1 - cos) k k^T, turning counter-clockwise seen from the tip of k.
    const double c = std::cos(double{angle});
    const double s = std::sin(double{angle});
    const double t = 1 - c;
    r = Mat3{{{c + t * k.x * k.x, t * k.x * k.y - s * k.z, t * k.x * k.z + s * k.y},
              {t * k.y * k.x + s * k.z, c + t * k.y * k.y, t * k.y * k.z - s * k.x},
              {t * k.z * k.x - s * k.y, t * k.z * k.y + s * k.x, c + t * k.z * k.z}}};
  }
  Mat3 transposed{};
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      transposed.m[i][j] = r.m[j][i];
    }
  }
  *m = ToTransform(r);
  *inverse = ToTransform(transposed);
}

Vector3f Translation(const Transform3f* m) {
  return Vector3f{m->m[0][3], m->m[1][3], m->m[2][3]};
}

float Distance(const Vector3f* a, const Vector3f* b) {
  return static_cast<float>(Length(Minus(ToVec(*a), ToVec(*b))));
}

float AngleBetween(const Vector3f* a, const Vector3f* b, const Vector3f* origin) {
  const Vec o = ToVec(*origin);
  const Vec u = Minus(ToVec(*a), o);
  const Vec v = Minus(ToVec(*b), o);
  if (IsZero(u) || IsZero(v)) {
    return 0;
  }
  return static_cast<float>(std::atan2(Length(Cross(u, v)), Dot(u, v)));
}

// Newell's normal is worked out from the face record that the host hands out, the face as its caller
// sees it (and the memory that caller reads next).
Vector3f NewellNormal(const FaceVertexEntry* cornerEntries, size_t cornerCount, const Vector3f* vertices,
                      size_t vertexCount) {
  const std::span<const FaceVertexEntry> corners(cornerEntries, cornerCount);
  // As unsigned, a negative index is at least 2^31: one comparison with this limit tests both ends.
  const auto limit = static_cast<uint32_t>(std::min<size_t>(vertexCount, size_t{1} << 31));
  if (corners.empty() || static_cast<uint32_t>(corners[0].vertexIndex) >= limit) {
    return Vector3f{0, 0, 0};
  }
  // Sums over the edges (0, 1), (1, 2), ... and last the closing edge back to corner 0, in the two
  // lanes of SSE2 registers (which both builds have): each lane does the scalar operations in the
  // scalar order, so every sum is the same to the bit, in fewer instructions. Each corner is read and
  // widened once: it ends one edge and starts the next.
  struct Corner {
    __m128d xy, yz, zx;
  };
  const auto at = [&](uint32_t vertexIndex) {
    const Vector3f& v = vertices[vertexIndex];
    const auto twoFloats = [](const float* first) {
      return _mm_cvtps_pd(_mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(first))));
    };
    const __m128d xy = twoFloats(&v.x), yz = twoFloats(&v.y);
    return Corner{xy, yz, _mm_shuffle_pd(yz, xy, 1)}; // zx = (z, x)
  };
  __m128d sumXY = _mm_setzero_pd(); // (nx, ny)
  __m128d sumZ = _mm_setzero_pd();  // (nz, a lane that is not used)
  const auto addEdge = [&](const Corner& a, const Corner& b) {
    // ((ay - by)(az + bz), (az - bz)(ax + bx)) and ((ax - bx)(ay + by), ...)
    sumXY = _mm_add_pd(sumXY, _mm_mul_pd(_mm_sub_pd(a.yz, b.yz), _mm_add_pd(a.zx, b.zx)));
    sumZ = _mm_add_pd(sumZ, _mm_mul_pd(_mm_sub_pd(a.xy, b.xy), _mm_add_pd(a.yz, b.yz)));
  };
  const Corner first = at(static_cast<uint32_t>(corners[0].vertexIndex));
  Corner a = first;
  for (size_t i = 1; i < corners.size(); ++i) {
    const auto index = static_cast<uint32_t>(corners[i].vertexIndex);
    if (index >= limit) {
      return Vector3f{0, 0, 0};
    }
    const Corner b = at(index);
    addEdge(a, b);
    a = b;
  }
  addEdge(a, first);
  const double nx = _mm_cvtsd_f64(sumXY), ny = _mm_cvtsd_f64(_mm_unpackhi_pd(sumXY, sumXY));
  const double nz = _mm_cvtsd_f64(sumZ);
  const double length = std::sqrt(nx * nx + ny * ny + nz * nz);
  if (length == 0) {
    return Vector3f{0, 0, 0};
  }
  return Vector3f{static_cast<float>(nx / length), static_cast<float>(ny / length),
                  static_cast<float>(nz / length)};
}

bool CylinderFits(int32_t perRing, int32_t rings) {
  return perRing >= 3 && rings >= 1 && int64_t{perRing} * rings <= MaxCylinderVertices;
}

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

void CylinderVertices(int32_t perRing, int32_t rings, float r1, float r2, float h, Vector3f* out) {
  const int64_t n = perRing;
  const int64_t k = rings;
  std::vector<CosSin> circle(static_cast<size_t>(n));
  for (int64_t m = 0; m < n; ++m) {
    circle[static_cast<size_t>(m)] = UnitCirclePoint(m, n);
  }
  // A cylinder may have millions of vertices: each is written once, straight into its place.
  for (int64_t q = 0; q < k; ++q) {
    // Weighted so that the first ring gets r1 and the last r2 exactly.
    const double radius =
        k == 1 ? double{r1}
               : (double{r1} * static_cast<double>(k - 1 - q) + double{r2} * static_cast<double>(q)) /
                     static_cast<double>(k - 1);
    const auto z =
        static_cast<float>(k == 1 ? 0.0 : double{h} * static_cast<double>(q) / static_cast<double>(k - 1));
    for (const CosSin& point : circle) {
      *out++ = Vector3f{static_cast<float>(radius * point.cos), static_cast<float>(radius * point.sin), z};
    }
  }
}

size_t CylinderQuadCount(int32_t perRing, int32_t rings) {
  return static_cast<size_t>(perRing) * static_cast<size_t>(rings - 1);
}

size_t CylinderCornerCount(int32_t perRing, int32_t rings) {
  return 4 * CylinderQuadCount(perRing, rings) + 2 * static_cast<size_t>(perRing);
}

void CylinderCorners(int32_t perRing, int32_t rings, int32_t* corner) {
  // Vertex indices stay below MaxCylinderVertices, so they fit 32 bits.
  const int32_t ringSize = perRing;
  for (int32_t ring = 0; ring < ringSize * (rings - 1); ring += ringSize) {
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
  const int32_t lastRing = ringSize * (rings - 1);
  for (int32_t m = 0; m < ringSize; ++m) {
    *corner++ = lastRing + m;
  }
}

} // namespace hostmath
