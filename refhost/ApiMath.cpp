// The host's vector and matrix helpers: each checks its arguments and records its call, then computes as
// every host of ours does (hostmath/: in double, rounded once to float when stored).
#include "hostmath/HostMath.h"
#include "refhost/HostState.h"

using namespace refhost;

extern "C" {

// The outputs may overlap m, since UnMatrix reads the whole 3x3 part before it writes. It stores
// six floats through scale24, the last three zero. A first column of (0, 2, 0) gives scale 2 and
// the column (0, 1, 0).
void TSXAPI tsxUnMatrix3f(const Transform3f* m, Transform3f* rotation, float* scale24) {
  LogCall("tsxUnMatrix3f");
  if (!CheckPointer("tsxUnMatrix3f", m, "m") || !CheckPointer("tsxUnMatrix3f", rotation, "rotation") ||
      !CheckPointer("tsxUnMatrix3f", scale24, "scale")) {
    return;
  }
  hostmath::UnMatrix(m, rotation, scale24);
}

void TSXAPI tsxRotateVecs3f(int32_t count, const Vector3f* src, Vector3f* dst, const Transform3f* m) {
  LogCall("tsxRotateVecs3f", 0, count);
  if (count < 0) {
    RecordFault("tsxRotateVecs3f", [&] { return "negative count " + std::to_string(count); });
    return;
  }
  // The count is tested first, so a call for no vectors may pass null pointers without their being
  // checked.
  if (count == 0 || !CheckPointer("tsxRotateVecs3f", src, "src") ||
      !CheckPointer("tsxRotateVecs3f", dst, "dst") || !CheckPointer("tsxRotateVecs3f", m, "m")) {
    return;
  }
  hostmath::RotateVectors(count, src, dst, m);
}

void TSXAPI tsxMakePureRotMx3f(const Vector3f* axis, float angle, Transform3f* m, Transform3f* inverse) {
  LogCall("tsxMakePureRotMx3f");
  if (!CheckPointer("tsxMakePureRotMx3f", axis, "axis") || !CheckPointer("tsxMakePureRotMx3f", m, "m") ||
      !CheckPointer("tsxMakePureRotMx3f", inverse, "inverse")) {
    return;
  }
  // The axis needs no unit length: (0, 0, 2) turns just as (0, 0, 1) does, because PureRotation
  // divides by the length.
  hostmath::PureRotation(axis, angle, m, inverse);
}

void TSXAPI tsxGetMxTranslation3f(Vector3f* translation, const Transform3f* m) {
  LogCall("tsxGetMxTranslation3f");
  if (CheckPointer("tsxGetMxTranslation3f", translation, "translation") &&
      CheckPointer("tsxGetMxTranslation3f", m, "m")) {
    *translation = hostmath::Translation(m);
  }
}

float TSXAPI tsxDistanceToPoint3f(const Vector3f* a, const Vector3f* b) {
  LogCall("tsxDistanceToPoint3f");
  if (!CheckPointer("tsxDistanceToPoint3f", a, "a") || !CheckPointer("tsxDistanceToPoint3f", b, "b")) {
    // A caller cannot tell this 0 from the distance between two equal points.
    return 0;
  }
  return hostmath::Distance(a, b);
}

float TSXAPI tsxAngleBtwVecs3f(const Vector3f* a, const Vector3f* b, const Vector3f* origin) {
  LogCall("tsxAngleBtwVecs3f");
  if (!CheckPointer("tsxAngleBtwVecs3f", a, "a") || !CheckPointer("tsxAngleBtwVecs3f", b, "b") ||
      !CheckPointer("tsxAngleBtwVecs3f", origin, "origin")) {
    return 0;
  }
  // The angle is unsigned, from 0 to pi: (1, 0, 0) and (0, 1, 0) about a zero origin give pi/2 in
  // either order.
  return hostmath::AngleBetween(a, b, origin);
}

} // extern "C"
