// The audio kit as a host meets it: the probe module, built as a release and
// as a debug-checked library, driven through its exports.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "newest_runner.h"
#include "kit_probe.h"

using namespace host;
using namespace probe;

namespace {

using Kind = AudioHostCall::Kind;

struct Seen {
  int64_t sample;
  int32_t position;
  Trace t;
};

// The probe's trace records, in the order it sent them.
std::vector<Seen> traces(const AudioHost& h, int32_t tag = 0) {
  std::vector<Seen> out;
  for (const AudioHostCall& c : h.calls()) {
    if (c.kind != Kind::SetPinValue || c.pinId != kTrace || c.data.size() != sizeof(Trace))
      continue;
    Seen s{c.sample(), c.position, {}};
    std::memcpy(&s.t, c.data.data(), sizeof s.t);
    if (tag == 0 || s.t.tag == tag)
      out.push_back(s);
  }
  return out;
}

// Every host call but the traces.
std::vector<AudioHostCall> hostCalls(const AudioHost& h) {
  std::vector<AudioHostCall> out;
  for (const AudioHostCall& c : h.calls())
    if (c.pinId != kTrace)
      out.push_back(c);
  return out;
}

int32_t bitsOf(float f) {
  int32_t b;
  std::memcpy(&b, &f, 4);
  return b;
}

struct Stretch {
  int64_t start;
  int32_t count;
  int32_t atBlockEnd;
  bool operator==(const Stretch& o) const {
    return start == o.start && count == o.count && atBlockEnd == o.atBlockEnd;
  }
};
std::ostream& operator<<(std::ostream& os, const Stretch& s) {
  return os << "{" << s.start << ", " << s.count << ", " << s.atBlockEnd << "}";
}

std::vector<Stretch> stretches(const AudioHost& h, int64_t from = 0) {
  std::vector<Stretch> out;
  for (const Seen& s : traces(h, kTraceRoutine))
    if (s.sample >= from)
      out.push_back({s.sample, s.t.a, s.t.b});
  return out;
}

const char* const kRelease = "wbtest_kit.dll";
const char* const kDebug = "wbtest_kit_debug.dll";

class KitTest : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(lib_.open(besideExecutable(GetParam()), &error)) << error;
    ASSERT_TRUE(runner_.create(lib_, u"Kit Probe", &error)) << error;
    // These tests give the kit every event themselves.
    runner_.runner().announceInputs(false);
    for (int32_t pin : {kIn0, kIn1})
      runner_.addInput(pin, constant(0));
    runner_.addOutput(kOut0);
    runner_.addOutput(kOut1);
  }

  static Signal constant(double v) { return signal(std::to_string(v)); }
  static Signal signal(const std::string& text) {
    Signal s;
    std::string error;
    EXPECT_TRUE(Signal::parse(text, 44100, &s, &error)) << error;
    return s;
  }

  EventList& events() { return runner_.events(); }
  void action(int64_t at, int32_t a) { events().intValue(at, kAction, a); }
  // The module's routine A runs and out0 streams from sample 0. (On the
  // debug build this also shows that setStreaming's position check is made
  // on the resolved position: -1 itself would fail it.)
  void streamFromStart() {
    action(0, kInstallA);
    action(0, kStreamOn);
  }
  void run(int64_t samples) {
    std::string error;
    ASSERT_TRUE(runner_.run(samples, &error)) << error;
  }
  const AudioHost& host() { return runner_.host(); }

  NewestLibrary lib_;
  NewestRunner runner_{44100, 64};
};

INSTANTIATE_TEST_SUITE_P(Builds, KitTest, ::testing::Values(kRelease, kDebug),
                         [](const auto& info) { return std::string(info.param == kRelease ? "Release" : "Debug"); });

// ---------------------------------------------------------------- the event loop

struct CutCase {
  const char* name;
  std::vector<int32_t> times;  // float value events in the second block
  std::vector<Stretch> expected;
};

