// Arithmetic and logic modules: each output sample from the input samples
// at the same index.
#pragma once

#include <cstdint>

#include "pack_module.h"

namespace ostrand {

// Audio x_ with two control bounds. Members are declared in the same order as their pin indices in
// the constructor.
class JyDspClamp : public wbmi::MpBase {
 public:
  explicit JyDspClamp(IMpUnknown* host);
  ~JyDspClamp() override = default;
  void onPinsChanged() override;
  void subProcessClamp(int bufferOffset, int sampleFrames);
  static int32_t registration;

 private:
  AudioInPin x_;
  FloatInPin upper_;
  FloatInPin lower_;
  AudioOutPin output_;
};

// Two audio gate inputs combined into one output.
class JyGateSwitchLogic : public wbmi::MpBase {
 public:
  explicit JyGateSwitchLogic(IMpUnknown* host);
  ~JyGateSwitchLogic() override = default;
  void onPinsChanged() override;
  void subProcessOr(int bufferOffset, int sampleFrames);
  static int32_t registration;

 private:
  AudioInPin gate1_;
  AudioInPin gate2_;
  AudioOutPin output_;
};

// Every pin here is audio, so the zone limits and the value can change at any sample.
class JyKeyzone : public wbmi::MpBase {
 public:
  explicit JyKeyzone(IMpUnknown* host);
  ~JyKeyzone() override = default;
  void onPinsChanged() override;
  void subProcessZone(int bufferOffset, int sampleFrames);
  static int32_t registration;

 private:
  AudioInPin x_;
  AudioInPin low_;
  AudioInPin high_;
  AudioInPin value_;
  AudioOutPin output_;
};

// The output is declared first, matching its pin index 0.
class KvoMax : public wbmi::MpBase {
 public:
  explicit KvoMax(IMpUnknown* host);
  ~KvoMax() override = default;
  void onPinsChanged() override;
  void subProcessMax(int bufferOffset, int sampleFrames);
  static int32_t registration;

 private:
  AudioOutPin output_;
  AudioInPin a_;
  AudioInPin b_;
};

// Two audio inputs whose product is written to output_.
class KvoMultiply : public wbmi::MpBase {
 public:
  explicit KvoMultiply(IMpUnknown* host);
  ~KvoMultiply() override = default;
  void onPinsChanged() override;
  void subProcessProduct(int bufferOffset, int sampleFrames);
  static int32_t registration;

 private:
  AudioInPin a_;
  AudioInPin b_;
  AudioOutPin output_;
};

// Both x_ and y_ are audio, and either one can make the module count as streaming.
class KvoNormalize : public wbmi::MpBase {
 public:
  explicit KvoNormalize(IMpUnknown* host);
  ~KvoNormalize() override = default;
  void onPinsChanged() override;
  void subProcessScale(int bufferOffset, int sampleFrames);
  static int32_t registration;

 private:
  AudioInPin x_;
  AudioInPin y_;
  AudioOutPin output_;
};

// The routine run depends on mode_.
class KvoKutoptimus : public wbmi::MpBase {
 public:
  explicit KvoKutoptimus(IMpUnknown* host);
  ~KvoKutoptimus() override = default;
  void onPinsChanged() override;
  void subProcessMulAdd(int bufferOffset, int sampleFrames);
  void subProcessCopy(int bufferOffset, int sampleFrames);
  static int32_t registration;

 private:
  // Integer pin whose value picks the copy or the multiply-add routine.
  IntInPin mode_;
  AudioOutPin output_;
  AudioInPin factor1_;
  AudioInPin factor2_;
  AudioInPin addend_;
};

// Audio x_ mapped from one range to another. All four range ends are control values, not audio.
class KvoRescaler : public wbmi::MpBase {
 public:
  explicit KvoRescaler(IMpUnknown* host);
  ~KvoRescaler() override = default;
  void onPinsChanged() override;
  void subProcessRescale(int bufferOffset, int sampleFrames);
  static int32_t registration;

 private:
  AudioInPin x_;
  AudioOutPin output_;
  // The input and output ranges are read together at the start of each block.
  FloatInPin inputLow_;
  FloatInPin inputHigh_;
  FloatInPin outputLow_;
  FloatInPin outputHigh_;
};

}  // namespace ostrand
