// HostMultiClock: eight clock outputs that follow the host's song position
// and tempo (or a manual tempo), plus play status and tempo outputs. Each
// clock divides or multiplies the beat and gives one-sample pulses or a
// wrapped count; every output change is reported at its exact sample.
#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <limits>
#include <string>

#include "clock_library.h"
#include "clock_math.h"
#include "wb_library.h"

namespace clocks {
namespace {

constexpr int kClocks = 8;

enum : int {
  kPlayStatusPin = 0,
  kTempoPin = 1,
  kFirstClockPin = 2,  // five pins per clock: divide, signal type, wrap, active, output
  kBarOffsetPin = 42,
  kSyncModePin = 43,
  kManualTempoPin = 44,
  kManualResetPin = 45,
  kActivePin = 46,
  kTimeSignaturePin = 47,
  kActivityModePin = 48,
};
enum : int { kDivideField, kSignalTypeField, kWrapField, kActiveField, kOutputField, kFieldsPerClock };

enum : int { kHostTempo = 0, kHostPos = 1, kImmStart = 2, kManualPlus = 3, kManual = 4 };
enum : int { kSignatureOff = 0, kSignatureA = 1, kSignatureB = 2 };
enum : int { kPulse = 0, kNumber = 1 };
enum : int { kActivityAlways = 0, kActivityPlay = 1 };

// Rate of a clock that is not enabled: its count barely moves, so it is
// seldom looked at.
constexpr float kIdleRate = 0.001953125f;  // 2^-9
// Added to the step so that sums rounded downward do not fall behind.
constexpr double kStepBias = 5e-15;
constexpr double kJitterThreshold = 0.015;
constexpr int kJitterRuns = 4;
constexpr double kPulseLateness = 0.05;  // of a period
// The tempo cache's value that no tempo equals, forcing the next report.
constexpr double kResendTempo = -1.0;

// Where the plug-in host may write its answer to the latency call.
int32_t g_spareWord = 0;

// A tempo that is not a positive number counts as none: 120 BPM from the host,
// 0 BPM (the count holds) in the manual modes.
bool isTempo(double bpm) { return bpm > 0.0 && bpm <= std::numeric_limits<double>::max(); }

const char* clockPinName(int clock, int field) {
  static const auto names = [] {
    std::array<std::array<std::string, kFieldsPerClock>, kClocks> n;
    for (int k = 0; k < kClocks; ++k) {
      const std::string base = "Clock " + std::to_string(k + 1);
      n[k] = {base + " Divide", base + " Signal Type", base + " Number Wrap", base + " Active", base};
    }
    return n;
  }();
  return names[clock][field].c_str();
}

// The host's transport record as the run works on it.
struct Transport {
  double songPosition, tempo;
  int32_t numerator, denominator, flags;
};

class HostMultiClockModule : public WBModule_base {
 public:
  using WBModule_base::WBModule_base;

  bool getPinProperties(int index, WBPinProperties* p) override {
    if (index >= kFirstClockPin && index < kBarOffsetPin) {
      const int k = (index - kFirstClockPin) / kFieldsPerClock;
      const int field = (index - kFirstClockPin) % kFieldsPerClock;
      ClockState& c = m_clocks[k];
      const char* name = clockPinName(k, field);
      switch (field) {
        case kDivideField: return describePin(p, &c.divide, DR_IN, DT_ENUM, name, "1", kDivideList);
        case kSignalTypeField: return describePin(p, &c.signalType, DR_IN, DT_ENUM, name, "0", "Pulse,Number");
        case kWrapField:
          return describePin(p, &c.numberWrap, DR_IN, DT_ENUM, name, "0", "OFF=0,2=2,4=4,8=8,16=16,32=32,64=64");
        case kActiveField: return describePin(p, &c.active, DR_IN, DT_ENUM, name, "0", "OFF,ON");
        default: return describePin(p, &c.output, DR_OUT, DT_FSAMPLE, name);
      }
    }
    switch (index) {
      case kPlayStatusPin: return describePin(p, &m_playStatusOut, DR_OUT, DT_FSAMPLE, "Play Status");
      case kTempoPin: return describePin(p, &m_tempoOut, DR_OUT, DT_FSAMPLE, "Tempo/BPM");
      case kBarOffsetPin:
        return describePin(p, &m_barOffset, DR_IN, DT_ENUM, "Bar Start Offset", "0", "-4=-4,-3,-2,-1,0,1,2,3,4");
      case kSyncModePin:
        return describePin(p, &m_syncMode, DR_IN, DT_ENUM, "Sync Mode", "0",
                           "Host Tempo,Host Pos,Imm.Start,Manual+,Manual");
      case kManualTempoPin:
        return describePin(p, &m_manualTempo, DR_IN, DT_FSAMPLE, "Manual Tempo", "120", "240,30,240,30");
      case kManualResetPin: return describePin(p, &m_manualReset, DR_IN, DT_FSAMPLE, "Manual Reset Sync", "0");
      case kActivePin: return describePin(p, &m_active, DR_IN, DT_ENUM, "Active", "1", "OFF,ON");
      case kTimeSignaturePin:
        return describePin(p, &m_timeSignature, DR_IN, DT_ENUM, "Time Signature Support", "0", "OFF,ON:a,ON:b");
      case kActivityModePin:
        return describePin(p, &m_activityMode, DR_IN, DT_ENUM, "Clock Activity Mode", "0", "Always,Play");
      default: return false;
    }
  }

