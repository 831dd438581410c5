// Misuse of the audio kit: the debug-checked build stops with the check's
// text, unit and line; the release build, given the same misuse, carries on
// as shown beside each case.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <functional>
#include <ostream>

#include "newest_runner.h"
#include "kit_probe.h"

using namespace host;
using namespace probe;

namespace {

using Kind = AudioHostCall::Kind;

// A probe module whose in0 steps from 0 to 1 at sample 74 and streams,
// whose routine A runs and whose out0 streams from sample 0; or, when not
// streaming, one where nothing streams.
struct Scenario {
  // This opens the library beside the executable and creates the module, with or without open. In
  // the streaming case in0 is a step from 0 to 1 at sample 74 at 44100 Hz; otherwise it is a
  // constant 0. The actions at sample 0 install routine A and start out0 streaming. On any failure
  // the constructor reports it and returns early.
  Scenario(const char* library, bool open, bool streaming) {
    std::string error;
    if (!lib.open(besideExecutable(library), &error) || !runner.create(lib, u"Kit Probe", &error, open)) {
      ADD_FAILURE() << error;
      return;
    }
    Signal in0;
    Signal::parse(streaming ? "step:74:0:1" : "0", 44100, &in0, &error);
    runner.addInput(kIn0, in0);
    runner.addOutput(kOut0);
    runner.addOutput(kOut1);
    if (streaming) {
      action(0, kInstallA);
      action(0, kStreamOn);
    }
  }
  // The probe reads an int value on kAction as a command, which takes effect at sample at.
  void action(int64_t at, int32_t a) { runner.events().intValue(at, kAction, a); }
  void run(int64_t samples) {
    std::string error;
    EXPECT_TRUE(runner.run(samples, &error)) << error;
  }
  // Trace records are SetPinValue calls on kTrace whose payload is exactly one Trace. They are
  // filtered by tag and, unless atSample is -1, by the sample at which they were sent.
  std::vector<Trace> traces(int32_t tag, int64_t atSample = -1) const {
    std::vector<Trace> out;
    for (const AudioHostCall& c : runner.host().calls()) {
      if (c.kind != Kind::SetPinValue || c.pinId != kTrace || c.data.size() != sizeof(Trace))
        continue;
      Trace t;
      // Copying the bytes avoids reading the byte vector through a Trace pointer with unknown
      // alignment.
      std::memcpy(&t, c.data.data(), sizeof t);
      if (t.tag == tag && (atSample < 0 || c.sample() == atSample))
        out.push_back(t);
    }
    return out;
  }
  // The one result the probe reported for its action.
  Trace result() const {
    auto r = traces(kTraceResult);
    EXPECT_EQ(1u, r.size());
    // A wrong count fails the expectation, but a value-initialized Trace is still returned so
    // callers can read its fields without indexing an empty vector.
    return r.empty() ? Trace{} : r[0];
  }
  std::vector<AudioHostCall> calls(Kind kind, int32_t pin = -1) const { return runner.host().callsOf(kind, pin); }

