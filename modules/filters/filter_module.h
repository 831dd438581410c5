// The module around a filter kernel, shared by both filter libraries: five
// pins, one routine per mode chosen when pins change, the floating-point
// frame of every filter routine, the periodic state check, and settling and
// sleeping once the signal input stops streaming.
//
// A kernel supplies kModeCount, Setup setup(sampleRate) (per-call values),
// process<Mode>(setup, in, cutoff, resonance, out, count), stateSum(),
// clearNonFiniteStates() and holdAt(level).
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <utility>

#include "filter_math.h"
#include "mp_sdk_audio.h"

namespace filters {

template <class Filter>
class FilterModule : public wbmi::MpBase {
 public:
  static constexpr int kHighestMode = Filter::kModeCount - 1;

  explicit FilterModule(wbmi::IMpUnknown* host) : MpBase(host) {
    initializePin(0, pinSignal_);
    initializePin(1, pinCutoff_);
    initializePin(2, pinResonance_);
    initializePin(3, pinOutput_);
    initializePin(4, pinMode_);
  }

  void onPinsChanged() override {
    pinOutput_.setStreaming(true, -1);
    allowSleep(false);
    if (!pinSignal_.isStreaming()) {
      installSubProcess(&FilterModule::subProcessInputIdle);
      return;
    }
    // An unknown mode keeps whatever routine ran before.
    if (const SubProcess routine = modeRoutine())
      installSubProcess(routine);
  }

 private:
  // Negative modes compare as large unsigned numbers: out of range too.
  SubProcess modeRoutine() const {
    const uint32_t mode = static_cast<uint32_t>(pinMode_.getValue());
    return mode <= static_cast<uint32_t>(kHighestMode) ? kModeRoutines[mode] : nullptr;
  }

  template <int Mode>
  void subProcessMode(int bufferOffset, int sampleFrames) {
    const ScopedFlushDenormals flush;
    const int32_t countdown = checkCountdown_;
    checkCountdown_ = countdown - 1;
    if (countdown < 0)
      sanitizeStates();
    const typename Filter::Setup setup = Filter::setup(getSampleRate());
    if (sampleFrames <= 0)
      return;
    float* out = pinOutput_.getBuffer() + bufferOffset;
    filter_.template process<Mode>(setup, pinSignal_.getBuffer() + bufferOffset,
                                   pinCutoff_.getBuffer() + bufferOffset,
                                   pinResonance_.getBuffer() + bufferOffset, out, sampleFrames);
    lastOutput_ = out[sampleFrames - 1];
    wroteOutput_ = true;
  }

  // While the input is silent the filter rings out in the current mode until
  // its states have settled, then the output goes static.
  void subProcessInputIdle(int bufferOffset, int sampleFrames) {
    int last = bufferOffset + sampleFrames - 1;
    if (last < 0)
      last += getBlockSize();
    const float level = pinSignal_.getValue(last);
    const float sum = filter_.stateSum();
    // Compared with the output this module wrote last, not with whatever
    // the output buffer holds; before it wrote any, only the level can tell
    // (a new filter's states add up to 0 whatever its input).
    const bool settled = (wroteOutput_ && sum == lastOutput_) || std::fabs(level - sum) < 1e-7f;
    if (!settled) {
      if (const SubProcess routine = modeRoutine())
        (this->*routine)(bufferOffset, sampleFrames);
      return;
    }
    installSubProcess(&FilterModule::subProcessHold);
    // Silence rests at 0; any other level holds the output already reached,
    // so going static never makes the output jump.
    filter_.holdAt(level == 0.0f ? 0.0f : lastOutput_);
    pinOutput_.setStreaming(false, last);
    allowSleep(true);
    subProcessHold(bufferOffset, sampleFrames);
  }

  void subProcessHold(int bufferOffset, int sampleFrames) {
    const float held = filter_.stateSum();
    float* out = pinOutput_.getBuffer() + bufferOffset;
    for (int i = 0; i < sampleFrames; ++i)
      out[i] = held;
    if (sampleFrames > 0) {
      lastOutput_ = held;
      wroteOutput_ = true;
    }
  }

  void sanitizeStates() {
    checkCountdown_ = 10;
    filter_.clearNonFiniteStates();
  }

  template <size_t... Mode>
  static constexpr std::array<SubProcess, sizeof...(Mode)> makeModeRoutines(std::index_sequence<Mode...>) {
    return {static_cast<SubProcess>(&FilterModule::subProcessMode<static_cast<int>(Mode)>)...};
  }
  static constexpr std::array<SubProcess, Filter::kModeCount> kModeRoutines =
      makeModeRoutines(std::make_index_sequence<Filter::kModeCount>{});

  wbmi::AudioInPin pinSignal_;
  wbmi::AudioInPin pinCutoff_;
  wbmi::AudioInPin pinResonance_;
  wbmi::AudioOutPin pinOutput_;
  wbmi::IntInPin pinMode_;
  Filter filter_;
  int32_t checkCountdown_ = 1;  // the first check comes in the third filter call
  float lastOutput_ = 0.0f;
  bool wroteOutput_ = false;
};

}  // namespace filters
