// The own song position against the host's transport, without a host: where
// a lead falls among the rules, the start-beat wait, an immediate start, the
// jitter allowance, the lock and the relocation after the guard time.
// 48 kHz at 120 BPM: a beat is 24000 samples, the guard 24000 samples.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "transport_follower.h"

namespace {

using clocks::BeatGrid;
using clocks::Lead;
using clocks::SyncMode;
using clocks::TransportFollower;
using RunState = TransportFollower::RunState;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(TransportFollower, WhereALeadFalls) {
  struct Case {
    double d;
    bool guarded;
    Lead lead;
  };
  const Case cases[] = {
      {-0.5, false, Lead::NotAhead},     {0.0, true, Lead::NotAhead},
      {0.02, true, Lead::Guarded},       {0.02, false, Lead::FarAhead},
      {0.015, false, Lead::SlightlyAhead}, {1e-12, false, Lead::SlightlyAhead},
      {INFINITY, false, Lead::FarAhead}, {-INFINITY, true, Lead::NotAhead},
      {kNaN, false, Lead::Unknown},      {kNaN, true, Lead::Unknown},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.lead, clocks::leadOf(c.d, 0.015, c.guarded)) << c.d << " " << c.guarded;
}

// One object at 48 kHz with the signature off and no bar offset; each run
// asks the follower as the clock routine does.
class Follower {
 public:
  explicit Follower(SyncMode mode) : mode_(mode) { f_.open(48000.0f); }

  TransportFollower::Outcome run(double song, bool playing, int n = 64) {
    f_.beginRun(clock_);
    const BeatGrid grid{false, 0.0f, 1.0f, 4, 4};
    const TransportFollower::Outcome o = f_.followHost({clock_, n, song, 120.0, playing, mode_, grid});
    last_ = f_.advance(n, false);
    clock_ += static_cast<uint32_t>(n);
    return o;
  }
  // The host's position of a transport playing from `start` at clock 0.
  double song(double start) const { return start + clock_ / 24000.0; }

  TransportFollower& follower() { return f_; }
  double p0() const { return last_.p0; }      // the position the last run began from
  double step() const { return last_.step; }

 private:
  TransportFollower f_;
  SyncMode mode_;
  uint32_t clock_ = 0;
  TransportFollower::Advance last_{};
};

TEST(TransportFollower, AStartWaitsForTheNextBeatUnlessItIsImmediate) {
  struct Case {
    SyncMode mode;
    double start;
    int waitingRuns;  // of 64 samples, before the run that holds the boundary
    double position;  // where the count then begins
  };
  const Case cases[] = {
      {SyncMode::HostTempo, 3.5, 187, 3.5 + 11968.0 / 24000.0},  // 4.0 lies at 12000
      {SyncMode::HostPos, 3.5, 187, 3.5 + 11968.0 / 24000.0},
      {SyncMode::HostTempo, 8.0, 0, 8.0},                        // on a beat: at once
      {SyncMode::ImmStart, 3.5, 0, 4.0},                         // the nearest beat, at once
      {SyncMode::ImmStart, 2.5, 0, 2.0},                         // ties to even
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << static_cast<int>(c.mode) << " from " << c.start);
    Follower f(c.mode);
    for (int k = 0; k < c.waitingRuns; ++k) {
      const TransportFollower::Outcome o = f.run(f.song(c.start), true);
      ASSERT_EQ(RunState::Waiting, f.follower().runState()) << k;
      ASSERT_EQ(k == 0, o.started);
      ASSERT_FALSE(o.recount);
      ASSERT_EQ(0.0, f.step());  // nothing moves while waiting
    }
    const TransportFollower::Outcome o = f.run(f.song(c.start), true);
    EXPECT_TRUE(o.recount);
    EXPECT_EQ(c.position, f.p0());
    const bool immediate = c.mode == SyncMode::ImmStart;
    EXPECT_EQ(immediate ? RunState::ForcedStart : RunState::Running, f.follower().runState());
    f.run(f.song(c.start), true);
    EXPECT_EQ(RunState::Running, f.follower().runState());  // a forced start lasts one run
  }
}

TEST(TransportFollower, HowALeadIsCorrected) {
  // Playing from 8.0; the host then reports a position below the own one by
  // `lead`, either in the first run after the start (inside the guard) or
  // after the guard time (the first run there is 24064 samples long).
  struct Case {
    SyncMode mode;
    bool afterGuard;
    double lead;
    bool followed, locked, relocate;
  };
  const Case cases[] = {
      {SyncMode::HostTempo, false, 0.02, true, false, false},
      {SyncMode::HostTempo, true, 0.02, false, true, false},   // locks to its own beat
      {SyncMode::ImmStart, true, 0.02, false, true, false},
      {SyncMode::HostPos, true, 0.02, true, false, true},      // follows and relocates
      {SyncMode::HostTempo, true, -0.02, true, false, false},  // behind: followed
      {SyncMode::HostTempo, true, kNaN, false, false, false},  // not a number: kept
      {SyncMode::HostTempo, false, kNaN, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << static_cast<int>(c.mode) << " " << c.afterGuard << " " << c.lead);
    Follower f(c.mode);
    f.run(8.0, true, c.afterGuard ? 24064 : 64);
    const double own = f.follower().position();
    const double host = own - c.lead;
    const TransportFollower::Outcome o = f.run(host, true);
    EXPECT_EQ(c.followed ? host : own, f.p0());
    EXPECT_EQ(c.locked, f.follower().locked());
    EXPECT_EQ(c.locked, o.resendTempo);
    EXPECT_EQ(c.relocate, o.relocate);
    EXPECT_FALSE(std::isnan(f.follower().position()));
  }
}

TEST(TransportFollower, ASmallLeadIsKeptForFourRunsThenCorrected) {
  Follower f(SyncMode::HostTempo);
  f.run(0.0, true, 24064);  // past the guard
  f.run(f.follower().position() + 1e-9, true);  // behind: followed, count cleared
  std::vector<bool> followed;
  for (int k = 0; k < 6; ++k) {
    const double host = f.follower().position() - 0.01;
    f.run(host, true);
    followed.push_back(f.p0() == host);
  }
  EXPECT_EQ((std::vector<bool>{false, false, false, false, true, false}), followed);
}

TEST(TransportFollower, ALockFreeRunsUntilUnlocked) {
  Follower f(SyncMode::HostTempo);
  f.run(0.0, true, 24064);
  f.run(f.follower().position() - 0.02, true);
  ASSERT_TRUE(f.follower().locked());
  // Free-running: beat unit x tempo without the bias, and never corrected,
  // not even to a host that is ahead.
  const double host = f.follower().position() + 0.5;
  f.run(host, true);
  EXPECT_EQ(1.0 / (60.0 * 48000.0) * 120.0, f.step());
  EXPECT_NE(host, f.p0());
  f.follower().unlock();
  const double later = f.follower().position() + 0.5;
  f.run(later, true);
  EXPECT_EQ(later, f.p0());
  EXPECT_FALSE(f.follower().locked());
}

TEST(TransportFollower, StoppedThePositionIsNotCorrected) {
  Follower f(SyncMode::HostPos);
  f.run(0.0, false, 1000);
  const double own = f.follower().position();
  const TransportFollower::Outcome o = f.run(5.0, false);
  EXPECT_FALSE(o.playChanged);
  EXPECT_EQ(own, f.p0());
  EXPECT_TRUE(f.run(5.0, true).playChanged);
  EXPECT_TRUE(f.run(5.0, false).playChanged);
}

}  // namespace