TEST_P(KitTest, BlockIsCutAtEachTimeStampWithoutEmptyStretches) {
  const CutCase cases[] = {
      {"no events", {}, {{64, 64, 1}}},
      {"only at 0", {0, 0}, {{64, 64, 1}}},
      {"5, 5 and 20", {5, 5, 20}, {{64, 5, 0}, {69, 15, 0}, {84, 44, 1}}},
      {"last sample", {63}, {{64, 63, 0}, {127, 1, 1}}},
  };
  streamFromStart();
  run(64);
  int64_t block = 64;
  for (const CutCase& c : cases) {
    SCOPED_TRACE(c.name);
    for (int32_t t : c.times)
      events().floatValue(block + t, kFloatIn, 1.0f);
    run(64);
    std::vector<Stretch> expected;
    for (Stretch s : c.expected)
      expected.push_back({s.start - 64 + block, s.count, s.atBlockEnd});
    EXPECT_EQ(expected, stretches(host(), block));
    block += 64;
  }
}

TEST_P(KitTest, EveryBeforePassPrecedesEveryHandler) {
  streamFromStart();
  run(64);
  events().floatValue(69, kFloatIn, 0.5f);
  events().streamStart(69, kIn0);
  events().midi(69, kMidiIn, {0x90, 0x40, 0x7F});
  events().intValue(69, 40, 1);  // no such pin
  run(64);
  std::vector<std::string> order;
  for (const Seen& s : traces(host()))
    if (s.sample == 69 && s.t.tag != kTraceRoutine)
      order.push_back(std::string(1, static_cast<char>(s.t.tag)) + std::to_string(s.t.a));
  // Before passes (in0's start counts it in), handlers, the module told
  // once (flags: in0, in1 still from construction, float), after passes.
  const std::vector<std::string> expected = {"P5", "P0", "N1", "H5", "H0", "M7", "C11", "O5", "O0"};
  EXPECT_EQ(expected, order);
}

struct ChangedCase {
  const char* name;
  std::function<void(EventList&, int64_t)> add;
  size_t calls;  // of onPinsChanged
};

TEST_P(KitTest, PinsChangedOncePerTimeStampOfAValueOrStreamEvent) {
  auto value = [](int32_t pin) { return [pin](EventList& e, int64_t t) { e.intValue(t, pin, 1); }; };
  const ChangedCase cases[] = {
      {"one value", value(kFloatIn), 1},
      {"three events at one time",
       [](EventList& e, int64_t t) { e.floatValue(t, kFloatIn, 1).floatValue(t, kFloatIn, 2).streamStart(t, kIn1); },
       1},
      {"value for an unknown pin", value(40), 1},
      {"stream start for an unknown pin", [](EventList& e, int64_t t) { e.streamStart(t, 41); }, 1},
      {"stream stop", [](EventList& e, int64_t t) { e.streamStop(t, kIn1); }, 1},
      {"MIDI alone", [](EventList& e, int64_t t) { e.midi(t, kMidiIn, {0x80, 1, 2}); }, 0},
      {"start alone", [](EventList& e, int64_t t) { e.start(t); }, 0},
      {"MIDI and start", [](EventList& e, int64_t t) { e.midi(t, kMidiIn, {0x80, 1, 2}).start(t); }, 0},
      {"two time stamps", [](EventList& e, int64_t t) { e.floatValue(t, kFloatIn, 1).floatValue(t + 4, kFloatIn, 2); },
       2},
  };
  streamFromStart();
  run(64);
  int64_t block = 64;
  for (const ChangedCase& c : cases) {
    SCOPED_TRACE(c.name);
    const size_t before = traces(host(), kTraceChanged).size();
    c.add(events(), block + 10);
    run(64);
    EXPECT_EQ(c.calls, traces(host(), kTraceChanged).size() - before);
    // Whatever the event, the block is cut at it.
    ASSERT_GE(stretches(host(), block).size(), 2u);
    EXPECT_EQ((Stretch{block, 10, 0}), stretches(host(), block)[0]);
    block += 64;
  }
}

