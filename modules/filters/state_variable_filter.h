// Two trapezoidal integrators solved together with their feedback for every
// sample (zero-delay feedback), cutoff and resonance at audio rate.
#pragma once

#include "filter_math.h"

namespace filters {

class StateVariableFilter {
 public:
  static constexpr int kModeCount = 6;

  // Per-call value: the cutoff unit over the sample rate.
  struct Setup {
    float w;
  };
  static Setup setup(float sampleRate) { return {kCutoffUnit / sampleRate}; }

  // Samples 0 ... count - 1 of the given buffers; out may alias nothing.
  template <int Mode>
  void process(const Setup& s, const float* in, const float* cutoff, const float* resonance,
               float* out, int count);

  float stateSum() const { return state1_ + state2_; }
  void clearNonFiniteStates() {
    clearIfNotFinite(state1_);
    clearIfNotFinite(state2_);
  }
  // At rest on a constant input the low-pass integrator carries the level and
  // the band-pass one is 0: hold a level the same way.
  void holdAt(float level) {
    state1_ = 0.0f;
    state2_ = level;
  }

 private:
  float state1_ = 0.0f;  // first integrator, band-pass side
  float state2_ = 0.0f;  // second integrator, low-pass side
};

template <int Mode>
void StateVariableFilter::process(const Setup& s, const float* in, const float* cutoff,
                                  const float* resonance, float* out, int count) {
  static_assert(Mode >= 0 && Mode < kModeCount);
  constexpr float kHalfSqrt2 = 0.70710677f;
  const float w = s.w;
  float s1 = state1_;
  float s2 = state2_;
  for (int i = 0; i < count; ++i) {
    const float x = in[i];
    const float g = fastTan(w * (kPi * cutoff[i]));
    const float k = 1.001f - resonance[i];  // damping; no bound, r > 1.001 is unstable
    const float kg = k + g;
    const float hp = ((x - kg * s1) - s2) * (1.0f / (1.0f + g * kg));
    const float bp = s1 + g * hp;
    s1 = s1 + 2.0f * g * hp;
    const float lp = s2 + g * bp;
    s2 = s2 + 2.0f * g * bp;
    if constexpr (Mode == 0)
      out[i] = lp;
    else if constexpr (Mode == 1)
      out[i] = hp;
    else if constexpr (Mode == 2)
      out[i] = bp;
    else if constexpr (Mode == 3)
      out[i] = lp + hp;
    else if constexpr (Mode == 4)
      out[i] = (lp + bp) * kHalfSqrt2;
    else
      out[i] = (hp + bp) * kHalfSqrt2;
  }
  state1_ = s1;
  state2_ = s2;
}

}  // namespace filters
