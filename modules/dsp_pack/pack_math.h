// The per-sample and per-call arithmetic of the pack's modules, apart from
// the module classes so each formula can be read (and checked) on its own.
//
// Every float step must round to float: on 32-bit x86 that needs SSE math,
// otherwise x87 keeps excess precision and results drift (volts 0.6 would
// no longer give exactly 88 Hz). Comparisons keep their operand order on
// purpose: it decides what signed zeros and NaN give.
#pragma once

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>

static_assert(FLT_EVAL_METHOD == 0, "float arithmetic must round every step (build with SSE math)");

namespace ostrand {

// ---- arithmetic and logic

// Crossed bounds are not sorted: the upper bound is tested first.
inline float clampSample(float x, float hi, float lo) {
  if (x > hi)
    return hi;
  if (lo > x)
    return lo;
  return x;
}

inline float gateOr(float gate1, float gate2) { return (gate1 == 1.0f || gate2 == 1.0f) ? 1.0f : 0.0f; }

inline float keyzone(float x, float low, float high, float value) {
  return (x >= low && high >= x) ? value : 0.0f;
}

// Equal values (+0 against -0 included) and NaN give b.
inline float maxSample(float a, float b) { return a > b ? a : b; }

inline float normalize(float x, float y) {
  float t = y * 10.0f;
  t = t * 0.6f;
  float g = 10.0f - t;
  return g * x;
}

// The product is rounded before the sum; no fused multiply-add.
inline float mulAdd(float factor1, float factor2, float addend) {
  float p = factor2 * factor1;
  return p + addend;
}

// Maps [input low, input high] to [output low, output high]; the bounds come
// in volts, samples are a tenth of that.
struct Rescale {
  float a = 0.0f, b = 0.0f, spanOut = 0.0f, k = 0.0f;
  bool emptySpan = false;

  static Rescale from(float inLow, float inHigh, float outLow, float outHigh) {
    Rescale r;
    r.a = 0.1f * inLow;
    r.b = 0.1f * outLow;
    r.spanOut = 0.1f * outHigh - r.b;
    float spanIn = 0.1f * inHigh - r.a;
    r.k = 1.0f / spanIn;
    // No input span: nothing to map from, so hold the output's low end.
    r.emptySpan = spanIn == 0.0f;
    return r;
  }
  float operator()(float x) const { return emptySpan ? b : ((x - a) * spanOut) * k + b; }
};

// ---- curves and shapers

// 1 - (1 - exp(-3 (1 - x))) / (1 - exp(-3)), with the exponential as
// (1 + t/256)^256 so no library call runs per sample.
struct Exp2Curve {
  float k = 0.0f;

  static Exp2Curve make() {
    float e = std::exp(-3.0f);
    return Exp2Curve{1.0f / (1.0f - e)};
  }
  float operator()(float x) const {
    float t = (1.0f - x) * -3.0f;
    double p = static_cast<double>(t) * 0.00390625 + 1.0;
    for (int i = 0; i < 8; ++i)
      p = p * p;
    return static_cast<float>(1.0 - (1.0 - p) * static_cast<double>(k));
  }
};

// Parabolic sine: close to sin(s) on [-pi, pi], growing beyond it.
inline float parabolicSine(float s) {
  float y = s * 1.2732395f - std::fabs(s) * (s * 0.4052847f);
  return (std::fabs(y) * y - y) * 0.225f + y;
}
inline float foldback(float x, float drive) { return parabolicSine(x * drive); }
inline float foldbackDouble(float x, float drive) { return parabolicSine((x * 2.0f) * drive) * 0.5f; }

// 5 volts (0.5) is 44 Hz, each volt doubles it.
inline float voltsToHz(float x) {
  float v = x * 10.0f - 5.0f;
  return static_cast<float>(44.0 * std::pow(2.0, static_cast<double>(v)));
}

// Square root by halving the exponent in the float's bits. The shift must
// copy the sign bit; done on unsigned words so no step is undefined.
inline float sqrtApprox(float x) {
  float y = x * 0.1f;
  uint32_t b = std::bit_cast<uint32_t>(y);
  uint32_t c = b - (1u << 23);
  uint32_t d = (c >> 1) | (c & 0x80000000u);
  return std::bit_cast<float>(d + (1u << 29));
}

// ---- the two-pole low-pass

// A NaN passes both limits unchanged.
inline float lpCutoffHz(float cutoff, float nyquist) {
  float hz = cutoff * nyquist * 0.5f;
  if (2.0f >= hz)
    hz = 2.0f;
  if (hz >= nyquist)
    hz = nyquist;
  return hz;
}

inline float lpDamping(float resonance) {
  float d = 1.0f - resonance;
  if (0.1f >= d)
    d = 0.1f;
  if (d >= 0.9f)
    d = 0.9f;
  return d;
}

// tan of the pre-warped angle; 3.14159 is the double the filter was tuned
// with, not pi.
inline double lpTan(float cutoffHz, float sampleRate) {
  return std::tan(static_cast<double>(cutoffHz) * 3.14159 / static_cast<double>(sampleRate));
}
inline float lpWarp(float cutoffHz, float sampleRate) { return 2.0f / static_cast<float>(lpTan(cutoffHz, sampleRate)); }

// In float these are the filter's own coefficients; in double they serve
// where float cannot place the poles (see keepsPolesInside).
template <class T>
struct LpCoefficients {
  T a0, a1, a2, b1, b2;

