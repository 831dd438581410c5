// The clock engine's downward-rounded arithmetic against the processor's own
// round-toward-minus-infinity mode, and its integer conversions.
#include <gtest/gtest.h>

#include <cfenv>
#include <climits>
#include <cmath>
#include <limits>
#include <random>

#include "clock_math.h"

namespace {

using namespace clocks;

// a op b with the processor rounding downward; volatile keeps the operation
// at run time, between the mode switches.
double processorDown(double a, double b, bool multiply) {
  volatile double x = a, y = b;
  // The mode is set back to nearest before returning, so only this one operation runs downward and
  // the test's own arithmetic stays in the default mode.
  std::fesetround(FE_DOWNWARD);
  volatile double r = multiply ? x * y : x + y;
  std::fesetround(FE_TONEAREST);
  return r;
}

TEST(ClockMath, DownwardSumsAndProductsMatchTheProcessor) {
  // A fixed seed gives the same 20000 draws on every run, so a failing pair can be reproduced.
  std::mt19937_64 random(7);
  // Positions start below zero, so sums and products of negative values are checked as well.
  std::uniform_real_distribution<double> position(-20.0, 200.0), step(1e-6, 1e-3), rate(0.01, 64.0);
  for (int i = 0; i < 20000; ++i) {
    const double p = position(random), s = step(random), r = rate(random);
    ASSERT_EQ(processorDown(p, s, false), addDown(p, s)) << p << " + " << s;
    // The processor result is the downward sum with the negated step; a - b and a + (-b) are the
    // same exact value before rounding, so both must round to the same double.
    ASSERT_EQ(processorDown(p, -s, false), subDown(p, s)) << p << " - " << s;
    ASSERT_EQ(processorDown(p, r, true), mulDown(p, r)) << p << " * " << r;
  }
}

TEST(ClockMath, DownwardFloatsMatchTheProcessor) {
  std::mt19937_64 random(11);
  std::uniform_real_distribution<double> value(-1e5, 1e5);
  for (int i = 0; i < 20000; ++i) {
    volatile double x = value(random);
    std::fesetround(FE_DOWNWARD);
    volatile float processor = static_cast<float>(x);
    std::fesetround(FE_TONEAREST);
    ASSERT_EQ(processor, floatDown(x)) << x;
  }
  // 1e300 overflows float; rounding toward minus infinity gives the largest finite float for a
  // positive overflow, not infinity.
  EXPECT_EQ(std::numeric_limits<float>::max(), floatDown(1e300));
  EXPECT_TRUE(std::isnan(floatDown(NAN)));
}

TEST(ClockMath, DownwardResultsWhereNearestRoundsUp) {
  EXPECT_EQ(0.30000000000000004, 0.1 * 3.0);
  EXPECT_EQ(0.3, mulDown(0.1, 3.0));
  // 1e-17 is less than half a unit at 1.0, so nearest rounding would keep 1.0; downward rounding
  // drops to the next double below.
  EXPECT_EQ(std::nextafter(1.0, 0.0), addDown(1.0, -1e-17));
  EXPECT_EQ(1.0, addDown(1.0, 1e-17));
  // EXPECT_EQ counts -0.0 as equal to 0.0, so the sign of the zero is not checked.
  EXPECT_EQ(0.0, mulDown(0.0, -5.0));
}

TEST(ClockMath, IntegerConversions) {
  struct Case {
    double x;
    int floor, roundEven;
  };
  // Each case pairs floor with round-half-to-even: 3.5 floors to 3 and rounds to 4, and -0.5
  // floors to -1 and rounds to 0.
  const Case cases[] = {
      {2.5, 2, 2},     {3.5, 3, 4},      {-2.5, -3, -2},   {-0.5, -1, 0},
      {0.49999999999999994, 0, 0},       {-3.7, -4, -4},   {2147483647.0, INT_MAX, INT_MAX},
      // Outside int's range the result is held at its ends; NaN counts as
      // below every count.
      {2147483648.0, INT_MAX, INT_MAX},  {2147483647.5, INT_MAX, INT_MAX},
      {-2147483648.0, INT_MIN, INT_MIN}, {-2147483649.5, INT_MIN, INT_MIN},
      {NAN, INT_MIN, INT_MIN},           {INFINITY, INT_MAX, INT_MAX},
      {-INFINITY, INT_MIN, INT_MIN},     {1.5, 1, 2},      {-1.5, -2, -2},
      {4503599627370497.0, INT_MAX, INT_MAX},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.floor, floorToInt(c.x)) << c.x;
    EXPECT_EQ(c.roundEven, roundEvenToInt(c.x)) << c.x;
  }
}

TEST(ClockMath, ScopedModeGivesTheCallersModeBack) {
  // Upward, not nearest, is set first so that a restored mode can be told apart from the one the
  // guard sets.
  std::fesetround(FE_UPWARD);
  {
    ScopedRoundToNearest nearest;
    EXPECT_EQ(FE_TONEAREST, std::fegetround());
  }
  EXPECT_EQ(FE_UPWARD, std::fegetround());
  // Nearest is restored so later tests start in the default mode.
  std::fesetround(FE_TONEAREST);
}

}  // namespace
