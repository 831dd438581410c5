// The control reset and random modules: defaults taken and put back, draws
// from the library's own sequence, and the double-trigger window of pin 0.
// Expected values come from control_reset_expected.py.
#include <chrono>
#include <cstdlib>
#include <thread>

#include "gui_pack_test.h"
#include "wb_rand.h"
#if !defined(_WIN32)
#include "wb_clock.h"
#endif

using namespace gui_pack_test;

namespace {

// kControlReset works on f: values; the next three ids work on ints and kMultistep on texts.
const char16_t* const kControlReset = u"My KVO Control Reset";
const char16_t* const kBpm3 = u"My KVO Int BPM3 CRR";
const char16_t* const kZmArp = u"My KVO Int ZmArpOR CRR";
const char16_t* const kIntRange = u"My KVO Int CRR";
const char16_t* const kMultistep = u"My KVO Multistep CRR";

// On a thread of its own the library's sequence starts unseeded:
// 41, 18467, 6334, 26500, ...
strings runOnNewThread(const char16_t* moduleId, const std::string& steps) {
  strings sent;
  // The join comes before the return, so the by-reference capture of sent stays valid. A fresh
  // thread per script keeps one script's draws from moving the next script's start.
  std::thread([&] { sent = run(moduleId, steps); }).join();
  return sent;
}

void expectScriptsOnNewThread(const char16_t* moduleId, const std::vector<Script>& scripts) {
  for (const Script& s : scripts) {
    SCOPED_TRACE(std::string(s.name) + ": " + s.steps);
    EXPECT_EQ(s.sent, runOnNewThread(moduleId, s.steps));
  }
}

// repeat("5=b:1", 2) gives "5=b:1 5=b:1 "; the trailing space stays in the script.
std::string repeat(const std::string& step, int times) {
  std::string steps;
  for (int i = 0; i < times; ++i)
    steps += step + " ";
  return steps;
}

// Pin 3 holds the value and 10 the stored default. Start-up or any notified 20 copies the value
// into 1 and 10, each only if it differs, and a true pin 4 copies 10 into 3. A one-byte 2 on pin 4
// is not true here. NaN never compares equal, so it is sent on every reset, while -0 equals +0 and
// sends nothing.
TEST(ControlReset, DefaultsTakenAndPutBack) {
  expectScripts(kControlReset, {
      {"start-up takes the value as the default", "set:3=f:0.25 init", {"1=f:0.25", "10=f:0.25"}},
      {"start-up with nothing delivered sends nothing", "init", {}},
      {"capture on any value of 20", "set:3=f:0.5 20=i:0 set:3=f:-2 20=i:7",
       {"1=f:0.5", "10=f:0.5", "1=f:-2", "10=f:-2"}},
      {"capture with 1 already equal sends the stored default only", "set:3=f:0.5 set:1=f:0.5 notify:20", {"10=f:0.5"}},
      {"capture with the stored default already equal sends 1 only", "set:3=f:0.5 set:10=f:0.5 notify:20", {"1=f:0.5"}},
      {"1 sets the stored default, not the value", "1=f:0.75 set:3=f:0.1 4=b:1", {"10=f:0.75", "3=f:0.75"}},
      {"reset on every true notification", "set:10=f:0.3 4=b:1 set:3=f:0.9 notify:4", {"3=f:0.3", "3=f:0.3"}},
      {"reset false sends nothing", "set:10=f:0.3 set:3=f:0.1 4=b:0", {}},
      {"reset to what the value holds sends nothing", "set:10=f:0.3 set:3=f:0.3 4=b:1", {}},
      {"a one-byte 2 is no reset", "set:10=f:0.3 4=x:02", {}},
      {"a four-byte 2 is a true bool", "set:10=f:0.3 4=x:02000000", {"3=f:0.3"}},
      {"a NaN default is sent every time", "set:10=f:nan 4=b:1 notify:4", {"3=f:nan", "3=f:nan"}},
      {"-0 does not replace +0", "set:10=f:-0 4=b:1", {}},
      {"2 and 10 drive nothing", "2=i:5 10=f:1", {}},
  });
}

// Each true pin 5 takes one draw k and sends (k mod 1000) times 0.001 if it differs: 6334 gives
// 0.33400002 in single precision. In the third row the matching first draw is still taken, since
// the next trigger sends 0.467.
TEST(ControlReset, RandomTriggerDrawsThousandths) {
  expectScriptsOnNewThread(kControlReset, {
      {"the first four draws", repeat("5=b:1", 4), {"3=f:0.041", "3=f:0.467", "3=f:0.33400002", "3=f:0.5"}},
      {"false and a one-byte 2 draw nothing", "5=b:0 5=x:02 5=b:1", {"3=f:0.041"}},
      {"a draw equal to the value sends nothing", "set:3=f:0.041 5=b:1 5=b:1", {"3=f:0.467"}},
      {"a four-byte 2 draws", "5=x:02000000", {"3=f:0.041"}},
  });
}

// The process's C library and the test's own generator draw first; the
// library's sequence is its own and starts where it always does.
TEST(ControlReset, DrawsElsewhereLeaveTheLibrarysSequenceAlone) {
  strings sent;
  // These draws run on the same thread as run, so the 0.041 shows they leave the library's
  // sequence untouched.
  std::thread([&] {
    std::srand(7);
    std::rand();
    crt::rand();
    crt::rand();
    sent = run(kControlReset, "5=b:1");
  }).join();
  EXPECT_EQ(strings{"3=f:0.041"}, sent);
}

// Modules of the library that draw on one thread share its sequence, in the
// order of their triggers.
TEST(ControlReset, ModulesOnOneThreadShareTheSequence) {
  std::vector<std::string> sent;
  std::thread([&] {
    host::GuiHost hostA, hostB;
    host::GuiModule a, b;
    ASSERT_EQ(host::kResultOk, a.create(vontrel(), kControlReset, hostA));
    ASSERT_EQ(host::kResultOk, b.create(vontrel(), kControlReset, hostB));
    // Triggers a, b, b, a take draws one to four in turn. Host A's calls are gathered first, so
    // a's 0.041 and 0.5 come before b's 0.467 and 0.33400002.
    for (host::GuiModule* m : {&a, &b, &b, &a})
      EXPECT_EQ(host::kResultOk, m->setAndNotify(5, host::PinValue::boolean(true)));
    for (const host::GuiHost* h : {&hostA, &hostB})
      for (const host::GuiCall& call : h->calls())
        sent.push_back(call.describe('f'));
  }).join();
  EXPECT_EQ((strings{"setPinValue 3 f:0.041", "setPinValue 3 f:0.5", "setPinValue 3 f:0.467",
                     "setPinValue 3 f:0.33400002"}),
            sent);
}

// All three share one layout: 3 the value, 6 the stored default, 1 writing 6 only, any notified 7
// capturing, and a true 4 resetting.
TEST(IntControlReset, DefaultsTakenAndPutBack) {
  for (const char16_t* id : {kBpm3, kZmArp, kIntRange}) {
    SCOPED_TRACE(host::toUtf8(id));
    expectScripts(id, {
        {"start-up takes the value as the default", "set:3=i:5 init", {"1=i:5", "6=i:5"}},
        {"capture on any value of 7", "set:3=i:-3 7=i:0", {"1=i:-3", "6=i:-3"}},
        {"1 sets the stored default only", "1=i:9 4=b:1", {"6=i:9", "3=i:9"}},
        {"reset false and a one-byte 2 send nothing", "set:6=i:4 4=b:0 4=x:02", {}},
        {"pins 0 and 2 drive nothing", "set:6=i:4 0=b:1 2=f:1", {}},
    });
  }
}

// In the first row draw 31 gives 8 again, matching the held 8, so only draws 21 and 37 send.
TEST(IntControlReset, Bpm3KeepsOnlyItsElevenValues) {
  // Draws 21, 31, 37 and 39 of the sequence give 8, 8, 4 and 12; the others
  // fall outside the list.
  expectScriptsOnNewThread(kBpm3, {
      {"37 triggers", repeat("5=b:1", 37), {"3=i:8", "3=i:4"}},
      {"false triggers take no draw", repeat("5=b:0 5=b:1", 21), {"3=i:8"}},
      {"20 triggers change nothing", "set:3=i:2 " + repeat("5=b:1", 20), {}},
  });
}

// In the first row draw 20's 0 matches the undelivered value and sends nothing. In the second row
// the held 5 differs, so 0 is sent.
TEST(IntControlReset, ZmArpKeepsZeroTwelveAndTwentyFour) {
  // Draw 20 gives 0 and draw 22 gives 24.
  expectScriptsOnNewThread(kZmArp, {
      {"22 triggers", repeat("5=b:1", 22), {"3=i:24"}},
      {"0 is sent over another value", "set:3=i:5 " + repeat("5=b:1", 20), {"3=i:0"}},
  });
}

// All with the first draw, 41.
TEST(IntControlReset, RangeFromLowToHigh) {
  // Pin 3 becomes low (10) plus draw mod (high (11) - low + 1), taken wider than int. Across zero,
  // 41 mod 11 is 8, so -5 + 8 gives 3. High 5 below low 10 divides by -4, and 41 % -4 is 1, giving
  // 11. A result or span outside int sends nothing.
  expectScriptsOnNewThread(kIntRange, {
      {"41 mod 41 is the low end", "set:10=i:100 set:11=i:140 5=b:1", {"3=i:100"}},
      {"41 mod 42 is the high end", "set:10=i:100 set:11=i:141 5=b:1", {"3=i:141"}},
      {"a one-value range", "set:10=i:7 set:11=i:7 5=b:1", {"3=i:7"}},
      {"a one-value range already held sends nothing", "set:3=i:7 set:10=i:7 set:11=i:7 5=b:1", {}},
      {"across zero", "set:10=i:-5 set:11=i:5 5=b:1", {"3=i:3"}},
      {"high below low takes a negative divisor", "set:10=i:10 set:11=i:5 5=b:1", {"3=i:11"}},
      {"the whole 32-bit range does not wrap", "set:10=i:-2147483648 set:11=i:2147483647 5=b:1",
       {"3=i:-2147483607"}},
      {"a result above the range is dropped", "set:3=i:1 set:10=i:2147483647 set:11=i:2147483643 5=b:1", {}},
      {"a span below the range is dropped", "set:3=i:1 set:10=i:2147483647 set:11=i:-2147483648 5=b:1", {}},
      // Without the first draw the second trigger would give 5 + 41.
      {"high = low - 1 takes one draw and changes nothing",
       "set:10=i:5 set:11=i:4 5=b:1 set:11=i:18471 5=b:1", {"3=i:5"}},
      {"false draws nothing", "set:10=i:100 set:11=i:140 5=b:0 5=b:1", {"3=i:100"}},
  });
}

// An undelivered text reads as empty, so a capture over 1 and 6 holding x sends the empty text to
// both.
TEST(MultistepReset, TextsComparedByContent) {
  expectScripts(kMultistep, {
      {"start-up takes the value as the default", "set:3=t:abc init", {"1=t:\"abc\"", "6=t:\"abc\""}},
      {"capture with equal texts sends nothing", "set:3=t:abc set:1=t:abc set:6=t:abc 7=i:1", {}},
      {"capture of an empty value", "set:1=t:x set:6=t:x notify:7", {"1=t:\"\"", "6=t:\"\""}},
      {"1 sets the stored default only", "1=t:x", {"6=t:\"x\""}},
      {"reset", "set:6=t:d set:3=t:e 4=b:1", {"3=t:\"d\""}},
      {"reset to an equal text sends nothing", "set:6=t:d set:3=t:d 4=b:1", {}},
      {"reset false and a one-byte 2 send nothing", "set:6=t:d 4=b:0 4=x:02", {}},
      {"pins 0 and 2 drive nothing", "set:6=t:d 0=b:1 2=f:1", {}},
  });
}

// The real wall clock: a pair at once resets, a pair a quarter second apart
// does not.
TEST(ControlResetPair, RealClock) {
  host::GuiHost guiHost;
  host::GuiModule module;
  ASSERT_EQ(host::kResultOk, module.create(vontrel(), kControlReset, guiHost));
  ASSERT_EQ(host::kResultOk, module.setPin(10, host::PinValue::real(0.5f)));
  // Two notifications back to back on the real clock fall inside the window and reset 3 to the
  // default 0.5.
  EXPECT_EQ(host::kResultOk, module.notifyPinChanged(0));
  EXPECT_EQ(host::kResultOk, module.notifyPinChanged(0));
  ASSERT_EQ(1u, guiHost.calls().size());
  EXPECT_EQ("setPinValue 3 f:0.5", guiHost.calls()[0].describe('f'));

  // With 3 back at 0, a second reset would add a call. The pair 250 ms apart must leave the count
  // at one.
  ASSERT_EQ(host::kResultOk, module.setPin(3, host::PinValue::real(0.0f)));
  EXPECT_EQ(host::kResultOk, module.notifyPinChanged(0));
  std::this_thread::sleep_for(std::chrono::milliseconds(250));
  EXPECT_EQ(host::kResultOk, module.notifyPinChanged(0));
  EXPECT_EQ(1u, guiHost.calls().size());
}

#if !defined(_WIN32)

// Draws a test chooses, ahead of the library's own sequence.
class QueuedDraws : public ::testing::Test {
 protected:
  // No queued draw carries into a later test.
  void TearDown() override { platform::draws::clear(); }

