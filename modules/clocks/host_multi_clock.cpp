// HostMultiClock: eight clock outputs that follow the host's song position
// and tempo (or a manual tempo), plus play status and tempo outputs. This is
// the shell of pins and routines; the transport follower keeps the position
// and each clock's divider writes its output.
#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <limits>
#include <string>

#include "clock_divider.h"
#include "clock_library.h"
#include "clock_math.h"
#include "transport_follower.h"
#include "wb_library.h"

namespace clocks {
namespace {

// Eight clocks of five pins each fill pins 2 through 41, so kFirstClockPin + kClocks *
// kFieldsPerClock lands exactly on kBarOffsetPin; adding a clock or a field moves every pin after
// them.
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
// The order of these fields is the order of each clock's five pins. kFieldsPerClock ends the list
// and so counts them.
enum : int { kDivideField, kSignalTypeField, kWrapField, kActiveField, kOutputField, kFieldsPerClock };

enum : int { kSignatureOff = 0, kSignatureA = 1, kSignatureB = 2 };
enum : int { kPulse = 0, kNumber = 1 };
enum : int { kActivityAlways = 0, kActivityPlay = 1 };

// The tempo cache's value that no tempo equals, forcing the next report.
constexpr double kResendTempo = -1.0;

// Where the plug-in host may write its answer to the latency call.
int32_t g_spareWord = 0;

// A tempo that is not a positive number counts as none: 120 BPM from the host,
// 0 BPM (the count holds) in the manual modes.
bool isTempo(double bpm) { return bpm > 0.0 && bpm <= std::numeric_limits<double>::max(); }

// The names are built once and kept in a static table, so the returned pointers stay valid for the
// rest of the program. For example, clock 2 with kWrapField gives "Clock 3 Number Wrap".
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

class HostMultiClockModule : public WBModule_base {
 public:
  using WBModule_base::WBModule_base;

  bool getPinProperties(int index, WBPinProperties* p) override {
    // Clock pins are split by their offset from pin 2. For example, index 13 is clock (11 / 5) = 2
    // and field 11 % 5 = 1, its Signal Type pin.
    if (index >= kFirstClockPin && index < kBarOffsetPin)
      return describeClockPin((index - kFirstClockPin) / kFieldsPerClock, (index - kFirstClockPin) % kFieldsPerClock,
                              p);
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

    // The host may write its answer through the pointer to g_spareWord. The latency itself comes
    // back as callHost's result, and -1 means there is no plug-in host.
    WBPluginHostCall latencyCall{WB_PLUGIN_HOST_GET_LATENCY, 0, 0, &g_spareWord, 0};
    const intptr_t latency = callHost(WB_HOST_CALL_PLUGIN_HOST, 0, 0, &latencyCall);
    // Without a plug-in host, 30 ms.
    const int latencySamples =
        latency == -1 ? truncToInt(getSampleRate() * 30 * 0.001) : truncToInt(static_cast<double>(latency));
    // The tick window is the latency plus one block, summed in 64 bits and held to INT_MAX. For
    // example, 1323 + 256 gives 1579 samples in which a pulse counts as recent.
    m_tickWindow = static_cast<int>(std::min<int64_t>(int64_t{latencySamples} + m_blockSize, INT_MAX));

    m_follower.open(getSampleRate());
    for (ClockOutput& c : m_clocks)
      c.divider.open(m_blockSize);
    m_tempoHold = m_blockSize;
    m_playHold = m_blockSize;
    // Tempo outputs carry BPM / 10, so 12.0 stands for the 120 BPM used before any tempo is known.
    m_tempoOutValue = 12.0f;
    m_tempoCache = kResendTempo;  // no tempo equals it: the first one is reported
    // The factor goes with the denominator: the manual modes scale by it
    // even when the host never sends a transport record.
    m_denominator = 4;
    m_denFactor = 1.0f;
    m_sampleClock = SampleClock();

    m_tempoPin = getPin(kTempoPin);
    m_tempoConnected = isConnected(m_tempoPin);
    m_playStatusPin = getPin(kPlayStatusPin);
    m_playStatusConnected = isConnected(m_playStatusPin);
    // Each clock's output pin and wire state are taken here and never asked again. Connecting a
    // wire later does not enable a clock.
    takeClockPins(0, 2);
    setProcessFunction(WB_PROCESS(HostMultiClockModule::processClocks));
    fill(m_tempoOut, 0, m_blockSize, m_tempoOutValue);
    takeClockPins(2, kClocks);
  }

