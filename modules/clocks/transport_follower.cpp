// The rules by which the own song position follows the host's transport.
#include "transport_follower.h"

#include "clock_math.h"

namespace clocks {

void TransportFollower::open(float sampleRate) {
  beatUnit_ = 1.0 / (60.0 * static_cast<double>(sampleRate));
  halfSecond_ = truncToInt(sampleRate * 0.5);
  runState_ = RunState::Running;
  hostPpq_ = -1000.0;
  position_ = 0.0;
  playValue_ = 0.0f;
  locked_ = false;
  beatsPerSample_ = 120.0 * beatUnit_;
}

void TransportFollower::beginRun(uint32_t c0) {
  if (runState_ == RunState::ForcedStart)
    runState_ = RunState::Running;
  // Looked at in every run, so the guard ends for good before the clock
  // can wrap around to it.
  if (guardActive_ && static_cast<int32_t>(guardClock_ - c0) < 0)
    guardActive_ = false;
}

bool TransportFollower::takePlayValue(float playValue) {
  if (playValue == playValue_)
    return false;
  playValue_ = playValue;
  return true;
}

TransportFollower::Outcome TransportFollower::followHost(const HostRun& in) {
  Outcome out;
  hostPpq_ = in.songPosition;
  double threshold;
  if (in.grid.signatureSupport) {
    beatsPerSample_ = beatUnit_ * in.tempo * in.grid.denFactor;
    threshold = kJitterThreshold * in.grid.denFactor;
  } else {
    beatsPerSample_ = beatUnit_ * in.tempo;
    threshold = kJitterThreshold;
  }
  double ppq = in.grid.ownPosition(in.songPosition);
  if (takePlayValue(in.playing ? 1.0f : 0.0f)) {
    out.playChanged = true;
    if (playValue_ == 1.0f)
      start(in, &ppq, &out);
  }
  if (runState_ == RunState::Waiting)
    waitForStartBeat(in.n, ppq, &out);
  if (runState_ != RunState::Waiting && !locked_) {
    beatsPerSample_ += kStepBias;
    // While stopped the position is not corrected.
    if (playValue_ == 1.0f)
      correct(in.mode, ppq, threshold, &out);
  }
  return out;
}

void TransportFollower::start(const HostRun& in, double* ppq, Outcome* out) {
  out->started = true;
  jitterCount_ = 0;
  locked_ = false;
  guardClock_ = in.c0 + static_cast<uint32_t>(halfSecond_);
  guardActive_ = true;
  if (in.mode == SyncMode::ImmStart) {
    // The nearest beat, at once.
    startBeat_ = roundEvenToInt(hostPpq_);
    runState_ = RunState::ForcedStart;
    *ppq = in.grid.ownPosition(startBeat_);
    position_ = *ppq;
    out->recount = true;
    return;
  }
  startBeat_ = floorToInt(hostPpq_);
  runState_ = RunState::Waiting;
  // Below 0 only where the floor was held at the bottom of int.
  const double pastBeat = hostPpq_ - startBeat_;
  if (pastBeat >= 0.0 && pastBeat < 1e-12) {
    // Starting on a beat: wait as if half a sample before it, so the beat
    // itself counts as the boundary.
    *ppq = in.grid.ownPosition(startBeat_);
    hostPpq_ = startBeat_ - 0.5 * beatsPerSample_;
    startBeat_ -= 1;
  }
}

void TransportFollower::waitForStartBeat(int n, double ppq, Outcome* out) {
  const int f0 = floorToInt(hostPpq_);
  const int f1 = floorToInt(hostPpq_ + beatsPerSample_ * n);
  if (startBeat_ > f0)
    startBeat_ = f0;
  if (startBeat_ < f1) {
    runState_ = RunState::Running;
    position_ = ppq;
    out->recount = true;
  } else {
    beatsPerSample_ = 0.0;  // nothing moves until the start beat
  }
}

void TransportFollower::correct(SyncMode mode, double ppq, double threshold, Outcome* out) {
  bool follow = false;
  switch (leadOf(position_ - ppq, threshold, guardActive_)) {
    case Lead::NotAhead:
      jitterCount_ = 0;
      follow = true;
      break;
    case Lead::Guarded:
      follow = true;
      break;
    case Lead::FarAhead:
      if (mode == SyncMode::HostPos) {
        out->relocate = true;
        follow = true;
      } else {
        // Free-runs at the host tempo until the next start or mode change.
        locked_ = true;
        out->resendTempo = true;
      }
      break;
    case Lead::SlightlyAhead:
      if (++jitterCount_ > kJitterRuns) {
        jitterCount_ = 0;
        follow = true;
      }
      break;
    case Lead::Unknown:
      break;
  }
  if (follow)
    position_ = ppq;
}

TransportFollower::Advance TransportFollower::advance(int n, bool hold) {
  const int adv = hold ? 0 : n;
  const Advance a{position_, adv == n ? beatsPerSample_ : 0.0};
  position_ = addDown(position_, mulDown(beatsPerSample_, adv));
  return a;
}

}  // namespace clocks
