// Curve, shaper and filter modules: exponential curve, parabolic-sine
// folder, volts to hertz, two-pole low-pass, bit-level square root.
#pragma once

#include <cstdint>

#include "pack_module.h"

namespace ostrand {

class JyExp2 : public wbmi::MpBase {
 public:
  explicit JyExp2(IMpUnknown* host);
  ~JyExp2() override = default;
  void onPinsChanged() override;
  void subProcessCurve(int bufferOffset, int sampleFrames);
  static int32_t registration;

 private:
  AudioInPin x_;
  AudioOutPin output_;
};

class JyFoldback2 : public wbmi::MpBase {
 public:
  explicit JyFoldback2(IMpUnknown* host);
  ~JyFoldback2() override = default;
  void onPinsChanged() override;
  void subProcessShape(int bufferOffset, int sampleFrames);
  void subProcessShapeDouble(int bufferOffset, int sampleFrames);
  static int32_t registration;

 private:
  IntInPin mode_;
  AudioInPin x_;
  AudioInPin drive_;
  AudioOutPin output_;
};

class JyVolts2Hz : public wbmi::MpBase {
 public:
  explicit JyVolts2Hz(IMpUnknown* host);
  ~JyVolts2Hz() override = default;
  void onPinsChanged() override;
  void subProcessPitch(int bufferOffset, int sampleFrames);
  static int32_t registration;

 private:
  AudioInPin volts_;
  AudioOutPin frequency_;
  FloatInPin unused_;  // takes values; nothing reads it
};

class KvoLpFilter : public wbmi::MpBase {
 public:
  explicit KvoLpFilter(IMpUnknown* host);
  ~KvoLpFilter() override = default;
  void onPinsChanged() override;
  void subProcessFilter(int bufferOffset, int sampleFrames);
  static int32_t registration;

 private:
  AudioInPin signal_;
  AudioInPin cutoff_;
  AudioInPin resonance_;
  AudioOutPin output_;

  // Per routine call, from the cutoff and resonance at its first sample.
  float cutoffHz_ = 0.0f;
  float damping_ = 0.0f;
  float warp_ = 0.0f;
  float a0_ = 0.0f, a1_ = 0.0f, a2_ = 0.0f;
  float b1_ = 0.0f, b2_ = 0.0f;
  // Newest first; carried from call to call, also across sleep.
  float in0_ = 0.0f, in1_ = 0.0f, in2_ = 0.0f;
  float out1_ = 0.0f, out2_ = 0.0f;
  // The last two outputs unrounded, for coefficients float cannot hold.
  double exactOut1_ = 0.0, exactOut2_ = 0.0;
  float sampleRate_ = 0.0f;
  float nyquist_ = 0.0f;
};

class KvoMath : public wbmi::MpBase {
 public:
  explicit KvoMath(IMpUnknown* host);
  ~KvoMath() override = default;
  void onPinsChanged() override;
  void subProcessSqrt(int bufferOffset, int sampleFrames);
  static int32_t registration;

 private:
  AudioInPin x_;
  AudioOutPin output_;
};

}  // namespace ostrand
