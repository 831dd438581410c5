// What every module of Ostrand.dll shares: its registration, and the
// pins-changed step that reports the outputs, installs the routine and
// decides about sleep.
#include <gtest/gtest.h>

#include <algorithm>

#include "pack_driver.h"

using namespace pack_test;

namespace {

const char16_t* const kModuleIds[] = {
    u"My Jy BpSeq",         u"My JY DSP",          u"My JY Exp2",        u"My Jy Foldback2",
    u"My JY GateSwitch Logic", u"My JY Int to Index", u"My JY Keyzone",  u"My JY MIDI Transpose",
    u"My JY Volts2Hz",      u"KVO LP Filter",      u"My KVO Math",       u"My  KVO Max",
    u"My KVO Multiply",     u"My KVO - Normalize", u"My KVO Kutoptimus", u"My KVO Rescaler",
};

TEST(OstrandLibrary, ReportsKitVersion30400) {
  int32_t version = 0;
  std::u16string text;
  EXPECT_EQ(host::kResultOk, ostrand().versionInfo(&version, &text));
  EXPECT_EQ(30400, version);
  EXPECT_NE(std::u16string::npos, text.find(u" Compiler V"));
}

TEST(OstrandLibrary, EveryModuleIsAudioOnly) {
  host::HostObject plainHost;
  for (const char16_t* id : kModuleIds) {
    SCOPED_TRACE(host::toUtf8(id));
    host::AudioHost audio;
    void* object = nullptr;
    ASSERT_EQ(host::kResultOk, ostrand().createInstance(id, host::kSubTypeDsp, audio.unknown(), &object));
    ASSERT_NE(nullptr, object);
    EXPECT_EQ(0, host::release(object));  // the factory's reference was the only one
    EXPECT_EQ(0, audio.refCount());       // and the module gave the host back

    object = &plainHost;
    EXPECT_EQ(host::kResultUnsupported, ostrand().createInstance(id, host::kSubTypeGui, audio.unknown(), &object));
    EXPECT_EQ(nullptr, object);
  }
}

TEST(OstrandLibrary, IdentifiersMatchExactly) {
  host::AudioHost audio;
  for (const char16_t* id : {u"My KVO Max", u"my jy exp2", u"My JY Exp2 ", u"KVO LP"}) {
    void* object = &audio;
    EXPECT_EQ(host::kResultUnsupported, ostrand().createInstance(id, host::kSubTypeDsp, audio.unknown(), &object))
        << host::toUtf8(id);
    EXPECT_EQ(nullptr, object);
  }
}

// ---- the pins-changed step

TEST(PinsChangedStep, NothingWrittenBeforeARoutineOnlyStreamingDeclared) {
  PackDriver d(u"My JY Exp2", {0}, {1});
  d.process(64);  // no events: nothing streams, the module asks to sleep at once
  EXPECT_EQ(1u, d.sleepRequests());
  d.events().start(3);
  d.process(64);
  EXPECT_EQ((std::vector<int32_t>{1}), d.streamingReports(1));
  for (int i = 0; i < 64; ++i)
    EXPECT_TRUE(host::Runner::isSentinel(d.at(1, i))) << i;
}

TEST(PinsChangedStep, ReportsEveryOutputAtEveryCall) {
  PackDriver d(u"My KVO Math", {0}, {1});
  d.events().streamStart(0, 0).streamStart(7, 0).streamStop(9, 0).streamStop(12, 0);
  d.process(64);
  const auto reports = d.host().callsOf(Kind::SetPinStreamingState, 1);
  ASSERT_EQ(4u, reports.size());
  const int32_t positions[] = {0, 7, 9, 12};
  const int32_t states[] = {1, 1, 0, 0};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(positions[i], reports[i].position);
    EXPECT_EQ(states[i], reports[i].streaming);
  }
}

TEST(PinsChangedStep, StaticOutputRunsOneMoreHostBlockThenSleeps) {
  PackDriver d(u"My KVO Math", {0}, {1});
  for (int i = 0; i < 64; ++i)
    d.buffer(0)[i] = 10.0f;
  d.events().streamStart(0, 0);
  d.process(64);
  d.events().streamStop(10, 0);
  d.process(64);
  EXPECT_EQ(0u, d.sleepRequests());
  for (int i = 0; i < 64; ++i)
    EXPECT_TRUE(sameFloat(1.0f, d.at(1, i))) << i;
  // The countdown of one host block ends at sample 10 of the next block.
  d.process(64);
  EXPECT_EQ(1u, d.sleepRequests());
  for (int i = 0; i < 10; ++i)
    EXPECT_TRUE(sameFloat(1.0f, d.at(1, i))) << i;
  for (int i = 10; i < 64; ++i)
    EXPECT_TRUE(host::Runner::isSentinel(d.at(1, i))) << i;
}

