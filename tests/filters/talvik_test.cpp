// QV_Talvik through its exports: the state-variable filter's six modes and
// the frame around them (state check, settling, sleep, FP control).
#include <gtest/gtest.h>
#include <xmmintrin.h>

#include <complex>
#include <cstring>
#include <limits>
#include <numbers>

#include "filter_rig.h"

using namespace filter_test;

namespace {

// Per-sample inputs that move cutoff and resonance every sample, through an
// unstable damping (r > 1.001) and a cutoff above fs / 2.
const float kX[8] = {1.0f, 0.25f, -0.5f, 0.0f, 0.75f, 0.0f, 0.0f, 0.0f};
const float kF[8] = {0.05f, 0.1f, 0.2f, 0.05f, 0.5f, 1.0f, 0.01f, 0.3f};
const float kR[8] = {0.0f, 0.5f, 0.9f, 1.2f, 0.3f, -0.5f, 0.99f, 0.7f};

// Worked out from the filter equations in single precision, operation by
// operation, at 44100 Hz from rest.
const float kExpected[6][8] = {
    {0.0012245503f, 0.00837216061f, 0.0175526384f, 0.0189245772f, 0.0752028748f, 0.204746172f, 0.274677634f, 0.221625522f},
    {0.96437639f, 0.200042814f, -0.519846141f, -0.0294541288f, 0.565210104f, -0.328798443f, -0.272441685f, -0.150054961f},
    {0.0343646258f, 0.0830040425f, 0.022708036f, -0.0529123321f, 0.156329513f, 0.0826464295f, -0.203268915f, -0.237775922f},
    {0.965600967f, 0.208414972f, -0.502293527f, -0.0105295517f, 0.640412986f, -0.124052271f, 0.00223594904f, 0.0715705603f},
    {0.0251653474f, 0.0646127313f, 0.028468594f, -0.0240329709f, 0.163718119f, 0.203217268f, 0.0504935868f, -0.0114200572f},
    {0.706216514f, 0.200144336f, -0.351529717f, -0.0582418814f, 0.510205567f, -0.174055755f, -0.336378187f, -0.274237841f},
};

TEST(Talvik, EveryModeFollowsTheFilterEquationsToTheBit) {
  for (int mode = 0; mode < 6; ++mode)
    EXPECT_EQ(std::vector<float>(kExpected[mode], kExpected[mode] + 8), firstCall(kTalvik, mode, kX, kF, kR, 8))
        << "mode " << mode;
}

TEST(Talvik, EachModeRestsAtItsDcLevel) {
  // A constant input settles at s1 = 0, s2 = m.
  const float m = 0.5f;
  const float expected[6] = {m, 0.0f, 0.0f, m, 0.70710677f * m, 0.0f};
  for (int mode = 0; mode < 6; ++mode) {
    SCOPED_TRACE(mode);
    RunnerRig rig;
    ASSERT_TRUE(rig.load(kTalvik));
    ASSERT_TRUE(rig.inputs("dc:0.5", "0.05", "0.3"));
    rig.events().intValue(0, kMode, mode);
    ASSERT_TRUE(rig.run(8192));
    EXPECT_NEAR(expected[mode], rig.output().back(), 1e-6);
  }
}

// The analogue two-pole prototype, with the bilinear frequency warping.
std::complex<double> prototype(int mode, double hz, double cutoffHz, double k, double fs) {
  const double omega = std::tan(std::numbers::pi * hz / fs) / std::tan(std::numbers::pi * cutoffHz / fs);
  const std::complex<double> j(0, 1);
  const std::complex<double> d = 1.0 - omega * omega + j * k * omega;
  const std::complex<double> lp = 1.0 / d, bp = j * omega / d, hp = -omega * omega / d;
  const double c = std::numbers::sqrt2 / 2;
  const std::complex<double> out[6] = {lp, hp, bp, lp + hp, (lp + bp) * c, (hp + bp) * c};
  return out[mode];
}

TEST(Talvik, ResponseAroundTheCutoffIsTheTwoPoleResponse) {
  // Cutoff 1200 Hz at 48 kHz, damping k = 0.5: the peak modes reach 1/k = 2
  // at the cutoff and the notch is silent there.
  const double fs = 48000, fc = 1200, k = 0.5;
  for (int mode = 0; mode < 6; ++mode) {
    for (double hz : {300.0, 1200.0, 4800.0}) {
      SCOPED_TRACE(::testing::Message() << "mode " << mode << ", " << hz << " Hz");
      RunnerRig rig(48000);
      ASSERT_TRUE(rig.load(kTalvik));
      ASSERT_TRUE(rig.inputs("sine:" + std::to_string(hz), "0.12", "0.501"));
      rig.events().intValue(0, kMode, mode);
      ASSERT_TRUE(rig.run(48000));
      const double gain = std::abs(prototype(mode, hz, fc, k, fs));
      EXPECT_NEAR(gain, amplitudeAt(rig.output(), 43200, 4800, hz, fs), 2e-3 * gain + 1e-4);
    }
  }
}

TEST(TalvikFrame, ChecksItsStatesInCalls3_15_27) {
  // Eight-sample calls, cut by a mode value every 8 samples. A NaN input
  // sample poisons the states in calls 1, 4 and (at its end) 15; only the
  // check calls start from cleared states and, on a silent input, output 0.
  // From call 16 on the input no longer streams, so the filter path of the
  // idle routine runs and counts.
  DirectRig rig;
  ASSERT_TRUE(rig.load(kTalvik));
  std::fill(rig.cutoff.begin(), rig.cutoff.end(), 0.05f);
  std::fill(rig.resonance.begin(), rig.resonance.end(), 0.5f);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  std::vector<float> firstSample;  // per call
  std::vector<std::vector<float>> calls;
  for (int block = 0; block < 4; ++block) {
    host::EventList ev;
    std::fill(rig.signal.begin(), rig.signal.end(), 0.0f);
    for (int t = 0; t < 64; t += 8) {
      const int call = block * 8 + t / 8 + 1;
      if (call == 1)
        ev.streamStart(t, kSignal);
      if (call == 16)
        ev.streamStop(t, kSignal);
      ev.intValue(t, kMode, 0);
      if (call == 1 || call == 4)
        rig.signal[t] = nan;
      if (call == 15)
        rig.signal[t + 7] = nan;
    }
    rig.process(64, &ev);
    for (int t = 0; t < 64; t += 8)
      calls.emplace_back(rig.output.begin() + t, rig.output.begin() + t + 8);
  }
  for (int call = 1; call <= 27; ++call) {
    const bool check = call == 3 || call == 15 || call == 27;
    const float first = calls[call - 1][0];
    if (check)
      EXPECT_EQ(0.0f, first) << "call " << call;
    else
      EXPECT_TRUE(std::isnan(first)) << "call " << call << " gave " << first;
  }
  for (float v : calls[2])
    EXPECT_EQ(0.0f, v);
  for (float v : calls[26])
    EXPECT_EQ(0.0f, v);
}

TEST(TalvikFrame, RingsOutThenGoesStaticAndSleepsOneBlockLater) {
  // An impulse into the band-pass, the input stopping at 64. Worked out in
  // single precision: the sum of the states first drops below 1e-7 before
  // block 12 (samples 768-831), so that block writes 0 and declares the
  // output static at its last sample; block 13 holds 0 and asks for sleep.
  // A mode value at 1000 wakes the module; on the silent input it settles
  // again at once and sleeps after one more block.
  RunnerRig rig;
  ASSERT_TRUE(rig.load(kTalvik));
  ASSERT_TRUE(rig.inputs("step:1:1:0@0-64", "0.05", "0.5"));
  rig.events().intValue(0, kMode, 2).intValue(1000, kMode, 2);
  ASSERT_TRUE(rig.run(1216));

  const std::vector<std::pair<int64_t, int>> expected = {{0, 1}, {64, 1}, {831, 0}, {1000, 1}, {1023, 0}};
  EXPECT_EQ(expected, rig.streamingStates());
  EXPECT_EQ((std::vector<int64_t>{832, 1024}), rig.sleepRequests());
  const std::vector<float>& out = rig.output();
  EXPECT_NE(0.0f, out[767]);  // still ringing the block before
  EXPECT_TRUE(zerosIn(out, 768, 896));
  for (int n = 896; n < 960; ++n)
    ASSERT_TRUE(host::Runner::isSentinel(out[n])) << "asleep, yet sample " << n << " was written";
  EXPECT_TRUE(zerosIn(out, 960, 1088));
  for (const auto& b : rig.runner().blocks())
    EXPECT_EQ(!(b.start == 896 || b.start >= 1088), b.processed) << "block at " << b.start;
}

TEST(TalvikFrame, ALevelOtherThanZeroHoldsTheOutputReached) {
  // The input holds 0.5 throughout: streaming until 2048, or never. The sum
  // of the states reaches 0.5 in every mode, yet each mode's output rests
  // elsewhere; going static must not move it. A new filter's states add up
  // to 0 before it has written anything, which must not count as settled.
  const float rest[] = {0.5f, 0.0f, 0.70710677f * 0.5f};
  const int modes[] = {0, 1, 4};
  for (bool streamsFirst : {true, false}) {
    for (int i = 0; i < 3; ++i) {
      SCOPED_TRACE(::testing::Message() << "mode " << modes[i] << (streamsFirst ? ", streams first" : ", never streams"));
      RunnerRig rig;
      ASSERT_TRUE(rig.load(kTalvik));
      ASSERT_TRUE(rig.inputs("0.5", "0.05", "0.3"));
      if (streamsFirst)
        rig.events().streamStart(0, kSignal).streamStop(2048, kSignal);
      rig.events().intValue(0, kMode, modes[i]);
      ASSERT_TRUE(rig.run(8192));
      EXPECT_TRUE(holdsTheOutputReached(rig, rest[i]));
      EXPECT_EQ(1u, rig.sleepRequests().size());
    }
  }
}

TEST(TalvikFrame, FlushesDenormalsInsideAndGivesTheCallerItsRegisterBack) {
  // The host records every call that returns with the control register
  // changed (and puts it back).
  const uint32_t own = _mm_getcsr();
  // Default masks without flush bits, then the same rounding upward.
  for (uint32_t caller : {0x1F80u, 0x5F80u}) {
    SCOPED_TRACE(caller);
    DirectRig rig;
    ASSERT_TRUE(rig.load(kTalvik));
    std::fill(rig.cutoff.begin(), rig.cutoff.end(), 0.1f);
    std::fill(rig.resonance.begin(), rig.resonance.end(), 0.5f);
    // The high-pass passes a constant denormal input on (scaled, still
    // denormal) unless denormals are flushed.
    std::fill(rig.signal.begin(), rig.signal.end(), 1e-39f);
    _mm_setcsr(caller);
    host::EventList start;
    start.streamStart(0, kSignal).intValue(0, kMode, 1);
    rig.process(64, &start);
    const std::vector<float> filtered = rig.output;
    host::EventList stop;
    stop.streamStop(0, kSignal);
    rig.process(64, &stop);  // idle routine, settles
    rig.process(64);         // hold, then sleep
    _mm_setcsr(own);
    for (float v : filtered)
      ASSERT_EQ(0.0f, v);
    EXPECT_EQ(1u, rig.host.callsOf(host::AudioHostCall::Kind::RequestSleep).size());
    EXPECT_EQ(std::vector<std::string>{}, rig.fpViolations());
  }
}

TEST(TalvikFrame, ModesOutOfRangeInstallNothing) {
  const std::vector<float> in1 = noise(64, 0.5f, 7), in2 = noise(64, 0.5f, 8);
  for (int32_t bad : {6, 7, -1, std::numeric_limits<int32_t>::min()}) {
    SCOPED_TRACE(bad);
    // The routine chosen before stays: the output is that of mode 2 throughout.
    DirectRig changed, reference;
    ASSERT_TRUE(changed.load(kTalvik));
    ASSERT_TRUE(reference.load(kTalvik));
    std::vector<std::vector<float>> outputs[2];
    DirectRig* rigs[2] = {&changed, &reference};
    for (int r = 0; r < 2; ++r) {
      DirectRig& rig = *rigs[r];
      std::fill(rig.cutoff.begin(), rig.cutoff.end(), 0.1f);
      std::fill(rig.resonance.begin(), rig.resonance.end(), 0.5f);
      rig.signal = in1;
      host::EventList first;
      first.streamStart(0, kSignal).intValue(0, kMode, 2);
      rig.process(64, &first);
      outputs[r].push_back(rig.output);
      rig.signal = in2;
      host::EventList second;
      second.intValue(0, kMode, r == 0 ? bad : 2);
      rig.process(64, &second);
      outputs[r].push_back(rig.output);
    }
    EXPECT_EQ(outputs[1], outputs[0]);

    // Before any routine was installed nothing writes the output.
    DirectRig fresh;
    ASSERT_TRUE(fresh.load(kTalvik));
    fresh.signal = in1;
    host::EventList start;
    start.streamStart(0, kSignal).intValue(0, kMode, bad);
    fresh.process(64, &start);
    for (float v : fresh.output)
      ASSERT_TRUE(host::Runner::isSentinel(v));

    // While the input is idle and the filter not settled, nothing either.
    host::EventList stop;
    stop.streamStop(0, kSignal).intValue(0, kMode, bad);
    changed.signal.assign(64, 0.0f);
    changed.process(64, &stop);
    for (float v : changed.output)
      ASSERT_TRUE(host::Runner::isSentinel(v));
  }
}

}  // namespace
