// HostMultiClock through its exports: clocks against the host's transport and
// a manual tempo, starts, relocation, tempo and play status outputs, reset
// sync and the routine switches. At 48 kHz and 120 BPM a beat is 24000
// samples.
#include <algorithm>
#include <cfenv>
#include <cstdio>
#include <filesystem>

#include "clock_rig.h"

using namespace clock_test;
using host::Gen2Transport;

namespace {

enum : int {
  kPlayStatus = 0,
  kTempoOut = 1,
  kBarOffset = 42,
  kSyncMode = 43,
  kManualTempo = 44,
  kManualReset = 45,
  kActive = 46,
  kTimeSignature = 47,
  kActivityMode = 48,
};
enum : int { kHostTempo = 0, kHostPos = 1, kImmStart = 2, kManualPlus = 3, kManual = 4 };

int divideOf(int k) { return 2 + 5 * (k - 1); }
int signalTypeOf(int k) { return 3 + 5 * (k - 1); }
int wrapOf(int k) { return 4 + 5 * (k - 1); }
int activeOf(int k) { return 5 + 5 * (k - 1); }
int outputOf(int k) { return 6 + 5 * (k - 1); }

std::vector<int> pulsesIn(const std::vector<float>& samples) {
  std::vector<int> out;
  for (int i = 0; i < static_cast<int>(samples.size()); ++i)
    if (samples[i] == 1.0f)
      out.push_back(i);
  return out;
}

std::vector<int> firstOf(std::vector<int> v, size_t n) {
  v.resize(std::min(v.size(), n));
  return v;
}

Gen2Transport playingAt(double position, double tempo = 120.0) {
  Gen2Transport t;
  t.playing = true;
  t.position = position;
  t.tempo = tempo;
  return t;
}

class HostClock : public ClockFixture {
 protected:
  HostClock() : ClockFixture("HostMultiClock.dll") {}

