// One clock output of the song position: the divide turned into periods per
// beat, and the walk over a run that pulses (or steps a count) at the first
// sample of each period. Changes go to a reporter, so it runs without a host.
#pragma once

#include <climits>
#include <cstdint>

#include "clock_math.h"

namespace clocks {

// What one run of the clock routine hands every clock: the own position at
// the run's start and end and its per-sample step, all in beats.
struct ClockRun {
  int n;              // samples
  uint32_t c0;        // sample clock of the first sample
  double p0;          // position at the first sample
  double step;        // per sample; 0 while the position is held
  double position;    // position after the run
  bool relocate;      // the host moved the position under the clock
  bool forcedStart;   // every new period pulses, however late
  int tickWindow;     // samples a pulse counts as recent
  int blockSize;      // samples an unchanged output is still written for
};

class ClockDivider {
 public:
  enum class Signal { Pulse, Number };

  // Rate of a clock that is not enabled: its count barely moves, so it is
  // seldom looked at.
  static constexpr float kIdleRate = 0.001953125f;  // 2^-9
  // A period entered later than this share of its length does not pulse.
  static constexpr double kPulseLateness = 0.05;
  // The period index before any period: every period after it is new.
  static constexpr int kBeforeAll = -100;

  void open(int blockSize) {
    holdCountdown_ = blockSize;
    heldValue_ = 0.0f;
    lastIndex_ = kBeforeAll;
    pulseCountdown_ = 0;
  }

  // Switched on: the current period counts as fired, and a pulse as recent.
  void setDivide(bool enabled, int divide, int blockSize) {
    enabled_ = enabled;
    if (!enabled) {
      rate_ = kIdleRate;
      return;
    }
    rate_ = periodsPerBeat<float>(divide);
    lastIndex_ = INT_MAX;
    pulseCountdown_ = countUp(blockSize, 1);
  }
  void setWrap(int numberWrap) { wrapMask_ = numberWrap - 1; }

  // The position starts afresh: every period after `lastIndex` is new.
  void recount(int lastIndex) { lastIndex_ = lastIndex; }
  // The transport started: a pulse within the next n samples counts as recent.
  void restartPulseWindow(int n) { pulseCountdown_ = countUp(n, 1); }
  // The count restarts at 0 and no pulse is recent.
  void restart() {
    lastIndex_ = INT_MAX;
    pulseCountdown_ = 0;
  }

  // Writes the run's samples to out (null: none) and reports each change at
  // its sample clock through report(clock).
  template <class Report>
  void run(const ClockRun& r, Signal signal, float* out, Report&& report);

  bool enabled() const { return enabled_; }
  float rate() const { return rate_; }
  int lastIndex() const { return lastIndex_; }
  int pulseCountdown() const { return pulseCountdown_; }
  float heldValue() const { return heldValue_; }

 private:
  template <class Report>
  void runNumber(const ClockRun& r, float* out, Report& report);
  template <class Report>
  void runPulse(const ClockRun& r, float* out, Report& report);

  bool enabled_ = false;
  float rate_ = 0.0f;         // periods per beat
  int wrapMask_ = 0;          // the count's bits kept; -1: all
  int lastIndex_ = 0;         // period last seen
  int pulseCountdown_ = 0;    // samples left in which the last pulse is recent
  int holdCountdown_ = 0;     // samples for which an unchanged output is still written
  float heldValue_ = 0.0f;    // what an unchanged output carries
};

template <class Report>
void ClockDivider::run(const ClockRun& r, Signal signal, float* out, Report&& report) {
  pulseCountdown_ = countDown(pulseCountdown_, r.n);
  const int idxEnd = floorToInt(mulDown(r.position, rate_));
  if (idxEnd == lastIndex_ && !r.relocate) {
    // Unchanged: written while the hold lasts, then left to the host.
    if (holdCountdown_ >= 0) {
      holdCountdown_ -= r.n;
      if (out)
        for (int i = 0; i < r.n; ++i)
          out[i] = heldValue_;
    }
    return;
  }
  if (!enabled_)
    return;
  holdCountdown_ = r.blockSize;
  if (signal == Signal::Number)
    runNumber(r, out, report);
  else
    runPulse(r, out, report);
}

template <class Report>
void ClockDivider::runNumber(const ClockRun& r, float* out, Report& report) {
  double p = r.p0;
  uint32_t clock = r.c0;
  for (int i = 0; i < r.n; ++i, ++clock) {
    const int idx = floorToInt(mulDown(p, rate_));
    if (idx != lastIndex_) {
      lastIndex_ = idx;
      // A negative count keeps the old value.
      if (idx >= 0) {
        heldValue_ = floatDown(mulDown(idx & wrapMask_, 0.1));
        report(clock);
      }
    }
    if (out)
      out[i] = heldValue_;
    p = addDown(p, r.step);
  }
}

template <class Report>
void ClockDivider::runPulse(const ClockRun& r, float* out, Report& report) {
  const int idx0 = floorToInt(mulDown(r.p0, rate_));
  if (r.relocate && lastIndex_ == idx0) {
    if (pulseCountdown_ <= 0)
      lastIndex_ = -1;  // the period fires again
  } else if (lastIndex_ > idx0 && pulseCountdown_ > 0) {
    lastIndex_ = idx0;  // moved back within the tick window: already fired
  }
  double p = r.p0;
  uint32_t clock = r.c0;
  float v = heldValue_;
  for (int i = 0; i < r.n; ++i, ++clock) {
    const double x = mulDown(p, rate_);
    const int idx = floorToInt(x);
    float sample = v;
    if (idx != lastIndex_) {
      lastIndex_ = idx;
      if (r.forcedStart || subDown(x, std::floor(x)) <= kPulseLateness) {
        pulseCountdown_ = r.tickWindow;
        report(clock);
        report(clock + 1);
        sample = 1.0f;
        v = 0.0f;
      }
    }
    if (out)
      out[i] = sample;
    p = addDown(p, r.step);
  }
  heldValue_ = v;
}

}  // namespace clocks
