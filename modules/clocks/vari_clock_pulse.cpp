// VariClockPulse: each trigger on the clock input starts an output pulse whose
// length is a set share of the clock period given by tempo and divide; a rise
// of the transport status cuts a running pulse.
#include <cmath>

#include "clock_math.h"
#include "clock_library.h"
#include "wb_library.h"

namespace clocks {
namespace {

enum : int {
  kTransportPin = 0,
  kTempoPin = 1,
  kDividePin = 2,
  kWidthPin = 3,
  kClockPin = 4,
  kPulsePin = 5,
  kActivePin = 6,
};

// First low sample after a pulse of `length` samples starting at `now`. The
// length is truncated toward zero and a pulse has at least one high sample,
// which is also all a NaN or negative length (a negative tempo)
// gives. An endless one (tempo 0) is capped at 2^31 - 1 samples, so its end
// still lies ahead of the clock and the output stays high until the next
// trigger or cut.
uint32_t pulseEndClock(uint32_t now, float length) {
  if (!(length >= 1.0f))
    return now + 1;
  const double capped = std::fmin(static_cast<double>(length), 2147483647.0);
  return now + static_cast<uint32_t>(capped);
}

class VariClockPulseModule : public WBModule_base {
 public:
  using WBModule_base::WBModule_base;

  bool getPinProperties(int index, WBPinProperties* p) override {
    switch (index) {
      case kTransportPin: return describePin(p, &m_transport, DR_IN, DT_FSAMPLE, "Play/Transport Status");
      case kTempoPin: return describePin(p, &m_tempo, DR_IN, DT_FSAMPLE, "Tempo/BPM", "120", "240,30,240,30");
      case kDividePin: return describePin(p, &m_divide, DR_IN, DT_ENUM, "Clock Divide", "1", kDivideList);
      case kWidthPin: return describePin(p, &m_width, DR_IN, DT_FSAMPLE, "Clock Pulse Width %", "50", "99,1,99,1");
      case kClockPin: return describePin(p, &m_clock, DR_IN, DT_FSAMPLE, "ZM_Clock (Pulse Mode only)");
      case kPulsePin: return describePin(p, &m_out, DR_OUT, DT_FSAMPLE, "Vari Clock Pulse");
      case kActivePin: return describePin(p, &m_active, DR_IN, DT_ENUM, "Active", "1", "OFF,ON");
      default: return false;
    }
  }

  void open() override {
    WBModule_base::open();
    m_blockSize = getBlockSize();
    m_countdown = m_blockSize;
    m_sampleRate = getSampleRate();
    m_level = 0.0f;
    m_endPending = false;
    m_pulsePin = getPin(kPulsePin);
    setProcessFunction(WB_PROCESS(VariClockPulseModule::processPulse));
    m_widthPin = getPin(kWidthPin);
    m_tempoInPin = getPin(kTempoPin);
    m_lowFirst = false;
  }

  void onPinStatusChange(WBPin* pin) override {
    const uint32_t now = SampleClock();
    switch (pin->m_index) {
      case kTransportPin:
        if (m_level == 0.0f) {
          m_cutPending = false;
          return;
        }
        if (pin->getValue() > 0.0f) {
          m_endPending = false;
          m_level = 0.0f;
          m_countdown = m_blockSize;
          m_cutPending = true;
          m_transportCutClock = now;
          report(now);
          m_lowFirst = false;
        }
        return;
      case kDividePin:
        m_divRate = periodsPerBeat<double>(m_divide);
        return;
      case kClockPin:
        if (m_activeOn && pin->getValue() > 0.0f)
          trigger(now);
        return;
      case kActivePin:
        m_activeOn = m_active != 0;
        if (!m_activeOn) {
          m_countdown = m_blockSize;
          setProcessFunction(WB_PROCESS(VariClockPulseModule::processStatic));
          // A host holding the last reported level must hear of the drop.
          if (m_level != 0.0f)
            report(now);
          m_level = 0.0f;
          m_endPending = false;
        } else {
          setProcessFunction(WB_PROCESS(VariClockPulseModule::processPulse));
        }
        return;
      default:
        return;  // tempo and width are read at the next trigger
    }
  }