  // Before open: clock k active and wired.
  void useClock(int k, int divide, int signalType = 0, int wrap = 0) {
    dsp_->setInt(divideOf(k), divide);
    dsp_->setInt(signalTypeOf(k), signalType);
    dsp_->setInt(wrapOf(k), wrap);
    dsp_->setInt(activeOf(k), 1);
    dsp_->setConnected(outputOf(k), true);
  }
  std::vector<int> pulses(int k) const { return pulsesIn(dsp_->recorded(outputOf(k))); }
  std::vector<uint32_t> reports(int pin) const { return reportClocks(*dsp_, pin); }
};

TEST_F(HostClock, DescriptionAndPinTable) {
  const host::Gen2ModuleInfo& m = lib_.info();
  EXPECT_EQ("ZM_Host_Multi_x8_Clock", m.name);
  EXPECT_EQ("HOST_Multi_x8_Clock_Pulses_v3_ZM2007", m.identifier);
  EXPECT_EQ(0x200, m.moduleFlags);
  EXPECT_EQ(0, m.moduleFlags2);
  EXPECT_EQ(2240, m.kitVersion);
  EXPECT_EQ(0u, m.about.find("Play Status : Host Tempo/Bpm : Multiple Clock signals : Manual option\n\nVer:5.00"));
  for (const char* line : {"\n*Manual+ mode will Reset Sync on Host Play\n",
                           "\n   'On:a' Adjusts the Tempo value to match the Beat\n"
                           "   'On:b' Keeps the original Tempo value\n",
                           "\n*Note: PreRoll should Not exceed 1 Quarter note in length\n"})
    EXPECT_NE(std::string::npos, m.about.find(line)) << line;

  struct Row {
    int index;
    const char* name;
    int32_t direction, datatype;
    const char* def;
    const char* list;
  };
  const char* divide =
      "x32=-32,x24=-24,x16=-16,x12=-12,x8=-8,x7=-7,x6=-6,x5=-5,x4=-4,x3=-3,x2=-2,1=1,2=2,3=3,4=4,5=5,6=6,7=7,8=8,"
      "9=9,10=10,12=12,16=16,24=24,32=32,64=64";
  const Row rows[] = {
      {0, "Play Status", 1, 5, nullptr, nullptr},
      {1, "Tempo/BPM", 1, 5, nullptr, nullptr},
      {2, "Clock 1 Divide", 0, 0, "1", divide},
      {3, "Clock 1 Signal Type", 0, 0, "0", "Pulse,Number"},
      {4, "Clock 1 Number Wrap", 0, 0, "0", "OFF=0,2=2,4=4,8=8,16=16,32=32,64=64"},
      {5, "Clock 1 Active", 0, 0, "0", "OFF,ON"},
      {6, "Clock 1", 1, 5, nullptr, nullptr},
      {37, "Clock 8 Divide", 0, 0, "1", divide},
      {40, "Clock 8 Active", 0, 0, "0", "OFF,ON"},
      {41, "Clock 8", 1, 5, nullptr, nullptr},
      {42, "Bar Start Offset", 0, 0, "0", "-4=-4,-3,-2,-1,0,1,2,3,4"},
      {43, "Sync Mode", 0, 0, "0", "Host Tempo,Host Pos,Imm.Start,Manual+,Manual"},
      {44, "Manual Tempo", 0, 5, "120", "240,30,240,30"},
      {45, "Manual Reset Sync", 0, 5, "0", nullptr},
      {46, "Active", 0, 0, "1", "OFF,ON"},
      {47, "Time Signature Support", 0, 0, "0", "OFF,ON:a,ON:b"},
      {48, "Clock Activity Mode", 0, 0, "0", "Always,Play"},
  };
  const auto& pins = lib_.pins();
  ASSERT_EQ(49u, pins.size());
  for (const host::Gen2Pin& p : pins) {
    EXPECT_EQ(p.index, p.dspIndex);
    EXPECT_EQ(0, p.flags);
  }
  for (int k = 1; k <= 8; ++k)
    EXPECT_EQ("Clock " + std::to_string(k) + " Number Wrap", pins[wrapOf(k)].name);
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    const host::Gen2Pin& p = pins[r.index];
    EXPECT_EQ(r.name, p.name);
    EXPECT_EQ(r.direction, p.direction);
    EXPECT_EQ(r.datatype, p.datatype);
    EXPECT_EQ(r.def ? r.def : "", p.hasDefault ? p.defaultText : "");
    EXPECT_EQ(r.list ? r.list : "", p.hasList ? p.listOrRange : "");
  }
}

TEST_F(HostClock, PulsesFollowTheDivideAndOnlyWiredActiveClocksRun) {
  // Transport stopped: in "Always" the clocks run from 0 at the host tempo.
  // Each clock's period counts as fired when it is switched on, so the
  // first pulse is at the next period.
  Gen2Transport t;
  t.tempo = 120.0;
  dsp_->setTransport(t);
  useClock(1, 4);    // 6000 samples
  useClock(2, -4);   // x4: 96000
  useClock(3, 64);   // 375
  useClock(4, 3);    // 8000
  useClock(5, 4);
  dsp_->setConnected(outputOf(5), false);  // active, not wired
  useClock(6, 4);
  dsp_->setInt(activeOf(6), 0);  // wired, not active
  dsp_->open();
  dsp_->run(100000);
  EXPECT_EQ((std::vector<int>{6000, 12000, 18000, 24000}), firstOf(pulses(1), 4));
  EXPECT_EQ(16u, pulses(1).size());
  EXPECT_EQ(std::vector<int>{96000}, pulses(2));
  EXPECT_EQ(266u, pulses(3).size());  // 375, 750, ... 99750
  EXPECT_EQ(375, pulses(3).front());
  EXPECT_EQ(99750, pulses(3).back());
  EXPECT_EQ((std::vector<int>{8000, 16000, 24000}), firstOf(pulses(4), 3));
  EXPECT_TRUE(pulses(5).empty());
  EXPECT_TRUE(pulses(6).empty());
  // A pulse is a change at its sample and a change back at the next.
  EXPECT_EQ((std::vector<uint32_t>{96000, 96001}), reports(outputOf(2)));
}

