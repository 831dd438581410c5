// The filters' shared arithmetic, against values worked out in single
// precision operation by operation.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "filter_math.h"
#include "ladder.h"

using namespace filters;

namespace {

TEST(FilterMath, FastTanIsThePadeApproximant) {
  struct Row {
    float a, expected;
  };
  const Row rows[] = {
      {0.1f, 0.100334667f},
      {0.5f, 0.546302438f},
      {1.0f, 1.5573771f},
      {1.5f, 14.0425529f},
      {1.57f, 812.704163f},
      {1.6f, -34.8398094f},  // past the pole the result turns negative
  };
  for (const Row& r : rows)
    EXPECT_EQ(r.expected, fastTan(r.a)) << r.a;
}

TEST(FilterMath, ClampRangeIsNotStdClamp) {
  const float lo = 0.0016f, hi = 2.18295f;
  struct Row {
    float v, expected;
  };
  const Row rows[] = {
      {0.3f, 0.299999952f},      // inside, yet one step off v
      {0.0017f, 0.00169992447f},
      {1.0f, 1.0f},
      {-5.0f, 0.00159978867f},   // below: lo, up to rounding
      {7.0f, 2.18295002f},       // above: hi
  };
  for (const Row& r : rows)
    EXPECT_EQ(r.expected, clampRange(r.v, lo, hi)) << r.v;
  EXPECT_TRUE(std::isnan(clampRange(std::numeric_limits<float>::quiet_NaN(), lo, hi)));
}

TEST(FilterMath, SoftSaturateStaysFiniteAndBelowTwo) {
  struct Row {
    float v, expected;
  };
  const Row rows[] = {
      // The plain polynomial wherever it is finite and below 2.
      {0.25f, 0.248574689f},
      {-1.0f, -0.909090936f},
      {3.0f, 1.71428573f},
      {100.0f, 1.99997675f},
      {644.078003f, 1.99999988f},
      // Where the polynomial rounds to 2, or overflows to inf / inf.
      {644.078064f, 1.99999988f},
      {1e4f, 1.99999988f},
      {-1e20f, -1.99999988f},
      {std::numeric_limits<float>::max(), 1.99999988f},
  };
  for (const Row& r : rows)
    EXPECT_EQ(r.expected, softSaturate(r.v)) << r.v;
  EXPECT_TRUE(std::isnan(softSaturate(std::numeric_limits<float>::quiet_NaN())));
}

}  // namespace
