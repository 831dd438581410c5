// MultiStageEnvelope's DSP object: up to 32 stages, each from the previous
// level to its own over its own time along one of fourteen curves, with a
// sustain (hold) stage, a repeat stage, retrigger and gate modes.
#pragma once

#include <cstdint>

#include "WBModule_base.h"
#include "shape_store.h"

namespace envelope {

class MultiStageEnvelopeModule : public WBModule_base {
 public:
  MultiStageEnvelopeModule(WBHostCallback callback, int32_t hostValue);
  ~MultiStageEnvelopeModule() override = default;

  void onPinStatusChange(WBPin* pin) override;
  void handleEvent(WBEvent* e) override;
  void open() override;
  bool getPinProperties(int index, WBPinProperties* properties) override;
  void resume() override;
  void reset(int value) override;
  void onGuiNotify(int32_t value, int32_t index, void* pointer) override;

  void processEnvelope(int bufferOffset, int sampleFrames);
  void processGateSplit(int bufferOffset, int sampleFrames);
  void processSilent(int bufferOffset, int sampleFrames);

  void decodeShapeStore();

  static void fillModuleProperties(WBModuleProperties* properties);

 private:
  // Run states beyond the stage numbers: past the last active stage,
  // holding the end value; idle after open or a reset.
  static constexpr int kFinished = 32;
  static constexpr int kIdle = 33;
  // No status reported yet: the next one is sent whatever it is.
  static constexpr int kNoStatus = -1;

  // What a stretch of samples goes on with after the gate has been looked
  // at: the running segment, the end value, or the hold at the sustain level.
  enum class Step { kSegment, kEndValue, kHold };
  // The sample loop's parts. `status` is what the output last reported, or
  // kNoStatus where an action forces a new report.
  bool gateForRun();  // the gate of this run (Hold mode counts as high), true when high
  Step afterTheEnd(bool high, int& status);
  Step atTheStage(bool high, int& status);
  void restartNow(int& status);
  void outputEndValue(int pos, int end, int status);
  void holdSustain(int pos, int end, int status);
  int writeSegment(int pos, int run, int status);  // samples written
  void nextStage();

  void restart();
  void repeatFrom(int sustain);
  void sustainJump();
  void startStage(int stage, bool atLeastOneSample = false);
  void recomputeTotalSamples();
  void recomputeRunningSegment();
  void sendStatus(int32_t status);
  void countDownToSleep(int samples);
  void idle();
  // The process function for Active and the gate; Fast Gate reports streaming.
  void chooseProcess();

  // Pin members (the host writes them).
  const char* m_storeText = nullptr;
  float* m_gateIn = nullptr;
  float* m_timeScalerIn = nullptr;
  float* m_levelScalerIn = nullptr;
  float* m_envOut = nullptr;
  int16_t m_timeMode = 0;
  int16_t m_retriggerMode = 0;
  int16_t m_repeatMode = 0;
  int16_t m_gateMode = 0;
  int16_t m_fastGate = 0;
  int16_t m_active = 0;

  // Stage data, as the stage text holds it (its AMP mode and level limits
  // are the editor's alone).
  ShapeStore m_data = [] {
    ShapeStore s;
    s.sustainStage = 31;
    s.startLevel = 0.5f;
    return s;
  }();

  // Run state.
  int m_stage = kIdle;
  float m_segStart = 0.0f;
  float m_span = 0.0f;
  float m_phase = 0.0f;
  float m_increment = 1.0f;
  int m_samplesLeft = 0;
  float m_endValue = 0.0f;
  float m_timeFactor = 0.0f;
  float m_timeScale = 0.0f;
  int m_totalSamples = 0;
  float m_levelScalerValue = 1.0f;
  float m_latchedLevel = 1.0f;
  int m_levelScalerStatus = PIN_STATUS_CHANGED;
  float m_gate = -1.0f;
  float m_lastGateSample = -1.0f;
  float m_holdEdgeGate = -1.0f;
  bool m_gateStreams = false;
  bool m_triggerArmed = true;
  bool m_pickUpGuard = false;
  int16_t m_activeEffective = 0;
  int m_lastStatus = PIN_STATUS_CHANGED;
  uint32_t m_clock = 0;
  bool m_clockFresh = false;
  int m_sleepCountdown = 0;
  WBPin* m_outPin = nullptr;
  WBProcessFunction m_innerProcess;
  int m_openBlockSize = 1;
  // The last output sample written: where a PickUp restart or a sustain jump
  // goes on from (the host's buffer may since have been cleared or swapped).
  float m_lastOut = 0.0f;
  // Editor notifications not yet followed by stage data: bit k + 1 for a
  // change of stage k (-1, the start level, to 31). The decode applies them.
  uint64_t m_pendingEdits = 0;
  // Set by a restart and cleared by the next sample written, within one
  // process call.
  bool m_restartedEmpty = false;
};

}  // namespace envelope
