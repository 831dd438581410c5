// The stage engine through the library's exports: curves, sustain, repeat,
// retrigger and gate modes, status and sleep, live edits.
#include <algorithm>
#include <cfenv>
#include <climits>
#include <utility>

#include "envelope_fixture.h"

using namespace envelope_test;
constexpr int32_t kChanged = host::kStatusChanged;
constexpr int32_t kStreaming = host::kStatusStreaming;

namespace {

using Statuses = std::vector<std::pair<int32_t, uint32_t>>;
using Samples = std::vector<float>;

// Gate values from given samples on, the first at 0 (set before open).
using GateSteps = std::vector<std::pair<int, const char*>>;

class Engine : public EnvelopeFixture {
 protected:
  // Opens with `text` and runs `samples`, changing the static gate as given.
  void render(const std::string& text, const GateSteps& gate, int samples) {
    dsp_.setText(kStore, text);
    dsp_.setInput(kGate, signal(gate.at(0).second));
    dsp_.open();
    for (size_t i = 1; i < gate.size(); ++i) {
      dsp_.run(gate[i].first - dsp_.position());
      dsp_.setInput(kGate, signal(gate[i].second));
    }
    dsp_.run(samples - dsp_.position());
  }
};

TEST_F(Engine, OneShotRunsEachStageOnceAndRestartsOnlyOnANewEdge) {
  render(store({{1.0f, 0.04f}, {0.5f, 0.02f}}, -1, -1), {{0, "1"}, {20, "0"}, {24, "1"}}, 28);
  EXPECT_EQ((Samples{0.0f, 0.25f, 0.5f, 0.75f, 1.0f, 0.75f, 0.5f, 0.5f}), out(0, 8));
  EXPECT_EQ(Samples(16, 0.5f), out(8, 16)) << "a gate held after the end does not restart";
  EXPECT_EQ((Samples{0.0f, 0.25f, 0.5f, 0.75f}), out(24, 4));
  EXPECT_EQ((Statuses{{kStreaming, 0}, {kChanged, 6}, {kStreaming, 24}}), statuses());
}

TEST_F(Engine, CurveShapes) {
  const Samples expected[13] = {
      {0.0f, 0.125f, 0.25f, 0.375f, 0.5f, 0.625f, 0.75f, 0.875f},
      {0.0f, 0.015625f, 0.0625f, 0.140625f, 0.25f, 0.390625f, 0.5625f, 0.765625f},
      {0.0f, 0.234375f, 0.4375f, 0.609375f, 0.75f, 0.859375f, 0.9375f, 0.984375f},
      {0.0f, 0.000244140625f, 0.00390625f, 0.019775390625f, 0.0625f, 0.152587890625f, 0.31640625f,
       0.586181640625f},
      {0.0f, 0.413818359375f, 0.68359375f, 0.847412109375f, 0.9375f, 0.980224609375f, 0.99609375f,
       0.999755859375f},
      {0.0f, 0.06458565592765808f, 0.1339745968580246f, 0.20943059027194977f, 0.2928932309150696f,
       0.38762757182121277f, 0.5f, 0.6464465856552124f},
      {0.0f, 0.3535533845424652f, 0.5f, 0.6123724579811096f, 0.7071067690849304f, 0.7905694246292114f,
       0.8660253882408142f, 0.9354143738746643f},
      {0.0f, 0.004171306733042002f, 0.017949191853404045f, 0.04386116936802864f, 0.08578643947839737f,
       0.15025512874126434f, 0.25f, 0.4178932309150696f},
      {0.0f, 0.5821067690849304f, 0.75f, 0.8497448563575745f, 0.9142135381698608f, 0.9561388492584229f,
       0.9820508360862732f, 0.9958286881446838f},
      {0.0f, 0.21875f, 0.375f, 0.46875f, 0.5f, 0.53125f, 0.625f, 0.78125f},
      {0.0f, 0.03125f, 0.125f, 0.28125f, 0.5f, 0.71875f, 0.875f, 0.96875f},
      {0.0f, 0.2890625f, 0.4375f, 0.4921875f, 0.5f, 0.5078125f, 0.5625f, 0.7109375f},
      // Below the middle the round-down sign test picks the rising half.
      {0.0f, 0.001953125f, 0.03125f, 0.158203125f, 0.5f, 0.841796875f, 0.96875f, 0.998046875f},
  };
  for (uint16_t shape = 0; shape <= 13; ++shape) {
    ASSERT_TRUE(renew());
    render(store({{1.0f, 0.08f, shape}}, -1, -1), {{0, "1"}}, 10);
    const Samples& r = dsp_.recorded(kOut);
    const Samples want = shape == 13 ? Samples(8, 1.0f) : expected[shape];
    EXPECT_EQ(want, Samples(r.begin(), r.begin() + 8)) << "shape " << shape;
    EXPECT_EQ(1.0f, r[8]) << "shape " << shape;
  }
}

TEST_F(Engine, SignTestIgnoresAndKeepsTheCallersRoundingMode) {
  // Under truncation a sign test by conversion would take -0.75 for 0; the
  // expected samples are exact in every rounding mode.
  const int before = std::fegetround();
  ASSERT_EQ(0, std::fesetround(FE_TOWARDZERO));
  render(store({{1.0f, 0.08f, 12}}, -1, -1), {{0, "1"}}, 8);
  const int during = std::fegetround();
  std::fesetround(before);
  EXPECT_EQ(FE_TOWARDZERO, during);
  EXPECT_EQ((Samples{0.0f, 0.001953125f, 0.03125f, 0.158203125f, 0.5f, 0.841796875f, 0.96875f, 0.998046875f}),
            out(0, 8));
}

TEST_F(Engine, EachStepStageSendsAConstantStatusOnce) {
  render(store({{0.5f, 0.02f, 13}, {1.0f, 0.02f, 13}, {0.25f, 0.02f, 0}}, -1, -1), {{0, "1"}}, 8);
  EXPECT_EQ((Samples{0.5f, 0.5f, 1.0f, 1.0f, 1.0f, 0.625f, 0.25f, 0.25f}), out(0, 8));
  EXPECT_EQ((Statuses{{kChanged, 0}, {kChanged, 2}, {kStreaming, 4}, {kChanged, 6}}), statuses());
}

const std::vector<Stage> kFourStages = {{1.0f, 0.04f}, {0.5f, 0.04f}, {0.25f, 0.04f}, {0.0f, 0.04f}};

TEST_F(Engine, SustainHoldsAndReleaseRunsOnFromTheOutput) {
  render(store(kFourStages, 2, -1), {{0, "step:20:1:0"}}, 32);
  EXPECT_EQ((Samples{0.0f, 0.25f, 0.5f, 0.75f, 1.0f, 0.875f, 0.75f, 0.625f}), out(0, 8));
  EXPECT_EQ(Samples(12, 0.5f), out(8, 12));
  EXPECT_EQ((Samples{0.5f, 0.4375f, 0.375f, 0.3125f, 0.25f, 0.1875f, 0.125f, 0.0625f, 0.0f}), out(20, 9));
  EXPECT_EQ((Statuses{{kStreaming, 0}, {kChanged, 8}, {kStreaming, 20}, {kChanged, 28}}), statuses());
}

TEST_F(Engine, ReleaseBeforeTheHoldPointJumpsToTheSustainStage) {
  render(store(kFourStages, 3, -1), {{0, "step:6:1:0"}}, 12);
  EXPECT_EQ((Samples{0.0f, 0.25f, 0.5f, 0.75f, 1.0f, 0.875f, 0.875f, 0.65625f, 0.4375f, 0.21875f, 0.0f}),
            out(0, 11));
}

TEST_F(Engine, HeldGateLoopsFromTheRepeatStage) {
  // Sustain 2, repeat 1: stage 1 again and again from level 0 until release.
  render(store({{1.0f, 0.02f}, {0.5f, 0.02f}, {0.0f, 0.02f}}, 2, 1), {{0, "step:9:1:0"}}, 12);
  EXPECT_EQ((Samples{0.0f, 0.5f, 1.0f, 0.75f, 1.0f, 0.75f, 1.0f, 0.75f, 1.0f, 1.0f, 0.5f, 0.0f}), out(0, 12));
}

TEST_F(Engine, RepeatWithoutSustainRestartsAtTheEnd) {
  const struct {
    int16_t repeatMode;
    Samples loop;  // each pass after the first
  } cases[] = {{0, {0.25f, 0.625f, 1.0f, 0.75f}},  // ReStart: from the start level
               {1, {0.5f, 0.75f, 1.0f, 0.75f}}};   // PickUp: from the last level
  for (const auto& c : cases) {
    ASSERT_TRUE(renew());
    dsp_.setInt(kRepeatMode, c.repeatMode);
    render(store({{1.0f, 0.02f}, {0.5f, 0.02f}}, -1, 0, 0.25f), {{0, "1"}}, 12);
    const Samples& r = dsp_.recorded(kOut);
    EXPECT_EQ((Samples{0.25f, 0.625f, 1.0f, 0.75f}), Samples(r.begin(), r.begin() + 4)) << c.repeatMode;
    EXPECT_EQ(c.loop, Samples(r.begin() + 4, r.begin() + 8)) << c.repeatMode;
    EXPECT_EQ(c.loop, Samples(r.begin() + 8, r.begin() + 12)) << c.repeatMode;
  }
}

TEST_F(Engine, PickUpRetriggerStartsFromTheSampleBefore) {
  dsp_.setInt(kRetrigger, 1);
  dsp_.queueEvent(56, host::older::kEventReset, 0);
  // One 40-sample stage from 0.5 to 1; rises at 0, at offset 4 of the second
  // block, at offset 0 of the fourth block, and a reset at 56 with the gate high.
  render(store({{1.0f, 0.4f}}, -1, -1, 0.5f), {{0, "dc:1@0-2"}, {16, "dc:1@20-100"}, {32, "0"}, {48, "1"}}, 64);
  const Samples r = out(0, 64);
  EXPECT_EQ(0.0f, r[0]) << "the first pick-up after open takes the (silent) output";
  EXPECT_EQ(0.025f, r[1]);
  EXPECT_EQ(r[19], r[20]) << "offset 4 picks up the sample written at offset 3";
  EXPECT_LT(r[20], r[21]);
  EXPECT_EQ(r[47], r[48]) << "offset 0 picks up the previous block's last sample";
  EXPECT_LT(r[48], r[49]);
  EXPECT_EQ(0.5f, r[56]) << "after a reset the start level";
  EXPECT_EQ(0.5125f, r[57]);
}

TEST_F(Engine, LevelScalerIsLatchedAtEachStageStart) {
  dsp_.setText(kStore, store({{1.0f, 0.04f}, {1.0f, 0.04f}}, -1, -1));
  dsp_.setInput(kGate, signal("1"));
  dsp_.open();
  dsp_.run(2);
  dsp_.setInput(kLevelScaler, signal("0.5"));
  dsp_.run(8);
  // Stage 0 keeps its scale; stage 1 runs from its target at the old scale
  // to its level at the new one, and the end value takes the new one.
  EXPECT_EQ((Samples{0.0f, 0.25f, 0.5f, 0.75f, 1.0f, 0.875f, 0.75f, 0.625f, 0.5f, 0.5f}), out(0, 10));
}

TEST_F(Engine, NewStageDataTakesEffectInARunningStepStage) {
  dsp_.setText(kStore, store({{0.5f, 0.08f, 13}}, -1, -1));
  dsp_.setInput(kGate, signal("1"));
  dsp_.open();
  dsp_.run(4);
  dsp_.setText(kStore, store({{1.0f, 0.08f, 13}}, -1, -1));
  dsp_.run(6);
  EXPECT_EQ((Samples{0.5f, 0.5f, 0.5f, 0.5f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f}), out(0, 10));
  EXPECT_EQ((Statuses{{kChanged, 0}, {kChanged, 4}}), statuses());
}

TEST_F(Engine, TimeModeScalesStageLengths) {
  const struct {
    int16_t mode;
    float time;
    Samples first;
  } cases[] = {{0, 0.00004f, {0.0f, 0.25f, 0.5f, 0.75f, 1.0f}},  // seconds: 4 samples at 1 kHz
               {1, 0.04f, {0.0f, 0.25f, 0.5f, 0.75f, 1.0f}},     // a thousand times the time in ms
               // Every stage rounds to no samples: a gate never starts it.
               {1, 0.00004f, {0.0f, 0.0f, 0.0f, 0.0f, 0.0f}}};
  for (const auto& c : cases) {
    ASSERT_TRUE(renew());
    dsp_.setInt(kTimeMode, c.mode);
    render(store({{1.0f, c.time}}, -1, -1), {{0, "1"}}, 5);
    EXPECT_EQ(c.first, dsp_.recorded(kOut)) << c.mode << " " << c.time;
  }
}

TEST_F(Engine, HoldGateModeHoldsUntilTheNextRisingEdge) {
  dsp_.setInt(kGateMode, 1);
  // A two-sample trigger, then the gate stays low.
  render(store(kFourStages, 2, -1), {{0, "dc:1@0-2"}, {20, "1"}}, 24);
  EXPECT_EQ((Samples{0.0f, 0.25f, 0.5f, 0.75f, 1.0f, 0.875f, 0.75f, 0.625f}), out(0, 8));
  EXPECT_EQ(Samples(12, 0.5f), out(8, 12));
  EXPECT_EQ((Samples{0.0f, 0.25f, 0.5f, 0.75f}), out(20, 4));
}

TEST_F(Engine, StreamingGateIsCutAtItsEdge) {
  // The gate rises at sample 3 inside one block; the envelope starts there.
  render(store({{1.0f, 0.02f}, {0.0f, 0.02f}}, -1, -1), {{0, "step:3:0:1"}}, 16);
  EXPECT_EQ((Samples{0.0f, 0.0f, 0.0f, 0.0f, 0.5f, 1.0f, 0.5f, 0.0f}), out(0, 8));
}

TEST_F(Engine, FastGateReportsStreamingAtStatusChangesOnly) {
  dsp_.setInt(kFastGate, 1);
  render(store({{1.0f, 0.04f}, {0.5f, 0.02f}}, -1, -1), {{0, "1"}, {20, "0"}}, 64);
  const Statuses s = statuses();
  ASSERT_FALSE(s.empty());
  for (const auto& [status, from] : s) {
    EXPECT_EQ(kStreaming, status);
    EXPECT_TRUE(from == 0 || from == 20) << from;
  }
  EXPECT_EQ(1, std::count(s.begin(), s.end(), std::pair<int32_t, uint32_t>(kStreaming, 20u)));
}

TEST_F(Engine, InactiveModuleWritesZerosAndSleepsAfterOneBlock) {
  dsp_.setInt(kActive, 0);
  render(store({{1.0f, 0.04f}}, -1, -1), {{0, "1"}}, 48);
  EXPECT_EQ(Samples(16, 0.0f), out(0, 16));
  EXPECT_EQ((Statuses{{kChanged, 0}}), statuses());
  EXPECT_EQ((std::vector<uint32_t>{0}), dsp_.sleepRequests());
}

TEST_F(Engine, EndOfTheEnvelopeSleepsAfterOneBlock) {
  render(store({{1.0f, 0.02f}}, -1, -1), {{0, "1"}}, 64);
  // Finished at sample 2: a block of 16 samples later, from the call at 16.
  EXPECT_EQ((std::vector<uint32_t>{16}), dsp_.sleepRequests());
}

TEST_F(Engine, EditorNotificationAdjustsTheRunningSegmentOfEveryCopy) {
  // Stage 0 goes from 8 to 16 samples while both copies are at sample 4: the
  // new time and the notification reach them in either order, the second
  // one at sample 5.
  const std::string before = store({{1.0f, 0.08f}}, -1, -1), after = store({{1.0f, 0.16f}}, -1, -1);
  for (bool textFirst : {true, false}) {
    SCOPED_TRACE(textFirst);
    host::OlderRunner one(lib_), two(lib_);
    std::string error;
    for (host::OlderRunner* d : {&one, &two}) {
      ASSERT_TRUE(d->create(&error)) << error;
      prepare(*d);
      d->setText(kStore, before);
      d->setInput(kGate, signal("1"));
      d->open();
      d->run(4);
      if (textFirst)
        d->setText(kStore, after);
    }
    if (!textFirst)
      one.dispatch(host::older::dispatch::GuiNotify, 0, 0);  // stage 0 changed
    for (host::OlderRunner* d : {&one, &two}) {
      d->run(1);
      if (!textFirst)
        d->setText(kStore, after);
    }
    if (textFirst)
      one.dispatch(host::older::dispatch::GuiNotify, 0, 0);
    for (host::OlderRunner* d : {&one, &two}) {
      d->run(7);
      // No jump at sample 5: from 5/8 on at 1/16 per sample.
      EXPECT_EQ((Samples{0.0f, 0.125f, 0.25f, 0.375f, 0.5f, 0.625f, 0.6875f, 0.75f, 0.8125f, 0.875f, 0.9375f,
                         1.0f}),
                d->recorded(kOut));
    }
  }
}

TEST_F(Engine, NotificationOfAStageThatCannotRunChangesNothing) {
  // New stage data arrives without a notification for the running stage:
  // the running segment keeps its 8 samples.
  for (int32_t stage : {INT_MAX, INT_MIN, 32, -2}) {
    SCOPED_TRACE(stage);
    ASSERT_TRUE(renew());
    render(store({{1.0f, 0.08f}}, -1, -1), {{0, "1"}}, 4);
    dsp_.setText(kStore, store({{1.0f, 0.16f}}, -1, -1));
    dsp_.run(1);
    dsp_.dispatch(host::older::dispatch::GuiNotify, 0, stage);
    dsp_.run(7);
    EXPECT_EQ((Samples{0.0f, 0.125f, 0.25f, 0.375f, 0.5f, 0.625f, 0.75f, 0.875f, 1.0f, 1.0f, 1.0f, 1.0f}),
              dsp_.recorded(kOut));
  }
}

TEST_F(Engine, AtABlockStartTheSampleBeforeIsTheModulesOwnLastOne) {
  // A host that clears its output buffers at each block (of 16): a PickUp
  // retrigger and a release, both at sample 48, go on from sample 47.
  struct Case {
    const char* what;
    int16_t retriggerMode;
    std::string text;
    GateSteps gate;
  };
  const Case cases[] = {
      // One 80-sample stage from 0.5 to 1; the gate falls at 32 and rises at 48.
      {"pick-up retrigger", 1, store({{1.0f, 0.8f}}, -1, -1, 0.5f), {{0, "1"}, {32, "0"}, {48, "1"}}},
      // Sustain 2: the release at 48, in stage 1, jumps to stage 2.
      {"release", 0, store({{1.0f, 0.4f}, {0.5f, 0.4f}, {0.0f, 0.4f}}, 2, -1), {{0, "1"}, {48, "0"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(renew());
    dsp_.setClearOutputs(true);
    dsp_.setInt(kRetrigger, c.retriggerMode);
    render(c.text, c.gate, 64);
    const Samples& r = dsp_.recorded(kOut);
    EXPECT_GT(r[47], 0.5f);
    EXPECT_EQ(r[47], r[48]);
    EXPECT_NE(r[48], r[49]);
  }
}

TEST_F(Engine, ActiveOnAgainMidRampReportsTheRampAgain) {
  // Active OFF at 4 reports a constant output; ON at 8 resumes the ramp,
  // which streams.
  render(store({{1.0f, 0.16f}}, -1, -1), {{0, "1"}}, 4);
  dsp_.setInt(kActive, 0);
  dsp_.run(4);
  dsp_.setInt(kActive, 1);
  dsp_.run(4);
  EXPECT_EQ((Samples{0.0f, 0.0625f, 0.125f, 0.1875f, 0.0f, 0.0f, 0.0f, 0.0f, 0.25f, 0.3125f, 0.375f, 0.4375f}),
            out(0, 12));
  EXPECT_EQ((Statuses{{kStreaming, 0}, {kChanged, 4}, {kStreaming, 8}}), statuses());
}

TEST_F(Engine, EveryCallEndsWhateverTheStageData) {
  // Texts no editor writes, but a patch file can hold. Where no active stage
  // lasts a sample while the total length is not 0, a held gate restarts a
  // finished envelope that finishes again at once: the call outputs the end
  // value (level 31). A host that sees a thousand calls from one process
  // call ends the program.
  struct Case {
    const char* what;
    int sustain, repeat, active;
    std::vector<std::pair<int, float>> times;  // stage, time; the others 0
    float out;
    Statuses expected;
  };
  const Case cases[] = {
      {"sustain past the active stages, an inactive stage with a time", 31, -1, 2, {{5, 1.0f}}, 0.25f,
       {{kStreaming, 0}, {kChanged, 0}}},
      {"a negative time", 31, -1, 2, {{0, -1.0f}}, 0.25f, {{kStreaming, 0}, {kChanged, 0}}},
      {"sustain at the active count, stages under half a sample", 1, -1, 1, {{0, 0.004f}, {3, 0.015f}}, 0.25f,
       {{kStreaming, 0}, {kChanged, 0}}},
      {"all times 0, repeat from the start", -1, 0, 4, {}, 0.0f, {{kChanged, 0}}},
      {"all times 0, sustain and repeat", 2, 1, 4, {}, 0.0f, {{kChanged, 0}}},
      {"all times 0, sustain past the active stages", 31, -1, 4, {}, 0.0f, {{kChanged, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    envelope::ShapeStore data;
    data.sustainStage = c.sustain;
    data.repeatStage = c.repeat;
    data.activeStages = static_cast<uint8_t>(c.active);
    for (int k = 0; k < envelope::kSlotCount; ++k)
      data.levels[k] = k == 0 ? 1.0f : 0.5f;
    data.levels[envelope::kSlotCount - 1] = 0.25f;
    for (const auto& [stage, time] : c.times)
      data.times[stage] = time;

    ASSERT_TRUE(renew());
    dsp_.setCallLimitPerProcess(1000);
    render(envelope::encodeShapeStore(data), {{0, "1"}}, 48);
    EXPECT_EQ(Samples(48, c.out), dsp_.recorded(kOut));
    Statuses s;
    for (const host::OlderStatusReport& r : dsp_.statusReports())
      s.emplace_back(r.status, r.from);
    EXPECT_EQ(c.expected, s);
  }
}

}  // namespace
