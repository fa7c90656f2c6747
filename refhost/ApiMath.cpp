// The host's vector and matrix helpers. Every result is worked out in double and rounded once to float
// when it is stored, so that both builds give the same floats.
#include <cmath>
#include <cstring>

#include "refhost/HostState.h"

using namespace refhost;

namespace {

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

extern "C" {

void TSXAPI tsxUnMatrix3f(const Transform3f* m, Transform3f* rotation, float* scale24) {
  LogCall("tsxUnMatrix3f");
  if (!CheckPointer("tsxUnMatrix3f", m, "m") || !CheckPointer("tsxUnMatrix3f", rotation, "rotation") ||
      !CheckPointer("tsxUnMatrix3f", scale24, "scale")) {
    return;
  }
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

void TSXAPI tsxRotateVecs3f(int32_t count, const Vector3f* src, Vector3f* dst, const Transform3f* m) {
  LogCall("tsxRotateVecs3f", 0, count);
  if (count < 0) {
    RecordFault("tsxRotateVecs3f", [&] { return "negative count " + std::to_string(count); });
    return;
  }
  if (count == 0 || !CheckPointer("tsxRotateVecs3f", src, "src") ||
      !CheckPointer("tsxRotateVecs3f", dst, "dst") || !CheckPointer("tsxRotateVecs3f", m, "m")) {
    return;
  }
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

void TSXAPI tsxMakePureRotMx3f(const Vector3f* axis, float angle, Transform3f* m, Transform3f* inverse) {
  LogCall("tsxMakePureRotMx3f");
  if (!CheckPointer("tsxMakePureRotMx3f", axis, "axis") || !CheckPointer("tsxMakePureRotMx3f", m, "m") ||
      !CheckPointer("tsxMakePureRotMx3f", inverse, "inverse")) {
    return;
  }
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

void TSXAPI tsxGetMxTranslation3f(Vector3f* translation, const Transform3f* m) {
  LogCall("tsxGetMxTranslation3f");
  if (CheckPointer("tsxGetMxTranslation3f", translation, "translation") &&
      CheckPointer("tsxGetMxTranslation3f", m, "m")) {
    *translation = Vector3f{m->m[0][3], m->m[1][3], m->m[2][3]};
  }
}

float TSXAPI tsxDistanceToPoint3f(const Vector3f* a, const Vector3f* b) {
  LogCall("tsxDistanceToPoint3f");
  if (!CheckPointer("tsxDistanceToPoint3f", a, "a") || !CheckPointer("tsxDistanceToPoint3f", b, "b")) {
    return 0;
  }
  return static_cast<float>(Length(Minus(ToVec(*a), ToVec(*b))));
}

float TSXAPI tsxAngleBtwVecs3f(const Vector3f* a, const Vector3f* b, const Vector3f* origin) {
  LogCall("tsxAngleBtwVecs3f");
  if (!CheckPointer("tsxAngleBtwVecs3f", a, "a") || !CheckPointer("tsxAngleBtwVecs3f", b, "b") ||
      !CheckPointer("tsxAngleBtwVecs3f", origin, "origin")) {
    return 0;
  }
  const Vec o = ToVec(*origin);
  const Vec u = Minus(ToVec(*a), o);
  const Vec v = Minus(ToVec(*b), o);
  if (IsZero(u) || IsZero(v)) {
    return 0;
  }
  return static_cast<float>(std::atan2(Length(Cross(u, v)), Dot(u, v)));
}

} // extern "C"
