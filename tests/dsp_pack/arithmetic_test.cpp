// The arithmetic and logic modules through the library's exports. Expected
// values come from the formulas in float32 arithmetic, each step rounded.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "pack_driver.h"

using namespace pack_test;

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

TEST(JyDspClamp, UpperBoundFirstNoSorting) {
  // Rows: x; upper and lower bound at that sample.
  expectRows(u"My JY DSP", {0}, 3,
             {
                 {{2.0f}, 2.0f, {3.0f, 1.0f}},
                 {{4.0f}, 3.0f, {3.0f, 1.0f}},
                 {{0.0f}, 1.0f, {3.0f, 1.0f}},
                 {{3.0f}, 3.0f, {3.0f, 1.0f}},
                 {{4.0f}, 3.0f, {3.0f, 5.0f}},  // crossed bounds: above the upper one
                 {{2.0f}, 5.0f, {3.0f, 5.0f}},  // crossed bounds: below the lower one
                 {{kNaN}, kNaN, {3.0f, 1.0f}},
                 {{4.0f}, 4.0f, {kNaN, 1.0f}},  // a NaN bound never wins
                 {{0.0f}, 0.0f, {3.0f, kNaN}},
                 {{-0.0f}, -0.0f, {0.0f, 0.0f}},
                 {{0.0f}, 0.0f, {-0.0f, -0.0f}},
                 {{12.0f}, 3.0f, {3.0f, 1.0f}},  // bounds are samples, not volts
             },
             {}, {1, 2});
}

TEST(JyGateSwitchLogic, OneExactlyOnEitherGate) {
  expectRows(u"My JY GateSwitch Logic", {0, 1}, 2,
             {
                 {{0.5f, 0.0f}, 0.0f},
                 {{1.0f, 0.0f}, 1.0f},
                 {{0.0f, 1.0f}, 1.0f},
                 {{1.0f, 1.0f}, 1.0f},
                 {{std::nextafter(1.0f, 0.0f), 0.0f}, 0.0f},
                 {{std::nextafter(1.0f, 2.0f), 0.0f}, 0.0f},
                 {{-1.0f, 10.0f}, 0.0f},
                 {{kNaN, kNaN}, 0.0f},
             });
}

TEST(JyKeyzone, ValueInsideTheZoneBoundsIncluded) {
  // x, low, high, value
  expectRows(u"My JY Keyzone", {0, 1, 2, 3}, 4,
             {
                 {{0.5f, 0.2f, 0.8f, 0.7f}, 0.7f},
                 {{0.2f, 0.2f, 0.8f, -0.3f}, -0.3f},
                 {{0.8f, 0.2f, 0.8f, 0.7f}, 0.7f},
                 {{std::nextafter(0.2f, 0.0f), 0.2f, 0.8f, 0.7f}, 0.0f},
                 {{std::nextafter(0.8f, 1.0f), 0.2f, 0.8f, 0.7f}, 0.0f},
                 {{0.5f, 0.8f, 0.2f, 0.7f}, 0.0f},  // low above high: never
                 {{kNaN, 0.2f, 0.8f, 0.7f}, 0.0f},
                 {{0.5f, kNaN, 0.8f, 0.7f}, 0.0f},
                 {{0.5f, 0.2f, kNaN, 0.7f}, 0.0f},
             });
}

TEST(KvoMax, AOnlyWhenGreater) {
  expectRows(u"My  KVO Max", {1, 2}, 0,
             {
                 {{1.0f, 2.0f}, 2.0f},
                 {{3.0f, 2.0f}, 3.0f},
                 {{2.0f, 2.0f}, 2.0f},
                 {{0.0f, -0.0f}, -0.0f},  // equal: b, with its sign
                 {{-0.0f, 0.0f}, 0.0f},
                 {{kNaN, 1.0f}, 1.0f},
                 {{1.0f, kNaN}, kNaN},
                 {{-kInf, -3.0f}, -3.0f},
             });
}

TEST(KvoMultiply, Product) {
  expectRows(u"My KVO Multiply", {0, 1}, 2,
             {
                 {{2.0f, 3.0f}, 6.0f},
                 {{0.1f, 3.0f}, 0x1.333334p-2f},
                 {{-0.0f, 5.0f}, -0.0f},
                 {{kInf, 0.0f}, kNaN},
                 {{1e30f, 1e30f}, kInf},
             });
}

TEST(KvoNormalize, GainFromTenDownToFour) {
  // x, y
  expectRows(u"My KVO - Normalize", {0, 1}, 2,
             {
                 {{1.0f, 0.0f}, 10.0f},
                 {{1.0f, 1.0f}, 4.0f},
                 {{1.0f, 0.5f}, 7.0f},
                 {{0.3f, 0.25f}, 0x1.466668p+1f},
                 {{-2.0f, 0.7f}, -0x1.733332p+3f},
                 {{0.1f, 2.0f}, -0x1.99999ap-3f},  // beyond y = 1 the gain turns negative
             });
}

