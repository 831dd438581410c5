// QV_Morvane through its exports: the ladder's 27 mixes, its cutoff bounds
// and saturating modes, and the shared frame's settling on this filter.
#include <gtest/gtest.h>

#include <complex>
#include <limits>
#include <numbers>

#include "filter_rig.h"

using namespace filter_test;

namespace {

// Per-sample inputs: cutoffs below the lowest (-0.3, 0.001) and above the
// highest (3.0) bound, resonance below 0 and above 1.
const float kX[8] = {1.0f, 0.25f, -0.5f, 0.0f, 0.75f, 0.0f, 0.0f, 0.0f};
const float kF[8] = {0.05f, 0.1f, 0.2f, -0.3f, 0.5f, 3.0f, 0.001f, 0.3f};
const float kR[8] = {0.0f, 0.5f, 0.9f, 1.2f, 0.3f, -0.5f, 0.99f, 0.7f};

// Worked out from the ladder equations and each mode's mix in single
// precision, operation by operation, at 44100 Hz from rest.
const float kExpected[27][8] = {
    {1.40162922e-06f, 4.13846647e-05f, 0.000401530007f, 0.000727069681f, 0.00532730762f, 0.00778774917f, 0.00562747335f, -0.00148117763f},
    {4.07356747e-05f, 0.000582053093f, 0.00264320825f, 0.00421509193f, 0.0176808946f, 0.0077533396f, -0.0157010965f, -0.0341236927f},
    {0.00118390436f, 0.00759705808f, 0.0135222366f, 0.014138069f, 0.053843163f, 0.00737665081f, -0.0792010725f, -0.118675992f},
    {0.03440791f, 0.0808782279f, 0.0183736831f, -0.0561326034f, 0.160775676f, 0.00598712172f, -0.365258098f, -0.299062192f},
    {0.86931026f, -0.0303001702f, -0.503978133f, 0.290317237f, 0.358167201f, -0.00291419029f, 1.03197312f, 0.62335372f},
    {0.900287271f, 0.0294916611f, -0.518643141f, 0.203688651f, 0.405128777f, -0.00358475093f, 0.851587474f, 0.579429626f},
    {0.9323681f, 0.0957578272f, -0.52467066f, 0.123494998f, 0.475899041f, -0.00459759263f, 0.629030347f, 0.483595669f},
    {0.965592086f, 0.169038996f, -0.5198192f, 0.0532243252f, 0.582831562f, -0.00598712172f, 0.342973292f, 0.303209484f},
    {0.00441533839f, 0.0258973464f, 0.0345494002f, 0.0257398188f, 0.0952347219f, -0.00136911869f, -0.16868563f, -0.207639143f},
    {0.0332240053f, 0.0732811689f, 0.00485144649f, -0.0702706724f, 0.106932513f, -0.00138952909f, -0.286057025f, -0.180386201f},
    {0.875934601f, 0.00867000967f, -0.450306982f, 0.332562327f, 0.51273936f, 0.00281988084f, 0.806856871f, 0.306266576f},
    {0.933551967f, 0.103354886f, -0.511148393f, 0.137633055f, 0.529742181f, 0.00277905818f, 0.549829245f, 0.364919692f},
    {0.903716743f, 0.0505358353f, -0.486018538f, 0.23343192f, 0.513575912f, -0.00471432321f, 0.660745561f, 0.325777888f},
    {0.123908006f, 0.239167318f, -0.0586597249f, -0.346514434f, 0.187846288f, -0.00268223882f, -0.721542537f, -0.175696537f},
    {0.128323346f, 0.265064657f, -0.0241103284f, -0.320774615f, 0.283080995f, -0.00405136123f, -0.890228212f, -0.38333559f},
    {0.000118002143f, 0.00162200525f, 0.00672503468f, 0.0104640666f, 0.03706076f, -0.000103227794f, -0.0639857054f, -0.097927548f},
    {0.00236500544f, 0.0151113467f, 0.0262414124f, 0.0268219989f, 0.0970317125f, -0.000822196715f, -0.169657096f, -0.234389633f},
    {0.00110523624f, 0.0195471644f, 0.0415788442f, 0.0358101204f, 0.0640991777f, 0.0074454695f, -0.181257904f, -0.202885643f},
    {0.0321215726f, 0.200544655f, -0.0155681185f, -0.379892826f, 0.194592506f, 0.00674049929f, -1.18176043f, -0.493838817f},
    {0.0414496399f, 0.0818646401f, -0.0105838804f, -0.101527326f, 0.112001762f, -0.00103145873f, -0.325746983f, -0.189088285f},
    {0.0355496779f, 0.0878518447f, 0.0288511813f, -0.0469366945f, 0.191610619f, -0.00217731576f, -0.434385568f, -0.382133335f},
    {-0.165416315f, -0.321765274f, 0.0662556887f, 0.44340536f, -0.316339612f, 0.00375974714f, 1.0757823f, 0.408345222f},
    {0.751869261f, -0.232659996f, -0.400613964f, 0.665124655f, 0.275478721f, 0.00563976169f, 1.61371374f, 0.612533152f},
    {1.40162922e-06f, 4.13846647e-05f, 0.000401530007f, 0.000727069681f, 0.00532730762f, 0.00778774917f, 0.00562747335f, -0.00148117763f},
    {1.40162922e-06f, 4.13846647e-05f, 0.000401530007f, 0.000727069681f, 0.00532730762f, 0.00778774917f, 0.00562747335f, -0.00148117763f},
    {1.40162922e-06f, 4.13846647e-05f, 0.000401530007f, 0.000727069681f, 0.00532730762f, 0.00778774917f, 0.00562747335f, -0.00148117763f},
    {1.40162922e-06f, 0.000125188555f, 0.00186508347f, 0.00367165194f, 0.011798759f, 0.00778673682f, 0.0281867944f, -0.00567777967f},
};

TEST(Morvane, EveryModeFollowsTheLadderEquationsToTheBit) {
  for (int mode = 0; mode < 27; ++mode)
    EXPECT_EQ(std::vector<float>(kExpected[mode], kExpected[mode] + 8), firstCall(kMorvane, mode, kX, kF, kR, 8))
        << "mode " << mode;
}

// What a constant input m settles to: every stage output and u rest at
// m / (1 + k), x stays m.
enum class Dc { Low, Zero, Unity };
const Dc kDcGain[27] = {
    Dc::Low, Dc::Low, Dc::Low, Dc::Low,                  // 0-3: low-passes
    Dc::Zero, Dc::Zero, Dc::Zero, Dc::Zero,              // 4-7: high-passes
    Dc::Zero, Dc::Zero,                                  // 8, 9: band-passes
    Dc::Unity,                                           // 10: x + (-4 + 12 - 16 + 8) y
    Dc::Low,                                             // 11: u - 2y1 + 2y2
    Dc::Zero, Dc::Zero, Dc::Zero, Dc::Zero, Dc::Zero,    // 12-16
    Dc::Unity, Dc::Unity,                                // 17, 18: (1 + k) / (1 + k)
    Dc::Zero, Dc::Zero, Dc::Zero,                        // 19-21
    Dc::Unity,                                           // 22
    Dc::Low, Dc::Low, Dc::Low,                           // 23-25: as mode 0
    Dc::Unity,                                           // 26: y4 (1 + k)
};

TEST(Morvane, DcGainOfEveryMixAgainstResonance) {
  // Small enough that the saturators of modes 12 and 26 act as slope 1
  // (their deviation grows with the cube of the level).
  const double m = 0.001;
  for (int mode = 0; mode < 27; ++mode) {
    const double ceiling = mode == 12 || mode == 26 ? 4.05 : 4.0;
    for (double r : {-0.5, 0.0, 0.25, 0.5, 0.75}) {
      SCOPED_TRACE(::testing::Message() << "mode " << mode << ", r " << r);
      RunnerRig rig;
      ASSERT_TRUE(rig.load(kMorvane));
      ASSERT_TRUE(rig.inputs("dc:0.001", "0.1", std::to_string(r)));
      rig.events().intValue(0, kMode, mode);
      ASSERT_TRUE(rig.run(44100));
      const double k = ceiling * std::max(r, 0.0);
      const double expected = kDcGain[mode] == Dc::Low ? m / (1 + k) : kDcGain[mode] == Dc::Zero ? 0.0 : m;
      EXPECT_NEAR(expected, rig.output().back(), 1e-8);
    }
  }
}

TEST(Morvane, ResponseAtTheCutoff) {
  // One stage at its cutoff is L = 1 / (1 + j); the loop gives
  // L^4 / (1 + k L^4) with L^4 = -1/4.
  struct Row {
    int mode;
    const char* resonance;
    double gain;
  };
  const Row rows[] = {
      {0, "0", 0.25},                       // L^4
      {0, "0.5", 0.25 / 0.5},               // k = 2
      {0, "0.75", 0.25 / 0.25},             // k = 3
      {2, "0", 0.5},                        // L^2
      {3, "0", std::numbers::sqrt2 / 2},    // L
      {7, "0", std::numbers::sqrt2 / 2},    // 1 - L
      {9, "0", 0.5},                        // L (1 - L)
      {4, "0", 0.25},                       // (1 - L)^4
  };
  // 1200 Hz at 48 kHz, in whole periods of 40 samples.
  for (const Row& row : rows) {
    SCOPED_TRACE(::testing::Message() << "mode " << row.mode << ", r " << row.resonance);
    RunnerRig rig(48000);
    ASSERT_TRUE(rig.load(kMorvane));
    ASSERT_TRUE(rig.inputs("sine:1200", "0.12", row.resonance));
    rig.events().intValue(0, kMode, row.mode);
    ASSERT_TRUE(rig.run(48000));
    EXPECT_NEAR(row.gain, amplitudeAt(rig.output(), 43200, 4800, 1200, 48000), 2e-3 * row.gain);
  }
}

// One module run over the given input, cutoff and resonance streams (of
// whole blocks).
std::vector<float> runWith(int mode, const std::vector<float>& x, const std::vector<float>& cutoff,
                           const std::vector<float>& resonance, int sampleRate = 44100) {
  DirectRig rig(sampleRate);
  EXPECT_TRUE(rig.load(kMorvane));
  std::vector<float> out;
  for (size_t at = 0; at < cutoff.size(); at += 64) {
    std::copy_n(x.begin() + at, 64, rig.signal.begin());
    std::copy_n(cutoff.begin() + at, 64, rig.cutoff.begin());
    std::copy_n(resonance.begin() + at, 64, rig.resonance.begin());
    host::EventList ev;
    if (at == 0)
      ev.streamStart(0, kSignal).intValue(0, kMode, mode);
    rig.process(64, &ev);
    out.insert(out.end(), rig.output.begin(), rig.output.end());
  }
  return out;
}

std::vector<float> constant(float v, size_t n = 4096) { return std::vector<float>(n, v); }
const std::vector<float> kNoise = noise(4096, 0.5f, 11);

TEST(Morvane, Modes23To25AreMode0) {
  // Cutoff and resonance moving at audio rate over their whole range.
  std::vector<float> cutoff = noise(4096, 1.2f, 3), resonance = noise(4096, 0.6f, 4);
  for (float& f : cutoff)
    f += 1.2f;
  for (float& r : resonance)
    r += 0.5f;
  const std::vector<float> reference = runWith(0, kNoise, cutoff, resonance);
  for (int mode : {23, 24, 25})
    EXPECT_EQ(reference, runWith(mode, kNoise, cutoff, resonance)) << "mode " << mode;
}

TEST(Morvane, CutoffIsBoundedBelowAt16HzAndAboveAtTheRatesBound) {
  struct Row {
    int sampleRate;
    std::vector<float> same;  // all act as the first
    float inside;             // just inside the bound: acts differently
  };
  const Row rows[] = {
      // 0.0016 and below.
      {44100, {0.0016f, 0.001f, 0.0f, -0.5f, -2.0f}, 0.002f},
      // 0.495 fs at 44.1 kHz: 21,829.5 Hz.
      {44100, {2.18295f, 2.19f, 2.5f, 4.0f, 10.0f}, 2.18f},
      // A fixed 22,640 Hz at 48 kHz, not 0.495 fs (23,760 Hz).
      {48000, {2.264f, 2.3f, 2.5f, 10.0f}, 2.26f},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(::testing::Message() << row.sampleRate << " Hz, cutoff " << row.same[0]);
    const std::vector<float> reference = runWith(0, kNoise, constant(row.same[0]), constant(0.3f), row.sampleRate);
    for (size_t i = 1; i < row.same.size(); ++i)
      EXPECT_EQ(reference, runWith(0, kNoise, constant(row.same[i]), constant(0.3f), row.sampleRate)) << row.same[i];
    EXPECT_NE(reference, runWith(0, kNoise, constant(row.inside), constant(0.3f), row.sampleRate));
  }
}

float peak(const std::vector<float>& v, size_t from = 0) {
  float p = 0.0f;
  for (size_t n = from; n < v.size(); ++n)
    p = std::max(p, std::fabs(v[n]));
  return p;
}

TEST(Morvane, StableAtRatesJustAbove44100) {
  // A fixed 22,640 Hz bound would lie past the pole of the tangent here.
  for (int rate : {44101, 44800, 45266}) {
    SCOPED_TRACE(rate);
    const std::vector<float> out = runWith(0, kNoise, constant(10.0f), constant(0.0f), rate);
    EXPECT_TRUE(allFinite(out));
    EXPECT_LT(peak(out), 1.0f);
  }
}

TEST(Morvane, SaturatingModesStayBoundedAboveTheOscillationThreshold) {
  // Feedback 4.05 makes the loop grow from a single impulse; only the
  // saturated state holds it, also against a loud input.
  const size_t n = 44096;
  std::vector<float> impulse(n, 0.0f);
  impulse[0] = 1.0f;
  std::vector<float> loud = noise(n, 1000.0f, 5);
  for (int mode : {12, 26}) {
    SCOPED_TRACE(mode);
    const std::vector<float> rings = runWith(mode, impulse, constant(0.2f, n), constant(1.0f, n));
    ASSERT_TRUE(allFinite(rings));
    EXPECT_GT(peak(rings, n - 4096), 0.1f);  // oscillating, not dying away
    EXPECT_LT(peak(rings), 100.0f);
    EXPECT_TRUE(allFinite(runWith(mode, loud, constant(0.2f, n), constant(1.0f, n))));
  }
}

TEST(MorvaneFrame, RingsOutThenGoesStaticAndSleeps) {
  // An impulse into the one-pole high-pass with feedback, the input stopping
  // at 64. Worked out in single precision: the sum of the states first drops
  // below 1e-7 before block 10 (samples 640-703).
  RunnerRig rig;
  ASSERT_TRUE(rig.load(kMorvane));
  ASSERT_TRUE(rig.inputs("step:1:1:0@0-64", "0.1", "0.5"));
  rig.events().intValue(0, kMode, 7);
  ASSERT_TRUE(rig.run(896));

  const std::vector<std::pair<int64_t, int>> expected = {{0, 1}, {64, 1}, {703, 0}};
  EXPECT_EQ(expected, rig.streamingStates());
  EXPECT_EQ(std::vector<int64_t>{704}, rig.sleepRequests());
  EXPECT_NE(0.0f, rig.output()[639]);
  EXPECT_TRUE(zerosIn(rig.output(), 640, 768));
  for (const auto& b : rig.runner().blocks())
    EXPECT_EQ(b.start < 768, b.processed) << "block at " << b.start;
}

TEST(MorvaneFrame, ALevelOtherThanZeroHoldsTheOutputReached) {
  // At k = 3 the four states add up to the input level, while mode 0 rests
  // at a quarter of it; whether the input streamed first or never did.
  for (bool streamsFirst : {true, false}) {
    SCOPED_TRACE(streamsFirst ? "streams first" : "never streams");
    RunnerRig rig;
    ASSERT_TRUE(rig.load(kMorvane));
    ASSERT_TRUE(rig.inputs("0.5", "0.1", "0.75"));
    if (streamsFirst)
      rig.events().streamStart(0, kSignal).streamStop(4096, kSignal);
    rig.events().intValue(0, kMode, 0);
    ASSERT_TRUE(rig.run(16384));
    EXPECT_TRUE(holdsTheOutputReached(rig, 0.125f));
  }
}

TEST(MorvaneFrame, AConstantInputFromTheStartReachesItsDcLevel) {
  // At k = 2 the states add up to 4/3 of the level, never to the level, and
  // the output rests at a quarter of the sum: it keeps streaming.
  RunnerRig rig;
  ASSERT_TRUE(rig.load(kMorvane));
  ASSERT_TRUE(rig.inputs("0.5", "0.05", "0.5"));
  rig.events().intValue(0, kMode, 0);
  ASSERT_TRUE(rig.run(8192));
  EXPECT_NEAR(0.5 / 3, rig.output().back(), 1e-6);
  EXPECT_EQ((std::vector<std::pair<int64_t, int>>{{0, 1}}), rig.streamingStates());
  EXPECT_TRUE(rig.sleepRequests().empty());
}

}  // namespace
