// The clock's own song position and how it keeps step with the host's
// transport: the wait for the start beat, the jitter allowance, the lock and
// the half-second guard after a start. Runs without a host.
#pragma once

#include <cstdint>

namespace clocks {

enum class SyncMode : int { HostTempo = 0, HostPos = 1, ImmStart = 2, ManualPlus = 3, Manual = 4 };

// How a song position in quarter notes maps to the own count: with
// time-signature support in beats of the denominator's note value and the
// offset in bars; without in quarter notes and the offset in units of four.
struct BeatGrid {
  bool signatureSupport;
  float barOffsetBeats;
  float denFactor;
  int32_t numerator, denominator;

  double ownPosition(double songPosition) const {
    if (signatureSupport) {
      const float barShift = numerator * barOffsetBeats / denominator;
      return (barShift + songPosition) * denFactor;
    }
    return songPosition + barOffsetBeats;
  }
};

// Where the own position stands against the host's, d = own - host.
enum class Lead {
  NotAhead,       // d <= 0
  Guarded,        // ahead within half a second of a start
  FarAhead,       // more than the threshold
  SlightlyAhead,  // up to the threshold
  Unknown,        // not a number: none of the above
};
inline Lead leadOf(double d, double threshold, bool guarded) {
  if (d <= 0.0)
    return Lead::NotAhead;
  if (d > 0.0 && guarded)
    return Lead::Guarded;
  if (d > threshold)
    return Lead::FarAhead;
  if (d > 0.0)
    return Lead::SlightlyAhead;
  return Lead::Unknown;
}

class TransportFollower {
 public:
  enum class RunState {
    Running,
    Waiting,      // for the first beat boundary after a start
    ForcedStart,  // every new period pulses, for one run
  };

  // The host's record for one run, defaults applied.
  struct HostRun {
    uint32_t c0;
    int n;
    double songPosition;  // quarter notes
    double tempo;         // BPM
    bool playing;
    SyncMode mode;        // a host mode
    BeatGrid grid;
  };
  // What the run asks of the clocks and outputs.
  struct Outcome {
    bool playChanged = false;     // report the play status
    bool started = false;         // the pulse windows restart
    bool recount = false;         // every period from the position on is new
    bool relocate = false;        // the position moved under the clocks
    bool resendTempo = false;     // the lock began
  };
  // Positions of one run, after the advance.
  struct Advance {
    double p0;    // at the first sample
    double step;  // per sample
  };

  static constexpr double kJitterThreshold = 0.015;  // beats
  static constexpr int kJitterRuns = 4;
  // Added to the step so that sums rounded downward do not fall behind.
  static constexpr double kStepBias = 5e-15;

  void open(float sampleRate);

  // At the start of every run.
  void beginRun(uint32_t c0);
  Outcome followHost(const HostRun& in);
  // A change of sync mode ends a lock.
  void unlock() { locked_ = false; }

  // The manual modes.
  bool takePlayValue(float playValue);
  void restart() { position_ = 0.0; }
  void setManualTempo(double bpm, double factor) { beatsPerSample_ = beatUnit_ * bpm * factor + kStepBias; }

  // Moves the position over n samples, or holds it.
  Advance advance(int n, bool hold);

  double position() const { return position_; }
  float playValue() const { return playValue_; }
  bool forcedStart() const { return runState_ == RunState::ForcedStart; }
  RunState runState() const { return runState_; }
  bool locked() const { return locked_; }

 private:
  void start(const HostRun& in, double* ppq, Outcome* out);
  void waitForStartBeat(int n, double ppq, Outcome* out);
  void correct(SyncMode mode, double ppq, double threshold, Outcome* out);

  float playValue_ = 0.0f;       // 1.0 while the transport plays
  double position_ = 0.0;        // own position in beats
  double beatsPerSample_ = 0.0;
  double hostPpq_ = 0.0;         // host position at the run's start
  int startBeat_ = 0;            // beat whose end starts a waiting run
  RunState runState_ = RunState::Running;
  bool locked_ = false;          // free-running, not corrected from the host
  int jitterCount_ = 0;          // runs the own position was kept while slightly ahead
  uint32_t guardClock_ = 0;      // until here the position follows the host after a start
  bool guardActive_ = false;     // guardClock_ lies ahead
  double beatUnit_ = 0.0;        // beats per sample at 1 BPM
  int halfSecond_ = 0;
};

}  // namespace clocks