  NewestLibrary lib;
  // The runner works at 44100 Hz in blocks of 64 samples, so sample 74 falls at position 10 of the
  // second block.
  NewestRunner runner{44100, 64};
  // This field holds setBuffer's result in the buffer cases so that the release check can compare
  // it.
  int32_t status = 0;
};

// The float's four bytes are reinterpreted as an int32, so traces that carry floats in int fields
// compare exactly.
int32_t bitsOf(float f) {
  int32_t b;
  std::memcpy(&b, &f, 4);
  return b;
}

// The event is zero-filled and only its size is set, so a test can declare a size that disagrees
// with the pin's type.
TimedEvent valueEvent(int32_t pin, int32_t size) {
  TimedEvent e{};
  e.eventType = kEventPinValue;
  e.pinId = pin;
  e.dataSize = size;
  return e;
}

struct CheckCase {
  const char* name;
  const char* failure;  // the debug build's line
  // The misuse function drives the Scenario in both builds, before the death check or the release
  // check.
  std::function<void(Scenario&)> misuse;
  std::function<void(const Scenario&)> release;  // empty: not run in release
  bool open = true;
  bool streaming = true;
};

// This lets gtest print a case by its name.
std::ostream& operator<<(std::ostream& os, const CheckCase& c) { return os << c.name; }

const CheckCase kCases[] = {
    {"pin initialized twice", "id_ == -1 && \"pin initialized twice?\", file mp_sdk_audio.cpp, line 317",
     [](Scenario& s) {
       s.action(10, kReinitPin);
       s.runner.events().streamStart(20, kReinitId);
       s.run(64);
     },
     [](const Scenario& s) {
       // Renumbered: events for the new id reach the pin.
       auto pre = s.traces(kTracePre, 20);
       // Exactly one pre-pass is expected at sample 20, where the stream start for the new id
       // arrives.
       ASSERT_EQ(1u, pre.size());
       EXPECT_EQ(kNameIn0, pre[0].a);
     }},
    {"value sent with -1 inside a routine",
     "plugin_->blockPosExact_ && \"err: Please use - pin.setValue( value, someBufferPosition );\", file "
     "mp_sdk_audio.cpp, line 340",
     [](Scenario& s) {
       s.action(10, kSendRawInRoutine);
       s.run(128);
     },
     [](const Scenario& s) {
       // -1 is the last events' position, 10, in the next block.
       auto v = s.calls(Kind::SetPinValue, kIntOut);
       ASSERT_EQ(1u, v.size());
       // A block start of 64 shows that the send landed in the block after the one holding the
       // action.
       EXPECT_EQ(64, v[0].blockStart);
       EXPECT_EQ(10, v[0].position);
       EXPECT_EQ(7, v[0].intValue());
     }},
    {"sample read with -1 inside a routine",
     "plugin_->blockPosExact_ && \"err: Please use - pin.getValue( someBufferPosition );\", file mp_sdk_audio.cpp, "
     "line 306",
     [](Scenario& s) {
       s.action(10, kGetValueInRoutine);
       s.run(128);
     },
     [](const Scenario& s) { EXPECT_EQ(bitsOf(1.0f), s.result().b); }},  // in0 at sample 64 + 10
    {"sample read past the block",
     "bufferPos < plugin_->getBlockSize() && \"err: Don't access past end of buffer\", file mp_sdk_audio.cpp, line "
     "310",
     [](Scenario& s) {
       s.action(10, kGetValuePastEnd);
       s.run(64);
     },
     {}},  // the release build reads past the buffer: the module's own fault, not run
    {"value of a pin never numbered",
     "id_ != -1 && \"remember initializePin() in constructor?\", file mp_sdk_audio.h, line 83",
     [](Scenario& s) {
       s.action(10, kGetUnnumbered);
       s.run(64);
     },
     [](const Scenario& s) { EXPECT_EQ(0, s.result().b); }},
    {"control value of the wrong size",
     "size == sizeof(T) && \"check pin datatype matches XML\", file mp_sdk_common.h, line 582",
     [](Scenario& s) {
       // A valid 2.5 at sample 5 comes first, then a 2-byte value at 10 and an 8-byte external
       // value at 12; neither size matches a float.
       s.runner.events().floatValue(5, kFloatIn, 2.5f);
       TimedEvent shortValue = valueEvent(kFloatIn, 2);
       // All 8 inline bytes are filled, so whatever width is read, the data differs from 2.5f.
       std::memset(shortValue.inlineData, 0x11, 8);
       s.runner.events().raw(10, shortValue);
       const std::vector<uint8_t> eight(8, 0x22);
       s.runner.events().raw(12, valueEvent(kFloatIn, 8), &eight);
       s.run(64);
     },
     [](const Scenario& s) {
       // The old value stays.
       for (int64_t at : {10, 12}) {
         auto changed = s.traces(kTraceChanged, at);
         ASSERT_EQ(1u, changed.size());
         EXPECT_EQ(bitsOf(2.5f), changed[0].b);
       }
     }},
    {"streaming set on a pin never numbered",
     "plugin_ && \"Don't forget initializePin() in your DSP class constructor for each pin\", file mp_sdk_audio.cpp, "
     "line 410",
     [](Scenario& s) {
       s.action(10, kStreamUnnumbered);
       s.run(64);
     },
     [](const Scenario& s) {
       // Every streaming-state call must be for out0; none may name the unnumbered pin.
       for (const AudioHostCall& c : s.calls(Kind::SetPinStreamingState))
         EXPECT_EQ(kOut0, c.pinId);
     }},
    {"streaming set before open",
     "plugin_->debugIsOpen_ && \"Can't setStreaming() until after module open().\", file mp_sdk_audio.cpp, line 411",
     [](Scenario& s) { s.run(64); },
     [](const Scenario& s) {
       // With open false, the Scenario's kStreamOn at sample 0 is the misuse; the release build
       // still sends one streaming-on state.
       auto states = s.calls(Kind::SetPinStreamingState, kOut0);
       ASSERT_EQ(1u, states.size());
       EXPECT_EQ(1, states[0].streaming);
     },
     false},
    {"streaming set with -1 inside a routine",
     "plugin_->blockPosExact_ && \"err: Please use - pin.setStreaming( isStreaming, someBufferPosition );\", file "
     "mp_sdk_audio.cpp, line 415",
     [](Scenario& s) {
       s.action(10, kStreamInRoutine);
       s.run(128);
     },
     [](const Scenario& s) {
       auto states = s.calls(Kind::SetPinStreamingState, kOut0);
       // The first state comes from kStreamOn at sample 0; the second comes from the routine in
       // the block starting at 64, at position 10.
       ASSERT_EQ(2u, states.size());
       EXPECT_EQ(64, states[1].blockStart);
       EXPECT_EQ(10, states[1].position);
     }},
    {"streaming set past the block",
     "blockPosition >= 0 && blockPosition < plugin_->getBlockSize() && \"block posistion must be within current "
     "block\", file mp_sdk_audio.cpp, line 419",
     [](Scenario& s) {
       s.action(10, kStreamPastEnd);
       s.run(64);
     },
     [](const Scenario& s) {
       auto states = s.calls(Kind::SetPinStreamingState, kOut0);
       ASSERT_EQ(2u, states.size());
       // The position 64 is passed through even though a block holds positions 0 to 63.
       EXPECT_EQ(64, states[1].position);  // as given
     }},
    {"MIDI sent at a negative position",
     "blockPosition >= -1 && \"MIDI Out pin can't use negative timestamps\", file mp_sdk_audio.cpp, line 392",
     [](Scenario& s) {
       s.action(10, kSendNegative);
       s.run(64);
     },
     [](const Scenario& s) {
       auto sent = s.calls(Kind::SetPinValue, kMidiOut);
       ASSERT_EQ(1u, sent.size());
       EXPECT_EQ(-2, sent[0].position);
       // The message bytes reach the host unchanged.
       EXPECT_EQ((std::vector<uint8_t>{0x90, 0x3C, 0x64}), sent[0].data);
     }},
    {"MIDI sent with -1 inside a routine",
     "plugin_->blockPosExact_ && \"err: Please use - midiPin.send( data, size, someBufferPosition );\", file "
     "mp_sdk_audio.cpp, line 395",
     [](Scenario& s) {
       s.action(10, kSendInRoutine);
       s.run(128);
     },
     [](const Scenario& s) {
       auto sent = s.calls(Kind::SetPinValue, kMidiOut);
       ASSERT_EQ(1u, sent.size());
       EXPECT_EQ(64, sent[0].blockStart);
       EXPECT_EQ(10, sent[0].position);
     }},
    {"a value event on a MIDI input", "e->eventType == EVENT_MIDI, file mp_sdk_audio.cpp, line 251",
     [](Scenario& s) {
       // This is an int value event aimed at the MIDI input; the trace then shows a 4-byte message
       // whose data is 5.
       s.runner.events().intValue(10, kMidiIn, 5);
       s.run(64);
     },
     [](const Scenario& s) {
       // Delivered as if it were a message.
       auto midi = s.traces(kTraceMidi, 10);
       ASSERT_EQ(1u, midi.size());
       EXPECT_EQ(kMidiIn, midi[0].a);
       EXPECT_EQ(4, midi[0].b);
       EXPECT_EQ(5, midi[0].c);
     }},
    {"process without samples", "count > 0, file mp_sdk_audio.cpp, line 53",
     [](Scenario& s) {
       s.run(64);
       // These calls go straight to process with counts 0 and -1, bypassing the runner.
       s.runner.module().process(0, nullptr);
       s.runner.module().process(-1, nullptr);
     },
     [](const Scenario& s) {
       // Nothing runs: the routine ran only for the one real block.
       EXPECT_EQ(1u, s.traces(kTraceRoutine).size());
     }},
    {"an event at the block's end", "next_event->timeDelta < count, file mp_sdk_audio.cpp, line 71",
     [](Scenario& s) {
       s.run(64);
       // An event at timeDelta 64 equals the count of 64, one past the block's last position.
       s.runner.host().setBlockStart(64);
       EventList late;
       late.floatValue(64, kFloatIn, 1.0f);
       s.runner.module().process(64, late.head());
     },
     [](const Scenario& s) {
       // The routine runs to the block's end, the event is not delivered.
       auto runs = s.traces(kTraceRoutine, 64);
       ASSERT_EQ(1u, runs.size());
       EXPECT_EQ(64, runs[0].a);
       EXPECT_TRUE(s.traces(kTracePre, 64).empty());
       EXPECT_TRUE(s.traces(kTraceChanged, 64).empty());
     }},
    {"block position asked inside a routine",
     "blockPosExact_ && \"err: unspecified block-position.\", file mp_sdk_audio.cpp, line 296",
     [](Scenario& s) {
       s.action(10, kBlockPosInRoutine);
       s.run(128);
     },
     [](const Scenario& s) { EXPECT_EQ(10, s.result().b); }},
    {"pre-sleep routine installed while it runs",
     "func != &MpBase::subProcessPreSleep, file mp_sdk_audio.cpp, line 453",
     [](Scenario& s) {
       // Because this case does not stream, the misuse installs routine A itself before asking for
       // the pre-sleep routine.
       s.action(0, kInstallA);
       s.action(0, kInstallPreSleep);
       s.run(64);
     },
     [](const Scenario& s) {
       EXPECT_EQ(1, s.result().b);  // routine A is still the module's routine
       EXPECT_EQ(0, s.result().c);
     },
     true, false},
    {"buffer for a control pin", "false && \"Control-rate pins_ don't have a buffer\", file mp_sdk_audio.h, line 74",
     [](Scenario& s) {
       // The buffer is static so it stays valid for as long as the module might keep the pointer;
       // kAction is a control pin.
       static float buffer[64];
       s.status = s.runner.module().setBuffer(kAction, buffer);
     },
     [](const Scenario& s) { EXPECT_EQ(kResultOk, s.status); }},
    {"buffer for a MIDI pin", "false && \"MIDI pins_ don't have a buffer\", file mp_sdk_audio.h, line 306",
     [](Scenario& s) {
       static float buffer[64];
       s.status = s.runner.module().setBuffer(kMidiIn, buffer);
     },
     [](const Scenario& s) { EXPECT_EQ(kResultOk, s.status); }},
    {"stream event for an audio output", "false && \"illegal call on output pins\", file mp_sdk_audio.cpp, line 671",
     [](Scenario& s) {
       // The stream stop is addressed to out0, which is an output.
       s.runner.events().streamStop(10, kOut0);
       s.run(64);
     },
     [](const Scenario& s) {
       // The output keeps streaming; the module is still told.
       EXPECT_TRUE(s.traces(kTraceCount, 10).empty());
       EXPECT_EQ(1u, s.traces(kTraceChanged, 10).size());
     }},
    {"default handler of a MIDI output",
     "false && \"output pins don't need event handler\", file mp_sdk_audio.h, line 323",
     [](Scenario& s) {
       s.action(10, kOutDefaultHandler);
       s.run(64);
     },
     [](const Scenario& s) { EXPECT_EQ(1, s.result().b); }},  // null
    {"streaming set on an input", "false && \"can't setStreaming() on an INPUT pin.\", file mp_sdk_audio.cpp, line 441",
     [](Scenario& s) {
       s.action(10, kInputSetStreaming);
       s.run(64);
     },
     [](const Scenario& s) {
       EXPECT_EQ(1, s.result().b);  // still streaming, as the host said
       EXPECT_TRUE(s.calls(Kind::SetPinStreamingState, kIn0).empty());
       EXPECT_TRUE(s.traces(kTraceCount, 10).empty());
     }},
    {"value set on an audio pin",
     "false && \"Audio-rate pins_ don't support setValueRaw\", file mp_sdk_audio.h, line 228",
     [](Scenario& s) {
       s.action(10, kAudioSetValueRaw);
       s.run(128);
     },
     [](const Scenario& s) {
       // This call is made only for result()'s own check that exactly one result was reported.
       s.result();
       // in0's samples still come from the host: out1 copies them.
       const std::vector<float>& out1 = s.runner.output(kOut1);
       // Two runs of 64 samples give 128, and in0's step lands at sample 74, so out1 changes from
       // 0 at 73 to 1 at 74.
       ASSERT_EQ(128u, out1.size());
       EXPECT_EQ(0.0f, out1[73]);
       EXPECT_EQ(1.0f, out1[74]);
     }},
};

// Compares the child's stderr as text: the check texts are full of
// characters a pattern would read as operators.
class ContainsLine : public ::testing::MatcherInterface<const std::string&> {
 public:
  explicit ContainsLine(std::string line) : line_(std::move(line)) {}
  bool MatchAndExplain(const std::string& err, ::testing::MatchResultListener*) const override {
    // A plain substring search is used, so the text is matched exactly.
    return err.find(line_) != std::string::npos;
  }
  void DescribeTo(std::ostream* os) const override { *os << "has the line: " << line_; }

