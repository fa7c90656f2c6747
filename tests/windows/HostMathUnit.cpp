#include "tests/windows/HostMathUnit.h"

#include <cmath>

#include <windows.h>

namespace {

HostResults Results = HostResults::Float;

using DistanceFunction = float(TSXAPI*)(const Vector3f*, const Vector3f*);
using AngleFunction = float(TSXAPI*)(const Vector3f*, const Vector3f*, const Vector3f*);

template <class Function> Function ReferenceHost(const char* name) {
  static HMODULE host = GetModuleHandleA("tsxapi.dll");
  return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(host, name)));
}

struct Vector3l {
  long double x, y, z;
};

Vector3l Minus(const Vector3f& a, const Vector3f& b) {
  return {(long double)a.x - b.x, (long double)a.y - b.y, (long double)a.z - b.z};
}

long double Length(const Vector3l& v) {
  return sqrtl(v.x * v.x + v.y * v.y + v.z * v.z);
}

} // namespace

void SetHostResults(HostResults results) {
  Results = results;
}

long double ExtendedDistance(const Vector3f& a, const Vector3f& b) {
  return Length(Minus(a, b));
}

long double ExtendedAngle(const Vector3f& a, const Vector3f& b, const Vector3f& origin) {
  const Vector3l u = Minus(a, origin), v = Minus(b, origin);
  const Vector3l cross = {u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x};
  if (Length(u) == 0 || Length(v) == 0)
    return 0;
  return atan2l(Length(cross), u.x * v.x + u.y * v.y + u.z * v.z);
}

// The results as long double, which this target returns in st(0) as it returns a float: the entry
// points below jump here with the caller's arguments in place, so st(0) reaches the skin builder as
// these functions leave it.
extern "C" long double DistanceAsTheHostGivesIt(const Vector3f* a, const Vector3f* b) {
  const float reference = ReferenceHost<DistanceFunction>("tsxDistanceToPoint3f")(a, b);
  if (Results == HostResults::Float || !a || !b)
    return reference;
  return ExtendedDistance(*a, *b);
}

extern "C" long double AngleAsTheHostGivesIt(const Vector3f* a, const Vector3f* b, const Vector3f* origin) {
  const float reference = ReferenceHost<AngleFunction>("tsxAngleBtwVecs3f")(a, b, origin);
  if (Results == HostResults::Float || !a || !b || !origin)
    return reference;
  return ExtendedAngle(*a, *b, *origin);
}

// The host's two operations, by the names the skin builder calls (C calling convention: the caller pops
// the arguments, so a jump passes them on unchanged).
asm(R"(
    .text
    .globl _tsxDistanceToPoint3f
    .def _tsxDistanceToPoint3f; .scl 2; .type 32; .endef
_tsxDistanceToPoint3f:
    jmp _DistanceAsTheHostGivesIt
    .globl _tsxAngleBtwVecs3f
    .def _tsxAngleBtwVecs3f; .scl 2; .type 32; .endef
_tsxAngleBtwVecs3f:
    jmp _AngleAsTheHostGivesIt
)");
