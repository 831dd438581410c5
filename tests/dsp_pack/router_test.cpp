// The router, control and MIDI modules through the library's exports.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

#include "pack_driver.h"

using namespace pack_test;

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// ---- JyBpSeq

struct GateRow {
  float gate, a, b;
  bool open;  // the signals go to the pairs' second outputs
};

// Mode 1 (the int on pin 0 at sample 0) routes by the gate: 0.09f is open and the next float
// toward zero is closed, so the float gate is compared against 0.09 as a double, and a NaN gate
// counts as closed.
TEST(JyBpSeq, GatedModeRoutesByTheDoubleThreshold) {
  // Input A in the last two rows is built from raw bits and checked by raw bits below, so the
  // module has to copy it through without altering a single bit.
  const float signalling = fromBits(0x7FA00001u);
  const GateRow rows[] = {
      {0.09f, 0.25f, -0.5f, true},  // 0.09f lies just above the double 0.09
      {std::nextafter(0.09f, 0.0f), 0.25f, -0.5f, false},
      {kNaN, 0.25f, -0.5f, false},
      {1.0f, signalling, -0.0f, true},  // routed bit for bit
      {-1.0f, signalling, -0.0f, false},
  };
  // Inputs 1, 2 and 5 are the gate, A and B; A goes to the pair 3 and 4, B to the pair 6 and 7, to
  // the first output when closed and to the second when open.
  PackDriver d(u"My Jy BpSeq", {1, 2, 5}, {3, 4, 6, 7});
  const int n = static_cast<int>(std::size(rows));
  // Samples go straight into the host's buffers before the block runs; all five rows fit in one
  // 64-sample block.
  for (int i = 0; i < n; ++i) {
    d.buffer(1)[i] = rows[i].gate;
    d.buffer(2)[i] = rows[i].a;
    d.buffer(5)[i] = rows[i].b;
  }
  // Each input streams from sample 0 so the module reads its buffer sample by sample, and the mode
  // is set at that same sample.
  d.events().streamStart(0, 1).streamStart(0, 2).streamStart(0, 5).intValue(0, 0, 1);
  d.process(n);
  // Outputs are compared as bits, so the unused output must be +0 exactly and the -0.0f of B must
  // arrive with its sign; in row 3, for instance, pin 6 must hold the bits of -0.0f and pin 7
  // zero.
  auto bitsAt = [&d](int32_t pin, int i) { return std::bit_cast<uint32_t>(d.at(pin, i)); };
  for (int i = 0; i < n; ++i) {
    SCOPED_TRACE(i);
    const uint32_t a = std::bit_cast<uint32_t>(rows[i].a), b = std::bit_cast<uint32_t>(rows[i].b);
    EXPECT_EQ(rows[i].open ? 0u : a, bitsAt(3, i));
    EXPECT_EQ(rows[i].open ? a : 0u, bitsAt(4, i));
    EXPECT_EQ(rows[i].open ? 0u : b, bitsAt(6, i));
    EXPECT_EQ(rows[i].open ? b : 0u, bitsAt(7, i));
  }
}

// Modes 2, 0 and 2 arrive at samples 0, 10 and 20, with the gate held open; the pass-through seen
// up to sample 63 shows that mode 2 leaves the routine of mode 0 in place.
TEST(JyBpSeq, ThroughModeIgnoresTheGateAndBadModesKeepTheRoutine) {
  PackDriver d(u"My Jy BpSeq", {1, 2, 5}, {3, 4, 6, 7});
  for (int i = 0; i < 64; ++i) {
    d.buffer(1)[i] = 1.0f;  // open all along
    d.buffer(2)[i] = 0.25f;
    d.buffer(5)[i] = -0.5f;
  }
  d.events().streamStart(0, 1).streamStart(0, 2).streamStart(0, 5).intValue(0, 0, 2).intValue(10, 0, 0).intValue(
      20, 0, 2);
  d.process(64);
  for (int i = 0; i < 64; ++i) {
    SCOPED_TRACE(i);
    // Until mode 0 arrives no routine runs, so the host's prefilled sentinel is still in every
    // output.
    if (i < 10) {  // mode 2 installs nothing
      for (int32_t pin : {3, 4, 6, 7})
        EXPECT_TRUE(host::Runner::isSentinel(d.at(pin, i)));
      continue;
    }
    // A gated routine would send the open gate's signals to pins 4 and 7; zeros there show the
    // gate is not read in mode 0.
    EXPECT_TRUE(sameFloat(0.25f, d.at(3, i)));
    EXPECT_TRUE(sameFloat(0.0f, d.at(4, i)));
    EXPECT_TRUE(sameFloat(-0.5f, d.at(6, i)));
    EXPECT_TRUE(sameFloat(0.0f, d.at(7, i)));
  }
}

// One scenario per row: the mode, which inputs stream, and the single streaming state (1 or 0)
// each output pair must report.
struct PairCase {
  const char* name;
  int32_t mode;
  bool gate, a, b;  // which inputs stream
  int32_t pairA, pairB;  // what outputs 3, 4 and 6, 7 report
};

