// The curve, shaper and filter modules through the library's exports.
// Expected values were worked out from the formulas in float32 arithmetic
// (Python, each step rounded to float), not taken from the modules.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "pack_driver.h"

using namespace pack_test;

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kPi = 3.14159265358979f;

TEST(JyExp2, CurveFromZeroToOne) {
  expectRows(u"My JY Exp2", {0}, 1,
             {
                 {{1.0f}, 1.0f},
                 {{0.0f}, -0x1.e266bap-11f},  // just below zero
                 {{0.5f}, 0x1.737d8ep-3f},
                 {{0.25f}, 0x1.d673bap-5f},
                 {{2.0f}, 0x1.4b855p+4f},    // about 20.7: the curve keeps rising
                 {{-1.0f}, -0x1.995434p-5f},
             });
}

TEST(JyFoldback2, ParabolicSineInModeZero) {
  expectRows(u"My Jy Foldback2", {1, 2}, 3,
             {
                 {{kPi / 2, 1.0f}, 1.0f},
                 {{kPi, 1.0f}, 0.0f},
                 {{1.0f, 1.0f}, 0x1.af309ap-1f},
                 {{0.5f, 2.0f}, 0x1.af309ap-1f},    // the drive scales the input
                 {{2 * kPi, 1.0f}, -0x1.499998p+4f},  // no folding beyond pi
                 {{-0.3f, 1.5f}, -0x1.bd168cp-2f},
             },
             [](host::EventList& e) { e.intValue(0, 0, 0); });
}

TEST(JyFoldback2, EveryOtherModeDoublesTheInputAndHalvesTheResult) {
  for (int32_t mode : {1, 5, -1}) {
    SCOPED_TRACE(mode);
    expectRows(u"My Jy Foldback2", {1, 2}, 3,
               {
                   {{kPi / 4, 1.0f}, 0.5f},
                   {{0.5f, 1.0f}, 0x1.af309ap-2f},
                   {{-0.3f, 1.5f}, -0x1.9173acp-2f},
               },
               [mode](host::EventList& e) { e.intValue(0, 0, mode); });
  }
}

TEST(JyFoldback2, WritesNothingUntilTheModeArrivesThenKeepsItsRoutine) {
  PackDriver d(u"My Jy Foldback2", {1, 2}, {3});
  for (int i = 0; i < 64; ++i) {
    d.buffer(1)[i] = 1.0f;
    d.buffer(2)[i] = 1.0f;
  }
  d.events().start(0).streamStart(0, 1).streamStart(0, 2).intValue(10, 0, 1).intValue(20, 0, 0);
  d.process(64);
  EXPECT_EQ((std::vector<int32_t>{1, 1, 1, 1}), d.streamingReports(3));  // start, then each time stamp
  for (int i = 0; i < 10; ++i)
    EXPECT_TRUE(host::Runner::isSentinel(d.at(3, i))) << i;
  for (int i = 10; i < 20; ++i)
    EXPECT_TRUE(sameFloat(0x1.d1d0c4p-2f, d.at(3, i))) << i;  // s = 2, halved
  for (int i = 20; i < 64; ++i)
    EXPECT_TRUE(sameFloat(0x1.af309ap-1f, d.at(3, i))) << i;
  // A later stream event without a mode value keeps the plain shaper.
  d.events().streamStart(5, 2);
  d.process(64);
  for (int i = 0; i < 64; ++i)
    EXPECT_TRUE(sameFloat(0x1.af309ap-1f, d.at(3, i))) << i;
}

TEST(JyVolts2Hz, FiveVoltsIs44HzAndEachVoltDoubles) {
  // 0.6 must give 88 exactly: every float step rounds to float (x87
  // arithmetic would carry 0.6f * 10 = 6.00000024 into the power).
  expectRows(u"My JY Volts2Hz", {0}, 1,
             {
                 {{0.5f}, 44.0f},
                 {{0.6f}, 88.0f},
                 {{0.0f}, 44.0f / 32},
                 {{1.0f}, 44.0f * 32},
                 {{0.4f}, 22.0f},
                 {{0.55f}, 0x1.f1cd9cp+5f},
                 {{-0.5f}, 0x1.6p-5f},
             });
}

TEST(JyVolts2Hz, TheFloatPinChangesNothing) {
  PackDriver d(u"My JY Volts2Hz", {0}, {1});
  for (int i = 0; i < 64; ++i)
    d.buffer(0)[i] = 0.6f;
  d.events().streamStart(0, 0).floatValue(0, 2, 3.5f).floatValue(30, 2, -100.0f);
  d.process(64);
  for (int i = 0; i < 64; ++i)
    EXPECT_TRUE(sameFloat(88.0f, d.at(1, i))) << i;
}