  void onPinStatusChange(WBPin* pin) override {
    m_sampleClock = SampleClock();
    const int p = pin->m_index;
    if (p >= kFirstClockPin && p < kBarOffsetPin) {
      if (onClockPinChange(m_clocks[(p - kFirstClockPin) / kFieldsPerClock], (p - kFirstClockPin) % kFieldsPerClock))
        chooseRoutine();
      return;
    }
    switch (p) {
      case kActivityModePin:
        return;  // read by the clock routine itself
      case kBarOffsetPin:
        // The offset pin counts bars of four beats. For example, -2 becomes -8 beats.
        m_barOffsetBeats = static_cast<float>(m_barOffset * 4);
        return;
      case kTimeSignaturePin:
        // A change of signature support changes what the tempo output should carry, so the next
        // run reports the tempo again even if it is unchanged.
        m_tempoCache = kResendTempo;
        if (m_timeSignature == kSignatureOff)
          m_denominator = 4;
        return;
      case kSyncModePin:
        // The sync mode changed, so the follower is unlocked before the routine is chosen again
        // below.
        m_follower.unlock();
        break;
      case kManualResetPin:
        // Reset input changes are taken only from Imm.Start on. The request they raise is consumed
        // only by runManual.
        if (m_syncMode >= static_cast<int>(SyncMode::ImmStart))
          onResetInput(pin);
        break;
      case kActivePin:
        // This sleep routine stays in place because chooseRoutine returns early while m_active is
        // 0. Switching Active back on lets chooseRoutine install a clock routine again.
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
      // A missing reset buffer reads as 0, so it never rises.
      const float x = m_manualReset ? m_manualReset[bufferOffset + i] : 0.0f;
      // A rise is a sample above 0 after one at or below 0. For example, with n = 8 and a rise at
      // i = 3, samples 0 to 2 run first, then samples 3 to 7 run with m_resetRequest set, so the
      // count restarts at the edge sample. A rise at i = 0 runs no empty piece.
      if (prev <= 0.0f && x > 0.0f) {
        if (i - start >= 1)
          runInner(bufferOffset + start, i - start);
        m_resetRequest = true;
        start = i;
      }
      prev = x;
    }
    // The last reset value is carried over, so a rise that falls between two runs is still found.
    m_lastResetValue = prev;
    if (n - start >= 1)
      runInner(bufferOffset + start, n - start);
  }

