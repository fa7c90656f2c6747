// HostMathUnit.h - the host's distance and angle, as the x87 unit of a host may give them.
//
// The host returns a float in the x87 register st(0). The reference host stores its result as a float
// first, so st(0) holds exactly that float; a host that computes with the x87 unit may leave its result
// there with a 64-bit significand. This program links its own tsxDistanceToPoint3f and tsxAngleBtwVecs3f
// in place of tsxapi.dll's, so that the skin builder's builds can be run against either kind of host.
// Both call the reference host's function, so that its call log and checks stay as they are.
#ifndef VELDAMO_TESTS_WINDOWS_HOST_MATH_UNIT_H
#define VELDAMO_TESTS_WINDOWS_HOST_MATH_UNIT_H

#include "tsxapi/TsxApi.h"

enum class HostResults {
  Float,    // the reference host's float, as it gives it
  Extended, // computed with the x87 unit in extended precision, and returned without rounding
};

// Chooses what the two functions return from now on.
void SetHostResults(HostResults results);

// The distance and the angle in extended precision, as HostResults::Extended returns them.
long double ExtendedDistance(const Vector3f& a, const Vector3f& b);
long double ExtendedAngle(const Vector3f& a, const Vector3f& b, const Vector3f& origin);

#endif