TEST(KvoMath, SquareRootFromTheFloatsBits) {
  expectRows(u"My KVO Math", {0}, 1,
             {
                 {{10.0f}, 1.0f},
                 {{2.5f}, 0.5f},
                 {{1.0f}, 0x1.4cccccp-2f},  // a little above sqrt(0.1)
                 {{0.0f}, 0x1.8p-64f},
                 {{-0.0f}, 0x1.8p+64f},
                 {{-10.0f}, -kInf},
                 {{kInf}, 0x1.0p+64f},
                 {{fromBits(0x7FC00000u)}, 0x1.4p+64f},  // quiet NaN, top fraction bit only
             });
}

// ---- KvoLpFilter

struct LpCase {
  const char* name;
  int sampleRate;
  float cutoff, resonance;
  float impulse[4];  // the response's first samples
};

// From expected_values.py. At the lowest and highest cutoffs the float
// coefficients put a pole on the unit circle, and the filter runs in double.
TEST(KvoLpFilter, CutoffAndDampingLimits) {
  const LpCase cases[] = {
      {"1102.5 Hz, damping 0.5", 44100, 0.1f, 0.5f,
       {0x1.8d7d82p-10f, 0x1.890ef4p-8f, 0x1.823546p-7f, 0x1.1b1e2ap-6f}},
      {"cutoff 0 is 2 Hz, resonance 0 is damping 0.9", 44100, 0.0f, 0.0f,
       {0x1.5cb7b4p-28f, 0x1.5cb4d6p-26f, 0x1.5cb08cp-25f, 0x1.05807ap-24f}},
      {"below the limits", 44100, -1.0f, -1.0f, {0x1.5cb7b4p-28f, 0x1.5cb4d6p-26f, 0x1.5cb08cp-25f, 0x1.05807ap-24f}},
      {"cutoff 2 is Nyquist, resonance 1 is damping 0.1", 44100, 2.0f, 1.0f,
       {0x1.fffff8p-1f, 0x1.1cf128p-21f, -0x1.1cf4fcp-21f, 0x1.1cf8d2p-21f}},
      {"above the limits", 44100, 5.0f, 0.95f, {0x1.fffff8p-1f, 0x1.1cf128p-21f, -0x1.1cf4fcp-21f, 0x1.1cf8d2p-21f}},
      {"48 kHz", 48000, 0.25f, 0.3f, {0x1.2c407ap-7f, 0x1.1fd1ap-5f, 0x1.0cd2cap-4f, 0x1.6fc5d2p-4f}},
      {"11 Hz runs in double", 44100, 0.001f, 0.5f, {0x1.4b1a8p-23f, 0x1.4b122ap-21f, 0x1.4b05aap-20f, 0x1.f0718ep-20f}},
      {"27.6 Hz stays in float", 44100, 0.0025f, 0.5f,
       {0x1.029948p-20f, 0x1.0288fap-18f, 0x1.02707ep-17f, 0x1.837bc8p-17f}},
  };
  for (const LpCase& c : cases) {
    SCOPED_TRACE(c.name);
    PackDriver d(u"KVO LP Filter", {0, 1, 2}, {3}, 64, c.sampleRate);
    d.buffer(0)[0] = 1.0f;
    for (int i = 0; i < 64; ++i) {
      d.buffer(1)[i] = c.cutoff;
      d.buffer(2)[i] = c.resonance;
    }
    d.events().streamStart(0, 0).streamStart(0, 1).streamStart(0, 2);
    d.process(4);
    for (int i = 0; i < 4; ++i)
      EXPECT_TRUE(sameFloat(c.impulse[i], d.at(3, i))) << i;
  }
}

struct DcCase {
  float cutoff, resonance;
  bool restsAtOne;  // within the run and to 1e-4
};

TEST(KvoLpFilter, BoundedWithUnitDcGainAtEveryCutoff) {
  // A constant 1 through the low-pass: the response overshoots by less than
  // 1 even at the weakest damping, and where the filter runs in double (the
  // lowest cutoffs) it comes to rest at 1, the DC gain of
  // (1 + 2/z + 1/z^2) a0 / (1 + b1/z + b2/z^2). Just above them the float
  // recursion's own rounding moves its rest by up to a few percent; at 2 Hz
  // the weakest damping still rings after six seconds.
  const DcCase cases[] = {
      {0.0f, 0.0f, true},      {0.0f, 0.5f, true},     {0.0f, 1.0f, false},   {0.0001f, 0.5f, true},
      {0.0002f, 0.0f, true},   {0.0004f, 0.5f, true},  {0.0006f, 0.5f, true}, {0.001f, 0.5f, true},
      {0.001f, 1.0f, true},    {0.0015f, 0.0f, false}, {0.01f, 0.5f, false},  {1.99f, 0.9f, true},
      {2.0f, 1.0f, true},      {2.0f, 0.0f, true},
  };
  const int blocks = 6 * 44100 / 64;
  for (const DcCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << "cutoff " << c.cutoff << ", resonance " << c.resonance);
    PackDriver d(u"KVO LP Filter", {0, 1, 2}, {3});
    for (int i = 0; i < 64; ++i) {
      d.buffer(0)[i] = 1.0f;
      d.buffer(1)[i] = c.cutoff;
      d.buffer(2)[i] = c.resonance;
    }
    d.events().streamStart(0, 0);
    float peak = 0.0f;
    for (int b = 0; b < blocks; ++b) {
      d.process(64);
      for (int i = 0; i < 64; ++i)
        peak = std::max(peak, std::fabs(d.at(3, i)));
    }
    EXPECT_LT(peak, 2.0f);
    if (c.restsAtOne) {
      EXPECT_NEAR(1.0, d.at(3, 63), 1e-4);
    }
  }
}

