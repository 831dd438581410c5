// The envelope's sample engine, free of any host: the stage run from the
// gate, the hold, repeat and retrigger, the output's status and the sleep
// countdown. The DSP object is a shell of pins around it.
#pragma once

#include <cstdint>

#include "shape_store.h"

namespace envelope {

class StageEngine {
 public:
  // Output statuses, as the host's pins number them.
  static constexpr int32_t kChanged = 1;
  static constexpr int32_t kStreaming = 2;

  // Where the engine's reports go: the output's status from sample `pos` of
  // the buffer on, and a request to sleep (nothing will change until an
  // input does).
  class Listener {
   public:
    virtual void report(int pos, int32_t status) = 0;
    virtual void sleep() = 0;

   protected:
    ~Listener() = default;
  };

  // The mode pins as the run reads them.
  struct Modes {
    bool pickUpRetrigger = false;  // a retrigger starts from the last output, not the start level
    bool pickUpRepeat = false;     // a repeat starts from the hold point's level, not its own start
    bool holdGate = false;         // a rising edge plays the whole envelope, whatever the gate does next
    bool fastGate = false;         // the output reports streaming throughout; the engine reports nothing
  };
  // One stretch's inputs beside the buffers.
  struct Inputs {
    float gate = 0.0f;         // high above 0
    bool gateStreams = false;  // a streaming gate keeps the module awake
    Modes modes;
  };

  // Back to the state after open: no stage running, the default stage data
  // (start 0.5, every level 1/32, every time 1, sustain at 31). A sleep is
  // asked for `sleepAfter` samples after the output stops changing.
  void open(int sleepAfter);
  // After a reset: no stage running, the end value 0, the next retrigger
  // from the start level.
  void idle();

  // Samples [pos, end) of `out`; `levelScaler` is the level scaler input
  // over the same samples (read while holding the sustain level).
  void process(float* out, const float* levelScaler, int pos, int end, const Inputs& in, Listener& listener);
  // Zeros into [pos, end) of `out`, as the inactive module writes them.
  void silence(float* out, int pos, int end);

  const ShapeStore& data() const { return m_data; }
  // New stage data. `edits` holds bit k + 1 for each stage k (-1 to 31) the
  // editor said it changed before the data came: if the running stage is
  // one of them and its level or time changed, its segment follows.
  void setData(const ShapeStore& data, uint64_t edits);
  // A Step segment's value is taken again at the next stretch.
  void dropStepValue();
  // The editor changed `stage`: the running segment follows if it is that
  // stage or the one after.
  void stageEdited(int stage);

  // Samples per stage-time unit (the time scaler times the time mode's
  // factor); the total length counts with it only once recounted.
  void setTimeScale(float scale) { m_timeScale = scale; }
  void recountTotal();
  void setLevelScaler(float value, bool streams);

  // The output's status was sent by the module; forgetReport makes the
  // next stretch report whatever it is.
  void reported(int32_t status) { m_lastStatus = status; }
  void forgetReport() { m_lastStatus = kNoStatus; }
  // The sleep countdown starts over; countDown takes `samples` off it and
  // is true when it has run out.
  void wake() { m_sleepCountdown = m_sleepAfter; }
  bool countDown(int samples);

 private:
  // Run states beyond the stage numbers: past the last active stage,
  // holding the end value; idle after open or a reset.
  static constexpr int kFinished = 32;
  static constexpr int kIdle = 33;
  // No status reported yet: the next one is sent whatever it is.
  static constexpr int kNoStatus = -1;

  // What a stretch goes on with after the gate has been looked at: the
  // running segment, the end value, or the hold at the sustain level.
  enum class Step { kSegment, kEndValue, kHold };
  // `status` is what the output last reported, or kNoStatus where an action
  // forces a new report.
  bool gateForRun(const Inputs& in);  // the gate of this stretch (Hold mode counts as high), true when high
  Step afterTheEnd(bool high, const Modes& modes, int& status);
  Step atTheStage(bool high, const Modes& modes, int& status);
  void restartNow(const Modes& modes, int& status);
  void outputEndValue(float* out, int pos, int end, int status, const Inputs& in, Listener& listener);
  void holdSustain(float* out, const float* levelScaler, int pos, int end, int status, const Inputs& in,
                   Listener& listener);
  int writeSegment(float* out, int pos, int run, int status, const Modes& modes, Listener& listener);
  void nextStage();
  void send(int pos, int32_t status, Listener& listener);

  void restart(const Modes& modes);
  void repeatFrom(int sustain, const Modes& modes);
  void sustainJump();
  void startStage(int stage, bool atLeastOneSample = false);
  void recomputeRunningSegment();

  // Stage data, as the stage text holds it (its AMP mode and level limits
  // are the editor's alone).
  ShapeStore m_data = [] {
    ShapeStore s;
    s.sustainStage = 31;
    s.startLevel = 0.5f;
    return s;
  }();

  // The running stage, kFinished or kIdle, and its segment.
  int m_stage = kIdle;
  float m_segStart = 0.0f;
  float m_span = 0.0f;
  float m_phase = 0.0f;
  float m_increment = 1.0f;
  int m_samplesLeft = 0;
  float m_endValue = 0.0f;
  // The last output sample written: where a PickUp restart or a sustain jump
  // goes on from (the host's buffer may since have been cleared or swapped).
  float m_lastOut = 0.0f;

  float m_timeScale = 0.0f;
  int m_totalSamples = 0;
  float m_levelScaler = 1.0f;
  float m_latchedLevel = 1.0f;  // the level scaler at the running stage's start
  int32_t m_levelScalerStatus = kChanged;

  float m_holdEdgeGate = -1.0f;  // the gate of the last stretch, for Hold mode's edges
  bool m_triggerArmed = true;
  bool m_pickUpGuard = false;  // the first retrigger after a reset starts from the start level
  // Set by a restart and cleared by the next sample written, within one
  // stretch.
  bool m_restartedEmpty = false;

  int m_lastStatus = kChanged;
  int m_sleepAfter = 1;
  int m_sleepCountdown = 0;
};

}  // namespace envelope
