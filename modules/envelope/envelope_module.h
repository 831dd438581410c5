// MultiStageEnvelope's DSP object: up to 32 stages, each from the previous
// level to its own over its own time along one of fourteen curves, with a
// sustain (hold) stage, a repeat stage, retrigger and gate modes.
#pragma once

#include <cstdint>

#include "WBModule_base.h"
#include "shape_store.h"
#include "stage_engine.h"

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
  // Where the engine's reports of a stretch go: the output pin and the host.
  class Reports;

  void sendStatus(int32_t status);
  void countDownToSleep(int samples);
  void idle();
  // The process function for Active and the gate; Fast Gate reports streaming.
  void chooseProcess();
  StageEngine::Inputs inputs() const;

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

  StageEngine m_engine;
  float m_timeFactor = 0.0f;  // samples per stage-time unit at a time scaler of 1
  float m_gate = -1.0f;
  float m_lastGateSample = -1.0f;
  bool m_gateStreams = false;
  int16_t m_activeEffective = 0;
  uint32_t m_clock = 0;
  bool m_clockFresh = false;
  WBPin* m_outPin = nullptr;
  WBProcessFunction m_innerProcess;
  // Editor notifications not yet followed by stage data: bit k + 1 for a
  // change of stage k (-1, the start level, to 31). The decode applies them.
  uint64_t m_pendingEdits = 0;
};

}  // namespace envelope