TEST_P(KitTest, StreamStartOnAStreamingInputOnlyMarksItUpdated) {
  streamFromStart();
  events().streamStart(5, kIn0);
  events().streamStart(10, kIn0);
  run(64);
  auto counts = traces(host(), kTraceCount);
  ASSERT_EQ(2u, counts.size());  // out0 at 0, in0 at 5
  EXPECT_EQ(5, counts[1].sample);
  auto changed = traces(host(), kTraceChanged);
  ASSERT_EQ(3u, changed.size());
  EXPECT_EQ(10, changed[2].sample);
  EXPECT_EQ(1, changed[2].t.a & 1);
}

TEST_P(KitTest, FirstPinRegisteredUnderAnIdReceivesItsEvents) {
  streamFromStart();
  events().streamStart(10, kIn1);
  run(64);
  std::vector<int32_t> names;
  for (const Seen& s : traces(host(), kTracePre))
    if (s.t.c == kIn1)
      names.push_back(s.t.a);
  EXPECT_EQ(std::vector<int32_t>{kNameIn1}, names);
}

// The later kit's start values: inputs report themselves updated until their
// first streaming event, control values start at 0.
TEST_P(KitTest, NewModuleStartsWithInputsUpdatedAndValuesZero) {
  events().intValue(0, kAction, kNone);
  events().streamStart(5, kIn0);
  events().streamStart(9, kIn1);
  run(64);
  std::vector<std::pair<int64_t, int32_t>> flags;
  for (const Seen& s : traces(host(), kTraceChanged)) {
    flags.push_back({s.sample, s.t.a});
    EXPECT_EQ(bitsOf(0.0f), s.t.b);
  }
  const std::vector<std::pair<int64_t, int32_t>> expected = {{0, 1 | 2 | 4}, {5, 1 | 2}, {9, 2}};
  EXPECT_EQ(expected, flags);
}

TEST_P(KitTest, ExternalDataWinsOverInlineData) {
  streamFromStart();
  TimedEvent value{};
  value.eventType = kEventPinValue;
  value.pinId = kFloatIn;
  value.dataSize = 4;
  const float inlineValue = 1.5f, externalValue = 2.5f;
  std::memcpy(value.inlineData, &inlineValue, 4);
  std::vector<uint8_t> external(4);
  std::memcpy(external.data(), &externalValue, 4);
  events().raw(10, value, &external);

  TimedEvent midi{};
  midi.eventType = kEventMidi;
  midi.pinId = kMidiIn;
  midi.dataSize = 3;
  const uint8_t inlineMessage[3] = {0x80, 0x01, 0x02};
  std::memcpy(midi.inlineData, inlineMessage, 3);
  const std::vector<uint8_t> externalMessage = {0x90, 0x3C, 0x64};
  events().raw(20, midi, &externalMessage);
  run(64);

  auto changed = traces(host(), kTraceChanged);
  ASSERT_EQ(2u, changed.size());
  EXPECT_EQ(bitsOf(externalValue), changed[1].t.b);
  auto midiSeen = traces(host(), kTraceMidi);
  ASSERT_EQ(1u, midiSeen.size());
  EXPECT_EQ(0x643C90, midiSeen[0].t.c);
}

struct MidiCase {
  const char* name;
  int32_t dataSize;
  bool external;
  bool delivered;
};

