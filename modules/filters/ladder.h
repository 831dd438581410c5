// Four trapezoidal one-pole stages in a resonant loop, the loop solved
// exactly for every sample (zero-delay feedback); the output is one of 27
// fixed mixes of the input and the stage outputs.
#pragma once

#include "filter_math.h"

namespace filters {

// The largest magnitude whose saturated value still rounds below 2; every
// larger finite input would round to exactly 2, and beyond about 5.5e12 the
// polynomial overflows to inf / inf.
inline constexpr float kSaturateLimit = 0x1.4209fcp+9f;  // 644.078

// Odd, slope 1 at 0, tends to +-2: 2vq / (|v|q + 12), q = |v|(|v| + 3) + 6.
// |v| is limited first so the result stays finite and below 2 in magnitude;
// up to the limit the value is that of the plain polynomial. NaN stays NaN.
inline float softSaturate(float v) {
  if (std::fabs(v) > kSaturateLimit)
    v = std::copysign(kSaturateLimit, v);
  const float av = std::fabs(v);
  const float q = av * (av + 3.0f) + 6.0f;
  return 2.0f * v * q / (av * q + 12.0f);
}

// One output mix: weights of x, u, y1 ... y4 summed left to right, then an
// optional scale; the feedback ceiling; which state, if any, is saturated.
struct LadderMix {
  enum Scale { kNone, kConstant, kOnePlusK };
  enum Saturated { kNoState, kState3, kState4 };
  float weight[6];  // x (before feedback), u (after it), y1, y2, y3, y4
  Scale scale = kNone;
  float factor = 1.0f;
  float ceiling = 4.0f;
  Saturated saturated = kNoState;
};

inline constexpr LadderMix kLadderMixes[] = {
    //  x    u    y1    y2    y3    y4
    {{0, 0, 0, 0, 0, 1}},                                  // 0: 4-pole low-pass
    {{0, 0, 0, 0, 1, 0}},                                  // 1: 3-pole low-pass
    {{0, 0, 0, 1, 0, 0}},                                  // 2: 2-pole low-pass
    {{0, 0, 1, 0, 0, 0}},                                  // 3: 1-pole low-pass
    {{0, 1, -4, 6, -4, 1}},                                // 4: 4-pole high-pass
    {{0, 1, -3, 3, -1, 0}},                                // 5: 3-pole high-pass
    {{0, 1, -2, 1, 0, 0}},                                 // 6: 2-pole high-pass
    {{0, 1, -1, 0, 0, 0}},                                 // 7: 1-pole high-pass
    {{0, 0, 0, 4, -8, 4}},                                 // 8: 4-pole band-pass
    {{0, 0, 1, -1, 0, 0}},                                 // 9: 2-pole band-pass
    {{1, 0, -4, 12, -16, 8}},                              // 10
    {{0, 1, -2, 2, 0, 0}},                                 // 11
    {{0, 1, -3, 6, -4, 0}, LadderMix::kNone, 1.0f, 4.05f, LadderMix::kState4},  // 12
    {{0, 0, 4, -12, 12, -4}},                              // 13
    {{0, 0, 4, -8, 4, 0}},                                 // 14
    {{0, 0, 0, 0, 3, -3}},                                 // 15
    {{0, 0, 0, 2, 0, -2}},                                 // 16
    {{0, 0, 0, 1, -2, 2}, LadderMix::kOnePlusK},           // 17
    {{0, 0, 1, -2, 2, 0}, LadderMix::kOnePlusK},           // 18
    {{0, 0, 1, -3, 6, -4}, LadderMix::kConstant, 1.333f},  // 19
    {{0, 0, 1, 1, -1, -1}},                                // 20
    {{0, 0, -4, 12, -16, 8}, LadderMix::kConstant, 1.3333f},  // 21
    {{1, 0, -8, 24, -32, 16}},                             // 22
    {{0, 0, 0, 0, 0, 1}},                                  // 23: as 0
    {{0, 0, 0, 0, 0, 1}},                                  // 24: as 0
    {{0, 0, 0, 0, 0, 1}},                                  // 25: as 0
    {{0, 0, 0, 0, 0, 1}, LadderMix::kOnePlusK, 1.0f, 4.05f, LadderMix::kState3},  // 26
};

class FourPoleLadder {
 public:
  static constexpr int kModeCount = sizeof kLadderMixes / sizeof kLadderMixes[0];
  static_assert(kModeCount == 27);

