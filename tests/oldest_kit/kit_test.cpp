// The oldest kit through the exports of the probe libraries, on both kit
// versions where they agree and side by side where they differ.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "oldest_library.h"
#include "probe_trace.h"

using namespace host;

namespace {

uint32_t bits(float f) {
  uint32_t w;
  std::memcpy(&w, &f, sizeof w);
  return w;
}

// One line per recorded entry, so a failure shows the whole timeline.
std::string describe(const ProbeEntry& e) {
  std::string at = " @" + std::to_string(e.clock);
  switch (e.kind) {
    case kProbeHook:
      return "hook " + std::to_string(e.a) + " " + statusName(e.b) + at;
    case kProbeStretch:
      return "run " + std::to_string(e.a) + "+" + std::to_string(e.b) + at;
    case kProbeData:
      return "data " + std::to_string(e.b) + " t=" + std::to_string(static_cast<uint32_t>(e.a)) + at;
    case kProbeDelayed:
      return "delayed" + at;
    default:
      return "?";
  }
}

struct Kit {
  const char* file;
  bool full;
};
void PrintTo(const Kit& kit, std::ostream* os) { *os << kit.file; }

class KitTest : public ::testing::TestWithParam<Kit> {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(lib_.open(besideExecutable(GetParam().file), &error)) << error;
    fresh();
  }
  // A new module object, for each row of a table.
  void fresh(bool withCallback = true) {
    module_.reset();
    module_ = std::make_unique<OldestModule>(lib_.entry(), withCallback);
    ASSERT_TRUE(module_->valid());
  }
  void TearDown() override { module_.reset(); }

  bool full() const { return GetParam().full; }
  OldestModule& m() { return *module_; }

  // Reads the descriptions, binds the audio buffers and opens, with the
  // host's clock at `clock`.
  void openProbe(uint32_t clock = 0, int32_t hostPins = 0) {
    m().host.sampleClock = clock;
    m().host.blockStart = clock;
    m().host.pinCount = hostPins;
    m().setBlockSize(64);
    pins_ = m().pins();
    ASSERT_EQ(static_cast<size_t>(kProbePins), pins_.size());
    *static_cast<float**>(pins_[kProbeIn].variable) = in_.data();
    *static_cast<float**>(pins_[kProbeOut].variable) = out_.data();
    trace_ = static_cast<ProbeTrace*>(pins_[kProbeTracePin].variable);
    m().open();
  }

  // The recorded entries since the last call.
  std::vector<ProbeEntry> take() {
    std::vector<ProbeEntry> out(trace_->entries, trace_->entries + trace_->count);
    trace_->count = 0;
    return out;
  }
  std::vector<std::string> timeline() {
    std::vector<std::string> out;
    for (const ProbeEntry& e : take())
      out.push_back(describe(e));
    return out;
  }

  void data(uint32_t time, int32_t value, int32_t param2 = 0) {
    m().addEvent({time, oldest::kEventData, value, param2, 0});
  }
  float floatValue() const { return *static_cast<float*>(pins_[kProbeFloat].variable); }

  OldestLibrary lib_;
  std::unique_ptr<OldestModule> module_;
  std::vector<OldestPinInfo> pins_;
  ProbeTrace* trace_ = nullptr;
  std::vector<float> in_ = std::vector<float>(64, 0.0f);
  std::vector<float> out_ = std::vector<float>(64, -1.0f);
};

INSTANTIATE_TEST_SUITE_P(Kits, KitTest,
                         ::testing::Values(Kit{"wbtest_gen1_probe.wbp", true},
                                           Kit{"wbtest_gen1_probe_earlier.wbp", false}),
                         [](const auto& info) { return info.param.full ? "Fuller" : "Earlier"; });

TEST_P(KitTest, RecordAsTheHostFindsIt) {
  oldest::Record* r = m().record();
  EXPECT_EQ(0x5742507B, r->magic);
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(&r->magic);
  EXPECT_EQ('{', bytes[0]);  // most significant byte first in the word: "WBP{" reads backwards
  EXPECT_EQ(1, r->constantOne);
  EXPECT_NE(nullptr, r->object);
  for (int32_t w : r->reserved1)
    EXPECT_EQ(0, w);
  EXPECT_EQ(0, r->reserved2);
  for (int32_t w : r->reserved3)
    EXPECT_EQ(0, w);
  OldestModuleInfo info;
  ASSERT_TRUE(m().moduleInfo(&info));
  EXPECT_EQ("Probe", info.name);
  EXPECT_EQ("Probe Id", info.identifier);
  EXPECT_EQ(1, m().close());
  EXPECT_FALSE(m().valid());
}