// A MIDI input hands every message to onMidiInput with its pin id; a size
// that no data backs is dropped.
TEST_P(KitTest, MidiMessagesReachOnMidiInput) {
  const MidiCase cases[] = {
      {"3 bytes inline", 3, false, true},         {"8 bytes inline", 8, false, true},
      {"12 bytes external", 12, true, true},      {"0 bytes", 0, false, true},
      {"9 bytes, no external data", 9, false, false}, {"negative size", -1, false, false},
      {"negative size, external", -1, true, false},
  };
  streamFromStart();
  std::vector<uint8_t> bytes(12);
  for (size_t i = 0; i < bytes.size(); ++i)
    bytes[i] = static_cast<uint8_t>(0x90 + i);
  int64_t t = 1;
  for (const MidiCase& c : cases) {
    TimedEvent e{};
    e.eventType = kEventMidi;
    e.pinId = kMidiIn;
    e.dataSize = c.dataSize;
    std::memcpy(e.inlineData, bytes.data(), 8);
    events().raw(t++, e, c.external ? &bytes : nullptr);
  }
  run(64);
  auto seen = traces(host(), kTraceMidi);
  size_t k = 0;
  for (size_t i = 0; i < std::size(cases); ++i) {
    const MidiCase& c = cases[i];
    SCOPED_TRACE(c.name);
    if (!c.delivered) {
      EXPECT_TRUE(k == seen.size() || seen[k].sample != static_cast<int64_t>(i + 1));
      continue;
    }
    ASSERT_LT(k, seen.size());
    EXPECT_EQ(static_cast<int64_t>(i + 1), seen[k].sample);
    EXPECT_EQ(kMidiIn, seen[k].t.a);
    EXPECT_EQ(c.dataSize, seen[k].t.b);
    if (c.dataSize >= 4) {
      EXPECT_EQ(0x93929190, static_cast<uint32_t>(seen[k].t.c));
    }
    ++k;
  }
  EXPECT_EQ(k, seen.size());
}

// ---------------------------------------------------------------- outputs and start

TEST_P(KitTest, StartReachesOutputsOnlyInAscendingIdOrder) {
  action(0, kSetIntOut);
  events().start(3);
  run(64);
  auto calls = hostCalls(host());
  ASSERT_EQ(4u, calls.size());
  EXPECT_EQ(kIntOut, calls[0].pinId);  // setValue sends at once
  EXPECT_EQ(0, calls[0].sample());
  // Then the start: audio outputs announce they stream, the int output
  // sends its value; the MIDI outputs send nothing.
  const int32_t pins[] = {kOut0, kOut1, kIntOut};
  const Kind kinds[] = {Kind::SetPinStreamingState, Kind::SetPinStreamingState, Kind::SetPinValue};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(kinds[i], calls[i + 1].kind);
    EXPECT_EQ(pins[i], calls[i + 1].pinId);
    EXPECT_EQ(3, calls[i + 1].sample());
  }
  EXPECT_EQ(1, calls[1].streaming);
  EXPECT_EQ(1, calls[2].streaming);
  EXPECT_EQ(4u, calls[3].data.size());
  EXPECT_EQ(42, calls[3].intValue());
  // Both outputs counted in, each through the module's own override.
  auto counts = traces(host(), kTraceCount);
  ASSERT_EQ(2u, counts.size());
  EXPECT_EQ(1, counts[0].t.b);
  EXPECT_EQ(2, counts[1].t.b);
}

TEST_P(KitTest, IntOutputAnswersStartWithZero) {
  events().start(0);
  run(64);
  auto values = host().callsOf(Kind::SetPinValue, kIntOut);
  ASSERT_EQ(1u, values.size());
  EXPECT_EQ(std::vector<uint8_t>(4, 0), values[0].data);
}

TEST_P(KitTest, EverySetStreamingFalseTellsTheHostButCountsOnce) {
  streamFromStart();
  action(10, kStreamOffTwice);
  run(64);
  auto states = host().callsOf(Kind::SetPinStreamingState, kOut0);
  ASSERT_EQ(3u, states.size());
  for (int i = 1; i < 3; ++i) {
    EXPECT_EQ(10, states[i].sample());
    EXPECT_EQ(0, states[i].streaming);
  }
  auto counts = traces(host(), kTraceCount);
  ASSERT_EQ(2u, counts.size());  // on at 0, off once at 10
  EXPECT_EQ(10, counts[1].sample);
  EXPECT_EQ(0, counts[1].t.b);
}

