// QuantizeFloat.cpp - the fixed-point key of every vertex choice, and the text of its failure.
#include "skin/QuantizeFloat.h"

#include <cmath>
#include <cstdio>

namespace skin {

VELDAMO_SKIN_BUILD_NAMESPACE

namespace {

// The text the number format "0" gives for a rounded product that failed to convert.
std::string FormatRounded(double rounded) {
  if (std::isnan(rounded))
    return "NAN";
  if (std::isinf(rounded))
    return rounded > 0 ? "INF" : "-INF";
  char digits[400]; // a finite double has at most 309 integer digits
  std::snprintf(digits, sizeof digits, "%.0f", rounded);
  return digits;
}

} // namespace

int32_t QuantizeFloatChecked(float x) {
  // A float has a 24-bit significand, so the product is exact in double.
  const double product = double(x) * 10000.0;
  const double rounded = std::round(product); // halves away from zero
  if (rounded >= -2147483648.0 && rounded <= 2147483647.0)
    return int32_t(rounded);
  throw EConvertError(FormatRounded(rounded));
}

VELDAMO_SKIN_BUILD_NAMESPACE_END

} // namespace skin
