/*
 * Checks that a float becomes an integer key by scaling it by 10,000 and rounding, and that a
 * product no int32_t can hold raises EConvertError instead.
 */
#include "skin/QuantizeFloat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using skin::EConvertError;
using skin::QuantizeFloat;

TEST(QuantizeFloat, RoundsProductHalvesAwayFromZero) {
  struct Row {
    float x;
    int32_t key;
  };
  // 0.03125f gives exactly 312.5, hence 313. The 0.00005f row needs a product wider than float,
  // since single precision would round it up to 0.5 and give 1.
  const Row rows[] = {
      {0.03125f, 313},
      {-0.03125f, -313},
      {0.00004f, 0},
      {-0.00004f, 0},
      {1.0f, 10000},
      {-1.0f, -10000},
      {0.0f, 0},
      {-0.0f, 0},
      {0.00005f, 0}, // just below 0.00005 in single precision
      {1e-40f, 0},   // a denormal
      {-2.5e-5f, 0},
      {50000.0f, 500000000},
      {214748.359375f, 2147483594},
      {-214748.359375f, -2147483594},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.x);
    EXPECT_EQ(QuantizeFloat(row.x), row.key);
  }
}

TEST(QuantizeFloat, ValuesBeyondTheIntegerRangeRaiseTheConversionFailure) {
  struct Row {
    float x;
    const char* message;
  };
  const float inf = std::numeric_limits<float>::infinity();
  // The message quotes the scaled product, not the input. 214748.375f is the next float after the
  // largest value accepted above, so the two tables pin the limit from both sides.
  const Row rows[] = {
      {300000.0f, "'3000000000' は整数ではありません"},
      {-300000.0f, "'-3000000000' は整数ではありません"},
      {214748.375f, "'2147483750' は整数ではありません"},
      {1e38f, "'999999968028569246506562607691732090880000' は整数ではありません"},
      {inf, "'INF' は整数ではありません"},
      {-inf, "'-INF' は整数ではありません"},
      {std::numeric_limits<float>::quiet_NaN(), "'NAN' は整数ではありません"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.message);
    try {
      QuantizeFloat(row.x);
      ADD_FAILURE() << "no conversion failure";
    } catch (const EConvertError& failure) {
      EXPECT_STREQ(failure.what(), row.message);
    }
  }
}