// ---------------------------------------------------------------- sleep

// Samples [from, to) of out0 hold value; NaN stands for "not processed".
void expectOut0(const NewestRunner& r, int64_t from, int64_t to, float value) {
  const std::vector<float>& out = r.output(kOut0);
  ASSERT_GE(out.size(), static_cast<size_t>(to));
  for (int64_t i = from; i < to; ++i) {
    if (value != value)
      ASSERT_TRUE(Runner::isSentinel(out[i])) << "sample " << i << " was processed";
    else
      ASSERT_EQ(value, out[i]) << "sample " << i;
  }
}

std::vector<int64_t> sleepBlocks(const AudioHost& h) {
  std::vector<int64_t> out;
  for (const AudioHostCall& c : h.callsOf(Kind::RequestSleep))
    out.push_back(c.blockStart);
  return out;
}

const float kNotProcessed = std::numeric_limits<float>::quiet_NaN();

// The only streaming output stops at sample 10 of a block of 64: the routine
// runs one more host block (to sample 9 of the next block), and in that
// stretch the module asks to sleep; the host then leaves it alone.
TEST_P(KitTest, SleepsOneHostBlockAfterTheLastStreamStops) {
  streamFromStart();
  action(64 + 10, kStreamOff);
  run(256);
  expectOut0(runner_, 0, 138, 1.0f);
  expectOut0(runner_, 138, 256, kNotProcessed);
  EXPECT_EQ(std::vector<int64_t>{128}, sleepBlocks(host()));
  ASSERT_EQ(4u, runner_.blocks().size());
  EXPECT_TRUE(runner_.blocks()[2].processed);
  EXPECT_FALSE(runner_.blocks()[3].processed);
}

struct SleepCase {
  const char* name;
  std::vector<std::pair<int64_t, int32_t>> actions;
  int64_t processedTo;  // out0 is 1 before, not processed from here
  std::vector<int64_t> sleeps;
};

TEST_P(KitTest, SleepModes) {
  const SleepCase cases[] = {
      {"stopped, then sleep never allowed", {{0, kInstallA}, {0, kStreamOn}, {10, kStreamOff}, {10, kNeverSleep}},
       256, {}},
      {"allowed and taken back at once", {{0, kInstallA}, {0, kStreamOn}, {0, kAllowThenNever}}, 256, {}},
      // Allowed: sleeps whatever streams, and no countdown was ever started.
      {"allowed while streaming", {{0, kInstallA}, {0, kStreamOn}, {10, kAllowSleep}}, 10, {0}},
      {"nothing streams from the start", {{0, kInstallA}}, 0, {0}},
  };
  for (const SleepCase& c : cases) {
    SCOPED_TRACE(c.name);
    NewestRunner r(44100, 64);
    std::string error;
    ASSERT_TRUE(r.create(lib_, u"Kit Probe", &error)) << error;
    r.addInput(kIn0, constant(0));
    r.addOutput(kOut0);
    r.addOutput(kOut1);
    for (auto [at, a] : c.actions)
      r.events().intValue(at, kAction, a);
    ASSERT_TRUE(r.run(256, &error)) << error;
    expectOut0(r, 0, c.processedTo, 1.0f);
    expectOut0(r, c.processedTo, 256, kNotProcessed);
    EXPECT_EQ(c.sleeps, sleepBlocks(r.host()));
  }
}