TEST_P(KitTest, QueueKeepsTimeOrderAndArrivalOrderForEqualTimes) {
  openProbe();
  data(5, 1);
  data(3, 2);
  data(5, 3);
  data(3, 4);
  data(0, 5);
  m().process(0, 10);
  EXPECT_EQ((std::vector<std::string>{"data 5 t=0 @0", "run 0+3 @0", "data 2 t=3 @3", "data 4 t=3 @3",
                                      "run 3+2 @3", "data 1 t=5 @5", "data 3 t=5 @5", "run 5+5 @5"}),
            timeline());
}

TEST_P(KitTest, LateEventComesBeforeAnySample) {
  openProbe();
  m().process(0, 10);
  take();
  data(12, 8);
  data(4, 9);  // stamped before the clock (10)
  m().process(0, 10);
  EXPECT_EQ((std::vector<std::string>{"data 9 t=4 @10", "run 0+2 @10", "data 8 t=12 @12", "run 2+8 @12"}),
            timeline());
}

TEST_P(KitTest, EventAtOrPastTheBlockEndWaits) {
  openProbe();
  data(10, 1);
  data(25, 2);
  m().process(0, 10);
  EXPECT_EQ((std::vector<std::string>{"run 0+10 @0"}), timeline());
  EXPECT_FALSE(m().noEventsPending());
  m().process(0, 10);
  EXPECT_EQ((std::vector<std::string>{"data 1 t=10 @10", "run 0+10 @10"}), timeline());
  m().process(0, 10);
  EXPECT_EQ((std::vector<std::string>{"run 0+5 @20", "data 2 t=25 @25", "run 5+5 @25"}), timeline());
  // Only the fuller kit answers this opcode; the earlier one says 0 to it.
  EXPECT_EQ(full(), m().noEventsPending());
}

TEST_P(KitTest, ClockComparisonsSurviveTheWrap) {
  openProbe(0xFFFFFFF8u);
  data(2, 2);  // after the wrap
  data(0xFFFFFFFEu, 1);
  m().process(0, 16);
  EXPECT_EQ((std::vector<std::string>{"run 0+6 @4294967288", "data 1 t=4294967294 @4294967294",
                                      "run 6+4 @4294967294", "data 2 t=2 @2", "run 10+6 @2"}),
            timeline());
  data(0xFFFFFFFFu, 3);  // late by nine samples across the wrap
  m().process(0, 4);
  EXPECT_EQ((std::vector<std::string>{"data 3 t=4294967295 @8", "run 0+4 @8"}), timeline());
}

TEST_P(KitTest, EmptyProcessCallDoesNothing) {
  for (int count : {0, -5}) {
    SCOPED_TRACE(count);
    fresh();
    openProbe(100);
    data(50, 1);  // late: a real call would handle it first
    m().process(0, count);
    EXPECT_TRUE(timeline().empty());
    m().process(0, 2);
    EXPECT_EQ((std::vector<std::string>{"data 1 t=50 @100", "run 0+2 @100"}), timeline());
  }
}

TEST_P(KitTest, ChangedStatusIsSeenByTheHookThenCleared) {
  openProbe();
  m().setPin(2, kProbeFloat, kStatusChanged, static_cast<int32_t>(bits(2.5f)));
  m().setPin(4, kProbeEnum, kStatusStreaming, 3);
  m().process(0, 8);
  std::vector<ProbeEntry> e = take();
  ASSERT_EQ(5u, e.size());
  EXPECT_EQ("hook 6 changed @2", describe(e[1]));
  EXPECT_EQ(kStatusChanged, probeStatusOf(e[1].c, kProbeFloat));
  EXPECT_EQ("run 2+2 @2", describe(e[2]));
  EXPECT_EQ(kStatusStatic, probeStatusOf(e[2].c, kProbeFloat));
  EXPECT_EQ("hook 3 streaming @4", describe(e[3]));
  EXPECT_EQ(kStatusStreaming, probeStatusOf(e[4].c, kProbeEnum));  // streaming stays
  // The value arrived between the two stretches.
  EXPECT_EQ((std::vector<float>{0, 0, 2.5f, 2.5f, 2.5f, 2.5f, 2.5f, 2.5f}),
            std::vector<float>(out_.begin(), out_.begin() + 8));
}

