// HostMultiClock through its exports: clocks against the host's transport and
// a manual tempo, starts, relocation, tempo and play status outputs, reset
// sync and the routine switches. At 48 kHz and 120 BPM a beat is 24000
// samples, at 44.1 kHz 22050. Positions and outputs that the downward
// rounding decides come from expected_values.py.
#include <algorithm>
#include <bit>
#include <cfenv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <limits>

#include "clock_rig.h"
#include "test_signals.h"

using namespace clock_test;
using host::OlderTransport;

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

// The Number output of a count: count x 0.1 rounded down into the float,
// one unit in the last place below the nearest float for most counts.
uint32_t numberBits(int count) {
  static const uint32_t kTenths[] = {0x00000000, 0x3DCCCCCC, 0x3E4CCCCC, 0x3E999999, 0x3ECCCCCC,
                                     0x3F000000, 0x3F199999, 0x3F333333, 0x3F4CCCCC, 0x3F666666};
  switch (count) {
    case 128: return 0x414CCCCC;
    case 129: return 0x414E6666;
    case INT_MAX: return 0x4D4CCCCC;
    default: return kTenths[count];
  }
}

uint32_t bitsOf(float v) { return std::bit_cast<uint32_t>(v); }

std::vector<int> firstOf(std::vector<int> v, size_t n) {
  v.resize(std::min(v.size(), n));
  return v;
}

OlderTransport playingAt(double position, double tempo = 120.0) {
  OlderTransport t;
  t.playing = true;
  t.position = position;
  t.tempo = tempo;
  return t;
}

class HostClock : public ClockFixture {
 protected:
  HostClock() : ClockFixture("HostMultiClock.dll") {}

  // Before open: clock k active and wired.
  static void useClock(host::OlderRunner& dsp, int k, int divide, int signalType = 0, int wrap = 0) {
    dsp.setInt(divideOf(k), divide);
    dsp.setInt(signalTypeOf(k), signalType);
    dsp.setInt(wrapOf(k), wrap);
    dsp.setInt(activeOf(k), 1);
    dsp.setConnected(outputOf(k), true);
  }
  void useClock(int k, int divide, int signalType = 0, int wrap = 0) { useClock(*dsp_, k, divide, signalType, wrap); }
  std::vector<int> pulses(int k) const { return pulsesIn(dsp_->recorded(outputOf(k))); }
  std::vector<uint32_t> reports(int pin) const { return reportClocks(*dsp_, pin); }
};

TEST_F(HostClock, DescriptionAndPinTable) {
  const host::OlderModuleInfo& m = lib_.info();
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
  for (const host::OlderPin& p : pins) {
    EXPECT_EQ(p.index, p.dspIndex);
    EXPECT_EQ(0, p.flags);
  }
  for (int k = 1; k <= 8; ++k)
    EXPECT_EQ("Clock " + std::to_string(k) + " Number Wrap", pins[wrapOf(k)].name);
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    const host::OlderPin& p = pins[r.index];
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
  OlderTransport t;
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
  useClock(7, 0);                // 0 counts as 1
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
  EXPECT_EQ((std::vector<int>{24000, 48000, 72000, 96000}), pulses(7));
  // A pulse is a change at its sample and a change back at the next.
  EXPECT_EQ((std::vector<uint32_t>{96000, 96001}), reports(outputOf(2)));
}

TEST_F(HostClock, SwitchingAClockOnCountsItsCurrentPeriodAsFired) {
  for (bool wired : {true, false}) {
    SCOPED_TRACE(wired);
    fresh();
    dsp_->setTransport(OlderTransport{});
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
    OlderTransport t = playingAt(0.0);
    t.numerator = c.numerator;
    t.denominator = c.denominator;
    dsp_->setTransport(t);
    dsp_->setInt(kBarOffset, c.offset);
    dsp_->setInt(kTimeSignature, c.support);
    useClock(1, 1, 1);
    dsp_->open();
    dsp_->run(c.beatSamples + 1);
    const auto& out = dsp_->recorded(outputOf(1));
    EXPECT_EQ(numberBits(c.count), bitsOf(out[0]));
    EXPECT_EQ(numberBits(c.count), bitsOf(out[c.beatSamples - 1]));
    EXPECT_EQ(numberBits(c.count + 1), bitsOf(out[c.beatSamples]));
  }
}