 private:
  std::string line_;
};

// Every character that is not a letter or digit becomes '_', so "pin initialized twice" becomes
// pin_initialized_twice. The cast to unsigned char keeps isalnum's argument in range.
std::string caseName(const ::testing::TestParamInfo<CheckCase>& info) {
  std::string name = info.param.name;
  for (char& ch : name)
    if (!std::isalnum(static_cast<unsigned char>(ch)))
      ch = '_';
  return name;
}

class DebugCheckTest : public ::testing::TestWithParam<CheckCase> {};

TEST_P(DebugCheckTest, StopsWithTheCheck) {
  const CheckCase& c = GetParam();
  // The whole line, from the prefix through the trailing newline, must appear in the child's
  // stderr.
  const std::string line = std::string("Assertion failed: ") + c.failure + "\n";
  // EXPECT_DEATH runs the block in a child process; the debug library's check must end that
  // process with the expected line.
  EXPECT_DEATH(
      {
        Scenario s("wbtest_kit_debug.dll", c.open, c.streaming);
        c.misuse(s);
      },
      ::testing::MakeMatcher(new ContainsLine(line)));
}

// Every case runs against the debug-checked library.
INSTANTIATE_TEST_SUITE_P(Kit, DebugCheckTest, ::testing::ValuesIn(kCases), caseName);

class ReleaseTest : public ::testing::TestWithParam<CheckCase> {};

TEST_P(ReleaseTest, CarriesOn) {
  const CheckCase& c = GetParam();
  // The release library gets the same misuse, and the case's release expectations follow.
  Scenario s("wbtest_kit.dll", c.open, c.streaming);
  c.misuse(s);
  c.release(s);
}

// Cases with an empty release function are left out, since calling an empty std::function throws.
std::vector<CheckCase> releaseCases() {
  std::vector<CheckCase> out;
  for (const CheckCase& c : kCases)
    if (c.release)
      out.push_back(c);
  return out;
}

INSTANTIATE_TEST_SUITE_P(Kit, ReleaseTest, ::testing::ValuesIn(releaseCases()), caseName);

}  // namespace