  void open() override {
    WBModule_base::open();
    m_blockSize = getBlockSize();

    WBPluginHostCall latencyCall{WB_PLUGIN_HOST_GET_LATENCY, 0, 0, &g_spareWord, 0};
    const intptr_t latency = callHost(WB_HOST_CALL_PLUGIN_HOST, 0, 0, &latencyCall);
    // Without a plug-in host, 30 ms.
    const int latencySamples =
        latency == -1 ? truncToInt(getSampleRate() * 30 * 0.001) : truncToInt(static_cast<double>(latency));
    m_tickWindow = static_cast<int>(std::min<int64_t>(int64_t{latencySamples} + m_blockSize, INT_MAX));

    const float sampleRate = getSampleRate();
    m_beatUnit = 1.0 / (60.0 * static_cast<double>(sampleRate));
    m_halfSecond = truncToInt(sampleRate * 0.5);
    for (ClockState& c : m_clocks)
      c.holdCountdown = m_blockSize;
    m_tempoHold = m_blockSize;
    m_playHold = m_blockSize;

    m_runState = 1;
    m_hostPpq = -1000.0;
    m_position = 0.0;
    m_playValue = 0.0f;
    m_locked = 0;
    for (ClockState& c : m_clocks) {
      c.heldValue = 0.0f;
      c.lastIndex = -100;
      c.pulseCountdown = 0;
    }
    m_tempoOutValue = 12.0f;
    m_tempoCache = kResendTempo;  // no tempo equals it: the first one is reported
    m_beatsPerSample = 120.0 * m_beatUnit;
    // The factor goes with the denominator: the manual modes scale by it
    // even when the host never sends a transport record.
    m_denominator = 4;
    m_denFactor = 1.0f;
    m_sampleClock = SampleClock();

    m_tempoPin = getPin(kTempoPin);
    m_tempoConnected = isConnected(m_tempoPin);
    m_playStatusPin = getPin(kPlayStatusPin);
    m_playStatusConnected = isConnected(m_playStatusPin);
    takeClockPins(0, 2);
    setProcessFunction(WB_PROCESS(HostMultiClockModule::processClocks));
    fill(m_tempoOut, 0, m_blockSize, m_tempoOutValue);
    takeClockPins(2, kClocks);
  }

  void onPinStatusChange(WBPin* pin) override {
    m_sampleClock = SampleClock();
    const int p = pin->m_index;
    if (p >= kFirstClockPin && p < kBarOffsetPin) {
      ClockState& c = m_clocks[(p - kFirstClockPin) / kFieldsPerClock];
      switch ((p - kFirstClockPin) % kFieldsPerClock) {
        case kDivideField:
          recomputeRate(c);
          break;
        case kActiveField:
          c.enabled = c.active != 0 && c.connected ? 1 : 0;
          recomputeRate(c);
          break;
        case kWrapField:
          c.wrapMask = c.numberWrap - 1;
          return;
        case kSignalTypeField:
          return;  // read by the clock routine itself
        default:
          break;
      }
      chooseRoutine();
      return;
    }
    switch (p) {
      case kActivityModePin:
        return;
      case kBarOffsetPin:
        m_barOffsetBeats = static_cast<float>(m_barOffset * 4);
        return;
      case kTimeSignaturePin:
        m_tempoCache = kResendTempo;
        if (m_timeSignature == kSignatureOff)
          m_denominator = 4;
        return;
      case kSyncModePin:
        m_locked = 0;
        break;
      case kManualResetPin:
        if (m_syncMode >= kImmStart) {
          if (pin->m_status == PIN_STATUS_STREAMING) {
            m_splitFlag = 1;
          } else {
            m_splitFlag = 0;
            const float value = pin->getValue();
            if (m_lastResetValue <= 0.0f && value > 0.0f)
              m_resetRequest = 1;
            m_lastResetValue = value;
          }
        }
        break;
      case kActivePin:
        if (m_active == 0)
          setProcessFunction(WB_PROCESS(HostMultiClockModule::processSleep));
        break;
      default:
        break;
    }
    chooseRoutine();
  }