// In mode 1 a streaming gate makes both pairs stream even with static signals, while in mode 0 it
// has no effect; otherwise each pair follows its own signal.
TEST(JyBpSeq, EachPairStreamsWithItsSignalAndTheRoutingGate) {
  const PairCase cases[] = {
      {"both signals", 1, false, true, true, 1, 1},
      {"signal A alone", 1, false, true, false, 1, 0},
      {"signal B alone", 0, false, false, true, 0, 1},
      {"the gate routes", 1, true, false, false, 1, 1},
      {"the gate is not read", 0, true, false, false, 0, 0},
      {"nothing", 1, false, false, false, 0, 0},
  };
  for (const PairCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh driver per case, so each output's report list holds only this block's calls.
    PackDriver d(u"My Jy BpSeq", {1, 2, 5}, {3, 4, 6, 7});
    d.events().intValue(0, 0, c.mode);
    const std::pair<int32_t, bool> inputs[] = {{1, c.gate}, {2, c.a}, {5, c.b}};
    for (const auto& [pin, streams] : inputs) {
      // Static inputs get an explicit stop, so every input's state is given before the module
      // reports.
      if (streams)
        d.events().streamStart(0, pin);
      else
        d.events().streamStop(0, pin);
    }
    d.process(64);
    for (int32_t pin : {3, 4})
      EXPECT_EQ((std::vector<int32_t>{c.pairA}), d.streamingReports(pin)) << pin;
    for (int32_t pin : {6, 7})
      EXPECT_EQ((std::vector<int32_t>{c.pairB}), d.streamingReports(pin)) << pin;
    // Static outputs: the countdown of one host block, started at sample 0,
    // ends with this block.
    EXPECT_EQ(c.pairA || c.pairB ? 0u : 1u, d.sleepRequests());
  }
}

TEST(JyBpSeq, AModeChangeMovesTheGateInOrOut) {
  // Static signals, a streaming gate: routed it moves both pairs, passed
  // through it moves nothing.
  PackDriver d(u"My Jy BpSeq", {1, 2, 5}, {3, 4, 6, 7});
  // Mode events at samples 0, 10, 20 and 30 produce four reports per output: the gate-driven 1,
  // then 0 when pass-through drops the gate, 0 again for the bad mode 7 that keeps the
  // pass-through, and 1 when mode 1 routes the gate once more.
  d.events().streamStart(0, 1).streamStop(0, 2).streamStop(0, 5).intValue(0, 0, 1).intValue(10, 0, 0).intValue(
      20, 0, 7).intValue(30, 0, 1);
  d.process(64);
  for (int32_t pin : {3, 4, 6, 7})
    EXPECT_EQ((std::vector<int32_t>{1, 0, 0, 1}), d.streamingReports(pin)) << pin;
}

// ---- JyIntToIndex

struct IndexSend {
  int32_t position;
  int32_t value;
  // Equality and printing let EXPECT_EQ compare whole vectors of sends and show both sides when
  // they differ.
  bool operator==(const IndexSend& o) const { return position == o.position && value == o.value; }
};
std::ostream& operator<<(std::ostream& os, const IndexSend& s) { return os << s.value << " at " << s.position; }

// Every value sent on pin 1 must carry four bytes, a single int32, read by intValue.
std::vector<IndexSend> indexSends(const host::AudioHost& h) {
  std::vector<IndexSend> out;
  for (const AudioHostCall& c : h.callsOf(Kind::SetPinValue, 1)) {
    EXPECT_EQ(4u, c.data.size());
    out.push_back({c.position, c.intValue()});
  }
  return out;
}

// Traced: start sends the held 0 at sample 0; -0.5 truncates to 0, so nothing goes out; 2.9 gives
// 2 and -2.9 gives -2, rounding toward zero; 3.5 and 3.99 repeat 3; NaN, -infinity, -2^31, 2^31
// and +infinity all give INT32_MIN, so only the first of each run is sent; 0 at sample 13 is new
// again.
TEST(JyIntToIndex, SendsEachNewTruncatedValueOnce) {
  const float values[] = {
      -0.5f,             // 0, as held: nothing sent
      2.9f,              // 2
      -2.9f,             // -2
      3.0f, 3.5f, 3.99f, // 3 once
      kNaN,              // INT32_MIN
      -kInf,             // INT32_MIN again: nothing
      -2147483648.0f,    // in range, and INT32_MIN again
      2147483520.0f,     // the largest float below 2^31
      2147483648.0f,     // out of range
      kInf,
      0.0f,
  };
  PackDriver d(u"My JY Int to Index", {}, {});
  d.events().start(0);
  for (int i = 0; i < static_cast<int>(std::size(values)); ++i)
    d.events().floatValue(i + 1, 0, values[i]);
  d.process(64);
  const std::vector<IndexSend> expected = {
      {0, 0}, {2, 2}, {3, -2}, {4, 3}, {7, INT32_MIN}, {10, 2147483520}, {11, INT32_MIN}, {13, 0},
  };
  EXPECT_EQ(expected, indexSends(d.host()));
}