TEST_F(HostClock, SwitchingAClockOnCountsItsCurrentPeriodAsFired) {
  for (bool wired : {true, false}) {
    SCOPED_TRACE(wired);
    fresh();
    dsp_->setTransport(Gen2Transport{});
    useClock(3, 1);
    dsp_->setInt(activeOf(3), 0);
    dsp_->setConnected(outputOf(3), wired);
    dsp_->open();
    dsp_->run(30000);
    dsp_->setInt(activeOf(3), 1);
    dsp_->run(50000);
    // Beat 1 runs at 30000: the next pulse is beat 2's.
    const std::vector<int> expected = wired ? std::vector<int>{48000, 72000} : std::vector<int>{};
    EXPECT_EQ(expected, pulses(3));
  }
}

TEST_F(HostClock, BarStartOffsetShiftsTheCount) {
  // Host Tempo from song position 0; a count of quarter notes (or, with
  // time-signature support, of the denominator's notes).
  struct Case {
    int offset, support, numerator, denominator;
    int count;        // at the first sample
    int beatSamples;
  };
  const Case cases[] = {
      {1, 0, 4, 4, 4, 24000},   // units of 4 quarter notes
      {2, 0, 3, 4, 8, 24000},   // whatever the signature
      {1, 1, 3, 4, 3, 24000},   // one bar of 3/4
      {1, 1, 6, 8, 6, 12000},   // one bar of 6/8, counted in eighths
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.offset << " " << c.support << " " << c.numerator << "/" << c.denominator);
    fresh();
    Gen2Transport t = playingAt(0.0);
    t.numerator = c.numerator;
    t.denominator = c.denominator;
    dsp_->setTransport(t);
    dsp_->setInt(kBarOffset, c.offset);
    dsp_->setInt(kTimeSignature, c.support);
    useClock(1, 1, 1);
    dsp_->open();
    dsp_->run(c.beatSamples + 1);
    const auto& out = dsp_->recorded(outputOf(1));
    EXPECT_EQ(static_cast<float>(c.count * 0.1), out[0]);
    EXPECT_EQ(static_cast<float>(c.count * 0.1), out[c.beatSamples - 1]);
    EXPECT_EQ(static_cast<float>((c.count + 1) * 0.1), out[c.beatSamples]);
  }
}

TEST_F(HostClock, NumberModeCountsWrapped) {
  Gen2Transport t;
  dsp_->setTransport(t);
  useClock(1, 1, 1, 4);  // wrap 4: mask 3
  useClock(2, 1, 1, 0);  // OFF: not wrapped
  useClock(3, 2, 1, 8);
  dsp_->open();
  dsp_->run(6 * 24000 + 1);
  const auto& one = dsp_->recorded(outputOf(1));
  const auto& two = dsp_->recorded(outputOf(2));
  const auto& three = dsp_->recorded(outputOf(3));
  const float expectOne[] = {0.0f, 0.1f, 0.2f, 0.3f, 0.0f, 0.1f, 0.2f};
  const float expectTwo[] = {0.0f, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f};
  for (int beat = 0; beat <= 6; ++beat) {
    SCOPED_TRACE(beat);
    const int at = beat * 24000;
    EXPECT_EQ(expectOne[beat], one[at]);
    EXPECT_EQ(expectTwo[beat], two[at]);
    if (beat > 0) {
      EXPECT_EQ(expectOne[beat - 1], one[at - 1]);  // the step is at the period's first sample
    }
    // Two periods a beat, wrapped at 8: 2 x beat and the half-beat after it.
    EXPECT_EQ(static_cast<float>(((2 * beat) & 7) * 0.1), three[at]);
    if (beat < 6) {
      EXPECT_EQ(static_cast<float>(((2 * beat + 1) & 7) * 0.1), three[at + 12000]);
    }
  }
}

