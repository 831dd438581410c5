// Number helpers of the clock modules.
//
// The clock engine counts with every sum and product rounded toward minus
// infinity, the mode its position arithmetic was tuned for (the 5e-15 added
// to the step makes up for the downward drift). The helpers below give those
// results from ordinary round-to-nearest arithmetic, so the processor's
// rounding mode is never touched: an exact error term tells whether the
// nearest result lies above the true one, and then the next double below is
// taken. They hold for finite operands away from overflow and the subnormal
// range, which is where song positions and rates live.
#pragma once

#include <cfenv>
#include <climits>
#include <cmath>
#include <cstdint>

namespace clocks {

// The helpers need round-to-nearest. A caller that left another mode gets
// it back when the scope ends; in the usual case nothing is switched.
class ScopedRoundToNearest {
 public:
  ScopedRoundToNearest() : saved_(std::fegetround()) {
    if (saved_ != FE_TONEAREST)
      std::fesetround(FE_TONEAREST);
  }
  ~ScopedRoundToNearest() {
    if (saved_ != FE_TONEAREST)
      std::fesetround(saved_);
  }
  ScopedRoundToNearest(const ScopedRoundToNearest&) = delete;
  ScopedRoundToNearest& operator=(const ScopedRoundToNearest&) = delete;

 private:
  int saved_;
};

// A whole number held to int's range; NaN gives INT_MIN, below every count
// and position the clocks compare it with.
inline int saturateToInt(double whole) {
  if (whole >= 2147483647.0)
    return INT_MAX;
  if (!(whole > -2147483648.0))
    return INT_MIN;
  return static_cast<int>(whole);
}

inline int floorToInt(double x) { return saturateToInt(std::floor(x)); }
inline int truncToInt(double x) { return saturateToInt(std::trunc(x)); }

// x rounded to the nearest integer, ties to even. Built from exact steps
// only, so it does not depend on the rounding mode or on a run time's round().
inline int roundEvenToInt(double x) {
  const double t = std::trunc(x);
  const double frac = std::fabs(x - t);  // exact
  double r = t;
  if (frac > 0.5 || (frac == 0.5 && std::fmod(t, 2.0) != 0.0))
    r = x < 0.0 ? t - 1.0 : t + 1.0;
  return saturateToInt(r);
}

// Countdowns stop at the ends of int's range (b >= 0).
inline int countDown(int a, int b) { return a < INT_MIN + b ? INT_MIN : a - b; }
inline int countUp(int a, int b) { return a > INT_MAX - b ? INT_MAX : a + b; }

inline double nextDown(double x) { return std::nextafter(x, -HUGE_VAL); }

// a + b rounded toward minus infinity.
inline double addDown(double a, double b) {
  double s = a + b;
  if (!std::isfinite(s))
    return s;
  // Knuth's two-sum: s + err is exactly a + b.
  double bb = s - a;
  double err = (a - (s - bb)) + (b - bb);
  return err < 0.0 ? nextDown(s) : s;
}

inline double subDown(double a, double b) { return addDown(a, -b); }

// a * b rounded toward minus infinity.
inline double mulDown(double a, double b) {
  double p = a * b;
  if (!std::isfinite(p) || p == 0.0)
    return p;
  // Dekker's product: p + err is exactly a * b.
  auto split = [](double v, double* hi, double* lo) {
    double c = 134217729.0 * v;  // 2^27 + 1
    *hi = c - (c - v);
    *lo = v - *hi;
  };
  double ah, al, bh, bl;
  split(a, &ah, &al);
  split(b, &bh, &bl);
  double err = ((ah * bh - p) + ah * bl + al * bh) + al * bl;
  return err < 0.0 ? nextDown(p) : p;
}

// x rounded toward minus infinity into a float.
inline float floatDown(double x) {
  const float f = static_cast<float>(x);  // nearest
  return static_cast<double>(f) > x ? std::nextafter(f, -HUGE_VALF) : f;
}

// Clock periods per beat of a divide setting, in the clock's own precision:
// d > 0 is d periods a beat, d < 0 one period per -d beats; 0, which no list
// offers, counts as 1.
template <typename Real>
Real periodsPerBeat(int divide) {
  if (divide > 0)
    return static_cast<Real>(divide);
  return divide < 0 ? Real{1} / static_cast<Real>(-divide) : Real{1};
}

// The divide list both clocks offer: d > 0 is d clock periods per beat,
// d < 0 one period per -d beats.
inline constexpr const char* kDivideList =
    "x32=-32,x24=-24,x16=-16,x12=-12,x8=-8,x7=-7,x6=-6,x5=-5,x4=-4,x3=-3,x2=-2,1=1,2=2,3=3,4=4,5=5,6=6,7=7,8=8,"
    "9=9,10=10,12=12,16=16,24=24,32=32,64=64";

}  // namespace clocks