TEST_F(HostClock, NumberModeCountsWrapped) {
  OlderTransport t;
  dsp_->setTransport(t);
  useClock(1, 1, 1, 4);  // wrap 4: mask 3
  useClock(2, 1, 1, 0);  // OFF: not wrapped
  useClock(3, 2, 1, 8);
  dsp_->open();
  dsp_->run(6 * 24000 + 1);
  const auto& one = dsp_->recorded(outputOf(1));
  const auto& two = dsp_->recorded(outputOf(2));
  const auto& three = dsp_->recorded(outputOf(3));
  for (int beat = 0; beat <= 6; ++beat) {
    SCOPED_TRACE(beat);
    const int at = beat * 24000;
    EXPECT_EQ(numberBits(beat & 3), bitsOf(one[at]));
    EXPECT_EQ(numberBits(beat), bitsOf(two[at]));
    if (beat > 0) {
      EXPECT_EQ(numberBits((beat - 1) & 3), bitsOf(one[at - 1]));  // the step is at the period's first sample
    }
    // Two periods a beat, wrapped at 8: 2 x beat and the half-beat after it.
    EXPECT_EQ(numberBits((2 * beat) & 7), bitsOf(three[at]));
    if (beat < 6) {
      EXPECT_EQ(numberBits((2 * beat + 1) & 7), bitsOf(three[at + 12000]));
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
  const std::pair<int, int> expected[] = {{48374, 128}, {48375, 129}, {48455, 129},
                                          {48456, 128}, {48614, 128}, {48615, 129}};
  for (const auto& [at, count] : expected)
    EXPECT_EQ(numberBits(count), bitsOf(out[at])) << at;
}

TEST_F(HostClock, ANaNSongPositionKeepsTheOwnPosition) {
  // Blocks of 8192: the host's position is NaN for the one block at 57344.
  // The own position runs on through it, so every beat and sixteenth pulses.
  dsp_->setBlockSize(8192);
  dsp_->setTransport(playingAt(0.0));
  useClock(1, 1);
  useClock(2, 4);
  dsp_->open();
  dsp_->run(57344);
  dsp_->setTransport(playingAt(std::numeric_limits<double>::quiet_NaN()));
  dsp_->run(8192);
  dsp_->setTransport(playingAt(65536.0 / 24000.0));
  dsp_->run(240000 - 65536);
  std::vector<int> beats, sixteenths;
  for (int at = 0; at < 240000; at += 6000) {
    sixteenths.push_back(at);
    if (at % 24000 == 0)
      beats.push_back(at);
  }
  EXPECT_EQ(beats, pulses(1));
  EXPECT_EQ(sixteenths, pulses(2));
}

TEST_F(HostClock, PulsePositionsAt44100) {
  // 22050 samples a beat: Divide 4 boundaries fall on half samples, so its
  // pulses come at the next whole sample; the others fall on whole samples.
  struct Row {
    int divide;
    std::vector<int> first;
    size_t count;
    int last;
  };
  struct Case {
    bool playing;  // Host Tempo from song position 0; else the transport stops
    std::vector<Row> rows;
  };
  const Case cases[] = {
      {false,
       {{4, {5513, 11025, 16538, 22050, 27563}, 18, 99225},
        {3, {7350, 14700, 22050}, 13, 95550},
        {7, {3150, 6300, 9450}, 31, 97650},
        {64, {345, 690, 1034, 1379, 1723}, 290, 99915},
        {-3, {66150}, 1, 66150}}},
      {true,
       {{4, {0, 5513, 11025, 16538, 22050}, 19, 99225},
        {3, {0, 7350, 14700, 22050}, 14, 95550},
        {7, {0, 3150, 6300}, 32, 97650},
        {64, {0, 345, 690, 1034}, 291, 99915},
        {-3, {0, 66150}, 2, 66150}}},
  };
  for (const Case& c : cases) {
    fresh(44100.0f);
    OlderTransport t;
    t.playing = c.playing;
    dsp_->setTransport(t);
    for (size_t k = 0; k < c.rows.size(); ++k)
      useClock(static_cast<int>(k) + 1, c.rows[k].divide);
    dsp_->open();
    dsp_->run(100000);
    for (size_t k = 0; k < c.rows.size(); ++k) {
      const Row& r = c.rows[k];
      SCOPED_TRACE(testing::Message() << (c.playing ? "playing" : "stopped") << ", divide " << r.divide);
      const std::vector<int> p = pulses(static_cast<int>(k) + 1);
      EXPECT_EQ(r.first, firstOf(p, r.first.size()));
      EXPECT_EQ(r.count, p.size());
      EXPECT_EQ(r.last, p.empty() ? -1 : p.back());
    }
  }
}

TEST_F(HostClock, TwoObjectsAtDifferentRatesKeepTheirOwnBeatAndGuard) {
  // The 44.1 kHz object opens first, then the 48 kHz one. At 23000 samples,
  // past 44.1 kHz's half second (22050) but not 48 kHz's, the first one's
  // host jumps back 0.02 beats: it locks and keeps its own 22050-sample beat.
  host::OlderRunner slow(lib_);
  std::string error;
  ASSERT_TRUE(slow.create(&error)) << error;
  slow.setSampleRate(44100.0f);
  slow.setTransport(playingAt(0.0));
  useClock(slow, 1, 1);
  slow.open();
  dsp_->setTransport(playingAt(0.0));
  useClock(1, 1);
  dsp_->open();

  slow.run(23000);
  slow.setTransport(playingAt(23000.0 / 22050.0 - 0.02));
  slow.run(50000);
  dsp_->run(73000);
  EXPECT_EQ((std::vector<int>{0, 22050, 44100, 66150}), pulsesIn(slow.recorded(outputOf(1))));
  EXPECT_EQ((std::vector<int>{0, 24000, 48000, 72000}), pulses(1));
  slow.close();
}

TEST_F(HostClock, ATempoThatIsNotAPositiveNumberCountsAsNone) {
  // The host modes take 120 BPM for it, as for a tempo of 0; the manual
  // modes take 0 BPM, so the count holds. From 10000 on the tempo is 120 BPM
  // again and the clock counts on from where it was.
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  struct Case {
    int mode;
    double bpm;
    float tempoOut;
    std::vector<int> expected;
  };
  const Case cases[] = {
      {kManual, 0.0, 0.0f, {34000, 58000}},  // the rule for 0 itself
      {kManual, nan, 0.0f, {34000, 58000}},
      {kManual, -120.0, 0.0f, {34000, 58000}},
      {kManual, inf, 0.0f, {34000, 58000}},
      {kHostTempo, 0.0, 12.0f, {24000, 48000}},
      {kHostTempo, nan, 12.0f, {24000, 48000}},
      {kHostTempo, -120.0, 12.0f, {24000, 48000}},
      {kHostTempo, inf, 12.0f, {24000, 48000}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.mode << " " << c.bpm);
    fresh();
    OlderTransport t;
    if (c.mode == kHostTempo)
      t.tempo = c.bpm;
    dsp_->setTransport(t);
    dsp_->setInt(kSyncMode, c.mode);
    if (c.mode == kManual)
      dsp_->setInput(kManualTempo, samples(std::vector<float>(10000, static_cast<float>(c.bpm / 10.0))));
    dsp_->setConnected(kTempoOut, true);
    useClock(1, 1);
    dsp_->open();
    dsp_->run(10000);
    EXPECT_EQ(c.tempoOut, dsp_->recorded(kTempoOut).back());
    if (c.mode == kManual)
      dsp_->setInput(kManualTempo, constant(12.0f));
    else
      dsp_->setTransport(OlderTransport{});
    dsp_->run(50000);
    EXPECT_EQ(c.expected, pulses(1));
  }
}

TEST_F(HostClock, TheFirstTempoIsReportedWhateverItIs) {
  // 12 BPM equals the number the tempo output starts from (12.0, which
  // stands for 120 BPM). The host reports no input at open, so no report of
  // the time-signature input forces the tempo out either.
  OlderTransport t;
  t.tempo = 12.0;
  dsp_->setTransport(t);
  dsp_->setReportInputsAtOpen(false);
  dsp_->setConnected(kTempoOut, true);
  dsp_->open();
  dsp_->run(200);
  EXPECT_EQ(1.2f, dsp_->recorded(kTempoOut).front());
  EXPECT_EQ(1.2f, dsp_->recorded(kTempoOut).back());
  EXPECT_EQ(std::vector<uint32_t>{0}, reports(kTempoOut));
}

TEST_F(HostClock, ThePulseWindowCountdownHoldsAtTheBottomOfItsRange) {
  // Host Pos at 5e-5 BPM: beat 5 pulses at the start, then 3 x 2^30 samples
  // pass inside it (0.019 beats each), the host stepping ahead by 0.2 beats
  // each time so the count follows it and no output changes (so none is
  // written). Then the host jumps back to 5.01, early in that beat, long
  // after its pulse: the beat fires again.
  // A countdown that wrapped at the bottom of int would take the pulse as
  // recent and skip it.
  const double tempo = 5e-5;
  dsp_->setInt(kSyncMode, kHostPos);
  dsp_->setTransport(playingAt(5.0, tempo));
  useClock(1, 1);
  dsp_->open();
  dsp_->run(1000);
  for (int k = 1; k <= 3; ++k) {
    dsp_->setTransport(playingAt(5.0 + 0.2 * k, tempo));
    dsp_->process(0, 1 << 30);
  }
  dsp_->setTransport(playingAt(5.01, tempo));
  dsp_->run(64);
  EXPECT_EQ((std::vector<int>{0, 1000}), pulses(1));
}

TEST_F(HostClock, ACountPastTheIntegerRangeHoldsAtItsTop) {
  // 4e7 beats at 64 periods a beat is past INT_MAX periods.
  dsp_->setInt(kSyncMode, kHostPos);
  dsp_->setTransport(playingAt(4e7));
  useClock(1, 64, 1);
  dsp_->open();
  dsp_->run(64);
  EXPECT_EQ(numberBits(INT_MAX), bitsOf(dsp_->recorded(outputOf(1)).front()));
  EXPECT_EQ(numberBits(INT_MAX), bitsOf(dsp_->recorded(outputOf(1)).back()));
  EXPECT_EQ(std::vector<uint32_t>{0}, reports(outputOf(1)));
}

TEST_F(HostClock, HalfSecondGuardAcrossTheClockWrap) {
  // The host jumps back 0.02 beats: inside the half second after the start
  // the count follows it (the next beat 480 samples later), past it the
  // clock locks to its own beat, whichever side of the sample clock's wrap
  // the start, the guard's end and the jump lie on.
  struct Case {
    uint32_t startClock;
    int jumpAt;
    std::vector<int> expected;
  };
  const Case cases[] = {
      {0xFFFFFFFFu - 9999, 5000, {0, 24480, 48480}},         // the guard ends after the wrap
      {0xFFFFFFFFu - 29999, 40000, {0, 24000, 48000, 72000}},  // ended before it; the jump after
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.jumpAt);
    fresh();
    dsp_->setStartClock(c.startClock);
    dsp_->setTransport(playingAt(0.0));
    useClock(1, 1);
    dsp_->open();
    dsp_->run(c.jumpAt);
    dsp_->setTransport(playingAt(c.jumpAt / 24000.0 - 0.02));
    dsp_->run(50000);
    EXPECT_EQ(c.expected, pulses(1));
  }
}

TEST_F(HostClock, ActivityModePlayHoldsWhileStopped) {
  for (int mode : {0, 1}) {
    SCOPED_TRACE(mode);
    fresh();
    dsp_->setTransport(OlderTransport{});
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
    bool record = true;  // false: the host has no transport record
  };
  const Case cases[] = {
      {kHostTempo, 0, 4, 4, 12.0f, 12.0f, 24000},
      {kHostTempo, 1, 6, 8, 12.0f, 24.0f, 12000},  // ON:a: eighth notes
      {kHostTempo, 2, 6, 8, 12.0f, 12.0f, 12000},  // ON:b keeps the host tempo
      {kManual, 2, 6, 8, 9.0f, 18.0f, 16000},      // manual 90 BPM in eighths
      {kManual, 0, 6, 8, 9.0f, 9.0f, 32000},
      // No record: the denominator stays the 4 of open, so quarter notes.
      {kManual, 1, 6, 8, 12.0f, 12.0f, 24000, false},
      {kManualPlus, 2, 6, 8, 9.0f, 9.0f, 32000, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.mode << " " << c.support << " " << c.record);
    fresh();
    OlderTransport t;
    t.available = c.record;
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
  dsp_->setTransport(OlderTransport{});
  dsp_->open();
  dsp_->run(1000);
  dsp_->setTransport(playingAt(0.0));
  dsp_->run(1000);
  dsp_->setTransport(OlderTransport{});
  dsp_->run(1000);
  EXPECT_EQ((std::vector<std::pair<int, int>>{{1000, 2000}}), runsOf(dsp_->recorded(kPlayStatus), 1.0f));
  EXPECT_EQ((std::vector<uint32_t>{1000, 2000}), reports(kPlayStatus));
}

TEST_F(HostClock, WithoutATransportRecordNothingIsWritten) {
  OlderTransport none;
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
    dsp_->setTransport(OlderTransport{});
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
    dsp_->setTransport(OlderTransport{});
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

  dsp_->setTransport(OlderTransport{});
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
  dsp_->setTransport(OlderTransport{});
  useClock(1, 1);
  dsp_->open();
  const host::older::ProcessEntry clocks = dsp_->routine();
  dsp_->run(64);
  dsp_->setInt(kActive, 0);
  dsp_->run(64);
  const host::older::ProcessEntry sleep = dsp_->routine();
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
    dsp_->setTransport(OlderTransport{});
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