TEST_F(HostClock, HostTempoStartWaitsForTheNextBeat) {
  struct Case {
    int mode;
    double start;
    int divide;
    std::vector<int> expected;  // the first pulses
  };
  const Case cases[] = {
      {kHostTempo, 3.5, 1, {12000, 36000}},    // waits for 4.0
      {kHostPos, 3.5, 1, {12000, 36000}},
      {kHostTempo, 8.0, 1, {0, 24000}},        // on a beat: at once
      {kImmStart, 3.5, 1, {0, 12000, 36000}},  // 4.0 at once, then the host's beats
      {kImmStart, 3.5, -3, {0, 60000}},        // every clock fires at an Imm.Start
      {kHostTempo, 3.5, -3, {60000}},          // 4/3 is late in its period: no pulse
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.mode << " " << c.start << " " << c.divide);
    fresh();
    dsp_->setTransport(playingAt(c.start));
    dsp_->setInt(kSyncMode, c.mode);
    useClock(1, c.divide);
    dsp_->open();
    dsp_->run(70000);
    EXPECT_EQ(c.expected, firstOf(pulses(1), c.expected.size()));
  }
}

TEST_F(HostClock, HostPosFollowsAJumpBackAndSkipsAPeriodJustFired) {
  // Playing from 0, a pulse at each beat; 640 samples after the pulse of
  // beat 2 the host jumps back to 0.0267 beats, early enough in beat 0 to
  // pulse, unless the last pulse still lies inside the tick window
  // (latency + block size).
  struct Case {
    int latency;
    bool pulseAtJump;
  };
  for (const Case& c : {Case{0, true}, Case{1000, false}}) {
    SCOPED_TRACE(c.latency);
    fresh();
    dsp_->setTransport(playingAt(0.0));
    dsp_->setPluginHostLatency(c.latency);
    dsp_->setInt(kSyncMode, kHostPos);
    useClock(1, 1);
    dsp_->open();
    dsp_->run(48640);
    dsp_->setTransport(playingAt(640.0 / 24000.0));
    dsp_->run(30000);
    std::vector<int> expected = {0, 24000, 48000};
    if (c.pulseAtJump)
      expected.push_back(48640);
    expected.push_back(48640 + 24000 - 640);  // the host's next beat
    EXPECT_EQ(expected, pulses(1));
  }
}