  void processSleep(int, int) { callHost(WB_HOST_SLEEP); }

  // Cuts the run at every rising edge of the reset input, so the edge sample
  // starts a piece whose first sample restarts the count.
  void processResetSplit(int bufferOffset, int n) {
    float prev = m_lastResetValue;
    int start = 0;
    for (int i = 0; i < n; ++i) {
      const float x = m_manualReset ? m_manualReset[bufferOffset + i] : 0.0f;
      if (prev <= 0.0f && x > 0.0f) {
        if (i - start >= 1)
          runInner(bufferOffset + start, i - start);
        m_resetRequest = 1;
        start = i;
      }
      prev = x;
    }
    m_lastResetValue = prev;
    if (n - start >= 1)
      runInner(bufferOffset + start, n - start);
  }

  void processClocks(int bufferOffset, int n) {
    const uint32_t c0 = m_sampleClock;
    m_sampleClock += static_cast<uint32_t>(n);
    if (m_runState == -1)
      m_runState = 1;
    bool relocate = false;
    // Looked at in every run, so the guard ends for good before the clock
    // can wrap around to it.
    if (m_guardActive && static_cast<int32_t>(m_guardClock - c0) < 0)
      m_guardActive = false;

    if (m_syncMode <= kImmStart) {
      if (!followHost(c0, n, &relocate))
        return;
    } else {
      runManual(c0, bufferOffset);
    }

    // Advance. Position sums and products from here to the outputs round
    // toward minus infinity.
    const ScopedRoundToNearest nearest;
    const int adv = m_activityMode == kActivityPlay && m_playValue == 0.0f ? 0 : n;
    const double p0 = m_position;
    m_position = addDown(m_position, mulDown(m_beatsPerSample, adv));
    const double step = adv == n ? m_beatsPerSample : 0.0;

    for (ClockState& c : m_clocks)
      runClock(c, bufferOffset, n, c0, p0, step, relocate);

    if (m_tempoHold >= 0) {
      m_tempoHold -= n;
      fill(m_tempoOut, bufferOffset, n, m_tempoOutValue);
    }
    if (m_playHold >= 0) {
      m_playHold -= n;
      fill(m_playStatusOut, bufferOffset, n, m_playValue);
    }
  }

 private:
  struct ClockState {
    int16_t divide = 0, signalType = 0, numberWrap = 0, active = 0;
    float* output = nullptr;
    WBPin* pin = nullptr;
    bool connected = false;
    int enabled = 0;
    float rate = 0.0f;
    int wrapMask = 0;
    int lastIndex = 0;
    int pulseCountdown = 0;
    int holdCountdown = 0;
    float heldValue = 0.0f;
  };

  static int outputPinOf(int clock) { return kFirstClockPin + clock * kFieldsPerClock + kOutputField; }

  // Output pins and their wire states, asked once.
  void takeClockPins(int from, int to) {
    for (int k = from; k < to; ++k) {
      m_clocks[k].pin = getPin(outputPinOf(k));
      m_clocks[k].connected = isConnected(m_clocks[k].pin);
    }
  }

  static bool isConnected(WBPin* pin) { return pin && pin->isConnected(); }

  static void report(WBPin* pin, uint32_t clock) {
    if (pin)
      pin->transmitStatus(clock, PIN_STATUS_CHANGED);
  }

  static void fill(float* buffer, int offset, int n, float value) {
    if (buffer)
      for (int i = 0; i < n; ++i)
        buffer[offset + i] = value;
  }

