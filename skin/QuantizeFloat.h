// QuantizeFloat.h - the fixed-point key that every choice of a vertex compares.
#ifndef VELDAMO_QUANTIZE_FLOAT_H
#define VELDAMO_QUANTIZE_FLOAT_H

#include <cmath>
#include <cstdint>

#include "skin/SkinCommand.h"

namespace skin {

VELDAMO_SKIN_BUILD_NAMESPACE

// As QuantizeFloatChecked, inline for the common case: every ring vertex and every distance passes here.
inline int32_t QuantizeFloat(float x) {
  // A float has a 24-bit significand, so the product is exact in double.
  const double product = double(x) * 10000.0;
  // Well inside the 32-bit range (NaN fails the test), half a unit towards the product's side is added
  // and the sum truncated: halves go away from zero. The product has at most 38 significant bits, so the
  // sum is exact whenever it reaches 0.5 or more; a smaller product truncates to 0 either way.
  if (product > -2147483647.0 && product < 2147483647.0)
    return int32_t(product + std::copysign(0.5, product));
  return QuantizeFloatChecked(x);
}

VELDAMO_SKIN_BUILD_NAMESPACE_END

} // namespace skin

#endif