TEST(KvoLpFilter, CoefficientsPerRoutineCallHistoryCarriesOn) {
  PackDriver d(u"KVO LP Filter", {0, 1, 2}, {3});
  d.buffer(0)[0] = 1.0f;
  for (int i = 0; i < 64; ++i) {
    d.buffer(1)[i] = i < 2 ? 0.1f : 0.3f;  // read only where a routine call starts
    d.buffer(2)[i] = 0.5f;
  }
  d.events().streamStart(0, 0).streamStart(0, 1).streamStart(0, 2).streamStart(2, 1);
  d.process(4);
  EXPECT_EQ(2, d.host().sampleRateQueries());
  // Two samples with cutoff 0.1, then 0.3 from the call at sample 2 on, the
  // history running through both calls and into the next block.
  const float expected[2][4] = {{0x1.8d7d82p-10f, 0x1.890ef4p-8f, 0x1.79f108p-6f, 0x1.2f0c7p-5f},
                                {0x1.841fc8p-5f, 0x1.badfb6p-5f, 0x1.d3bfbp-5f, 0x1.d0c09p-5f}};
  for (int i = 0; i < 4; ++i)
    EXPECT_TRUE(sameFloat(expected[0][i], d.at(3, i))) << i;
  d.buffer(0)[0] = 0.0f;
  d.buffer(1)[0] = d.buffer(1)[1] = 0.3f;
  d.process(4);
  for (int i = 0; i < 4; ++i)
    EXPECT_TRUE(sameFloat(expected[1][i], d.at(3, i))) << "second block " << i;
}

TEST(KvoLpFilter, ANaNInputClearsFromTheNextCallOn) {
  PackDriver d(u"KVO LP Filter", {0, 1, 2}, {3});
  for (int i = 0; i < 64; ++i) {
    d.buffer(1)[i] = 0.1f;
    d.buffer(2)[i] = 0.5f;
  }
  d.buffer(0)[0] = kNaN;
  d.events().streamStart(0, 0).streamStart(0, 1).streamStart(0, 2);
  d.process(4);
  for (int i = 0; i < 4; ++i)
    EXPECT_TRUE(std::isnan(d.at(3, i))) << i;
  // A fresh filter's impulse response: the history starts over.
  d.buffer(0)[0] = 1.0f;
  d.process(4);
  const float impulse[4] = {0x1.8d7d82p-10f, 0x1.890ef4p-8f, 0x1.823546p-7f, 0x1.1b1e2ap-6f};
  for (int i = 0; i < 4; ++i)
    EXPECT_TRUE(sameFloat(impulse[i], d.at(3, i))) << i;
}

struct LpFlagCase {
  const char* name;
  bool streams[3];   // signal, cutoff, resonance
  float values[3];   // what each input holds at the event's position
  int32_t expected;  // the output's reported state
};

TEST(KvoLpFilter, StreamsUnlessTheSignalIsStaticAtZero) {
  const LpFlagCase cases[] = {
      {"nothing streams", {false, false, false}, {0.5f, 0.5f, 0.5f}, 0},
      {"signal streams", {true, false, false}, {0.5f, 0.5f, 0.5f}, 1},
      // 2 Hz and the strongest damping still pass the signal.
      {"static cutoff at 0", {true, false, false}, {0.5f, 0.0f, 0.5f}, 1},
      {"static resonance at -0", {true, false, false}, {0.5f, 0.5f, -0.0f}, 1},
      {"static signal at 0", {false, true, true}, {0.0f, 0.5f, 0.5f}, 0},
      {"static signal at -0", {false, true, false}, {-0.0f, 0.5f, 0.5f}, 0},
      {"static signal not 0", {false, true, false}, {0.3f, 0.5f, 0.5f}, 1},
      {"a streaming input at 0 counts", {true, true, true}, {0.0f, 0.0f, 0.0f}, 1},
      {"a tiny static value is not 0", {true, false, false}, {0.5f, 1e-30f, 0.5f}, 1},
  };
  for (const LpFlagCase& c : cases) {
    SCOPED_TRACE(c.name);
    PackDriver d(u"KVO LP Filter", {0, 1, 2}, {3});
    for (int p = 0; p < 3; ++p) {
      for (int i = 0; i < 64; ++i)
        d.buffer(p)[i] = 0.25f;
      d.buffer(p)[5] = c.values[p];  // only the event's position decides
      if (c.streams[p])
        d.events().streamStart(5, p);
      else
        d.events().streamStop(5, p);
    }
    d.process(64);
    EXPECT_EQ((std::vector<int32_t>{c.expected}), d.streamingReports(3));
  }
}

}  // namespace