TEST(KvoKutoptimus, MultiplyAddRoundsTheProductFirst) {
  const float x = 1.0f + 0x1.0p-12f;  // x * x needs more bits than a float has
  // factor 1, factor 2, addend
  expectRows(u"My KVO Kutoptimus", {2, 3, 4}, 1,
             {
                 {{2.0f, 3.0f, 1.0f}, 7.0f},
                 {{x, x, -1.0f}, 0x1.0p-11f},  // a fused multiply-add would give 0x1.0008p-11
                 {{0.1f, -3.0f, 0.0f}, -0x1.333334p-2f},
             },
             [](host::EventList& e) { e.intValue(0, 0, 1); });
}

TEST(KvoKutoptimus, CopyModeKeepsTheAddendsBits) {
  PackDriver d(u"My KVO Kutoptimus", {2, 3, 4}, {1});
  const float signalling = fromBits(0x7FA00001u);
  d.buffer(4)[0] = signalling;
  d.buffer(4)[1] = -0.0f;
  d.buffer(2)[0] = d.buffer(3)[0] = 2.0f;
  d.events().streamStart(0, 4).intValue(0, 0, 0);
  d.process(2);
  EXPECT_EQ(0x7FA00001u, std::bit_cast<uint32_t>(d.at(1, 0)));
  EXPECT_EQ(0x80000000u, std::bit_cast<uint32_t>(d.at(1, 1)));
}

TEST(KvoKutoptimus, ModeChoosesTheRoutineOnlyForZeroAndOne) {
  PackDriver d(u"My KVO Kutoptimus", {2, 3, 4}, {1});
  for (int i = 0; i < 64; ++i) {
    d.buffer(2)[i] = 2.0f;
    d.buffer(3)[i] = 3.0f;
    d.buffer(4)[i] = 1.0f;
  }
  // Nothing until a listed mode; 2 and 7 keep what is installed.
  d.events().streamStart(0, 4).intValue(4, 0, 2).intValue(8, 0, 1).intValue(16, 0, 7).intValue(24, 0, 0).intValue(
      32, 0, 2);
  d.process(64);
  for (int i = 0; i < 64; ++i) {
    SCOPED_TRACE(i);
    if (i < 8)
      EXPECT_TRUE(host::Runner::isSentinel(d.at(1, i)));
    else if (i < 24)
      EXPECT_TRUE(sameFloat(7.0f, d.at(1, i)));
    else
      EXPECT_TRUE(sameFloat(1.0f, d.at(1, i)));
  }
}

TEST(KvoRescaler, MapsTheInputSpanOntoTheOutputSpan) {
  struct Bounds {
    float inLow, inHigh, outLow, outHigh;  // volts
    std::vector<Row> rows;
  };
  const Bounds cases[] = {
      {0, 10, 0, 5, {{{1.0f}, 0.5f}, {{2.0f}, 1.0f}, {{-1.0f}, -0.5f}}},  // extrapolated, not clamped
      {2, 7, -3, 4,
       {{{0.45f}, 0x1.99999p-5f}, {{0.2f}, -0x1.333334p-2f}, {{0.7f}, 0x1.99999cp-2f}, {{1.5f}, 0x1.851eb8p+0f}}},
      {10, 0, 0, 5, {{{0.25f}, 0x1.8p-2f}}},  // a falling span
      // No input span: the output holds the output's low end.
      {3, 3, -4, 5, {{{0.3f}, -0x1.99999ap-2f}, {{7.0f}, -0x1.99999ap-2f}}},
  };
  for (const Bounds& c : cases) {
    SCOPED_TRACE(testing::Message() << c.inLow << ".." << c.inHigh << " to " << c.outLow << ".." << c.outHigh);
    expectRows(u"My KVO Rescaler", {0}, 1, c.rows, [&c](host::EventList& e) {
      e.floatValue(0, 2, c.inLow).floatValue(0, 3, c.inHigh).floatValue(0, 4, c.outLow).floatValue(0, 5, c.outHigh);
    });
  }
}

TEST(KvoRescaler, ANewBoundTakesEffectAtItsSample) {
  PackDriver d(u"My KVO Rescaler", {0}, {1});
  std::fill(d.buffer(0), d.buffer(0) + 64, 1.0f);
  d.events().streamStart(0, 0).floatValue(0, 3, 10.0f).floatValue(0, 5, 5.0f).floatValue(20, 5, 10.0f);
  d.process(64);
  EXPECT_TRUE(sameFloat(0.5f, d.at(1, 19)));
  EXPECT_TRUE(sameFloat(1.0f, d.at(1, 20)));
}

}  // namespace
