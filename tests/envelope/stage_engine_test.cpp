// The sample engine without a host: stage data in whole samples (time scale
// 1), stretches of samples with the gate given per stretch, and what it
// reports. Expected samples worked out by hand from the linear curve.
#include "stage_engine.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

using envelope::ShapeStore;
using envelope::StageEngine;
using Samples = std::vector<float>;
using Reports = std::vector<std::pair<int, int32_t>>;  // from sample, status
constexpr int32_t kChanged = StageEngine::kChanged;
constexpr int32_t kStreaming = StageEngine::kStreaming;

struct Recorder final : StageEngine::Listener {
  void report(int pos, int32_t status) override { reports.emplace_back(pos, status); }
  void sleep() override { ++sleeps; }
  Reports reports;
  int sleeps = 0;
};

struct Stage {
  float level, samples;
};

class StageEngineTest : public ::testing::Test {
 protected:
  // Opens with these stages (start level 0, the end value 0), a sleep after
  // 16 unchanging samples, the level scaler at 1.
  void load(const std::vector<Stage>& stages, int sustain, int repeat) {
    ShapeStore s;
    s.sustainStage = sustain;
    s.repeatStage = repeat;
    s.activeStages = static_cast<uint8_t>(stages.size());
    for (size_t k = 0; k < stages.size(); ++k) {
      s.levels[k] = stages[k].level;
      s.times[k] = stages[k].samples;
    }
    engine_ = StageEngine{};
    engine_.open(16);
    engine_.setData(s, 0);
    engine_.setTimeScale(1.0f);
    engine_.recountTotal();
    engine_.setLevelScaler(1.0f, false);
  }
  // Samples [from, to) with the gate held at `gate`.
  void run(int from, int to, float gate) {
    in_.gate = gate;
    engine_.process(out_.data(), ones_.data(), from, to, in_, rec_);
  }
  Samples out(int from, int to) const { return Samples(out_.begin() + from, out_.begin() + to); }

  StageEngine engine_;
  StageEngine::Inputs in_;
  Recorder rec_;
  Samples out_ = Samples(64, -9.0f);
  Samples ones_ = Samples(64, 1.0f);
};

const std::vector<Stage> kAdsr = {{1.0f, 4}, {0.5f, 4}, {0.0f, 4}};

TEST_F(StageEngineTest, AttackAndDecayThenTheSustainLevelHoldsAndSleeps) {
  load(kAdsr, 2, -1);
  run(0, 16, 1.0f);
  EXPECT_EQ((Samples{0.0f, 0.25f, 0.5f, 0.75f, 1.0f, 0.875f, 0.75f, 0.625f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f,
                     0.5f, 0.5f}),
            out(0, 16));
  EXPECT_EQ((Reports{{0, kStreaming}, {8, kChanged}}), rec_.reports);
  EXPECT_EQ(0, rec_.sleeps) << "8 samples held of the 16";
  run(16, 24, 1.0f);
  EXPECT_EQ(Samples(8, 0.5f), out(16, 24));
  EXPECT_EQ(1, rec_.sleeps);
  EXPECT_EQ(2u, rec_.reports.size()) << "the hold goes on unreported";
}

TEST_F(StageEngineTest, GateFallingAtTheHoldReleasesToTheEndValue) {
  load(kAdsr, 2, -1);
  run(0, 12, 1.0f);
  run(12, 24, 0.0f);
  EXPECT_EQ((Samples{0.5f, 0.5f, 0.5f, 0.5f}), out(8, 12));
  EXPECT_EQ((Samples{0.5f, 0.375f, 0.25f, 0.125f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f}), out(12, 24));
  EXPECT_EQ((Reports{{0, kStreaming}, {8, kChanged}, {12, kStreaming}, {16, kChanged}}), rec_.reports);
}

TEST_F(StageEngineTest, HeldGateRepeatsFromTheRepeatStage) {
  const struct {
    bool pickUp;
    Samples loop;  // each pass of stage 1
    int32_t status;
  } cases[] = {
      {false, {1.0f, 0.75f}, kStreaming},  // ReStart: from the level before stage 1
      {true, {0.5f, 0.5f}, kChanged},      // PickUp: from the hold point's level
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pickUp);
    rec_ = {};
    in_.modes.pickUpRepeat = c.pickUp;
    load({{1.0f, 2}, {0.5f, 2}, {0.0f, 2}}, 2, 1);
    run(0, 8, 1.0f);
    EXPECT_EQ((Samples{0.0f, 0.5f, 1.0f, 0.75f}), out(0, 4));
    EXPECT_EQ(c.loop, out(4, 6));
    EXPECT_EQ(c.loop, out(6, 8));
    // Each pass is reported afresh.
    EXPECT_EQ((Reports{{0, kStreaming}, {4, c.status}, {6, c.status}}), rec_.reports);
    run(8, 12, 0.0f);  // released within the loop: stage 2 from the output
    EXPECT_EQ((Samples{c.loop[1], 0.5f * c.loop[1], 0.0f, 0.0f}), out(8, 12));
  }
}

TEST_F(StageEngineTest, NewEdgeRetriggersFromTheStartOrThePickedUpOutput) {
  const struct {
    bool pickUp;
    Samples again;
    Reports reports;
  } cases[] = {
      {false, {0.0f, 0.25f, 0.5f, 0.75f, 1.0f}, {{0, kStreaming}, {5, kStreaming}}},
      // From the 1.0 written last: stage 0 is flat, stage 1 falls.
      {true, {1.0f, 1.0f, 1.0f, 1.0f, 1.0f}, {{0, kStreaming}, {5, kChanged}, {9, kStreaming}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pickUp);
    rec_ = {};
    in_.modes.pickUpRetrigger = c.pickUp;
    load({{1.0f, 4}, {0.5f, 2}}, -1, -1);
    run(0, 3, 1.0f);
    run(3, 5, 0.0f);  // a one-shot runs on with the gate low
    EXPECT_EQ((Samples{0.0f, 0.25f, 0.5f, 0.75f, 1.0f}), out(0, 5));
    run(5, 10, 1.0f);
    EXPECT_EQ(c.again, out(5, 10));
    EXPECT_EQ(c.reports, rec_.reports);
  }
}

TEST_F(StageEngineTest, GateHeldPastTheEndOfAOneShotDoesNotRestart) {
  load({{1.0f, 2}, {0.5f, 2}}, -1, -1);
  run(0, 8, 1.0f);
  run(8, 12, 1.0f);
  EXPECT_EQ((Samples{0.0f, 0.5f, 1.0f, 0.75f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f}), out(0, 12));
  EXPECT_EQ((Reports{{0, kStreaming}, {4, kChanged}}), rec_.reports);
}

}  // namespace