TEST_F(HostClock, HostTempoLocksWhenTheHostFallsBehindAfterTheGuardTime) {
  struct Case {
    int mode;
    double back;  // beats the host jumps back
    std::vector<int> expected;
  };
  const Case cases[] = {
      // Locked: the own grid keeps running.
      {kHostTempo, 0.02, {0, 24000, 48000, 72000}},
      // Host Pos follows: the next beat comes 480 samples later.
      {kHostPos, 0.02, {0, 24000, 48000, 72480}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    fresh();
    dsp_->setTransport(playingAt(0.0));
    dsp_->setInt(kSyncMode, c.mode);
    useClock(1, 1);
    dsp_->open();
    dsp_->run(60000);
    dsp_->setTransport(playingAt(60000.0 / 24000.0 - c.back));
    dsp_->run(13000);
    EXPECT_EQ(c.expected, pulses(1));
  }
}

TEST_F(HostClock, SmallLeadIsKeptForFourRunsThenCorrected) {
  // Number mode at 64 periods a beat shows the position to 1/64 beat. After
  // the guard time the host is nudged ahead (the own position is behind:
  // followed, lead count cleared), then falls back 0.01 beats at 48200: the
  // own count runs on for four runs of 64 samples and steps to 12.9 at
  // 48375 (2 + 1/64 beats), drops back to 12.8 when the fifth run, at 48456,
  // takes the host's position, and steps up again at 48615 with the host.
  const double nudge = 1e-9;
  dsp_->setTransport(playingAt(0.0));
  useClock(1, 64, 1);
  dsp_->open();
  dsp_->run(48136);
  dsp_->setTransport(playingAt(48136.0 / 24000.0 + nudge));
  dsp_->run(64);
  dsp_->setTransport(playingAt(48200.0 / 24000.0 + nudge - 0.01));
  dsp_->run(600);
  const auto& out = dsp_->recorded(outputOf(1));
  const float c128 = static_cast<float>(128 * 0.1), c129 = static_cast<float>(129 * 0.1);
  const std::pair<int, float> expected[] = {{48374, c128}, {48375, c129}, {48455, c129},
                                            {48456, c128}, {48614, c128}, {48615, c129}};
  for (const auto& [at, value] : expected)
    EXPECT_EQ(value, out[at]) << at;
}

TEST_F(HostClock, ActivityModePlayHoldsWhileStopped) {
  for (int mode : {0, 1}) {
    SCOPED_TRACE(mode);
    fresh();
    dsp_->setTransport(Gen2Transport{});
    dsp_->setInt(kActivityMode, mode);
    useClock(1, 1);
    dsp_->open();
    dsp_->run(50000);
    const std::vector<int> expected = mode == 0 ? std::vector<int>{24000, 48000} : std::vector<int>{};
    EXPECT_EQ(expected, pulses(1));
  }
}

TEST_F(HostClock, TempoOutputWithTimeSignatureSupport) {
  struct Case {
    int mode, support;
    int numerator, denominator;
    float manualTempo;
    float expected;
    int beatSamples;  // of a Divide 1 clock
  };
  const Case cases[] = {
      {kHostTempo, 0, 4, 4, 12.0f, 12.0f, 24000},
      {kHostTempo, 1, 6, 8, 12.0f, 24.0f, 12000},  // ON:a: eighth notes
      {kHostTempo, 2, 6, 8, 12.0f, 12.0f, 12000},  // ON:b keeps the host tempo
      {kManual, 2, 6, 8, 9.0f, 18.0f, 16000},      // manual 90 BPM in eighths
      {kManual, 0, 6, 8, 9.0f, 9.0f, 32000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.mode << " " << c.support);
    fresh();
    Gen2Transport t;
    t.numerator = c.numerator;
    t.denominator = c.denominator;
    dsp_->setTransport(t);
    dsp_->setInt(kSyncMode, c.mode);
    dsp_->setInt(kTimeSignature, c.support);
    dsp_->setInput(kManualTempo, constant(c.manualTempo));
    dsp_->setConnected(kTempoOut, true);
    useClock(1, 1);
    dsp_->open();
    dsp_->run(2 * c.beatSamples + 1);
    EXPECT_EQ(c.expected, dsp_->recorded(kTempoOut).back());
    EXPECT_EQ(std::vector<uint32_t>{0}, reports(kTempoOut));
    EXPECT_EQ((std::vector<int>{c.beatSamples, 2 * c.beatSamples}), pulses(1));
  }
}

TEST_F(HostClock, PlayStatusFollowsTheTransport) {
  dsp_->setConnected(kPlayStatus, true);
  dsp_->setTransport(Gen2Transport{});
  dsp_->open();
  dsp_->run(1000);
  dsp_->setTransport(playingAt(0.0));
  dsp_->run(1000);
  dsp_->setTransport(Gen2Transport{});
  dsp_->run(1000);
  EXPECT_EQ((std::vector<std::pair<int, int>>{{1000, 2000}}), runsOf(dsp_->recorded(kPlayStatus), 1.0f));
  EXPECT_EQ((std::vector<uint32_t>{1000, 2000}), reports(kPlayStatus));
}

TEST_F(HostClock, WithoutATransportRecordNothingIsWritten) {
  Gen2Transport none;
  none.available = false;
  dsp_->setTransport(none);
  dsp_->setInt(kSyncMode, kHostPos);
  dsp_->setConnected(kPlayStatus, true);
  dsp_->setConnected(kTempoOut, true);
  useClock(1, 64);
  dsp_->open();
  dsp_->run(64);
  for (int pin : {int{kPlayStatus}, int{kTempoOut}, outputOf(1)})
    std::fill(dsp_->buffer(pin), dsp_->buffer(pin) + 64, 7.0f);
  dsp_->process(0, 64);
  for (int pin : {int{kPlayStatus}, int{kTempoOut}, outputOf(1)}) {
    EXPECT_EQ(7.0f, dsp_->buffer(pin)[0]) << pin;
    EXPECT_EQ(7.0f, dsp_->buffer(pin)[63]) << pin;
  }
  EXPECT_TRUE(dsp_->statusReports().empty());
}

TEST_F(HostClock, ManualResetSyncOnARisingEdge) {
  struct Case {
    float before, after;
    std::vector<int> expected;
  };
  const Case cases[] = {
      {0.0f, 1.0f, {10000, 34000}},  // restarts the count at the edge
      {0.5f, 1.0f, {0, 24000, 48000}},  // 0.5 at the start is the edge; 1.0 is none
      {0.0f, -1.0f, {24000, 48000}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.before << " to " << c.after);
    fresh();
    dsp_->setTransport(Gen2Transport{});
    dsp_->setInt(kSyncMode, kManual);
    dsp_->setInput(kManualReset, constant(c.before));
    useClock(1, 1);
    dsp_->open();
    dsp_->run(10000);
    dsp_->setInput(kManualReset, constant(c.after));
    dsp_->run(40000);
    EXPECT_EQ(c.expected, pulses(1));
  }
}

TEST_F(HostClock, ManualPlusRestartsAtTheHostStart) {
  for (int mode : {kManualPlus, kManual}) {
    SCOPED_TRACE(mode);
    fresh();
    dsp_->setTransport(Gen2Transport{});
    dsp_->setInt(kSyncMode, mode);
    useClock(1, 1);
    dsp_->open();
    dsp_->run(10000);
    dsp_->setTransport(playingAt(7.25));
    dsp_->run(40000);
    const std::vector<int> expected =
        mode == kManualPlus ? std::vector<int>{10000, 34000} : std::vector<int>{24000, 48000};
    EXPECT_EQ(expected, pulses(1));
  }
}

TEST_F(HostClock, StreamingResetSplitsTheRunAtEachEdge) {
  std::vector<float> edges(64, 0.0f);
  std::fill(edges.begin() + 10, edges.begin() + 30, 1.0f);
  std::fill(edges.begin() + 50, edges.end(), 1.0f);
  const std::string path = (std::filesystem::temp_directory_path() / "clocks_reset_edges.wav").string();
  std::string error;
  ASSERT_TRUE(host::writeWav(path, edges, 48000, &error)) << error;

  dsp_->setTransport(Gen2Transport{});
  dsp_->setInt(kSyncMode, kManual);
  dsp_->setInput(kManualReset, signal("wav:" + path));
  useClock(1, 1);
  useClock(2, 1, 1);
  dsp_->open();
  dsp_->run(64);
  std::filesystem::remove(path);
  EXPECT_EQ((std::vector<int>{10, 50}), pulses(1));
  EXPECT_EQ((std::vector<uint32_t>{10, 11, 50, 51}), reports(outputOf(1)));
  // The count starts again at 0 at each edge.
  EXPECT_EQ((std::vector<uint32_t>{0, 10, 50}), reports(outputOf(2)));
}

TEST_F(HostClock, ActiveOffSleepsUntilActiveOn) {
  dsp_->setTransport(Gen2Transport{});
  useClock(1, 1);
  dsp_->open();
  const host::gen2::ProcessEntry clocks = dsp_->routine();
  dsp_->run(64);
  dsp_->setInt(kActive, 0);
  dsp_->run(64);
  const host::gen2::ProcessEntry sleep = dsp_->routine();
  EXPECT_NE(clocks, sleep);
  EXPECT_TRUE(dsp_->sleeping());
  dsp_->setInt(divideOf(1), 4);
  dsp_->run(64);
  EXPECT_EQ(sleep, dsp_->routine());
  dsp_->setInt(kActive, 1);
  dsp_->run(64);
  EXPECT_EQ(clocks, dsp_->routine());
  EXPECT_FALSE(dsp_->sleeping());
}

TEST_F(HostClock, SameClocksWhateverRoundingTheCallerLeft) {
  for (int mode : {FE_UPWARD, FE_DOWNWARD, FE_TOWARDZERO}) {
    SCOPED_TRACE(mode);
    fresh();
    dsp_->setTransport(Gen2Transport{});
    useClock(1, 4);
    dsp_->open();
    std::fesetround(mode);
    dsp_->run(30000);
    const int after = std::fegetround();
    std::fesetround(FE_TONEAREST);
    EXPECT_EQ(mode, after);
    EXPECT_EQ((std::vector<int>{6000, 12000, 18000, 24000}), pulses(1));
  }
}

}  // namespace