  strings runWith(std::vector<int> draws, const char16_t* moduleId, const std::string& steps) {
    platform::draws::clear();
    // The check after the run fails if the script takes fewer draws than were queued.
    platform::draws::queue(std::move(draws));
    strings sent = run(moduleId, steps);
    EXPECT_EQ(0u, platform::draws::queued()) << "every queued draw taken";
    return sent;
  }
};

TEST_F(QueuedDraws, FloatEnds) {
  struct Row {
    int draw;
    const char* sent;
  };
  // k = draw mod 1000, times 0.001 in single precision.
  const Row rows[] = {{0, "3=f:0"},        {1000, "3=f:0"},        {1, "3=f:0.001"},
                      {999, "3=f:0.9990001"}, {1999, "3=f:0.9990001"}, {32767, "3=f:0.767"}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.draw);
    // No row produces 0.5, so each draw shows as a send. 1999 leaves 999, like 999 itself.
    EXPECT_EQ(strings{row.sent}, runWith({row.draw}, kControlReset, "set:3=f:0.5 5=b:1"));
  }
}

TEST_F(QueuedDraws, IntegerModulesAtTheirEnds) {
  struct Row {
    const char16_t* id;
    int draw;
    const char* steps;
    strings sent;
  };
  // For IntRange with low 10 and high 5, the divisor is -4, so 32767 % -4 = 3 gives 13. With low
  // 2147483647 and high 2147483643, the divisor is -3: draw 0 gives the top int, and draw 1 would
  // pass it and sends nothing.
  const Row rows[] = {
      {kBpm3, 63, "5=b:1", {"3=i:64"}},
      {kBpm3, 0, "5=b:1", {"3=i:1"}},
      {kBpm3, 4, "set:3=i:2 5=b:1", {}},  // 5 is not in the list
      {kBpm3, 32767, "5=b:1", {"3=i:64"}},
      {kZmArp, 12, "5=b:1", {"3=i:12"}},
      {kZmArp, 35, "set:3=i:2 5=b:1", {}},
      {kZmArp, 36, "set:3=i:2 5=b:1", {"3=i:0"}},
      {kIntRange, 0, "set:10=i:10 set:11=i:5 5=b:1", {"3=i:10"}},
      {kIntRange, 32767, "set:10=i:10 set:11=i:5 5=b:1", {"3=i:13"}},
      {kIntRange, 32767, "set:10=i:0 set:11=i:100000 5=b:1", {"3=i:32767"}},
      {kIntRange, 0, "set:10=i:2147483647 set:11=i:2147483643 5=b:1", {"3=i:2147483647"}},
      {kIntRange, 1, "set:3=i:1 set:10=i:2147483647 set:11=i:2147483643 5=b:1", {}},
      {kIntRange, 32767, "set:10=i:-2147483648 set:11=i:2147483647 5=b:1", {"3=i:-2147450881"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(host::toUtf8(row.id) + " draw " + std::to_string(row.draw) + ": " + row.steps);
    EXPECT_EQ(row.sent, runWith({row.draw}, row.id, row.steps));
  }
}

// A false trigger leaves the queued draw for the next true one.
TEST_F(QueuedDraws, FalseTriggerTakesNoDraw) {
  // runWith also checks that the one queued draw was taken.
  EXPECT_EQ(strings{"3=f:0.123"}, runWith({123}, kControlReset, "5=b:0 5=x:02 5=b:1"));
}

// Pin 0 notified at the given wall-clock times (100 ns units since 1601),
// with pin 3 put back to 0 before each, so that every reset shows.
strings pairAt(const std::vector<uint64_t>& times) {
  host::GuiHost guiHost;
  host::GuiModule module;
  strings sent;
  EXPECT_EQ(host::kResultOk, module.create(vontrel(), kControlReset, guiHost));
  EXPECT_EQ(host::kResultOk, module.setPin(10, host::PinValue::real(0.5f)));
  for (uint64_t t : times) {
    EXPECT_EQ(host::kResultOk, module.setPin(3, host::PinValue::real(0.0f)));
    // Each notification reads the fixed time, so the gaps between a row's times are exact.
    platform::systemClock::fix(t);
    EXPECT_EQ(host::kResultOk, module.notifyPinChanged(0));
  }
  // Later tests read the real clock again.
  platform::systemClock::release();
  for (const host::GuiCall& call : guiHost.calls())
    sent.push_back(call.describe('f'));
  return sent;
}

// Notifications go in pairs. The second resets only under 200 ms after the first, in whole ms, so
// 200 ms less one unit counts as 199. A reading earlier than the first also resets. A pair that
// fails does not open the next one: 300 ms apart, then 400 and 450 ms, resets once.
TEST(ControlResetPair, WindowInClockUnits) {
  // The last row puts readings 2^63 and 2^63 - 1 units past this count. The later one comes first,
  // and the pair resets like a clock set back.
  const uint64_t epoch = 116444736000000000ull;  // 1970 in units since 1601
  const uint64_t t = 133000000000000000ull;      // a day in 2022
  // Clock units per millisecond.
  const uint64_t ms = 10000;
  const strings reset = {"setPinValue 3 f:0.5"};
  struct Row {
    const char* name;
    std::vector<uint64_t> times;
    strings sent;
  };
  const Row rows[] = {
      {"150 ms", {t, t + 150 * ms}, reset},
      {"250 ms", {t, t + 250 * ms}, {}},
      {"just under 200 ms is 199 whole ms", {t, t + 200 * ms - 1}, reset},
      {"exactly 200 ms", {t, t + 200 * ms}, {}},
      {"the same instant", {t, t}, reset},
      {"a clock set back", {t, t - 3600000 * ms}, reset},
      {"three quick, a fourth 1 s later", {t, t + 10, t + 20, t + 1000 * ms + 20}, reset},
      {"a pair opened long ago closes without reset", {t, t + 86400000 * ms, t + 86400000 * ms + 1},
       {}},
      {"pairs counted after one that did not reset", {t, t + 300 * ms, t + 400 * ms, t + 450 * ms}, reset},
      {"readings at the ends of the signed range", {epoch + (1ull << 63), epoch + (1ull << 63) - 1}, reset},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(row.sent, pairAt(row.times));
  }
}

#endif

}  // namespace
