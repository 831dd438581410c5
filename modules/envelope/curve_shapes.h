// The fourteen stage curves and the integer conversions around them, shared
// by the engine (one tight loop per shape) and the editor's painter (one
// level per pixel column), so the picture is the curve that plays.
#pragma once

#include <climits>
#include <cmath>

namespace envelope {

// Truncation toward zero, held inside int (NaN gives 0).
inline int truncateToInt(long double v) {
  if (std::isnan(v))
    return 0;
  if (v >= static_cast<long double>(INT_MAX))
    return INT_MAX;
  if (v <= static_cast<long double>(INT_MIN))
    return INT_MIN;
  return static_cast<int>(v);
}

// Nearest whole number, ties to even, as the processor's default rounding
// does; computed, so no caller's rounding mode matters.
inline long double roundHalfEven(long double v) {
  long double r = std::floor(v);
  long double rest = v - r;
  if (rest > 0.5L || (rest == 0.5L && std::fmod(r, 2.0L) != 0.0L))
    r += 1.0L;
  return r;
}

// Nearest integer, ties to even; NaN gives 0 and the result is held inside
// int.
inline int roundToInt(long double v) { return truncateToInt(roundHalfEven(v)); }

// Conversion under round-down: the integer at or below v. Only its sign is
// used, so the range is held to int's without changing the sign. Computed,
// not switched into the processor, so no caller's rounding mode is touched.
inline int roundDownToInt(long double v) {
  if (std::isnan(v))
    return INT_MIN;  // what the processor's conversion gives for NaN
  if (v >= static_cast<long double>(INT_MAX))
    return INT_MAX;
  if (v <= static_cast<long double>(INT_MIN))
    return INT_MIN;
  return static_cast<int>(std::floor(v));
}

enum Shape : int { kLinear, kExp, kInvExp, kExp2, kInvExp2, kRoot, kInvRoot, kExpRoot, kInvExpRoot, kSCurve,
                   kInvSCurve, kSCurve2, kInvSCurve2, kStep };

// One sample of shape S at x, in extended precision, stored as a float.
template <int S>
inline float curveSample(long double start, long double span, long double x) {
  const long double d = x - 0.5L;
  if constexpr (S == kLinear) return static_cast<float>(start + span * x);
  if constexpr (S == kExp) return static_cast<float>(start + span * (x * x));
  if constexpr (S == kInvExp) {
    const long double u = 1.0L - x;
    return static_cast<float>(start + span * (1.0L - u * u));
  }
  if constexpr (S == kExp2) {
    const long double x2 = x * x;
    return static_cast<float>(start + span * (x2 * x2));
  }
  if constexpr (S == kInvExp2) {
    const long double u = 1.0L - x, u2 = u * u;
    return static_cast<float>(start + span * (1.0L - u2 * u2));
  }
  if constexpr (S == kRoot) return static_cast<float>(start + span * (1.0L - std::sqrt(1.0L - x)));
  if constexpr (S == kInvRoot) return static_cast<float>(start + span * std::sqrt(x));
  if constexpr (S == kExpRoot) {
    const long double r = 1.0L - std::sqrt(1.0L - x);
    return static_cast<float>(start + span * (r * r));
  }
  if constexpr (S == kInvExpRoot) {
    const long double r = 1.0L - std::sqrt(x);
    return static_cast<float>(start + span * (1.0L - r * r));
  }
  if constexpr (S == kSCurve) return static_cast<float>((start + 0.5L * span) + (2.0L * span) * d * std::fabs(d));
  if constexpr (S == kInvSCurve) return static_cast<float>(start + span * (x + d - 2.0L * d * std::fabs(d)));
  if constexpr (S == kSCurve2) return static_cast<float>((start + 0.5L * span) + (4.0L * span) * (d * d * d));
  if constexpr (S == kInvSCurve2) {
    const long double m = 2.0L * d;
    if (roundDownToInt(m) < 0) {
      const long double u = 1.0L + m, u2 = u * u;
      return static_cast<float>(start + span * (0.5L * (u2 * u2)));
    }
    const long double u = 1.0L - m, u2 = u * u;
    return static_cast<float>(start + span * (1.0L - 0.5L * (u2 * u2)));
  }
  return static_cast<float>(start);  // Step: the engine starts it at its target
}

// The level at x (0 to 1) of a stage from `from` to `to`: the engine's sample
// with the engine's float span. Step shows its target; a shape the engine
// does not know runs linear there, so it is drawn linear too.
inline float curveLevel(int shape, float from, float to, long double x) {
  using Sample = float (*)(long double, long double, long double);
  static constexpr Sample kSamples[kStep] = {
      curveSample<0>, curveSample<1>, curveSample<2>, curveSample<3>,  curveSample<4>,  curveSample<5>,
      curveSample<6>, curveSample<7>, curveSample<8>, curveSample<9>, curveSample<10>, curveSample<11>,
      curveSample<12>};
  if (shape == kStep)
    return to;
  const float span = to - from;
  return kSamples[shape >= 0 && shape < kStep ? shape : kLinear](from, span, x);
}

}  // namespace envelope
