// SinglePrecision.h - a value rounded to single precision, whichever unit computed it.
#ifndef VELDAMO_SINGLE_PRECISION_H
#define VELDAMO_SINGLE_PRECISION_H

#include "skin/SkinCommand.h"

namespace skin {

VELDAMO_SKIN_BUILD_NAMESPACE

// The host gives a float result in the x87 register st(0), where a host that computes with the x87
// unit may leave it with a 64-bit significand, and the x87 build keeps its own intermediate results at
// the precision of the control word until it stores them. Where the command takes a value as a float
// (a distance or an angle from the host, a sum it stores), the value passes through here: its store as
// a float rounds it to nearest, ties to even, in every build alike. The SSE2 and native builds hold
// their own results as floats already, so for them this only rounds what the host gave.
inline float RoundToFloat(float value) {
  volatile float stored = value;
  return stored;
}

VELDAMO_SKIN_BUILD_NAMESPACE_END

} // namespace skin

#endif