// Installed while the pre-sleep routine runs, a routine takes over the
// samples but the module still goes to sleep on time.
TEST_P(KitTest, InstallDuringPreSleepChangesTheRoutineItRuns) {
  streamFromStart();
  action(64 + 10, kStreamOff);
  action(64 + 20, kInstallB);
  run(256);
  expectOut0(runner_, 0, 84, 1.0f);
  expectOut0(runner_, 84, 138, 2.0f);
  expectOut0(runner_, 138, 256, kNotProcessed);
  EXPECT_EQ(std::vector<int64_t>{128}, sleepBlocks(host()));
}

// A sleeping module wakes for an event. The stretch before the event still
// belongs to the pre-sleep routine, which runs the module's routine through
// it because the stretch does not end the block.
TEST_P(KitTest, SleepingModuleWakesForAnEvent) {
  action(0, kInstallA);
  action(130, kStreamOn);
  run(256);
  EXPECT_EQ(std::vector<int64_t>{0}, sleepBlocks(host()));
  ASSERT_EQ(4u, runner_.blocks().size());
  EXPECT_FALSE(runner_.blocks()[1].processed);
  EXPECT_TRUE(runner_.blocks()[2].processed);
  expectOut0(runner_, 0, 128, kNotProcessed);
  expectOut0(runner_, 128, 256, 1.0f);
}

TEST_P(KitTest, InstallingThePreSleepRoutineAsTheModulesOwnIsIgnored) {
  streamFromStart();
  action(10, kInstallPreSleep);
  run(128);
  auto results = traces(host(), kTraceResult);
  ASSERT_EQ(1u, results.size());
  EXPECT_EQ(1, results[0].t.b);  // routine A is still the module's routine
  expectOut0(runner_, 0, 128, 1.0f);
}

// Inputs stream exactly in their signal's range and stop counting there;
// the host fills their buffers from the signal.
TEST_P(KitTest, InputSignalStreamsInItsRange) {
  NewestRunner r(44100, 64);
  std::string error;
  ASSERT_TRUE(r.create(lib_, u"Kit Probe", &error)) << error;
  r.addInput(kIn0, signal("dc:0.25@100-200"));
  r.addOutput(kOut0);
  r.addOutput(kOut1);
  r.events().intValue(0, kAction, kInstallA);
  r.events().intValue(0, kAction, kNeverSleep);
  ASSERT_TRUE(r.run(256, &error)) << error;
  std::vector<std::pair<int64_t, int32_t>> counts;
  for (const Seen& s : traces(r.host(), kTraceCount))
    counts.push_back({s.sample, s.t.a});
  const std::vector<std::pair<int64_t, int32_t>> expected = {{100, 1}, {200, 0}};
  EXPECT_EQ(expected, counts);
  const std::vector<float>& out1 = r.output(kOut1);
  ASSERT_EQ(256u, out1.size());
  for (int64_t i = 0; i < 256; ++i)
    ASSERT_EQ(i >= 100 && i < 200 ? 0.25f : 0.0f, out1[i]) << "sample " << i;
}

// ---------------------------------------------------------------- host contract

TEST_P(KitTest, EventTimesOutsideTheContract) {
  streamFromStart();
  run(64);
  auto& module = runner_.module();
  runner_.host().setBlockStart(1000);
  // Negative: at the current position, 0.
  EventList negative;
  negative.floatValue(-3, kFloatIn, 1.0f);
  module.process(64, negative.head());
  EXPECT_EQ(std::vector<Stretch>{(Stretch{1000, 64, 1})}, stretches(host(), 1000));
  auto changed = traces(host(), kTraceChanged);
  ASSERT_EQ(2u, changed.size());  // the first at 0, from the actions
  EXPECT_EQ(1000, changed[1].sample);

  // Decreasing: the later event joins the time stamp it falls behind.
  runner_.host().setBlockStart(2000);
  EventList decreasing;
  decreasing.floatValue(20, kFloatIn, 2.0f).floatValue(5, kFloatIn, 3.0f);
  module.process(64, decreasing.head());
  const std::vector<Stretch> expected = {{2000, 20, 0}, {2020, 44, 1}};
  EXPECT_EQ(expected, stretches(host(), 2000));
  changed = traces(host(), kTraceChanged);
  ASSERT_EQ(3u, changed.size());
  EXPECT_EQ(2020, changed[2].sample);
  EXPECT_EQ(bitsOf(3.0f), changed[2].t.b);
}

