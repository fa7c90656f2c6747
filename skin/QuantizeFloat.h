// QuantizeFloat.h - the fixed-point key that every choice of a vertex compares.
#ifndef VELDAMO_QUANTIZE_FLOAT_H
#define VELDAMO_QUANTIZE_FLOAT_H

#include <cstdint>
#include <stdexcept>
#include <string>

namespace skin {

// The conversion failure: a value whose key does not fit a signed 32-bit integer. Its message (UTF-8)
// is "'TEXT' は整数ではありません", TEXT being the rounded product as decimal digits, or INF, -INF, NAN.
class EConvertError : public std::runtime_error {
public:
  explicit EConvertError(const std::string& text);
};

// The signed 32-bit integer nearest to x * 10000, halves away from zero. Throws EConvertError when the
// result does not fit, or when x * 10000 is not finite.
int32_t QuantizeFloat(float x);

} // namespace skin

#endif