  void processClocks(int bufferOffset, int n) {
    const uint32_t c0 = m_sampleClock;
    // The clock advances with unsigned wraparound. c0 is the clock of this run's first sample.
    m_sampleClock += static_cast<uint32_t>(n);
    m_follower.beginRun(c0);
    bool relocate = false;
    if (m_syncMode <= static_cast<int>(SyncMode::ImmStart)) {
      // With no transport record from the host, nothing is written in this run.
      if (!followHost(c0, n, &relocate))
        return;
    } else {
      runManual(c0, bufferOffset);
    }

    // Position sums and products from here to the outputs round toward
    // minus infinity.
    const ScopedRoundToNearest nearest;
    // In Play activity mode a stopped transport holds the position, so the count does not move.
    const bool hold = m_activityMode == kActivityPlay && m_follower.playValue() == 0.0f;
    const TransportFollower::Advance a = m_follower.advance(n, hold);
    const ClockRun run{n,       c0, a.p0, a.step, m_follower.position(), relocate, m_follower.forcedStart(),
                       m_tickWindow, m_blockSize};
    for (ClockOutput& c : m_clocks) {
      const ClockDivider::Signal signal = c.signalType == kNumber ? ClockDivider::Signal::Number
                                                                  : ClockDivider::Signal::Pulse;
      WBPin* pin = c.pin;
      // Each divider reports its changes on its own output pin. A clock without an output buffer
      // is still run, so its count and reports go on.
      c.divider.run(run, signal, c.output ? c.output + bufferOffset : nullptr,
                    [pin](uint32_t clock) { reportChange(pin, clock); });
    }

    // After a change, an unchanged output is written while the hold is not negative. For example,
    // with a hold of 64 and runs of 64, the hold goes 64 → 0 → -64, so the value is written for
    // two runs and then left to the host.
    if (m_tempoHold >= 0) {
      m_tempoHold -= n;
      fill(m_tempoOut, bufferOffset, n, m_tempoOutValue);
    }
    if (m_playHold >= 0) {
      m_playHold -= n;
      fill(m_playStatusOut, bufferOffset, n, m_follower.playValue());
    }
  }

 private:
  // A clock's pins and its divider.
  struct ClockOutput {
    // These hold the pin values the host writes through describePin.
    int16_t divide = 0, signalType = 0, numberWrap = 0, active = 0;
    float* output = nullptr;
    WBPin* pin = nullptr;
    bool connected = false;
    ClockDivider divider;
  };

  // For example, clock 3 has its output at 2 + 3 * 5 + 4 = 21.
  static int outputPinOf(int clock) { return kFirstClockPin + clock * kFieldsPerClock + kOutputField; }

  bool describeClockPin(int k, int field, WBPinProperties* p) {
    ClockOutput& c = m_clocks[k];
    const char* name = clockPinName(k, field);
    switch (field) {
      case kDivideField: return describePin(p, &c.divide, DR_IN, DT_ENUM, name, "1", kDivideList);
      case kSignalTypeField: return describePin(p, &c.signalType, DR_IN, DT_ENUM, name, "0", "Pulse,Number");
      case kWrapField:
        // OFF gives a wrap of 0, which setWrap turns into mask -1, so every bit of the count is
        // kept. A wrap of 8 gives mask 7, so the count runs 0 to 7.
        return describePin(p, &c.numberWrap, DR_IN, DT_ENUM, name, "0", "OFF=0,2=2,4=4,8=8,16=16,32=32,64=64");
      case kActiveField: return describePin(p, &c.active, DR_IN, DT_ENUM, name, "0", "OFF,ON");
      default: return describePin(p, &c.output, DR_OUT, DT_FSAMPLE, name);
    }
  }

  // True when the change may call for another routine.
  bool onClockPinChange(ClockOutput& c, int field) {
    switch (field) {
      case kDivideField:
        // A new divide keeps the clock's current enabled state. Only the Active pin changes that
        // state.
        c.divider.setDivide(c.divider.enabled(), c.divide, m_blockSize);
        return true;
      case kActiveField:
        // A clock is enabled only when it is active and its output was connected when the module
        // opened.
        c.divider.setDivide(c.active != 0 && c.connected, c.divide, m_blockSize);
        return true;
      case kWrapField:
        c.divider.setWrap(c.numberWrap);
        return false;
      case kSignalTypeField:
        return false;  // read by the clock routine itself
      default:
        return true;
    }
  }

  // A single change of the reset input: a rise asks for a restart. While it
  // streams, the routine finds the rises itself.
  void onResetInput(WBPin* pin) {
    // While the reset input streams, single changes carry no value to compare. chooseRoutine then
    // cuts runs at the rises, in the manual modes only.
    if (pin->m_status == PIN_STATUS_STREAMING) {
      m_resetStreams = true;
      return;
    }
    m_resetStreams = false;
    const float value = pin->getValue();
    if (m_lastResetValue <= 0.0f && value > 0.0f)
      m_resetRequest = true;
    m_lastResetValue = value;
  }

