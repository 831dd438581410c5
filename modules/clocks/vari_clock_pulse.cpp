// VariClockPulse: each trigger on the clock input starts an output pulse whose
// length is a set share of the clock period given by tempo and divide; a rise
// of the transport status cuts a running pulse.
#include <cmath>

#include "clock_math.h"
#include "clock_library.h"
#include "wb_library.h"

namespace clocks {
namespace {

// Read at open; one for the library.
float g_sampleRate = 44100.0f;

constexpr uint32_t kNoClock = 0xFFFFFFFFu;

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
// which is also all a NaN or negative length (a negative tempo or divide)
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
    g_sampleRate = getSampleRate();
    m_level = 0.0f;
    m_pulseEnd = kNoClock;
    m_pulsePin = getPin(kPulsePin);
    setProcessFunction(WB_PROCESS(VariClockPulseModule::processPulse));
    m_widthPin = getPin(kWidthPin);
    m_tempoInPin = getPin(kTempoPin);
    m_retrigger = 0;
  }

  void onPinStatusChange(WBPin* pin) override {
    const uint32_t now = SampleClock();
    switch (pin->m_index) {
      case kTransportPin:
        if (m_level == 0.0f) {
          m_transportCutClock = kNoClock;
          return;
        }
        if (pin->getValue() > 0.0f) {
          m_pulseEnd = kNoClock;
          m_level = 0.0f;
          m_countdown = m_blockSize;
          m_transportCutClock = now;
          report(now);
          m_retrigger = 0;
        }
        return;
      case kDividePin:
        m_divRate = m_divide > 0 ? static_cast<double>(m_divide) : 1.0 / -static_cast<double>(m_divide);
        return;
      case kClockPin:
        if (pin->getValue() > 0.0f)
          trigger(now);
        return;
      case kActivePin:
        if (m_active == 0) {
          m_countdown = m_blockSize;
          setProcessFunction(WB_PROCESS(VariClockPulseModule::processStatic));
          m_level = 0.0f;
          m_pulseEnd = kNoClock;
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
    const uint32_t count = n > 0 ? static_cast<uint32_t>(n) : 0u;
    if (m_pulseEnd < now + count) {
      // An end that already passed (while the static routine ran) ends now.
      uint32_t endAt = m_pulseEnd;
      uint32_t highSamples = m_pulseEnd - now;
      if (highSamples > count) {
        endAt = now;
        highSamples = 0;
      }
      report(endAt);
      const bool lowFirst = m_retrigger != 0;
      if (lowFirst) {
        m_retrigger = 0;
        report(now + 1);
      }
      if (out) {
        for (uint32_t i = 0; i < count; ++i)
          out[i] = i < highSamples ? m_level : 0.0f;
        if (lowFirst && count > 0)
          out[0] = 0.0f;
      }
      m_level = 0.0f;
      m_pulseEnd = kNoClock;
      m_countdown = m_blockSize;
      return;
    }
    if (m_countdown <= 0) {
      if (m_level == 0.0f)
        callHost(WB_HOST_SLEEP);
      return;
    }
    const bool lowFirst = m_retrigger != 0;
    if (lowFirst) {
      m_retrigger = 0;
      report(now + 1);
    }
    if (out) {
      for (uint32_t i = 0; i < count; ++i)
        out[i] = m_level;
      if (lowFirst && count > 0)
        out[0] = 0.0f;
    }
    m_countdown -= n;
    if (m_countdown <= 0 && m_level == 0.0f)
      callHost(WB_HOST_SLEEP);
  }

  void processStatic(int bufferOffset, int n) {
    if (m_out)
      for (int i = 0; i < n; ++i)
        m_out[bufferOffset + i] = m_level;
    m_countdown -= n;
    if (m_countdown <= 0)
      callHost(WB_HOST_SLEEP);
  }

 private:
  void report(uint32_t clock) {
    if (m_pulsePin)
      m_pulsePin->transmitStatus(clock, PIN_STATUS_CHANGED);
  }

  void trigger(uint32_t now) {
    m_countdown = m_blockSize;
    // A pulse already high, or one the transport cut at this very sample,
    // starts again with one low sample so the new edge shows.
    if (m_level != 0.0f) {
      m_retrigger = -1;
      m_countdown += 1;
    }
    if (now == m_transportCutClock) {
      m_retrigger = -1;
      m_countdown += 1;
    }
    m_level = 1.0f;
    report(now);
    const double width = (m_widthPin ? m_widthPin->getValue() : 0.0f) * 0.1;
    const float tempo = m_tempoInPin ? m_tempoInPin->getValue() : 0.0f;
    // Seconds per beat x beats per period x share of the period x rate.
    const float length = static_cast<float>(6.0 / tempo / m_divRate * width * g_sampleRate);
    m_pulseEnd = pulseEndClock(now, length);
  }

  float* m_transport = nullptr;
  float* m_tempo = nullptr;
  int16_t m_divide = 0;
  float* m_width = nullptr;
  float* m_clock = nullptr;
  float* m_out = nullptr;
  int16_t m_active = 0;

  float m_level = 0.0f;
  double m_divRate = 0.0;
  uint32_t m_pulseEnd = 0;
  uint32_t m_transportCutClock = 0;
  int m_retrigger = 0;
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
