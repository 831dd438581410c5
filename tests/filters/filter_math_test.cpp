// The filters' shared arithmetic, against values worked out in single
// precision operation by operation.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "filter_math.h"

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

}  // namespace