  // Output pins and their wire states, asked once.
  void takeClockPins(int from, int to) {
    for (int k = from; k < to; ++k) {
      m_clocks[k].pin = getPin(outputPinOf(k));
      m_clocks[k].connected = isConnected(m_clocks[k].pin);
    }
  }

  static bool isConnected(WBPin* pin) { return pin && pin->isConnected(); }

  void chooseRoutine() {
    if (m_active == 0)
      return;  // the sleep routine stays
    if (m_syncMode >= static_cast<int>(SyncMode::ManualPlus) && m_resetStreams) {
      // The split routine calls processClocks through m_innerProcess for each piece. That is why
      // m_innerProcess is set before the split routine is installed.
      m_innerProcess = WB_PROCESS(HostMultiClockModule::processClocks);
      setProcessFunction(WB_PROCESS(HostMultiClockModule::processResetSplit));
    } else {
      setProcessFunction(WB_PROCESS(HostMultiClockModule::processClocks));
    }
  }

  void runInner(int bufferOffset, int n) {
    // Nothing runs while no inner routine has been set.
    if (m_innerProcess.entry)
      m_innerProcess.entry(static_cast<WBModule_base*>(this), bufferOffset, n);
  }

  bool signatureSupport() const { return m_timeSignature != kSignatureOff; }

  const WBTimeInfo* timeInfo() {
    // The result of callHost is read as the host's time record. A null result means there is none.
    return reinterpret_cast<const WBTimeInfo*>(
        callHost(WB_HOST_GET_TIME_INFO, 0, WB_TIME_WANT_POSITION | WB_TIME_WANT_TEMPO | WB_TIME_WANT_SIGNATURE));
  }

  void takeDenominator(int32_t denominator) {
    // A new denominator forces the tempo to be reported again. Its factor is a quarter of it; for
    // example, 8 gives 2.0.
    if (denominator != m_denominator)
      m_tempoCache = kResendTempo;
    m_denominator = denominator;
    m_denFactor = static_cast<float>(denominator * 0.25);
  }

  void reportPlayChange(uint32_t c0) {
    // The hold and the report are skipped when nothing is wired to the play status pin.
    if (!m_playStatusConnected)
      return;
    m_playHold = m_blockSize;
    reportChange(m_playStatusPin, c0);
  }

  // The count restarts at 0 (a reset, or Manual+ at the host's start).
  void restartCounts() {
    m_follower.restart();
    for (ClockOutput& c : m_clocks)
      c.divider.restart();
  }

  // The host modes; false when the host has no transport record.
  bool followHost(uint32_t c0, int n, bool* relocate) {
    const WBTimeInfo* info = timeInfo();
    if (!info)
      return false;
    // An invalid host tempo counts as 120 BPM, and a zero numerator or denominator counts as 4.
    const double tempo = isTempo(info->tempo) ? info->tempo : 120.0;
    const int32_t numerator = info->numerator == 0 ? 4 : info->numerator;
    takeDenominator(info->denominator == 0 ? 4 : info->denominator);
    const BeatGrid grid{signatureSupport(), m_barOffsetBeats, m_denFactor, numerator, m_denominator};
    const TransportFollower::Outcome o = m_follower.followHost(
        {c0, n, info->songPosition, tempo, (info->flags & WB_TIME_PLAYING) != 0, SyncMode(int{m_syncMode}), grid});
    // The follower's outcome is passed on to each divider. A start opens each divider's pulse
    // window, and a recount makes every following period new.
    for (ClockOutput& c : m_clocks) {
      if (o.started)
        c.divider.restartPulseWindow(n);
      if (o.recount)
        c.divider.recount(ClockDivider::kBeforeAll);
    }
    if (o.playChanged)
      reportPlayChange(c0);
    if (o.resendTempo)
      m_tempoCache = kResendTempo;
    *relocate = o.relocate;

    // The tempo cache changes only while the tempo pin is connected. Since kResendTempo is
    // negative and a tempo is positive, a forced resend always differs. For example, 140 BPM in
    // ON:a with a denominator of 8 gives 14 * 2 = 28.0.
    if (m_tempoConnected && tempo != m_tempoCache) {
      m_tempoCache = tempo;
      double out = tempo * 0.1;
      if (m_timeSignature == kSignatureA)
        out *= m_denFactor;
      m_tempoOutValue = static_cast<float>(out);
      m_tempoHold = m_blockSize;
      reportChange(m_tempoPin, c0);
    }
    return true;
  }