// A float value sends on its own (42 at sample 5); the start in the next block sends the held 42
// again although it has not changed, and each of the two blocks asks for sleep once.
TEST(JyIntToIndex, StartSendsTheHeldValueAndEveryBlockEndsInSleep) {
  PackDriver d(u"My JY Int to Index", {}, {});
  d.events().floatValue(5, 0, 42.7f);
  d.process(64);
  d.events().start(3);
  d.process(64);
  EXPECT_EQ((std::vector<IndexSend>{{5, 42}, {3, 42}}), indexSends(d.host()));
  EXPECT_EQ(2u, d.sleepRequests());
}

// ---- JyMidiTranspose

struct Sent {
  int32_t position;
  std::vector<uint8_t> bytes;
  bool operator==(const Sent& o) const { return position == o.position && bytes == o.bytes; }
};
std::ostream& operator<<(std::ostream& os, const Sent& s) {
  os << "[";
  for (uint8_t b : s.bytes)
    os << " " << std::hex << static_cast<int>(b) << std::dec;
  return os << " ] at " << s.position;
}

// Every MIDI message the module sends on pin 2, with its sample position and all of its bytes.
std::vector<Sent> midiSent(const host::AudioHost& h) {
  std::vector<Sent> out;
  for (const AudioHostCall& c : h.callsOf(Kind::SetPinValue, 2))
    out.push_back({c.position, c.data});
  return out;
}

struct MidiCase {
  const char* name;
  int32_t note;
  std::vector<uint8_t> in;
  std::vector<uint8_t> out;
};

// Note-offs, and note-ons at velocity 0, get their second byte replaced by the note pin's value
// masked to 7 bits (200 gives 72, -1 gives 0x7F); messages of any length keep their other bytes,
// and every other status passes unchanged.
TEST(JyMidiTranspose, NoteOffsCarryTheNotePinsNumber) {
  std::vector<uint8_t> sysex = {0xF0, 0x7E, 0x7F, 0x06, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0xF7};
  const MidiCase cases[] = {
      {"note-off", 60, {0x80, 0x40, 0x00}, {0x80, 60, 0x00}},
      {"note-off with velocity", 60, {0x83, 0x40, 0x55}, {0x83, 60, 0x55}},
      {"note-on at velocity 0", 60, {0x9F, 0x40, 0x00}, {0x9F, 60, 0x00}},
      {"note-on", 60, {0x90, 0x40, 0x40}, {0x90, 0x40, 0x40}},
      {"note number kept to 7 bits", 200, {0x80, 0x40, 0x00}, {0x80, 200 & 0x7F, 0x00}},
      {"negative note", -1, {0x80, 0x40, 0x00}, {0x80, 0x7F, 0x00}},
      {"program change", 60, {0xC0, 0x05}, {0xC0, 0x05}},
      {"short note-off", 60, {0x85, 0x40}, {0x85, 60}},
      {"note-on without velocity", 60, {0x90, 0x40}, {0x90, 0x40}},
      {"status only", 60, {0x80}, {0x80}},
      {"system exclusive", 60, sysex, sysex},
      {"long note-off", 60, {0x80, 0x40, 0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66}, {0x80, 60, 0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66}},
  };
  for (const MidiCase& c : cases) {
    // Each case runs twice, with the message bytes held inside the event record or pointed to from
    // it.
    for (auto where : {host::EventList::Data::Inline, host::EventList::Data::External}) {
      SCOPED_TRACE(std::string(c.name) + (where == host::EventList::Data::Inline ? ", inline" : ", external"));
      PackDriver d(u"My JY MIDI Transpose", {}, {});
      // A local list, passed whole through module().process, keeps the test's own records alive
      // after the block so their bytes can be checked afterwards.
      host::EventList events;
      events.intValue(0, 1, c.note).midi(7, 0, c.in, where);
      host::TimedEvent* head = events.head();
      d.module().process(64, head);
      EXPECT_EQ((std::vector<Sent>{{7, c.out}}), midiSent(d.host()));
      // The host's record keeps its bytes.
      const host::TimedEvent& e = head[1];
      const uint8_t* held = e.externalData ? static_cast<const uint8_t*>(e.externalData) : e.inlineData;
      EXPECT_EQ(0, std::memcmp(held, c.in.data(), c.in.size()));
    }
  }
}

// The note value 50 at sample 5 is added after the message at sample 5, yet both messages carry
// 50: a value at the message's position is applied first, whatever the order in the list.
TEST(JyMidiTranspose, UsesTheNoteInForceAtTheMessagesTime) {
  PackDriver d(u"My JY MIDI Transpose", {}, {});
  // A value at the message's own time stamp is stored before the message is handled.
  d.events().intValue(0, 1, 10).midi(5, 0, {0x80, 0x40, 0}).intValue(5, 1, 50).midi(9, 0, {0x81, 0x41, 0});
  d.process(64);
  const std::vector<Sent> expected = {{5, {0x80, 50, 0}}, {9, {0x81, 50, 0}}};
  EXPECT_EQ(expected, midiSent(d.host()));
  EXPECT_EQ(1u, d.sleepRequests());
}

}  // namespace