  void recomputeRate(ClockState& c) {
    if (!c.enabled) {
      c.rate = kIdleRate;
      return;
    }
    c.rate = periodsPerBeat<float>(c.divide);
    c.lastIndex = INT_MAX;
    c.pulseCountdown = countUp(m_blockSize, 1);
  }

  void chooseRoutine() {
    if (m_active == 0)
      return;  // the sleep routine stays
    if (m_syncMode >= kManualPlus && m_splitFlag) {
      m_innerProcess = WB_PROCESS(HostMultiClockModule::processClocks);
      setProcessFunction(WB_PROCESS(HostMultiClockModule::processResetSplit));
    } else {
      setProcessFunction(WB_PROCESS(HostMultiClockModule::processClocks));
    }
  }

  void runInner(int bufferOffset, int n) {
    if (m_innerProcess.entry)
      m_innerProcess.entry(static_cast<WBModule_base*>(this), bufferOffset, n);
  }

  bool signatureSupport() const { return m_timeSignature != kSignatureOff; }

  // The own position of a song position: with time-signature support in
  // beats of the denominator's note value and the offset in bars; without
  // in quarter notes and the offset in units of four.
  double ownPosition(double songPosition, const Transport& t) const {
    if (signatureSupport()) {
      const float barShift = t.numerator * m_barOffsetBeats / t.denominator;
      return (barShift + songPosition) * m_denFactor;
    }
    return songPosition + m_barOffsetBeats;
  }

  void takeDenominator(int32_t denominator) {
    if (denominator != m_denominator)
      m_tempoCache = kResendTempo;
    m_denominator = denominator;
    m_denFactor = static_cast<float>(denominator * 0.25);
  }

  void reportPlayChange(uint32_t c0) {
    if (!m_playStatusConnected)
      return;
    m_playHold = m_blockSize;
    report(m_playStatusPin, c0);
  }

  void restartCounts() {
    m_position = 0.0;
    for (ClockState& c : m_clocks) {
      c.lastIndex = INT_MAX;
      c.pulseCountdown = 0;
    }
  }

  // The host modes; false when the host has no transport record.
  bool followHost(uint32_t c0, int n, bool* relocate) {
    const auto* info = reinterpret_cast<const WBTimeInfo*>(
        callHost(WB_HOST_GET_TIME_INFO, 0, WB_TIME_WANT_POSITION | WB_TIME_WANT_TEMPO | WB_TIME_WANT_SIGNATURE));
    if (!info)
      return false;
    Transport t{info->songPosition, info->tempo, info->numerator, info->denominator, info->flags};
    m_hostPpq = t.songPosition;
    if (!isTempo(t.tempo))
      t.tempo = 120.0;
    if (t.numerator == 0)
      t.numerator = 4;
    if (t.denominator == 0)
      t.denominator = 4;
    takeDenominator(t.denominator);

    double thr;
    if (signatureSupport()) {
      m_beatsPerSample = m_beatUnit * t.tempo * m_denFactor;
      thr = kJitterThreshold * m_denFactor;
    } else {
      m_beatsPerSample = m_beatUnit * t.tempo;
      thr = kJitterThreshold;
    }
    double ppq = ownPosition(t.songPosition, t);

    const float playValue = (t.flags & WB_TIME_PLAYING) ? 1.0f : 0.0f;
    if (playValue != m_playValue) {
      m_playValue = playValue;
      if (playValue == 1.0f) {
        for (ClockState& c : m_clocks)
          c.pulseCountdown = countUp(n, 1);
        m_jitterCount = 0;
        m_locked = 0;
        m_guardClock = c0 + static_cast<uint32_t>(m_halfSecond);
        m_guardActive = true;
        if (m_syncMode == kImmStart) {
          m_startBeat = roundEvenToInt(m_hostPpq);
          m_runState = -1;
          ppq = ownPosition(m_startBeat, t);
          m_position = ppq;
          for (ClockState& c : m_clocks)
            c.lastIndex = -100;
        } else {
          m_startBeat = floorToInt(m_hostPpq);
          m_runState = 0;
          // Below 0 only where the floor was held at the bottom of int.
          const double pastBeat = m_hostPpq - m_startBeat;
          if (pastBeat >= 0.0 && pastBeat < 1e-12) {
            // Starting on a beat: wait as if half a sample before it, so the
            // beat itself counts as the boundary.
            ppq = ownPosition(m_startBeat, t);
            m_hostPpq = m_startBeat - 0.5 * m_beatsPerSample;
            m_startBeat -= 1;
          }
        }
      }
      reportPlayChange(c0);
    }

    if (m_runState == 0) {
      const int f0 = floorToInt(m_hostPpq);
      const int f1 = floorToInt(m_hostPpq + m_beatsPerSample * n);
      if (m_startBeat > f0)
        m_startBeat = f0;
      if (m_startBeat < f1) {
        m_runState = 1;
        m_position = ppq;
        for (ClockState& c : m_clocks)
          c.lastIndex = -100;
      } else {
        m_beatsPerSample = 0.0;  // nothing moves until the start beat
      }
    }

    if (m_runState != 0 && m_locked == 0) {
      m_beatsPerSample += kStepBias;
      if (m_playValue == 1.0f) {
        // A difference that is not a number (a NaN song position) meets
        // none of the cases: the own position is kept.
        const double d = m_position - ppq;
        bool follow = false;
        if (d <= 0.0) {
          m_jitterCount = 0;
          follow = true;
        } else if (d > 0.0 && m_guardActive) {
          follow = true;
        } else if (d > thr) {
          if (m_syncMode == kHostPos) {
            *relocate = true;
            follow = true;
          } else {
            m_locked = -1;
            m_tempoCache = kResendTempo;
          }
        } else if (d > 0.0 && ++m_jitterCount > kJitterRuns) {
          m_jitterCount = 0;
          follow = true;
        }
        if (follow)
          m_position = ppq;
      }
    }

    if (m_tempoConnected && t.tempo != m_tempoCache) {
      m_tempoCache = t.tempo;
      double out = t.tempo * 0.1;
      if (m_timeSignature == kSignatureA)
        out *= m_denFactor;
      m_tempoOutValue = static_cast<float>(out);
      m_tempoHold = m_blockSize;
      report(m_tempoPin, c0);
    }
    return true;
  }