  void runManual(uint32_t c0, int bufferOffset) {
    if (m_resetRequest) {
      // The reset is taken before the play state, so a Manual+ start in the same run restarts the
      // count again.
      m_resetRequest = false;
      restartCounts();
    }
    if (const WBTimeInfo* info = timeInfo()) {
      takeDenominator(info->denominator == 0 ? 4 : info->denominator);
      if (m_follower.takePlayValue((info->flags & WB_TIME_PLAYING) ? 1.0f : 0.0f)) {
        // In Manual+, a change of host play to playing restarts the count.
        if (m_follower.playValue() == 1.0f && m_syncMode == static_cast<int>(SyncMode::ManualPlus))
          restartCounts();
        reportPlayChange(c0);
      }
    }
    // The manual tempo is read from the run's first sample and scaled by ten. For example, 12.0
    // gives 120 BPM.
    double bpm = (m_manualTempo ? m_manualTempo[bufferOffset] : 0.0f) * 10.0;
    if (!isTempo(bpm))
      bpm = 0.0;  // the count holds
    // Here ON:b scales the tempo output too.
    const double factor = signatureSupport() ? m_denFactor : 1.0;
    m_follower.setManualTempo(bpm, factor);
    // The output value and the cache follow the tempo even when the pin is unconnected. Only the
    // report and the hold need a wire.
    if (bpm != m_tempoCache) {
      m_tempoCache = bpm;
      m_tempoOutValue = static_cast<float>(bpm * 0.1 * factor);
      if (m_tempoConnected) {
        m_tempoHold = m_blockSize;
        reportChange(m_tempoPin, c0);
      }
    }
  }

  // Pin variables the host writes.
  std::array<ClockOutput, kClocks> m_clocks{};
  float* m_playStatusOut = nullptr;
  float* m_tempoOut = nullptr;
  int16_t m_barOffset = 0;
  int16_t m_syncMode = 0;
  float* m_manualTempo = nullptr;
  float* m_manualReset = nullptr;
  int16_t m_active = 0;
  int16_t m_timeSignature = 0;
  int16_t m_activityMode = 0;

  TransportFollower m_follower;
  float m_barOffsetBeats = 0.0f;
  float m_denFactor = 0.0f;
  int m_denominator = 0;
  float m_tempoOutValue = 0.0f;
  // A value of kResendTempo makes the next run report the tempo.
  double m_tempoCache = 0.0;
  // This is the window in samples during which a pulse counts as recent. It is set in open from
  // the latency plus one block.
  int m_tickWindow = 0;
  int m_tempoHold = 0;
  int m_playHold = 0;
  // The running sample clock. Each run starts its reports from it and advances it by the run's
  // length.
  uint32_t m_sampleClock = 0;
  bool m_resetRequest = false;  // the next manual-mode run restarts the count
  bool m_resetStreams = false;  // the reset input streams: runs are cut at its rises
  float m_lastResetValue = 0.0f;
  // The routine run for each piece when processResetSplit cuts a run.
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
  // These are the module's name, identifier, flags and about text, as the host shows them.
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