TEST_P(KitTest, EachDatatypeStoresItsOwnWidth) {
  struct Case {
    int pin;
    int32_t value;
    int16_t enumValue;
    uint8_t boolValue;
    float floatValue;
  };
  const Case cases[] = {
      {kProbeEnum, 0x12345678, 0x5678, 0, 0.0f},
      {kProbeEnum, 0x0001FFFF, -1, 0, 0.0f},
      {kProbeBool, 2, 0, 1, 0.0f},
      {kProbeBool, 0, 0, 0, 0.0f},
      {kProbeFloat, static_cast<int32_t>(bits(-0.75f)), 0, 0, -0.75f},
      {kProbeIn, 12345, 0, 0, 0.0f},  // audio pins keep their buffer address
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.pin) + " " + std::to_string(c.value));
    fresh();
    openProbe();
    if (c.pin == kProbeBool)  // start from the opposite value
      *static_cast<uint8_t*>(pins_[kProbeBool].variable) = c.boolValue ? 0 : 1;
    m().setPin(0, c.pin, kStatusChanged, c.value);
    m().process(0, 1);
    const auto* enumCell = static_cast<const int16_t*>(pins_[kProbeEnum].variable);
    const auto* boolCell = static_cast<const uint8_t*>(pins_[kProbeBool].variable);
    EXPECT_EQ(c.enumValue, enumCell[0]);
    EXPECT_EQ(0x7777, enumCell[1]);
    EXPECT_EQ(c.boolValue, boolCell[0]);
    EXPECT_EQ((std::vector<uint8_t>{0x77, 0x77, 0x77}), std::vector<uint8_t>(boolCell + 1, boolCell + 4));
    EXPECT_EQ(c.floatValue, floatValue());
    EXPECT_EQ(in_.data(), *static_cast<float**>(pins_[kProbeIn].variable));
  }
}

TEST_P(KitTest, TextPinValueGoesToTheHost) {
  openProbe();
  m().setPin(0, kProbeText, kStatusChanged, 42);
  m().process(0, 1);
  auto calls = m().callsOf(oldest::callback::TextPinValue);
  ASSERT_EQ(1u, calls.size());
  EXPECT_EQ(kProbeText, calls[0].index);
  EXPECT_EQ(42, calls[0].value);
}

TEST_P(KitTest, PinsTheHostHoldsBeyondTheDescriptions) {
  openProbe(0, kProbePins + 2);
  m().setPin(0, kProbePins + 1, kStatusChanged, static_cast<int32_t>(bits(7.0f)));
  m().process(0, 1);
  if (full()) {
    // Extra pins share the last description's datatype and variable.
    EXPECT_EQ(7.0f, floatValue());
    EXPECT_EQ((std::vector<std::string>{"hook 8 changed @0", "run 0+1 @0"}), timeline());
    EXPECT_EQ(1u, m().callsOf(oldest::callback::GetPinCount).size());
  } else {
    // The earlier kit builds the described pins only and never asks.
    EXPECT_EQ(0.0f, floatValue());
    EXPECT_EQ((std::vector<std::string>{"run 0+1 @0"}), timeline());
    EXPECT_TRUE(m().callsOf(oldest::callback::GetPinCount).empty());
  }
}

TEST_P(KitTest, EventForAPinTheModuleDoesNotHoldIsIgnored) {
  openProbe();
  for (intptr_t pin : {intptr_t{kProbePins}, intptr_t{99}, intptr_t{-1}, intptr_t{INT_MIN},
                       static_cast<intptr_t>(INTPTR_MAX)})
    m().addEvent({0, oldest::kEventPinValue, kStatusChanged, static_cast<int32_t>(bits(3.0f)), pin});
  m().process(0, 1);
  EXPECT_EQ((std::vector<std::string>{"run 0+1 @0"}), timeline());
  EXPECT_EQ(0.0f, floatValue());
}

