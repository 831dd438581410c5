// The host's older-generation side driving the probe library: pin values,
// block splitting, sleep, transport, plug-in host, clones.
#include "probe_fixture.h"
#include "test_signals.h"

using namespace host;
using namespace probe_test;

namespace {

// Gathers the (pin index, status) pair of each hook report in call order; when clock is given it
// receives the clock of the last report and stays untouched if there is none.
std::vector<std::pair<int, int32_t>> hooksOf(const OlderRunner& dsp, uint32_t* clock = nullptr) {
  std::vector<std::pair<int, int32_t>> out;
  for (const OlderCall& c : dsp.callsOf(probe::kHook)) {
    out.emplace_back(c.index, c.value);
    if (clock)
      *clock = c.clock;
  }
  return out;
}

TEST_F(DspFixture, PinVariablesAreWrittenBeforeOpen) {
  struct Case {
    bool set;
    int32_t mode, count;
    float gain;
    const char* text;
    int32_t flag;
  };
  // The first row leaves the pins alone and checks the defaults; the second sets all five pins
  // before open, including a negative count and flag 0.
  const Case cases[] = {{false, 1, 7, 0.5f, "hello", 1},  // the default texts
                        {true, 2, -3, 0.25f, "xyz", 0}};
  for (const Case& c : cases) {
    OlderRunner dsp(lib_);
    std::string error;
    ASSERT_TRUE(dsp.create(&error)) << error;
    if (c.set) {
      dsp.setInt(1, c.mode);
      dsp.setText(2, c.text);
      dsp.setFloat(3, c.gain);
      dsp.setInt(4, c.count);
      dsp.setInt(5, c.flag);
    }
    dsp.open();
    // The variables command, delivered directly at clock 0, makes the probe report the values it
    // sees now.
    dsp.deliver({0, older::kEventData, probe::kCmdVariables, 0, 0});
    auto v = dsp.callsOf(probe::kVariables);
    ASSERT_EQ(1u, v.size());
    EXPECT_EQ(c.mode, v[0].index);
    EXPECT_EQ(c.count, v[0].value);
    EXPECT_EQ(c.gain, v[0].optFloat());
    EXPECT_STREQ(c.text, reinterpret_cast<const char*>(dsp.callsOf(probe::kText).at(0).pointer));
    EXPECT_EQ(c.flag, dsp.callsOf(probe::kFlag).at(0).value);
  }
}

TEST_F(DspFixture, EveryInputReportsItsStateAtTheFirstSample) {
  dsp_.setExpandedCopies(1);
  dsp_.setInput(0, testSignal("sine:100"));
  dsp_.open();
  dsp_.run(1);
  // 99 is a sentinel that the last hook's clock must overwrite with 0, showing the reports came at
  // the first sample.
  uint32_t clock = 99;
  // Only in0, which carries a signal, reports streaming; every other input reports a change, and
  // output 6 reports nothing.
  const std::vector<std::pair<int, int32_t>> expected = {
      {0, kStatusStreaming}, {1, kStatusChanged}, {2, kStatusChanged}, {3, kStatusChanged},
      {4, kStatusChanged},   {5, kStatusChanged}, {7, kStatusChanged}, {8, kStatusChanged}};  // not the output 6
  EXPECT_EQ(expected, hooksOf(dsp_, &clock));
  EXPECT_EQ(0u, clock);
}

TEST_F(DspFixture, StreamingRangeReportsItsEdgesAndRendersZeroOutside) {
  dsp_.setBlockSize(8);
  // With blocks of 8, the edges at 10 and 20 fall inside blocks, so the host must split those
  // blocks at them.
  dsp_.setInput(0, testSignal("dc:1@10-20"));
  dsp_.setConnected(6, true);
  dsp_.open();
  dsp_.run(32);
  std::vector<std::pair<uint32_t, int32_t>> edges;
  for (const OlderCall& c : dsp_.callsOf(probe::kHook))
    if (c.index == 0)
      edges.emplace_back(c.clock, c.value);
  // Pin 0 reports a silent start at 0, streaming at 10, and a change back at 20, because the end
  // of the range is exclusive.
  EXPECT_EQ((std::vector<std::pair<uint32_t, int32_t>>{{0, kStatusChanged}, {10, kStatusStreaming},
                                                       {20, kStatusChanged}}),
            edges);
  const std::vector<float>& out = dsp_.recorded(6);  // In × Gain (0.5)
  ASSERT_EQ(32u, out.size());
  for (size_t i = 0; i < out.size(); ++i)
    EXPECT_EQ(i >= 10 && i < 20 ? 0.5f : 0.0f, out[i]) << "sample " << i;
}

TEST_F(DspFixture, EventsArriveWhenTheClockEqualsTheirTimeStamp) {
  dsp_.setBlockSize(64);
  dsp_.open();
  // The events are queued out of time order, and delivery must follow their time stamps.
  for (int64_t at : {70, 0, 64, 5})
    dsp_.queueEvent(at, older::kEventData, 0);
  std::string reports = stderrOf([&] { dsp_.run(128); });
  EXPECT_EQ("", reports);  // the kit found every time stamp equal to its clock
  std::vector<intptr_t> stamps;
  for (const OlderCall& c : dsp_.callsOf(probe::kData)) {
    stamps.push_back(c.pointer);
    EXPECT_EQ(static_cast<intptr_t>(c.clock), c.pointer);
  }
  EXPECT_EQ((std::vector<intptr_t>{0, 5, 64, 70}), stamps);
  struct Piece {
    int32_t offset, frames;
    intptr_t clock;
    bool operator==(const Piece&) const = default;
  };
  std::vector<Piece> pieces;
  for (const OlderCall& c : dsp_.callsOf(probe::kProcess))
    pieces.push_back({c.index, c.value, c.pointer});
  // Each 64-sample block is cut at the events inside it: 5 gives 0-5 and 5-64 (59 frames), and 70
  // gives 64-70 (6) and 70-128 (58); the events at 0 and 64 fall on block starts and cut nothing.
  EXPECT_EQ((std::vector<Piece>{{0, 5, 0}, {5, 59, 5}, {0, 6, 64}, {6, 58, 70}}), pieces);
}

TEST_F(DspFixture, AChangeAfterOpenIsInTheVariableWhenItsStatusArrives) {
  dsp_.open();
  dsp_.queueEvent(99, older::kEventData, probe::kCmdVariables);
  // Schedules pin 4 to become 9 at sample 100, one sample after the first query.
  dsp_.setInt(4, 9, 100);
  dsp_.queueEvent(100, older::kEventData, probe::kCmdVariables);
  dsp_.run(128);
  auto v = dsp_.callsOf(probe::kVariables);
  ASSERT_EQ(2u, v.size());
  // 7 is pin 4's starting value, still in place at 99.
  EXPECT_EQ(7, v[0].value);
  EXPECT_EQ(9, v[1].value);
  auto hooks = dsp_.callsOf(probe::kHook);
  ASSERT_FALSE(hooks.empty());
  EXPECT_EQ(4, hooks.back().index);
  // The last hook is pin 4's change, timed at sample 100.
  EXPECT_EQ(100u, hooks.back().clock);
}

TEST_F(DspFixture, SleepStopsProcessCallsUntilAnInputChanges) {
  dsp_.setBlockSize(64);
  dsp_.open();
  dsp_.queueEvent(10, older::kEventData, probe::kCmdSleep);
  dsp_.queueEvent(100, older::kEventData, 0);  // not an input: no wake-up
  // An input change at 200 is what wakes the module.
  dsp_.setInt(4, 1, 200);
  dsp_.run(256);
  std::vector<std::pair<int32_t, int32_t>> pieces;
  for (const OlderCall& c : dsp_.callsOf(probe::kProcess))
    pieces.emplace_back(c.index, c.value);
  // The first block runs up to the sleep at 10, and then processing stops until the wake-up; 200
  // lies in the block starting at 192, so it resumes at offset 8 for the remaining 56 frames.
  EXPECT_EQ((std::vector<std::pair<int32_t, int32_t>>{{0, 10}, {8, 56}}), pieces);
  EXPECT_EQ(std::vector<uint32_t>{10}, dsp_.sleepRequests());
  EXPECT_EQ(std::vector<uint32_t>{200}, dsp_.resumes());
  auto resumed = dsp_.callsOf(probe::kResume);
  ASSERT_EQ(1u, resumed.size());
  EXPECT_EQ(200u, resumed[0].clock);
  EXPECT_FALSE(dsp_.sleeping());
}

TEST_F(DspFixture, PinQueriesAreAnsweredByDspIndex) {
  dsp_.setBlockSize(64);
  // Two expanded copies raise the pin count the host reports to 10.
  dsp_.setExpandedCopies(2);
  dsp_.setInput(0, testSignal("0.25"));
  dsp_.setConnected(6, true);
  dsp_.open();
  // 70 samples in blocks of 64 leave the clock at 70, inside the block that began at 64.
  dsp_.run(70);
  void* r = dsp_.record();
  auto ask = [&](int32_t opcode, int32_t index) {
    return older::hostCallback(r, opcode, index, 0, nullptr, 0);
  };
  EXPECT_EQ(10, ask(older::callback::GetPinCount, 0));
  EXPECT_EQ(70, ask(older::callback::GetSampleClock, 0));
  EXPECT_EQ(64, ask(older::callback::GetBlockStartClock, 0));
  EXPECT_EQ(reinterpret_cast<intptr_t>(dsp_.buffer(0)), ask(older::callback::GetPinBuffer, 0));
  EXPECT_EQ(reinterpret_cast<intptr_t>(dsp_.buffer(9)), ask(older::callback::GetPinBuffer, 9));
  EXPECT_NE(0, ask(older::callback::GetPinBuffer, 9));
  for (int32_t none : {1, 10, -1})  // an enum pin, and pins outside
    EXPECT_EQ(0, ask(older::callback::GetPinBuffer, none));
  // The kit's connected query, from inside the object.
  const std::pair<int, int32_t> connected[] = {{6, 1}, {0, 1}, {1, 0}, {9, 0}};
  // Pin 6 was marked connected and pin 0 carries a signal, so both answer 1; pins 1 and 9 answer
  // 0.
  for (const auto& [pin, answer] : connected) {
    dsp_.clearCalls();
    // Delivered at the current clock so the event is on time.
    dsp_.deliver({dsp_.clock(), older::kEventData, probe::kCmdConnected, pin, 0});
    auto seen = dsp_.callsOf(probe::kConnected);
    ASSERT_EQ(1u, seen.size());
    EXPECT_EQ(answer, seen[0].value) << "pin " << pin;
  }
}

TEST_F(DspFixture, TransportRecordFollowsTheSampleClock) {
  dsp_.setSampleRate(48000.0f);
  OlderTransport t;
  t.playing = true;
  t.position = 2.0;
  t.tempo = 120.0;
  t.numerator = 6;
  t.denominator = 8;
  dsp_.setTransport(t);
  dsp_.open();
  // 24000 samples at 48000 Hz is half a second, so the position advances from 2 to 3.
  dsp_.run(24000);  // half a second: one beat at 120 BPM
  void* r = dsp_.record();
  auto info = [&] {
    return reinterpret_cast<const older::TimeInfo*>(older::hostCallback(r, older::callback::GetTimeInfo, 0, 0x2600, nullptr, 0));
  };
  const older::TimeInfo* ti = info();
  ASSERT_NE(nullptr, ti);
  EXPECT_EQ(3.0, ti->songPosition);
  EXPECT_EQ(120.0, ti->tempo);
  EXPECT_EQ(6, ti->numerator);
  EXPECT_EQ(8, ti->denominator);
  EXPECT_EQ(older::kTimePlaying, ti->flags);

  t.playing = false;
  t.position = 5.5;
  dsp_.setTransport(t);
  // While stopped, the position stays at the 5.5 given even though 1000 more samples ran.
  dsp_.run(1000);
  ti = info();
  ASSERT_NE(nullptr, ti);
  EXPECT_EQ(5.5, ti->songPosition);
  EXPECT_EQ(0, ti->flags);

  t.available = false;
  dsp_.setTransport(t);
  // With transport marked unavailable, the callback answers a null record.
  EXPECT_EQ(nullptr, info());
}

TEST_F(DspFixture, PluginHostCallsAreAnsweredOnlyWithAPluginHost) {
  void* r = dsp_.record();
  int32_t spare = 0;
  older::PluginHostCall latency{older::kPluginHostGetLatency, 0, 0, &spare, 0};
  older::PluginHostCall other{5, 0, 0, nullptr, 0};
  auto call = [&](older::PluginHostCall* block) {
    return older::hostCallback(r, older::callback::CallPluginHost, 0, 0, block, 0);
  };
  // Without a plug-in host, every call answers -1.
  EXPECT_EQ(-1, call(&latency));
  EXPECT_EQ(-1, call(&other));
  dsp_.setPluginHostLatency(256);
  EXPECT_EQ(256, call(&latency));
  EXPECT_EQ(0, call(&other));
  // A null call block answers -1 even with a host and is not recorded: five calls are made but
  // only four are listed.
  EXPECT_EQ(-1, call(nullptr));
  ASSERT_EQ(4u, dsp_.pluginHostCalls().size());
  EXPECT_EQ(&spare, dsp_.pluginHostCalls()[0].pointer);
  // Index 3 is the second call with opcode 5, which confirms the recorded order.
  EXPECT_EQ(5, dsp_.pluginHostCalls()[3].opcode);
}

TEST_F(DspFixture, CloneListHoldsEveryLiveCopyOldestFirst) {
  OlderRunner b(lib_), c(lib_);
  std::string error;
  ASSERT_TRUE(b.create(&error) && c.create(&error)) << error;
  auto walk = [&] {
    b.clearCalls();
    b.deliver({b.clock(), older::kEventData, probe::kCmdClones, 0, 0});
    std::vector<intptr_t> records;
    for (const OlderCall& call : b.callsOf(probe::kClone))
      records.push_back(call.pointer);
    return records;
  };
  auto address = [](const OlderRunner& d) { return reinterpret_cast<intptr_t>(d.record()); };
  dsp_.clearCalls();
  c.clearCalls();
  // The fixture's dsp_ was created before b and c, so the walk starts at the oldest copy even
  // though it was asked from b.
  EXPECT_EQ((std::vector<intptr_t>{address(dsp_), address(b), address(c)}), walk());
  // Each next copy is asked through the copy before it.
  for (const OlderRunner* d : {&dsp_, &b, &c})
    EXPECT_EQ(1u, d->callsOf(older::callback::GetNextClone).size());
  // The first clone's record is also written to the word the module gave.
  void* word = nullptr;
  // Even when asked from the newest copy, the answer is the oldest.
  EXPECT_EQ(address(dsp_), older::hostCallback(c.record(), older::callback::GetFirstClone, 0, 0, &word, 0));
  EXPECT_EQ(address(dsp_), reinterpret_cast<intptr_t>(word));
  dsp_.close();
  // Closing dsp_ removes it from the list, and b becomes first.
  EXPECT_EQ((std::vector<intptr_t>{address(b), address(c)}), walk());
}

TEST(Sdk2Host, DefaultTextsGiveStartingValues) {
  struct Case {
    int32_t datatype;
    const char* text;  // null: no default
    const char* list;
    int32_t word;
  };
  const char* divide = "x4=-4,x2=-2,1=1,2=2";
  // "-4" is not an item name in divide, so it is taken as a value; "x2" is found by name and gives
  // -2; an unknown name or a missing default gives 0.
  const Case cases[] = {
      {kDtEnum, "1", divide, 1},      {kDtEnum, "-4", divide, -4},
      {kDtEnum, "x2", divide, -2},    {kDtEnum, "ON", "OFF,ON", 1},
      {kDtEnum, "nope", "OFF,ON", 0}, {kDtEnum, nullptr, "OFF,ON", 0},
      {kDtInt, "-12", nullptr, -12},  {kDtBool, "1", nullptr, 1},
      {kDtBool, "0", nullptr, 0},     {kDtBool, "true", nullptr, 1},
      {kDtFloat, "0.25", nullptr, older::wordOf(0.25f)},
  };
  for (const Case& c : cases) {
    OlderPin pin;
    pin.datatype = c.datatype;
    pin.hasDefault = c.text != nullptr;
    pin.defaultText = c.text ? c.text : "";
    pin.hasList = c.list != nullptr;
    pin.listOrRange = c.list ? c.list : "";
    EXPECT_EQ(c.word, olderDefaultWord(pin)) << (c.text ? c.text : "(none)");
  }
  OlderPin tempo;
  tempo.datatype = kDtSample;
  tempo.hasDefault = true;
  tempo.defaultText = "120";  // volts; a sample is a tenth of them
  EXPECT_EQ(12.0f, olderDefaultSample(tempo));
}

TEST(Sdk2Host, EnumerationItemsCountOnFromThePreviousValue) {
  struct Case {
    const char* list;
    const char* item;
    bool found;
    int32_t value;
  };
  // An item without "=value" takes the previous value plus one, and the first starts at 0:
  // "Manual" is fifth, so 4, and C after B=5 is 6.
  const Case cases[] = {
      {"-4=-4,-3,-2,-1,0,1,2,3,4", "-3", true, -3},
      {"-4=-4,-3,-2,-1,0,1,2,3,4", "4", true, 4},
      {"Host Tempo,Host Pos,Imm.Start,Manual+,Manual", "Manual", true, 4},
      {"OFF=0,2=2,4=4,8=8", "8", true, 8},
      {"A,B=5,C", "C", true, 6},
      {"A,B=5,C", "D", false, 0},
      {"A=x,B", "B", false, 0},  // a value that is not a number spoils the list
  };
  for (const Case& c : cases) {
    int32_t v = 0;
    // v is compared only when an item is found.
    EXPECT_EQ(c.found, older::enumValue(c.list, c.item, &v)) << c.list << " " << c.item;
    if (c.found) {
      EXPECT_EQ(c.value, v) << c.list << " " << c.item;
    }
  }
}

TEST(Sdk2Host, LibraryThatCannotBeOpenedSaysWhy) {
  OlderLibrary lib;
  std::string error;
  // The error message names the missing file.
  EXPECT_FALSE(lib.open(besideExecutable("no_such_library.dll"), &error));
  EXPECT_NE(std::string::npos, error.find("no_such_library.dll")) << error;
  OlderRunner dsp(lib);
  // A runner on a library that failed to open cannot create its object.
  EXPECT_FALSE(dsp.create(&error));
}

}  // namespace