TEST_P(KitTest, ReleaseDeletesTheModuleAndGivesBackTheHost) {
  EXPECT_EQ(1, runner_.host().refCount());
  void* plugin = nullptr;
  ASSERT_EQ(kResultOk, queryInterface(runner_.module().object(), kIidPlugin, &plugin));
  EXPECT_EQ(runner_.module().object(), plugin);
  EXPECT_EQ(1, release(plugin));
  void* other = reinterpret_cast<void*>(1);
  EXPECT_EQ(kResultUnsupported, queryInterface(plugin, kIidFactory, &other));
  EXPECT_EQ(nullptr, other);
  EXPECT_EQ(0, runner_.module().release());
  EXPECT_EQ(0, runner_.host().refCount());
}

TEST_P(KitTest, SetBufferOnlyForRegisteredPins) {
  float buffer[64];
  EXPECT_EQ(kResultOk, runner_.module().setBuffer(kIn1, buffer));
  EXPECT_EQ(kResultFail, runner_.module().setBuffer(40, buffer));
  EXPECT_EQ(kResultOk, runner_.module().receiveGuiMessage(1, 0, nullptr));
}

TEST_P(KitTest, HostWithoutTheAudioInterfaceGetsNoModule) {
  AudioHost h;
  h.withdraw(kIidAudioHost);
  AudioModule m;
  EXPECT_EQ(kResultFail, m.create(lib_, u"Kit Probe", h));
  EXPECT_EQ(nullptr, m.object());
  EXPECT_EQ(0, h.refCount());
}

TEST_P(KitTest, SampleRateAndBlockSizeAreAskedOfTheHostEachTime) {
  NewestRunner r(48000, 32);
  std::string error;
  ASSERT_TRUE(r.create(lib_, u"Kit Probe", &error)) << error;
  r.events().intValue(0, kAction, kAskHost);
  ASSERT_TRUE(r.run(32, &error)) << error;
  r.host().setSampleRate(96000.0f);
  r.host().setBlockSize(16);
  r.events().intValue(32, kAction, kAskHost);
  ASSERT_TRUE(r.run(16, &error)) << error;
  auto results = traces(r.host(), kTraceResult);
  ASSERT_EQ(2u, results.size());
  EXPECT_EQ(bitsOf(48000.0f), results[0].t.b);
  EXPECT_EQ(32, results[0].t.c);
  EXPECT_EQ(bitsOf(96000.0f), results[1].t.b);
  EXPECT_EQ(16, results[1].t.c);
  EXPECT_EQ(2, r.host().sampleRateQueries());
}

// ---------------------------------------------------------------- the host's own checks

TEST_P(KitTest, RunnerRefusesAChangedFloatingPointControl) {
  streamFromStart();
  action(10, kChangeFpControl);
  const FpControl before = FpControl::read();
  std::string error;
  EXPECT_FALSE(runner_.run(64, &error));
  EXPECT_NE(std::string::npos, error.find("process left the floating-point control changed")) << error;
  EXPECT_EQ(before, FpControl::read());
  // Judged per call: the next block is clean.
  EXPECT_TRUE(runner_.run(64, &error)) << error;
}

TEST_P(KitTest, RunnerRefusesTheUnnamedHostSlot) {
  streamFromStart();
  action(10, kCallUnnamed);
  std::string error;
  EXPECT_FALSE(runner_.run(64, &error));
  EXPECT_NE(std::string::npos, error.find("slot 6")) << error;
  EXPECT_EQ(1u, host().callsOf(Kind::Unnamed).size());
}

}  // namespace
