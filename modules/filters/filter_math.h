// Arithmetic shared by the two filter libraries. Every expression is written
// in the order its float results depend on; the build keeps it that way
// (no contraction, no fast-math).
#pragma once

#include <cmath>
#include <cstdint>

#if !defined(__SSE__) && !defined(_M_IX86) && !defined(_M_X64)
#error "the filters need the SSE control register"
#endif
#include <xmmintrin.h>

namespace filters {

inline constexpr float kPi = 3.14159265358979f;

// The cutoff pin's unit: a sample value of 1 is 10 kHz.
inline constexpr float kCutoffUnit = 10000.0f;

// [3/4] Pade approximant of tan: (105a - 10a^3) / (105 - 45a^2 + a^4).
// Close to tan up to just past pi/2, where its denominator vanishes.
inline float fastTan(float a) {
  const float a2 = a * a;
  const float a3 = a * a2;
  const float a4 = a2 * a2;
  return -(5.0f * (2.0f * a3 - 21.0f * a)) / (a4 + (105.0f - 45.0f * a2));
}

// Branch-free clamp for lo <= hi. Not std::clamp: inside the range the result
// can differ from v in the last bit, and the filters' responses include that.
inline float clampRange(float v, float lo, float hi) {
  return (((hi + lo) + std::fabs(v - lo)) - std::fabs(v - hi)) * 0.5f;
}

// Flush-to-zero and denormals-are-zero for the lifetime of the object; the
// caller's control register comes back unchanged, whatever it held.
class ScopedFlushDenormals {
 public:
  ScopedFlushDenormals() : saved_(_mm_getcsr()) { _mm_setcsr(saved_ | kFlushBits); }
  ~ScopedFlushDenormals() { _mm_setcsr(saved_); }
  ScopedFlushDenormals(const ScopedFlushDenormals&) = delete;
  ScopedFlushDenormals& operator=(const ScopedFlushDenormals&) = delete;

 private:
  static constexpr uint32_t kFlushBits = 0x8040;  // FTZ | DAZ
  uint32_t saved_;
};

// Non-finite filter state (from non-finite input or an unstable setting)
// would otherwise stick forever.
inline void clearIfNotFinite(float& state) {
  if (!std::isfinite(static_cast<double>(state)))
    state = 0.0f;
}

}  // namespace filters