  static LpCoefficients from(T c, T r) {
    LpCoefficients k;
    k.a0 = T(1) / ((c * r + T(1)) + c * c);
    k.a1 = k.a0 * T(2);
    k.a2 = k.a0;
    k.b1 = ((T(1) - c * c) * T(2)) * k.a0;
    k.b2 = ((T(1) - c * r) + c * c) * k.a0;
    return k;
  }

  // Whether the poles of 1 + b1/z + b2/z^2 lie inside the unit circle by more
  // than the recursion's own rounding can move them. At the lowest cutoffs
  // (1 + b1 + b2 is about 4/c^2) and at the highest (1 - b1 + b2 is about
  // 4c^2) the margin shrinks below float's resolution: the rounded
  // coefficients then put a pole on or outside the circle, and each output's
  // rounding (some six units of 2^-24 of the output per sample) is as large
  // as the margin. Worked out in double, where the float sums are exact; a
  // NaN coefficient passes.
  bool keepsPolesInside() const {
    constexpr double kMargin = 0x1p-20;
    const double p = static_cast<double>(b1), q = static_cast<double>(b2);
    return !((1.0 + p + q) <= kMargin || (1.0 - p + q) <= kMargin || (1.0 - q) <= kMargin || (1.0 + q) <= kMargin);
  }
};

// The recursion over samples from .. to - 1, its history newest first,
// summed left to right.
template <class T>
void lpRecursion(const LpCoefficients<T>& k, T& in0, T& in1, T& in2, T& out1, T& out2, const float* in, float* out,
                 int from, int to) {
  for (int i = from; i < to; ++i) {
    in2 = in1;
    in1 = in0;
    in0 = in[i];
    const T y = k.a0 * in0 + k.a1 * in1 + k.a2 * in2 - k.b1 * out1 - k.b2 * out2;
    out[i] = static_cast<float>(y);
    out2 = out1;
    out1 = y;
  }
}

// ---- control and MIDI

// Truncates toward zero; NaN, infinities and anything outside int32 give INT32_MIN.
inline int32_t truncateToIndex(float v) {
  if (v >= -2147483648.0f && v < 2147483648.0f)
    return static_cast<int32_t>(v);
  return INT32_MIN;
}

// The gate threshold is compared in double: a gate of 0.09f is just above it.
inline bool gateOpen(float gate) { return static_cast<double>(gate) > 0.09; }

// A note-off, by its status or as a note-on with velocity 0. Only bytes that
// are there are read.
inline bool isNoteOff(const uint8_t* data, int32_t size) {
  if (size < 2)
    return false;
  uint8_t status = data[0] & 0xF0;
  return status == 0x80 || (status == 0x90 && size >= 3 && data[2] == 0);
}

inline uint8_t noteNumber(int32_t pinValue) { return static_cast<uint8_t>(static_cast<uint32_t>(pinValue) & 0x7Fu); }

}  // namespace ostrand