TEST_P(KitTest, DataEventArguments) {
  openProbe();
  data(0, 9, 0x1234FFFF);
  m().process(0, 1);
  std::vector<ProbeEntry> e = take();
  ASSERT_EQ(2u, e.size());
  EXPECT_EQ("data 9 t=0 @0", describe(e[0]));
  EXPECT_EQ(full() ? -1 : 0, e[0].c);  // the low 16 bits, signed; the earlier kit passes two arguments
}

TEST_P(KitTest, ResumeReadsTheClockAndMovesWhatTheSleepLeftBehind) {
  openProbe();
  data(5, 1);
  data(50, 2);
  m().host.sampleClock = 40;
  m().host.blockStart = 40;
  m().resume();
  m().process(0, 20);
  // The fuller kit moves the late event to the new clock; the earlier one
  // leaves its stamp and handles it as a late event.
  EXPECT_EQ((std::vector<std::string>{full() ? "data 1 t=40 @40" : "data 1 t=5 @40", "run 0+10 @40",
                                      "data 2 t=50 @50", "run 10+10 @50"}),
            timeline());
}

TEST_P(KitTest, SampleRateArrivesAsAFloatWord) {
  openProbe();
  m().process(0, 1);
  m().setSampleRate(48000.0f);
  m().setBlockSize(32);
  m().process(0, 1);
  std::vector<ProbeEntry> e = take();
  ASSERT_EQ(2u, e.size());
  EXPECT_EQ(44100.0f, e[0].value);
  EXPECT_EQ(64, e[0].d);
  EXPECT_EQ(48000.0f, e[1].value);
  EXPECT_EQ(32, e[1].d);
}

TEST_P(KitTest, ReopenRebuildsThePinsAndCloseFreesWhatIsQueued) {
  openProbe();
  m().setPin(0, kProbeFloat, kStatusStreaming, static_cast<int32_t>(bits(1.0f)));
  m().process(0, 1);
  take();
  m().host.sampleClock = 10;
  m().open();  // the old pins go; so does their streaming status
  m().setPin(10, kProbeEnum, kStatusChanged, 1);
  m().process(0, 1);
  std::vector<ProbeEntry> e = take();
  ASSERT_EQ(2u, e.size());
  EXPECT_EQ("hook 3 changed @10", describe(e[0]));
  EXPECT_EQ(kStatusStatic, probeStatusOf(e[0].c, kProbeFloat));
  // Still queued at close: a plain event and, on the fuller kit, a delayed call.
  data(1000, 1);
  data(11, kProbeQueueDelayedCall, 500);
  m().process(0, 2);
  EXPECT_EQ(1, m().close());
}

TEST_P(KitTest, WorksWithoutAHostCallback) {
  fresh(false);
  openProbe(77);  // nobody answers: the clock starts at 0
  m().setPin(3, kProbeFloat, kStatusChanged, static_cast<int32_t>(bits(1.0f)));
  m().process(0, 5);
  EXPECT_EQ((std::vector<std::string>{"run 0+3 @0", "hook 6 changed @3", "run 3+2 @3"}), timeline());
  EXPECT_TRUE(m().host.calls.empty());
}

// The fuller kit only.
class FullerKitTest : public KitTest {};
INSTANTIATE_TEST_SUITE_P(Kits, FullerKitTest, ::testing::Values(Kit{"wbtest_gen1_probe.wbp", true}),
                         [](const auto&) { return "Fuller"; });

TEST_P(FullerKitTest, DelayedCallRunsAtItsTimeAndSplitsTheBlock) {
  openProbe();
  data(3, kProbeQueueDelayedCall, 4);
  m().process(0, 10);
  EXPECT_EQ((std::vector<std::string>{"run 0+3 @0", "data 100 t=3 @3", "run 3+4 @3", "delayed @7", "run 7+3 @7"}),
            timeline());
  EXPECT_TRUE(m().noEventsPending());
}

