// The older kit's DSP side through the probe library's exports.
#include <climits>
#include <cstring>
#include <fstream>
#include <iterator>

#include "probe_fixture.h"

using namespace host;
using namespace probe_test;

namespace {

const char kSentinel[] = "untouched";

older::ModuleProperties sentinelProperties() {
  older::ModuleProperties p{};
  p.name = p.identifier = p.about = kSentinel;
  p.moduleFlags = 0x55;
  p.moduleFlags2 = 0x66;
  p.kitVersion = -1;
  return p;
}

bool sameBytes(const older::ModuleProperties& a, const older::ModuleProperties& b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

TEST(Sdk2Exports, ModulePropertiesFillOnlyIndexZero) {
  struct Case {
    bool flags;
    const char* name;
    const char* identifier;
    int32_t moduleFlags, moduleFlags2;  // what the host finds afterwards
  };
  const Case cases[] = {
      {false, "Probe", "WB_Probe_v1", 0x200, 0x66},  // writes the first flag word only
      {true, "Probe Flags", "WB_Probe_Flags", 0x55, 0x180},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OlderLibrary lib;
    std::string error;
    ASSERT_TRUE(lib.open(libraryPath(c.flags), &error)) << error;
    older::ModuleProperties p = sentinelProperties();
    ASSERT_EQ(1, lib.getModuleProperties(0, &p));
    EXPECT_STREQ(c.name, p.name);
    EXPECT_STREQ(c.identifier, p.identifier);
    EXPECT_NE(kSentinel, p.about);
    EXPECT_EQ(c.moduleFlags, p.moduleFlags);
    EXPECT_EQ(c.moduleFlags2, p.moduleFlags2);
    EXPECT_EQ(2240, p.kitVersion);
    for (int32_t index : {1, -1, 2}) {
      older::ModuleProperties q = sentinelProperties();
      EXPECT_EQ(0, lib.getModuleProperties(index, &q));
      EXPECT_TRUE(sameBytes(sentinelProperties(), q)) << "index " << index;
    }
    EXPECT_EQ(0, lib.getModuleProperties(0, nullptr));
  }
}

TEST(Sdk2Exports, MakeModuleOnlyForIndexZeroAndKnownKinds) {
  OlderLibrary lib;
  std::string error;
  ASSERT_TRUE(lib.open(libraryPath(), &error)) << error;
  struct Case {
    int32_t index, kind;
    const char* magic;  // bytes in memory; null: no object
  };
  const Case cases[] = {
      {0, 1, "\x7B\x50\x42\x57"}, {0, 2, "\x4D\x50\x42\x57"}, {0, 3, nullptr}, {0, 0, nullptr},
      {1, 1, nullptr},            {1, 2, nullptr},            {-1, 1, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("index " + std::to_string(c.index) + " kind " + std::to_string(c.kind));
    void* record = lib.makeModule(c.index, c.kind, nullptr, 0x1234567);
    if (!c.magic) {
      EXPECT_EQ(nullptr, record);
      continue;
    }
    ASSERT_NE(nullptr, record);
    EXPECT_EQ(0, std::memcmp(record, c.magic, 4));
    if (c.kind == older::kKindDsp) {
      auto* r = static_cast<older::ModuleRecord*>(record);
      EXPECT_EQ(1, r->version);
      EXPECT_EQ(0x1234567, r->hostValue);
      EXPECT_NE(nullptr, r->object);
      EXPECT_EQ(0, r->reserved1);
      for (intptr_t word : r->reserved2)
        EXPECT_EQ(0, word);
      EXPECT_NE(nullptr, r->process);
      EXPECT_NE(nullptr, r->event);
      EXPECT_EQ(1, r->dispatcher(older::named(r), older::dispatch::Close, 0, 0, nullptr, 0));
    } else {
      auto* r = static_cast<older::GuiRecord*>(record);
      EXPECT_EQ(1, r->version);
      EXPECT_EQ(0x1234567, r->hostValue);
      EXPECT_NE(nullptr, r->object);
      for (intptr_t word : r->reserved)
        EXPECT_EQ(0, word);
      EXPECT_EQ(1, r->dispatcher(older::named(r), older::guiDispatch::Close, 0, 0, nullptr, 0));
    }
  }
}

TEST(Sdk2Exports, NoExceptionLeavesTheLibrary) {
  OlderLibrary lib;
  std::string error;
  ASSERT_TRUE(lib.open(libraryPath(), &error)) << error;
  // A failed allocation in a constructor: no object.
  EXPECT_EQ(nullptr, lib.makeModule(0, older::kKindDsp, nullptr, probe::kThrowOnCreate));
  EXPECT_EQ(nullptr, lib.makeModule(0, older::kKindGui, nullptr, probe::kThrowOnCreate));

  OlderRunner dsp(lib);
  ASSERT_TRUE(dsp.create(&error)) << error;
  dsp.open();
  EXPECT_EQ(0, dsp.dispatch(older::dispatch::GuiNotify, 1, probe::kThrowValue));
  dsp.deliver({dsp.clock(), older::kEventData, probe::kCmdThrow, 0, 0});
  dsp.deliver({dsp.clock(), older::kEventData, probe::kCmdRoutineThrows, 0, 0});
  dsp.run(64);
  // Still answering afterwards.
  dsp.deliver({dsp.clock(), older::kEventData, probe::kCmdClock, 0, 0});
  EXPECT_EQ(1u, dsp.callsOf(probe::kClock).size());

  auto* gui = static_cast<older::GuiRecord*>(lib.makeModule(0, older::kKindGui, &older::hostCallback, 0));
  ASSERT_NE(nullptr, gui);
  EXPECT_EQ(0, gui->dispatcher(older::named(gui), 6, 0, probe::kGuiCmdThrow, nullptr, 0));
  EXPECT_EQ(1, gui->dispatcher(older::named(gui), older::guiDispatch::Close, 0, 0, nullptr, 0));
}

TEST(Sdk2Exports, LibraryCarriesItsMarker) {
  std::ifstream file(libraryPath(), std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  EXPECT_NE(std::string::npos, bytes.find(std::string("WB_MODULE\0", 10)));
}

// --- pins built at open -------------------------------------------------------

struct Bound {
  int32_t datatype;
  int32_t where;  // probe::kVar*
};

struct BindCase {
  const char* what;
  bool flags;
  int copies;  // expanded copies the host adds
  int count;   // or a pin count of its own (-1: none)
  int opened;
  std::vector<Bound> pins;  // DSP pins 0, 1, ... that the kit bound
  std::vector<int32_t> bufferFetches;
};

const std::vector<Bound> kTable = {{5, probe::kVarMember}, {0, probe::kVarMember}, {1, probe::kVarMember},
                                   {6, probe::kVarMember}, {8, probe::kVarMember}, {4, probe::kVarMember},
                                   {5, probe::kVarMember}, {5, probe::kVarStorage}};

std::vector<Bound> tableThen(size_t first, std::vector<Bound> more = {}) {
  std::vector<Bound> v(kTable.begin(), kTable.begin() + static_cast<long>(first));
  v.insert(v.end(), more.begin(), more.end());
  return v;
}

class PinBinding : public ::testing::TestWithParam<BindCase> {};

TEST_P(PinBinding, DspIndexesAndExpansion) {
  const BindCase& c = GetParam();
  OlderLibrary lib;
  OlderRunner dsp(lib);
  std::string error;
  ASSERT_TRUE(lib.open(libraryPath(c.flags), &error)) << error;
  ASSERT_TRUE(dsp.create(&error)) << error;
  dsp.setExpandedCopies(c.copies);
  if (c.count >= 0)
    dsp.setPinCount(c.count);
  dsp.open();

  auto opened = dsp.callsOf(probe::kOpened);
  ASSERT_EQ(1u, opened.size());
  EXPECT_EQ(c.opened, opened[0].index);
  auto pins = dsp.callsOf(probe::kPin);
  ASSERT_EQ(c.pins.size(), pins.size());
  for (size_t i = 0; i < pins.size(); ++i) {
    SCOPED_TRACE("DSP pin " + std::to_string(i));
    EXPECT_EQ(static_cast<int32_t>(i), pins[i].index);
    EXPECT_EQ(c.pins[i].datatype, pins[i].value);
    EXPECT_EQ(c.pins[i].where, pins[i].pointer);
    EXPECT_EQ(kStatusStatic, pins[i].opt);
  }
  std::vector<int32_t> fetched;
  for (const OlderCall& call : dsp.callsOf(older::callback::GetPinBuffer))
    fetched.push_back(call.index);
  EXPECT_EQ(c.bufferFetches, fetched);
}

INSTANTIATE_TEST_SUITE_P(
    Sdk2, PinBinding,
    ::testing::Values(
        // The GUI-only description 2 takes no DSP index: "Shared Text" is DSP pin 2.
        BindCase{"table", false, 0, -1, 8, kTable, {7}},
        // Copies of the expandable last pin get its datatype and storage of their own.
        BindCase{"three copies", false, 3, -1, 11, tableThen(8, {{5, probe::kVarStorage}, {5, probe::kVarStorage},
                                                                 {5, probe::kVarStorage}}), {7, 8, 9, 10}},
        BindCase{"count 3", false, 0, 3, 3, tableThen(3), {}},
        BindCase{"count 0", false, 0, 0, 0, {}, {}},
        // Five pins held, three described as DSP pins; the last description is
        // expandable but GUI-only, so nothing is copied and pins 3, 4 stay unbound.
        BindCase{"flags table", true, 0, 5, 5, {{8, probe::kVarMember}, {8, probe::kVarMember}, {8, probe::kVarMember}},
                 {}}),
    [](const ::testing::TestParamInfo<BindCase>& info) {
      std::string name = info.param.what;
      for (char& ch : name)
        if (ch == ' ')
          ch = '_';
      return name;
    });

TEST_F(DspFixture, SampleRateAndBlockSizeReachTheObject) {
  dsp_.setSampleRate(48000.5f);  // a float word, not an int converted
  dsp_.setBlockSize(32);
  dsp_.open();
  auto opened = probes(probe::kOpened);
  ASSERT_EQ(1u, opened.size());
  EXPECT_EQ(32, opened[0].value);
  EXPECT_EQ(48000.5f, opened[0].optFloat());
}

TEST_F(DspFixture, SecondOpenRebuildsThePins) {
  dsp_.setExpandedCopies(3);
  dsp_.open();
  dsp_.setPinCount(3);
  dsp_.clearCalls();
  dsp_.dispatch(older::dispatch::Open);
  auto opened = probes(probe::kOpened);
  ASSERT_EQ(1u, opened.size());
  EXPECT_EQ(3, opened[0].index);
  EXPECT_EQ(3u, probes(probe::kPin).size());
  status(8, kStatusChanged);  // one of the old copies
  status(2, kStatusChanged);
  auto hooks = probes(probe::kHook);
  ASSERT_EQ(1u, hooks.size());
  EXPECT_EQ(2, hooks[0].index);
}

TEST_F(DspFixture, SamplePinsReadTheirBufferAtTheClock) {
  dsp_.setBlockSize(4);
  dsp_.setExpandedCopies(2);
  Signal step, dc;
  ASSERT_TRUE(Signal::parse("step:3:0.25:0.75", 44100, &step, nullptr));
  ASSERT_TRUE(Signal::parse("dc:0.5", 44100, &dc, nullptr));
  dsp_.setInput(9, step);  // a copy: read through the address fetched at open
  dsp_.setInput(0, dc);
  dsp_.open();
  dsp_.queueEvent(1, older::kEventData, probe::kCmdGetValue, 9);
  dsp_.queueEvent(6, older::kEventData, probe::kCmdGetValue, 9);  // second block, index 2
  dsp_.queueEvent(7, older::kEventData, probe::kCmdGetValue, 0);
  dsp_.run(8);
  auto values = probes(probe::kValue);
  ASSERT_EQ(3u, values.size());
  EXPECT_EQ(0.25f, values[0].optFloat());
  EXPECT_EQ(0.75f, values[1].optFloat());
  EXPECT_EQ(0.5f, values[2].optFloat());
  // After the run the clock stands at the end of the last block: outside it.
  dsp_.clearCalls();
  command(probe::kCmdGetValue, 0);
  values = probes(probe::kValue);
  ASSERT_EQ(1u, values.size());
  EXPECT_EQ(0.0f, values[0].optFloat());
}

// --- events --------------------------------------------------------------------

TEST_F(DspFixture, ChangedStatusIsSeenByTheHookThenCleared) {
  dsp_.open();
  struct Case {
    int pin;
    int32_t status, seen, after;
  };
  const Case cases[] = {{4, kStatusChanged, 1, 0}, {0, kStatusStreaming, 2, 2}, {5, kStatusStatic, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE("pin " + std::to_string(c.pin) + " status " + std::to_string(c.status));
    dsp_.clearCalls();
    status(c.pin, c.status);
    command(probe::kCmdStatus, c.pin);
    auto hooks = probes(probe::kHook);
    auto now = probes(probe::kStatus);
    ASSERT_EQ(1u, hooks.size());
    ASSERT_EQ(1u, now.size());
    EXPECT_EQ(c.pin, hooks[0].index);
    EXPECT_EQ(c.seen, hooks[0].value);
    EXPECT_EQ(c.after, now[0].value);
  }
}

TEST_F(DspFixture, StatusEventsReachOnlyBoundPinsInRange) {
  reload(true);
  dsp_.setPinCount(5);  // pins 3 and 4 are held but bound by nothing
  dsp_.open();
  const intptr_t targets[] = {0, 3, 4, 5, -1, INT_MAX, static_cast<intptr_t>(INTPTR_MAX)};
  for (intptr_t pin : targets) {
    dsp_.clearCalls();
    dsp_.deliver({dsp_.clock(), older::kEventPinStatus, kStatusChanged, 0, pin});
    EXPECT_EQ(pin == 0 ? 1u : 0u, probes(probe::kHook).size()) << "pin " << pin;
  }
}

TEST_F(DspFixture, DataEventsPassTheLowSixteenBitsSigned) {
  dsp_.open();
  const std::pair<int32_t, int32_t> cases[] = {{0x12345678, 0x5678}, {0x0001FFFF, -1}, {0x8000, -32768}, {7, 7}};
  for (const auto& [param2, data] : cases) {
    dsp_.clearCalls();
    command(0, param2);
    auto seen = probes(probe::kData);
    ASSERT_EQ(1u, seen.size());
    EXPECT_EQ(data, seen[0].value) << std::hex << param2;
    EXPECT_EQ(static_cast<intptr_t>(dsp_.clock()), seen[0].pointer);
  }
}

TEST_F(DspFixture, DelayedCallRunsTheRoutineWithTheObject) {
  dsp_.open();
  command(probe::kCmdDelayedAddress);
  auto address = probes(probe::kDelayedAddress);
  ASSERT_EQ(1u, address.size());
  dsp_.deliver({dsp_.clock(), older::kEventDelayedCall, 0, 0, address[0].pointer});
  auto ran = probes(probe::kDelayed);
  ASSERT_EQ(1u, ran.size());
  EXPECT_EQ(reinterpret_cast<intptr_t>(dsp_.record()->object), ran[0].pointer);

  // No routine, a reset event and an unknown type: the kit does nothing.
  dsp_.clearCalls();
  dsp_.deliver({dsp_.clock(), older::kEventDelayedCall, 0, 0, 0});
  dsp_.deliver({dsp_.clock(), older::kEventReset, 1, 1, 1});
  dsp_.deliver({dsp_.clock(), 99, 1, 1, 1});
  for (const OlderCall& call : dsp_.calls())
    EXPECT_EQ(older::callback::GetSampleClock, call.opcode);
  dsp_.record()->event(dsp_.record()->object, nullptr);  // refused
}

// --- dispatcher ------------------------------------------------------------------

TEST_F(DspFixture, ResumeResetsOnlyForAPositiveIndex) {
  dsp_.open();
  const std::pair<int32_t, std::vector<int32_t>> cases[] = {
      {0, {probe::kResume}},
      {-1, {probe::kResume}},
      {INT_MIN, {probe::kResume}},
      {1, {probe::kResume, probe::kReset}},
      {2, {probe::kResume, probe::kReset}},
  };
  for (const auto& [index, expected] : cases) {
    dsp_.clearCalls();
    EXPECT_EQ(0, dsp_.dispatch(older::dispatch::Resume, index));
    std::vector<int32_t> seen;
    for (const OlderCall& c : dsp_.calls()) {
      seen.push_back(c.opcode);
      if (c.opcode == probe::kReset) {
        EXPECT_EQ(index, c.index);
      }
    }
    EXPECT_EQ(expected, seen) << "index " << index;
  }
}

TEST_F(DspFixture, OutputStatusIsSentWithItsSampleClock) {
  dsp_.open();
  dsp_.queueEvent(37, older::kEventData, probe::kCmdTransmit, kStatusStreaming);
  dsp_.queueEvent(40, older::kEventData, probe::kCmdTransmit, kStatusChanged);
  dsp_.run(64);
  const auto& sent = dsp_.statusReports();
  ASSERT_EQ(2u, sent.size());
  EXPECT_EQ(6, sent[0].pin);  // "Out"
  EXPECT_EQ(kStatusStreaming, sent[0].status);
  EXPECT_EQ(37u, sent[0].from);
  EXPECT_EQ(kStatusChanged, sent[1].status);
  EXPECT_EQ(40u, sent[1].from);
}

TEST_F(DspFixture, GuiNotifyArrivesAsValueIndexPointer) {
  int word = 0;
  EXPECT_EQ(0, dsp_.dispatch(older::dispatch::GuiNotify, 3, 9, &word));
  auto seen = probes(probe::kNotify);
  ASSERT_EQ(1u, seen.size());
  EXPECT_EQ(3, seen[0].index);
  EXPECT_EQ(9, seen[0].value);
  EXPECT_EQ(reinterpret_cast<intptr_t>(&word), seen[0].pointer);
}

TEST_F(DspFixture, ProcessFunctionChangesAreToldOnlyWhenTheyChange) {
  older::ProcessEntry initial = dsp_.record()->process;  // the empty routine of construction
  ASSERT_NE(nullptr, initial);
  dsp_.open();  // installs routine A
  ASSERT_EQ(1u, dsp_.routineChanges().size());
  older::ProcessEntry a = dsp_.record()->process;
  EXPECT_EQ(a, dsp_.routineChanges()[0]);
  EXPECT_NE(initial, a);

  // Each step: the routine asked for, and whether the host hears of it. The
  // host reads the record back at once, so what it read shows the record was
  // updated before it was told.
  const std::pair<int32_t, bool> steps[] = {{probe::kRoutineA, false}, {probe::kRoutineB, true},
                                            {probe::kRoutineB, false}, {0, true},
                                            {0, false},                {probe::kRoutineA, true}};
  for (const auto& [routine, told] : steps) {
    size_t before = dsp_.routineChanges().size();
    older::ProcessEntry previous = dsp_.record()->process;
    command(probe::kCmdRoutine, routine);
    ASSERT_EQ(before + (told ? 1 : 0), dsp_.routineChanges().size()) << "routine " << routine;
    EXPECT_EQ(dsp_.record()->process, dsp_.routine());
    if (told) {
      EXPECT_NE(previous, dsp_.routineChanges().back());
    }
  }
  EXPECT_EQ(initial, dsp_.routineChanges()[2]);  // back to the empty routine
  EXPECT_EQ(a, dsp_.routineChanges()[3]);        // the same routine has the same entry
  EXPECT_EQ(dsp_.routineChanges().size(), dsp_.callsOf(older::callback::ProcessFunctionChanged).size());
}

TEST_F(DspFixture, ProcessPointerBlockDescribesTheLatestObject) {
  OlderRunner other(lib_);
  std::string error;
  ASSERT_TRUE(other.create(&error)) << error;
  dsp_.open();
  for (OlderRunner* d : {&dsp_, &other}) {
    auto* block = reinterpret_cast<const older::ProcessPointerBlock*>(d->dispatch(older::dispatch::GetProcessPointer));
    ASSERT_NE(nullptr, block);
    EXPECT_EQ(1, block->one);
    EXPECT_EQ(static_cast<int32_t>(3 * sizeof(void*)), block->size);
    EXPECT_EQ(0, block->reserved);
    const auto* words = static_cast<const intptr_t*>(block->routine);
    EXPECT_EQ(reinterpret_cast<intptr_t>(d->record()->process), words[0]);
    EXPECT_EQ(0, words[1]);
    EXPECT_EQ(0, words[2]);
  }
  EXPECT_EQ(dsp_.dispatch(older::dispatch::GetProcessPointer), other.dispatch(older::dispatch::GetProcessPointer));
}

TEST_F(DspFixture, CloseDeletesTheObjectAndAnswersOne) {
  dsp_.open();
  dsp_.clearCalls();
  EXPECT_EQ(1, dsp_.close());
  EXPECT_FALSE(dsp_.isCreated());
  std::vector<int32_t> seen;
  for (const OlderCall& c : dsp_.calls())
    seen.push_back(c.opcode);
  EXPECT_EQ((std::vector<int32_t>{probe::kClosed, probe::kDestroyed}), seen);
}

TEST_F(DspFixture, NullPointersFromTheHostAreRefused) {
  EXPECT_EQ(0, dsp_.dispatch(older::dispatch::GetPinProperties, 0, 0, nullptr));
  EXPECT_EQ(0, dsp_.record()->dispatcher(nullptr, older::dispatch::Open, 0, 0, nullptr, 0));
  older::PinProperties p{};
  EXPECT_EQ(1, dsp_.dispatch(older::dispatch::GetPinProperties, 0, 0, &p));
  EXPECT_STREQ("In", p.name);
}

// --- check reports -----------------------------------------------------------------

TEST_F(DspFixture, UnservedOpcodesReportAndAnswerZero) {
  dsp_.open();
  struct Case {
    int32_t opcode;
    std::string report;
  };
  const Case cases[] = {{7, report("false", "WBModule_base", 99)},
                        {10, report("false", "WBModule_base", 119)},
                        {4, ""}, {5, ""}, {9, ""}, {11, ""}, {14, ""}, {-1, ""}};
  for (const Case& c : cases) {
    intptr_t result = -5;
    EXPECT_EQ(c.report, stderrOf([&] { result = dsp_.dispatch(c.opcode, 1, 1); })) << "opcode " << c.opcode;
    EXPECT_EQ(0, result) << "opcode " << c.opcode;
  }
}

TEST_F(DspFixture, PinFlagRuleIsReportedAndTheAnswerStands) {
  reload(true);
  const std::pair<int, bool> cases[] = {
      {0, true},   // an input stored with the patch, neither private nor the GUI's
      {1, false},  // private
      {2, false},  // an output
      {3, false},  // the GUI's
      {4, false},
  };
  const std::string expected = report(
      "(((WBPinProperties*)ptr)->flags & IO_PATCH_STORE) == 0 || (((WBPinProperties*)ptr)->flags & IO_PRIVATE) "
      "!= 0 || ((WBPinProperties*)ptr)->direction == DR_OUT || ( ( (WBPinProperties*)ptr)->flags & "
      "IO_UI_COMMUNICATION) != 0",
      "WBModule_base", 80);
  for (const auto& [index, reported] : cases) {
    older::PinProperties p{};
    intptr_t result = 0;
    EXPECT_EQ(reported ? expected : "",
              stderrOf([&] { result = dsp_.dispatch(older::dispatch::GetPinProperties, index, 0, &p); }))
        << "pin " << index;
    EXPECT_EQ(1, result);
  }
  older::PinProperties p{};
  EXPECT_EQ("", stderrOf([&] { EXPECT_EQ(0, dsp_.dispatch(older::dispatch::GetPinProperties, 5, 0, &p)); }));
}

TEST_F(DspFixture, ValueOfANonSamplePinIsReportedAndZero) {
  dsp_.open();
  EXPECT_EQ(report("m_datatype == DT_FSAMPLE", "WBPin", 125), stderrOf([&] { command(probe::kCmdGetValue, 4); }));
  auto values = probes(probe::kValue);
  ASSERT_EQ(1u, values.size());
  EXPECT_EQ(0.0f, values[0].optFloat());
}

TEST_F(DspFixture, EventAtAnotherClockIsReportedAndHandled) {
  dsp_.open();
  dsp_.run(10);
  std::string out = stderrOf([&] { dsp_.deliver({dsp_.clock() + 1, older::kEventData, 0, 5, 0}); });
  EXPECT_EQ(report("e->time_stamp == SampleClock()", "WBModule_base", 276), out);
  auto seen = probes(probe::kData);
  ASSERT_EQ(1u, seen.size());
  EXPECT_EQ(11, seen[0].pointer);
}

TEST(Sdk2Kit, WithoutACallbackThereAreNoPinsAndEventsNamingOneAreReported) {
  OlderLibrary lib;
  std::string error;
  ASSERT_TRUE(lib.open(libraryPath(), &error)) << error;
  auto* r = static_cast<older::ModuleRecord*>(lib.makeModule(0, older::kKindDsp, nullptr, 0));
  ASSERT_NE(nullptr, r);
  EXPECT_EQ(0, r->dispatcher(older::named(r), older::dispatch::Open, 0, 0, nullptr, 0));
  older::Event e{0, older::kEventPinStatus, kStatusChanged, 0, 0};  // the clock reads 0 here
  EXPECT_EQ(report("m_pins != 0", "WBModule_base", 150), stderrOf([&] { r->event(r->object, older::named(&e)); }));
  EXPECT_EQ(1, r->dispatcher(older::named(r), older::dispatch::Close, 0, 0, nullptr, 0));
}

}  // namespace