struct FlagCase {
  const char16_t* id;
  std::vector<int32_t> inputs;
  int32_t output;
  std::vector<int32_t> streaming;  // inputs that stream
  int32_t expected;
  int32_t mode = -1;  // sent to pin 0 with the streaming states unless -1
};

// The output streams while any input that its value is computed from
// streams; inputs that cannot move it are ignored.
TEST(PinsChangedStep, StreamingFlagOfEachModule) {
  const FlagCase cases[] = {
      {u"My JY Exp2", {0}, 1, {0}, 1},
      {u"My JY Exp2", {0}, 1, {}, 0},
      {u"My Jy Foldback2", {1, 2}, 3, {1}, 1},
      {u"My Jy Foldback2", {1, 2}, 3, {2}, 1},  // the drive scales the input
      {u"My Jy Foldback2", {1, 2}, 3, {}, 0},
      {u"My JY Volts2Hz", {0}, 1, {0}, 1},
      {u"My JY Volts2Hz", {0}, 1, {}, 0},
      {u"KVO LP Filter", {0, 1, 2}, 3, {2}, 1},
      {u"KVO LP Filter", {0, 1, 2}, 3, {}, 0},
      {u"My KVO Math", {0}, 1, {0}, 1},
      {u"My KVO Math", {0}, 1, {}, 0},
      {u"My JY DSP", {0}, 3, {0}, 1},
      {u"My JY DSP", {0}, 3, {}, 0},
      {u"My JY GateSwitch Logic", {0, 1}, 2, {}, 1},  // always streams
      {u"My JY Keyzone", {0, 1, 2, 3}, 4, {3}, 1},
      {u"My JY Keyzone", {0, 1, 2, 3}, 4, {0}, 1},  // x and the bounds open and close the zone
      {u"My JY Keyzone", {0, 1, 2, 3}, 4, {1}, 1},
      {u"My JY Keyzone", {0, 1, 2, 3}, 4, {2}, 1},
      {u"My JY Keyzone", {0, 1, 2, 3}, 4, {}, 0},
      {u"My  KVO Max", {1, 2}, 0, {1}, 1},
      {u"My  KVO Max", {1, 2}, 0, {2}, 1},
      {u"My  KVO Max", {1, 2}, 0, {}, 0},
      {u"My KVO Multiply", {0, 1}, 2, {}, 1},  // always streams
      {u"My KVO - Normalize", {0, 1}, 2, {0}, 1},
      {u"My KVO - Normalize", {0, 1}, 2, {1}, 1},  // y sets the gain
      {u"My KVO - Normalize", {0, 1}, 2, {}, 0},
      {u"My KVO Kutoptimus", {2, 3, 4}, 1, {4}, 1},
      {u"My KVO Kutoptimus", {2, 3, 4}, 1, {2, 3}, 0},  // no routine yet: the addend alone
      {u"My KVO Kutoptimus", {2, 3, 4}, 1, {2}, 1, 1},  // the product follows the factors
      {u"My KVO Kutoptimus", {2, 3, 4}, 1, {3}, 1, 1},
      {u"My KVO Kutoptimus", {2, 3, 4}, 1, {2, 3}, 0, 0},  // the copy does not
      {u"My KVO Kutoptimus", {2, 3, 4}, 1, {4}, 1, 0},
      {u"My KVO Kutoptimus", {2, 3, 4}, 1, {}, 0, 1},
      {u"My KVO Rescaler", {0}, 1, {0}, 1},
      {u"My KVO Rescaler", {0}, 1, {}, 0},
  };
  for (const FlagCase& c : cases) {
    std::string streams;
    for (int32_t p : c.streaming)
      streams += " " + std::to_string(p);
    SCOPED_TRACE(host::toUtf8(c.id) + ", streaming:" + streams);
    PackDriver d(c.id, c.inputs, {c.output});
    for (int32_t p : c.inputs) {
      std::fill(d.buffer(p), d.buffer(p) + 64, 0.5f);
      if (std::find(c.streaming.begin(), c.streaming.end(), p) != c.streaming.end())
        d.events().streamStart(4, p);
      else
        d.events().streamStop(4, p);
    }
    if (c.mode >= 0)
      d.events().intValue(4, 0, c.mode);
    d.process(64);
    EXPECT_EQ((std::vector<int32_t>{c.expected}), d.streamingReports(c.output));
    // A static output lets the module sleep once the countdown has run out
    // in the next block; a streaming one never.
    d.process(64);
    EXPECT_EQ(c.expected ? 0u : 1u, d.sleepRequests());
  }
}

}  // namespace