  // Per-call values from the sample rate.
  struct Setup {
    float hi;  // highest cutoff, in the pin's unit
    float w;   // cutoff unit over the sample rate
  };
  static Setup setup(float sampleRate) {
    // 0.495 fs up to the rate at which that reaches 22,640 Hz, then 22,640 Hz:
    // a fixed bound at rates just above 44.1 kHz would lie past tan's pole.
    const float top = 0.495f * sampleRate;
    const float hi = top < 22640.0f ? top / kCutoffUnit : 2.264f;
    return {hi, kCutoffUnit / sampleRate};
  }

  template <int Mode>
  void process(const Setup& s, const float* in, const float* cutoff, const float* resonance,
               float* out, int count);

  float stateSum() const { return ((stageState_[0] + stageState_[1]) + stageState_[2]) + stageState_[3]; }
  void clearNonFiniteStates() {
    for (float& s : stageState_)
      clearIfNotFinite(s);
  }
  // Any split with the right sum holds the level; the last stage takes it
  // whole so the sum is exact.
  void holdAt(float level) {
    stageState_[0] = stageState_[1] = stageState_[2] = 0.0f;
    stageState_[3] = level;
  }

 private:
  template <int Mode>
  static float mix(float x, float u, float y1, float y2, float y3, float y4, float k);

  float stageState_[4] = {0.0f, 0.0f, 0.0f, 0.0f};
};

template <int Mode>
float FourPoleLadder::mix(float x, float u, float y1, float y2, float y3, float y4, float k) {
  constexpr LadderMix m = kLadderMixes[Mode];
  const float v[6] = {x, u, y1, y2, y3, y4};
  // Terms with weight 0 are left out, not added as 0: an infinite input must
  // not turn a mix without it into NaN.
  float sum = 0.0f;
  bool first = true;
  for (int i = 0; i < 6; ++i) {
    if (m.weight[i] == 0.0f)
      continue;
    const float term = m.weight[i] * v[i];
    sum = first ? term : sum + term;
    first = false;
  }
  if constexpr (m.scale == LadderMix::kConstant)
    return m.factor * sum;
  else if constexpr (m.scale == LadderMix::kOnePlusK)
    return sum * (1.0f + k);
  else
    return sum;
}

template <int Mode>
void FourPoleLadder::process(const Setup& s, const float* in, const float* cutoff,
                           const float* resonance, float* out, int count) {
  static_assert(Mode >= 0 && Mode < kModeCount);
  constexpr LadderMix m = kLadderMixes[Mode];
  constexpr float K = m.ceiling;
  const float hi = s.hi;
  const float w = s.w;
  float s1 = stageState_[0], s2 = stageState_[1], s3 = stageState_[2], s4 = stageState_[3];
  for (int i = 0; i < count; ++i) {
    const float x = in[i];
    const float r = resonance[i];
    const float g = fastTan(clampRange(cutoff[i], 0.0016f, hi) * kPi * w);
    const float k = r <= 0.0f ? 0.0f : r >= 1.0f ? K : K * r;  // NaN r gives NaN k
    const float O = 1.0f / (1.0f + g);
    const float P = g * O;
    const float P2 = P * P;
    const float P3 = P * P2;
    const float P4 = P2 * P2;
    const float y4 = ((((P3 * O * s1 + P2 * O * s2) + P * O * s3) + O * s4) + P4 * x) / (1.0f + k * P4);
    const float u = x - k * y4;
    const float y1 = O * (g * u + s1);
    s1 = s1 + 2.0f * g * (u - y1);
    const float y2 = O * (g * y1 + s2);
    s2 = s2 + 2.0f * g * (y1 - y2);
    const float y3 = O * (g * y2 + s3);
    s3 = s3 + 2.0f * g * (y2 - y3);
    if constexpr (m.saturated == LadderMix::kState3)
      s3 = softSaturate(s3);
    s4 = s4 + 2.0f * g * (y3 - y4);
    if constexpr (m.saturated == LadderMix::kState4)
      s4 = softSaturate(s4);
    out[i] = mix<Mode>(x, u, y1, y2, y3, y4, k);
  }
  stageState_[0] = s1;
  stageState_[1] = s2;
  stageState_[2] = s3;
  stageState_[3] = s4;
}

}  // namespace filters