TEST_P(FullerKitTest, DelayedCallFromTheHostIsNeverRun) {
  openProbe();
  // An address the kit would crash on if it followed it.
  int bogus[6] = {1, 2, 3, 4, 5, 6};
  for (intptr_t p : {intptr_t{0}, intptr_t{0x10}, reinterpret_cast<intptr_t>(bogus)})
    m().addEvent({1, oldest::kEventDelayedCall, 0, 0, p});
  m().process(0, 4);
  EXPECT_EQ((std::vector<std::string>{"run 0+1 @0", "run 1+3 @1"}), timeline());
}

TEST_P(FullerKitTest, PinValueReadsTheBufferAtTheClock) {
  struct Case {
    uint32_t blockStart;
    float expected;
  };
  // The event comes at clock 103; buffer sample k holds 10 + k.
  const Case cases[] = {
      {100, 13.0f},
      {103, 10.0f},
      {103 - 63, 73.0f},  // the last sample of the block
      {103 - 64, 0.0f},   // one past the block
      {104, 0.0f},        // the clock lies before the block
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.blockStart);
    fresh();
    for (int k = 0; k < 64; ++k)
      in_[k] = 10.0f + k;
    openProbe(103);
    m().host.blockStart = c.blockStart;
    m().host.connected = std::vector<bool>(kProbePins, false);
    m().host.connected[kProbeFloat] = true;
    m().setPin(103, kProbeFloat, kStatusChanged, 0);
    m().setPin(103, kProbeEnum, kStatusChanged, 0);
    m().process(0, 1);
    std::vector<ProbeEntry> e = take();
    ASSERT_EQ(3u, e.size());
    EXPECT_EQ(c.expected, e[0].value);
    EXPECT_EQ(1, e[0].d);  // connected
    EXPECT_EQ(0, e[1].d);
  }
}

// A module with nothing but the kit's defaults.
TEST(BareModule, DescribesNothingAndReadsNoDescription) {
  OldestLibrary lib;
  std::string error;
  ASSERT_TRUE(lib.open(besideExecutable("wbtest_gen1_bare.wbp"), &error)) << error;
  OldestModule m(lib.entry());
  ASSERT_TRUE(m.valid());
  OldestModuleInfo info;
  EXPECT_FALSE(m.moduleInfo(&info));
  EXPECT_TRUE(m.pins().empty());
  for (int32_t opcode : {4, 5, 11, 77, -1})
    EXPECT_EQ(0, m.dispatch(opcode)) << opcode;
  EXPECT_EQ(0, m.dispatch(oldest::dispatch::GetPinProperties, 0, 0, nullptr));
  EXPECT_EQ(0, m.dispatch(oldest::dispatch::AddEvent, 0, 0, nullptr));
  // The host holds pins that no description binds: events for them store
  // nothing anywhere.
  m.host.pinCount = 3;
  m.open();
  for (int pin = 0; pin < 3; ++pin)
    m.setPin(0, pin, kStatusChanged, static_cast<int32_t>(bits(1.0f)));
  m.process(0, 4);
  EXPECT_TRUE(m.noEventsPending());
  EXPECT_TRUE(m.callsOf(oldest::callback::PinStatus).empty());
  EXPECT_EQ(1, m.close());
}

// The host finds the library's own `main`, never the program's.
TEST(Entry, HostTakesTheLibrarysMainOnly) {
  Library probe;
  std::string error;
  ASSERT_TRUE(probe.open(besideExecutable("wbtest_gen1_probe.wbp"), &error)) << error;
  EXPECT_EQ(Generation::Oldest, probe.generation());
  auto entry = reinterpret_cast<oldest::Main>(probe.symbol("main"));
  ASSERT_NE(nullptr, entry);
  OldestModule m(entry);  // a program's main would not hand back a record
  ASSERT_TRUE(m.valid());
  EXPECT_EQ(oldest::kMagic, m.record()->magic);

  Library none;
  ASSERT_TRUE(none.open(besideExecutable("wbtest_gen1_no_entry.wbp"), &error)) << error;
  EXPECT_EQ(nullptr, none.symbol("main"));
  EXPECT_EQ(Generation::Unknown, none.generation());
  OldestLibrary lib;
  EXPECT_FALSE(lib.open(besideExecutable("wbtest_gen1_no_entry.wbp"), &error));
  EXPECT_NE(std::string::npos, error.find("no main")) << error;
}

}  // namespace