  void runManual(uint32_t c0, int bufferOffset) {
    if (m_resetRequest) {
      m_resetRequest = 0;
      restartCounts();
    }
    const auto* info = reinterpret_cast<const WBTimeInfo*>(
        callHost(WB_HOST_GET_TIME_INFO, 0, WB_TIME_WANT_POSITION | WB_TIME_WANT_TEMPO | WB_TIME_WANT_SIGNATURE));
    if (info) {
      takeDenominator(info->denominator == 0 ? 4 : info->denominator);
      const float playValue = (info->flags & WB_TIME_PLAYING) ? 1.0f : 0.0f;
      if (playValue != m_playValue) {
        m_playValue = playValue;
        if (playValue == 1.0f && m_syncMode == kManualPlus)
          restartCounts();
        reportPlayChange(c0);
      }
    }
    double bpm = (m_manualTempo ? m_manualTempo[bufferOffset] : 0.0f) * 10.0;
    if (!isTempo(bpm))
      bpm = 0.0;  // the count holds
    // Here ON:b scales the tempo output too.
    const double factor = signatureSupport() ? m_denFactor : 1.0;
    m_beatsPerSample = m_beatUnit * bpm * factor + kStepBias;
    if (bpm != m_tempoCache) {
      m_tempoCache = bpm;
      m_tempoOutValue = static_cast<float>(bpm * 0.1 * factor);
      if (m_tempoConnected) {
        m_tempoHold = m_blockSize;
        report(m_tempoPin, c0);
      }
    }
  }