  void processPulse(int bufferOffset, int n) {
    const uint32_t now = SampleClock();
    float* out = m_out ? m_out + bufferOffset : nullptr;
    const int count = n > 0 ? n : 0;
    // Clocks compared by their signed distance, so the 32-bit sample clock
    // may wrap inside a pulse.
    const int32_t endIn = static_cast<int32_t>(m_pulseEnd - now);
    if (m_endPending && endIn < count) {
      // An end that already passed (while the static routine ran) ends now.
      const int highSamples = endIn > 0 ? endIn : 0;
      const uint32_t endAt = now + static_cast<uint32_t>(highSamples);
      const bool lowFirst = m_lowFirst;
      m_lowFirst = false;
      // Reports in sample order: the low first sample's rise at now + 1
      // comes before an end after it.
      if (lowFirst && highSamples >= 1)
        report(now + 1);
      report(endAt);
      if (lowFirst && highSamples < 1)
        report(now + 1);
      if (out) {
        for (int i = 0; i < count; ++i)
          out[i] = i < highSamples ? m_level : 0.0f;
        if (lowFirst && count > 0)
          out[0] = 0.0f;
      }
      m_level = 0.0f;
      m_endPending = false;
      m_countdown = m_blockSize;
      return;
    }
    if (m_countdown <= 0) {
      if (m_level == 0.0f)
        callHost(WB_HOST_SLEEP);
      return;
    }
    const bool lowFirst = m_lowFirst;
    if (lowFirst) {
      m_lowFirst = false;
      report(now + 1);
    }
    if (out) {
      for (int i = 0; i < count; ++i)
        out[i] = m_level;
      if (lowFirst && count > 0)
        out[0] = 0.0f;
    }
    m_countdown -= n;
    if (m_countdown <= 0 && m_level == 0.0f)
      callHost(WB_HOST_SLEEP);
  }

  void processStatic(int bufferOffset, int n) {
    fill(m_out, bufferOffset, n, m_level);
    // Held at the bottom, so a host that never lets it sleep is still asked.
    m_countdown = countDown(m_countdown, n > 0 ? n : 0);
    if (m_countdown <= 0)
      callHost(WB_HOST_SLEEP);
  }

 private:
  void report(uint32_t clock) { reportChange(m_pulsePin, clock); }

  void trigger(uint32_t now) {
    m_countdown = m_blockSize;
    // A pulse already high, or one the transport cut at this very sample,
    // starts again with one low sample so the new edge shows.
    if (m_level != 0.0f) {
      m_lowFirst = true;
      m_countdown += 1;
    }
    if (m_cutPending && now == m_transportCutClock) {
      m_lowFirst = true;
      m_countdown += 1;
    }
    m_level = 1.0f;
    report(now);
    const double width = (m_widthPin ? m_widthPin->getValue() : 0.0f) * 0.1;
    const float tempo = m_tempoInPin ? m_tempoInPin->getValue() : 0.0f;
    // Seconds per beat x beats per period x share of the period x rate.
    const float length = static_cast<float>(6.0 / tempo / m_divRate * width * m_sampleRate);
    m_pulseEnd = pulseEndClock(now, length);
    m_endPending = true;
  }

  float* m_transport = nullptr;
  float* m_tempo = nullptr;
  int16_t m_divide = 0;
  float* m_width = nullptr;
  float* m_clock = nullptr;
  float* m_out = nullptr;
  int16_t m_active = 0;

  float m_level = 0.0f;
  double m_divRate = 1.0;  // until the divide is reported
  // Every clock value is a real sample, so "none" is a flag of its own.
  uint32_t m_pulseEnd = 0;
  bool m_endPending = false;
  uint32_t m_transportCutClock = 0;
  bool m_cutPending = false;
  bool m_activeOn = true;  // as reported; the pulse routine runs until then
  float m_sampleRate = 44100.0f;
  bool m_lowFirst = false;  // the next run starts with one low sample (a retrigger)
  int m_countdown = 0;
  int m_blockSize = 0;
  WBPin* m_pulsePin = nullptr;
  WBPin* m_widthPin = nullptr;
  WBPin* m_tempoInPin = nullptr;
};

}  // namespace
}  // namespace clocks

void wbDescribeModule(WBModuleProperties* properties) {
  properties->name = "ZM_Vari_Clock_Pulse";
  properties->identifier = "Variable_Clock_Pulse_Signals_ZM2007";
  properties->about =
      "Creates Variable Pulse Width Clock signals\n"
      "Ver:2.90\n"
      "*For use with ZM_Host/Manual_Clock modules\n"
      "And Midi_to_CV:Gate as ZM_Clock input";
}

WB_SDK2_LIBRARY(clocks::VariClockPulseModule, clocks::GuiModule)
