// One clock output without a host: divide to rate, where pulses and counts
// fall in a run, the late-period rule, the tick window after a jump or a
// relocation, and how long an unchanged output is still written. Steps of
// 1/64 beat keep every position exact, so the samples follow by hand.
#include <gtest/gtest.h>

#include <bit>
#include <climits>
#include <vector>

#include "clock_divider.h"

namespace {

using clocks::ClockDivider;
using clocks::ClockRun;
using Signal = ClockDivider::Signal;

constexpr int kBlock = 64;
constexpr double kStep = 1.0 / 64.0;

// A run of n samples from p0 at 1/64 beat a sample, from sample clock c0.
ClockRun runFrom(double p0, int n, uint32_t c0 = 0, int tickWindow = 1000) {
  return {n, c0, p0, kStep, p0 + n * kStep, false, false, tickWindow, kBlock};
}

struct Result {
  std::vector<float> out;
  std::vector<uint32_t> reports;
};

Result runOnce(ClockDivider& d, const ClockRun& r, Signal signal = Signal::Pulse) {
  Result res;
  res.out.assign(r.n, 7.0f);  // what the buffer held before
  d.run(r, signal, res.out.data(), [&](uint32_t clock) { res.reports.push_back(clock); });
  return res;
}

// n samples of 0.0 with a one-sample pulse at each of `at`.
std::vector<float> pulsesAt(int n, const std::vector<int>& at) {
  std::vector<float> out(n, 0.0f);
  for (int i : at)
    out[i] = 1.0f;
  return out;
}

// Switched on, then every period counts as new (as after a start).
ClockDivider counting(int divide) {
  ClockDivider d;
  d.open(kBlock);
  d.setDivide(true, divide, kBlock);
  d.recount(ClockDivider::kBeforeAll);
  return d;
}

TEST(ClockDivider, DivideGivesPeriodsPerBeat) {
  struct Case {
    int divide;
    float rate;
  };
  const Case cases[] = {{-32, 0.03125f}, {-4, 0.25f}, {-3, 1.0f / 3.0f}, {0, 1.0f}, {1, 1.0f}, {64, 64.0f}};
  for (const Case& c : cases) {
    ClockDivider d;
    d.setDivide(true, c.divide, kBlock);
    EXPECT_EQ(c.rate, d.rate()) << c.divide;
    d.setDivide(false, c.divide, kBlock);
    EXPECT_EQ(ClockDivider::kIdleRate, d.rate()) << c.divide;
  }
}

TEST(ClockDivider, PulsesAtTheFirstSampleOfEachPeriod) {
  struct Case {
    int divide;
    double p0;
    bool forcedStart;
    std::vector<int> pulses;
  };
  const Case cases[] = {
      {4, 0.0, false, {0, 16, 32, 48}},
      {3, 0.0, false, {0, 22, 43}},  // 3 x 22/64 = 1.03: 0.03 into the period
      {-2, 0.0, false, {0}},
      {1, 0.1, false, {58}},         // period 0 entered 0.1 late: no pulse
      {1, 0.1, true, {0, 58}},       // unless every period fires
      {1, -0.5, false, {32}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.divide << " from " << c.p0);
    ClockDivider d = counting(c.divide);
    ClockRun r = runFrom(c.p0, 64, 1000);
    r.forcedStart = c.forcedStart;
    const Result res = runOnce(d, r);
    EXPECT_EQ(pulsesAt(64, c.pulses), res.out);
    std::vector<uint32_t> reports;
    for (int at : c.pulses) {
      reports.push_back(1000 + at);  // the rise and the fall
      reports.push_back(1001 + at);
    }
    EXPECT_EQ(reports, res.reports);
  }
}

TEST(ClockDivider, SwitchedOnMidPeriodCountsThatPeriodAsFired) {
  ClockDivider d;
  d.open(kBlock);
  d.setDivide(true, 4, kBlock);
  const Result res = runOnce(d, runFrom(8.0 / 64.0, 64));  // half-way into period 0
  EXPECT_EQ(pulsesAt(64, {8, 24, 40, 56}), res.out);
}

TEST(ClockDivider, AJumpBackFiresAPeriodAgainOnlyOnceItsPulseIsNoLongerRecent) {
  // A pulse at period 1 (position 1.0), then 16 samples on: the position
  // comes back to period 0 (a plain jump back) or to period 1 again (a
  // relocation). The period fires again only when the tick window has run out.
  struct Case {
    bool relocate;
    int tickWindow;
    bool fires;
  };
  const Case cases[] = {
      {false, 1000, false}, {false, 8, true}, {true, 1000, false}, {true, 8, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.relocate << " " << c.tickWindow);
    ClockDivider d = counting(1);
    runOnce(d, runFrom(1.0, 16, 0, c.tickWindow));
    ClockRun r = runFrom(c.relocate ? 1.0 + 1.0 / 128.0 : 0.0, 16, 16, c.tickWindow);
    r.relocate = c.relocate;
    const Result res = runOnce(d, r);
    EXPECT_EQ(pulsesAt(16, c.fires ? std::vector<int>{0} : std::vector<int>{}), res.out);
    EXPECT_EQ(c.fires ? (std::vector<uint32_t>{16, 17}) : std::vector<uint32_t>{}, res.reports);
  }
}

TEST(ClockDivider, CountsWrappedAndRoundedDown) {
  // Divide 4, wrap 4: counts 0 1 2 3 then 0 again, each count x 0.1 rounded
  // down into the float.
  ClockDivider d = counting(4);
  d.setWrap(4);
  Result res = runOnce(d, runFrom(0.0, 64), Signal::Number);
  const uint32_t bits[] = {0x00000000, 0x3DCCCCCC, 0x3E4CCCCC, 0x3E999999};
  for (int i = 0; i < 64; ++i)
    ASSERT_EQ(bits[i / 16], std::bit_cast<uint32_t>(res.out[i])) << i;
  EXPECT_EQ((std::vector<uint32_t>{0, 16, 32, 48}), res.reports);
  res = runOnce(d, runFrom(1.0, 16, 64), Signal::Number);
  EXPECT_EQ(0.0f, res.out[0]);
  EXPECT_EQ(std::vector<uint32_t>{64}, res.reports);

  // Without wrap the count goes on; a negative count keeps the old value
  // and is not reported.
  ClockDivider plain = counting(4);
  plain.setWrap(0);
  res = runOnce(plain, runFrom(-0.125, 16), Signal::Number);
  EXPECT_EQ(std::vector<float>(16, 0.0f), res.out);
  EXPECT_EQ(std::vector<uint32_t>{8}, res.reports);
  res = runOnce(plain, runFrom(4.0, 16, 16), Signal::Number);
  EXPECT_EQ(0x3FCCCCCCu, std::bit_cast<uint32_t>(res.out[0]));  // 16 x 0.1 rounded down
}

TEST(ClockDivider, AnUnchangedOutputIsWrittenForABlockAfterItsLastChange) {
  // A pulse at 0, then runs of 16 inside the same period: written while the
  // hold (64 samples, less each run) is not negative, then left alone.
  ClockDivider d = counting(-4);  // one period per 4 beats
  runOnce(d, runFrom(0.0, 16));
  std::vector<bool> written;
  for (int k = 1; k <= 7; ++k)
    written.push_back(runOnce(d, runFrom(k * 16 * kStep, 16, 16 * k)).out[0] == 0.0f);
  EXPECT_EQ((std::vector<bool>{true, true, true, true, true, false, false}), written);
}

TEST(ClockDivider, ADisabledClockWritesAndReportsNothing) {
  ClockDivider d;
  d.open(kBlock);
  d.setDivide(false, 4, kBlock);
  const Result res = runOnce(d, runFrom(0.0, 64));
  EXPECT_EQ(std::vector<float>(64, 7.0f), res.out);
  EXPECT_TRUE(res.reports.empty());
}

}  // namespace