  void runClock(ClockState& c, int bufferOffset, int n, uint32_t c0, double p0, double step, bool relocate) {
    float* out = c.output ? c.output + bufferOffset : nullptr;
    c.pulseCountdown = countDown(c.pulseCountdown, n);
    const int idxEnd = floorToInt(mulDown(m_position, c.rate));
    if (idxEnd == c.lastIndex && !relocate) {
      // Unchanged: written while the hold lasts, then left to the host.
      if (c.holdCountdown >= 0) {
        c.holdCountdown -= n;
        fill(out, 0, n, c.heldValue);
      }
      return;
    }
    if (!c.enabled)
      return;
    c.holdCountdown = m_blockSize;
    double p = p0;
    uint32_t clock = c0;
    if (c.signalType == kNumber) {
      for (int i = 0; i < n; ++i, ++clock) {
        const int idx = floorToInt(mulDown(p, c.rate));
        if (idx != c.lastIndex) {
          c.lastIndex = idx;
          if (idx >= 0) {
            c.heldValue = floatDown(mulDown(idx & c.wrapMask, 0.1));
            report(c.pin, clock);
          }
        }
        if (out)
          out[i] = c.heldValue;
        p = addDown(p, step);
      }
      return;
    }
    const int idx0 = floorToInt(mulDown(p0, c.rate));
    if (relocate && c.lastIndex == idx0) {
      if (c.pulseCountdown <= 0)
        c.lastIndex = -1;  // the period fires again
    } else if (c.lastIndex > idx0 && c.pulseCountdown > 0) {
      c.lastIndex = idx0;  // moved back within the tick window: already fired
    }
    float v = c.heldValue;
    for (int i = 0; i < n; ++i, ++clock) {
      const double x = mulDown(p, c.rate);
      const int idx = floorToInt(x);
      float sample = v;
      if (idx != c.lastIndex) {
        c.lastIndex = idx;
        if (m_runState == -1 || subDown(x, std::floor(x)) <= kPulseLateness) {
          c.pulseCountdown = m_tickWindow;
          report(c.pin, clock);
          report(c.pin, clock + 1);
          sample = 1.0f;
          v = 0.0f;
        }
      }
      if (out)
        out[i] = sample;
      p = addDown(p, step);
    }
    c.heldValue = v;
  }

  // Pin variables the host writes.
  std::array<ClockState, kClocks> m_clocks{};
  float* m_playStatusOut = nullptr;
  float* m_tempoOut = nullptr;
  int16_t m_barOffset = 0;
  int16_t m_syncMode = 0;
  float* m_manualTempo = nullptr;
  float* m_manualReset = nullptr;
  int16_t m_active = 0;
  int16_t m_timeSignature = 0;
  int16_t m_activityMode = 0;

  float m_barOffsetBeats = 0.0f;
  float m_denFactor = 0.0f;
  int m_denominator = 0;
  float m_tempoOutValue = 0.0f;
  double m_tempoCache = 0.0;
  float m_playValue = 0.0f;
  double m_position = 0.0;
  double m_beatsPerSample = 0.0;
  double m_hostPpq = 0.0;
  int m_startBeat = 0;
  int m_runState = 0;
  int m_locked = 0;
  int m_jitterCount = 0;
  uint32_t m_guardClock = 0;
  bool m_guardActive = false;  // m_guardClock lies ahead
  double m_beatUnit = 0.0;     // beats per sample at 1 BPM
  int m_halfSecond = 0;
  int m_tickWindow = 0;
  int m_tempoHold = 0;
  int m_playHold = 0;
  uint32_t m_sampleClock = 0;
  int m_resetRequest = 0;
  int m_splitFlag = 0;
  float m_lastResetValue = 0.0f;
  WBProcessFunction m_innerProcess;
  WBPin* m_tempoPin = nullptr;
  WBPin* m_playStatusPin = nullptr;
  bool m_tempoConnected = false;
  bool m_playStatusConnected = false;
  int m_blockSize = 0;
};

}  // namespace
}  // namespace clocks

void wbDescribeModule(WBModuleProperties* properties) {
  properties->name = "ZM_Host_Multi_x8_Clock";
  properties->identifier = "HOST_Multi_x8_Clock_Pulses_v3_ZM2007";
  properties->module_flags = 0x200;
  properties->about =
      "Play Status : Host Tempo/Bpm : Multiple Clock signals : Manual option\n"
      "\n"
      "Ver:5.00\n"
      "\n"
      "*Manual+ mode will Reset Sync on Host Play\n"
      "\n"
      "Time Signature Support is for hosts that do not adjust the beat for the time signature\n"
      "   'On:a' Adjusts the Tempo value to match the Beat\n"
      "   'On:b' Keeps the original Tempo value\n"
      "\n"
      "Known issues: some plug-in hosts need a pre-roll before the clocks lock to their position\n"
      "*Note: PreRoll should Not exceed 1 Quarter note in length\n"
      "\n"
      "One plug-in host's offline export runs the clocks out of step; record them in real time there";
}

WB_SDK2_LIBRARY(clocks::HostMultiClockModule, clocks::GuiModule)
