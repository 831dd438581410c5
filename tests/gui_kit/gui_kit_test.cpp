// The GUI kit as the host sees it, through the probe library's exports.
#include "gui_kit_test.h"

#include <limits>

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

#include "wb_window.h"

namespace {

using host::GuiCall;
using host::PinValue;

// How PinProbe's pins read.
const std::map<int32_t, char> kProbeTypes = {{0, 'b'},  {1, 'i'},  {2, 'f'},  {3, 't'},  {5, 'b'},  {10, 'b'},
                                             {11, 'i'}, {12, 'f'}, {13, 't'}, {20, 'i'}, {30, 'i'}, {99, 't'}};

// Each test starts from a fresh "Probe Pins" module. sent() renders the host's setPinValue calls,
// decoding their bytes by the pin types in kProbeTypes. command(k) writes k to pin 20 and
// notifies, which runs the probe's setter command k.
class PinsTest : public GuiKitTest {
 protected:
  void SetUp() override {
    GuiKitTest::SetUp();
    create(u"Probe Pins");
  }
  std::vector<std::string> sent() { return sentAs(kProbeTypes); }
  void command(int32_t k) { ASSERT_EQ(host::kResultOk, module_.setAndNotify(20, PinValue::integer(k))); }
};

// A notification runs the pin's callback even when the value is unchanged. Each run reports
// "pin#count" on pin 99, and the count goes on across callbacks: 1#1, 1#2, 3#3.
TEST_F(PinsTest, CallbackRunsOnEveryNotification) {
  EXPECT_EQ(host::kResultOk, module_.setPin(1, PinValue::integer(4)));
  EXPECT_EQ(strings{}, sent()) << "a value only delivered runs nothing";
  EXPECT_EQ(host::kResultOk, module_.notifyPinChanged(1));
  EXPECT_EQ(host::kResultOk, module_.notifyPinChanged(1));
  EXPECT_EQ(host::kResultOk, module_.setAndNotify(3, PinValue::text(u"x")));
  EXPECT_EQ((strings{"setPinValue 99 t:\"1#1\"", "setPinValue 99 t:\"1#2\"", "setPinValue 99 t:\"3#3\""}), sent());
}

TEST_F(PinsTest, PinWithoutCallbackRunsNothing) {
  EXPECT_EQ(host::kResultOk, module_.setAndNotify(5, PinValue::boolean(true)));
  EXPECT_EQ(strings{}, sent());
}

// Pins 7 and -1 are not the probe's, so both setPin and notify fail. Command 1 copies pin 1 to pin
// 11. The send of 7 (not 9) shows the refused write left pin 1 alone.
TEST_F(PinsTest, UnknownPinIsRefusedAndChangesNothing) {
  module_.setPin(1, PinValue::integer(7));
  module_.setPin(11, PinValue::integer(0));
  EXPECT_EQ(host::kResultFail, module_.setPin(7, PinValue::integer(9)));
  EXPECT_EQ(host::kResultFail, module_.notifyPinChanged(7));
  EXPECT_EQ(host::kResultFail, module_.setPin(-1, PinValue::integer(9)));
  EXPECT_EQ(strings{}, sent());
  command(1);
  EXPECT_EQ(strings{"setPinValue 11 i:7"}, sent()) << "pin 1 kept its value";
}

// initializeGui runs the probe's start-up handler, and its report is the first callback, so it is
// numbered 1.
TEST_F(PinsTest, StartUpRunsTheModulesOwn) {
  EXPECT_EQ(host::kResultOk, module_.initializeGui());
  EXPECT_EQ(strings{"setPinValue 99 t:\"init#1\""}, sent());
}

// Values the host delivers (no notification), a setter command, and what
// reaches the host: only changes, never a callback's report.
struct SendRow {
  const char* name;
  std::vector<std::pair<int32_t, PinValue>> delivered;
  // The probe's setter command, written to pin 20. The rows use 0 to 3 to copy pin k to pin k +
  // 10, and 4 to copy float pin 2 to pin 12.
  int32_t command;
  strings expected;
};

// Each row traces the comparison before a send. Byte 2 held in a bool pin differs from true, so 1
// is sent. -0 and +0 compare equal, so nothing is sent. NaN never equals NaN, so it is sent even
// when both pins hold it. An emptied text differs from "ab" and is sent as "".
TEST_F(PinsTest, SettersSendOnlyWhatDiffers) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const SendRow rows[] = {
      {"int equal", {{1, PinValue::integer(7)}, {11, PinValue::integer(7)}}, 1, {}},
      {"int differs", {{1, PinValue::integer(8)}, {11, PinValue::integer(7)}}, 1, {"setPinValue 11 i:8"}},
      {"bool differs", {{0, PinValue::boolean(true)}}, 0, {"setPinValue 10 b:1"}},
      {"bool equal", {{0, PinValue::boolean(true)}, {10, PinValue::boolean(true)}}, 0, {}},
      {"bool held as byte 2", {{0, PinValue::boolean(true)}, {10, PinValue::raw({2})}}, 0, {"setPinValue 10 b:1"}},
      {"float -0 equals +0", {{2, PinValue::real(-0.0f)}, {12, PinValue::real(0.0f)}}, 2, {}},
      {"float NaN always sent", {{2, PinValue::real(nan)}, {12, PinValue::real(nan)}}, 2, {"setPinValue 12 f:nan"}},
      {"float from pin", {{2, PinValue::real(0.25f)}}, 4, {"setPinValue 12 f:0.25"}},
      {"float from pin NaN", {{2, PinValue::real(nan)}, {12, PinValue::real(nan)}}, 4, {"setPinValue 12 f:nan"}},
      {"text equal", {{3, PinValue::text(u"ab")}, {13, PinValue::text(u"ab")}}, 3, {}},
      {"text differs", {{3, PinValue::text(u"abc")}, {13, PinValue::text(u"ab")}}, 3, {"setPinValue 13 t:\"abc\""}},
      {"text emptied", {{3, PinValue::text(u"")}, {13, PinValue::text(u"ab")}}, 3, {"setPinValue 13 t:\"\""}},
      {"text non-ASCII", {{3, PinValue::text(u"\u00e9\U0001F600")}}, 3, {"setPinValue 13 t:\"\u00e9\U0001F600\""}},
  };
  for (const SendRow& row : rows) {
    SCOPED_TRACE(row.name);
    // A new module per row, so values delivered in one row never reach the next.
    create(u"Probe Pins");
    for (const auto& [pin, value] : row.delivered)
      ASSERT_EQ(host::kResultOk, module_.setPin(pin, value));
    command(row.command);
    EXPECT_EQ(row.expected, sent());
  }
}

// After the first send pin 12 holds NaN. That still compares unequal to the source NaN, so the
// second command sends again.
TEST_F(PinsTest, NaNIsSentEveryTime) {
  module_.setPin(2, PinValue::real(std::numeric_limits<float>::quiet_NaN()));
  command(2);
  command(2);
  EXPECT_EQ((strings{"setPinValue 12 f:nan", "setPinValue 12 f:nan"}), sent());
}

// Each send carries the pin id, the byte size, the value's bytes and a fourth argument of 0. The
// int 8 goes as four little-endian bytes. Text goes as UTF-16 code units, "hi" as h,0,i,0.
TEST_F(PinsTest, SendsCarryIdSizeBytesAndZero) {
  module_.setPin(1, PinValue::integer(8));
  command(1);
  module_.setPin(3, PinValue::text(u"hi"));
  command(3);
  const std::vector<GuiCall> sends = host_.sends();
  ASSERT_EQ(2u, sends.size());
  const GuiCall& i = sends[0];
  EXPECT_EQ(11, i.pinId);
  EXPECT_EQ(4, i.size);
  EXPECT_EQ((std::vector<uint8_t>{8, 0, 0, 0}), i.bytes);
  EXPECT_EQ(0, i.fourth);
  const GuiCall& t = sends[1];
  EXPECT_EQ(4, t.size) << "two UTF-16 units, no terminator";
  EXPECT_EQ((std::vector<uint8_t>{'h', 0, 'i', 0}), t.bytes);
}

// A host value of an unusual size, then a copy to the pin that shows it.
struct RawRow {
  const char* name;
  int32_t pin;
  std::vector<uint8_t> bytes;
  int32_t size;     // as told to the kit
  // When true, the kit is handed a null data pointer along with size.
  bool nullData;
  int32_t command;  // copies the pin to one whose preset differs
  std::string expected;
};

// Rows trace how the kit reads host bytes. 0x34, 0x12 in two bytes zero-extend to 0x1234 = 4660.
// Of eight bytes only the first four count, giving 1. A size of 0 or below gives 0 or "". Float
// bytes 00 00 80 with the top byte zero make bits 0x00800000, printed as 1.1754944e-38. Five text
// bytes keep two whole UTF-16 units, "ab".
TEST_F(PinsTest, HostValuesOfOtherSizesStayInTheirBytes) {
  const RawRow rows[] = {
      {"bool as int 256", 0, {0x00, 0x01, 0x00, 0x00}, 4, false, 5, "setPinValue 11 i:1"},
      {"bool as int 0", 0, {0, 0, 0, 0}, 4, false, 5, "setPinValue 11 i:0"},
      {"bool one byte 2 kept", 0, {2}, 1, false, 5, "setPinValue 11 i:2"},
      {"bool two bytes: the first", 0, {3, 9}, 2, false, 5, "setPinValue 11 i:3"},
      {"bool size 0 is false", 0, {1}, 0, false, 5, "setPinValue 11 i:0"},
      {"bool null data is false", 0, {}, 1, true, 5, "setPinValue 11 i:0"},
      {"int two bytes zero-extended", 1, {0x34, 0x12}, 2, false, 1, "setPinValue 11 i:4660"},
      {"int eight bytes: the first four", 1, {1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}, 8, false, 1, "setPinValue 11 i:1"},
      {"int size 0", 1, {5, 0, 0, 0}, 0, false, 1, "setPinValue 11 i:0"},
      {"int negative size", 1, {5, 0, 0, 0}, -4, false, 1, "setPinValue 11 i:0"},
      {"float size 0", 2, {0, 0, 0x80, 0x3F}, 0, false, 2, "setPinValue 12 f:0"},
      {"float three bytes", 2, {0, 0, 0x80}, 3, false, 2, "setPinValue 12 f:1.1754944e-38"},
      {"text odd byte dropped", 3, {'a', 0, 'b', 0, 'c'}, 5, false, 3, "setPinValue 13 t:\"ab\""},
      {"text negative size", 3, {'a', 0}, -2, false, 3, "setPinValue 13 t:\"\""},
      {"text null data", 3, {}, 4, true, 3, "setPinValue 13 t:\"\""},
  };
  for (const RawRow& row : rows) {
    SCOPED_TRACE(row.name);
    create(u"Probe Pins");
    // Presets the copy's target to something the expected copy differs from.
    module_.setPin(11, PinValue::integer(99));
    module_.setPin(12, PinValue::real(99.0f));
    module_.setPin(13, PinValue::text(u"preset"));
    ASSERT_EQ(host::kResultOk, module_.setPinFromHost(row.pin, row.size, row.nullData ? nullptr : row.bytes.data()));
    command(row.command);
    EXPECT_EQ(strings{row.expected}, sent());
  }
}

// Two probe pins share id 30. The delivery reaches the first pin, which runs its callback; command
// 6 then has the second pin, still 0, send 1.
TEST_F(PinsTest, SecondPinUnderOneIdOnlySends) {
  EXPECT_EQ(host::kResultOk, module_.setAndNotify(30, PinValue::integer(5)));
  command(6);
  EXPECT_EQ((strings{"setPinValue 99 t:\"30#1\"", "setPinValue 30 i:1"}), sent())
      << "the first pin took the value and ran its callback; the second, still at 0, sends 1";
}

// With echo on, the host queues every send to deliver back. The echo of pin 11 runs its callback,
// whose report goes to pin 99. Pin 99's echo runs no callback and is not sent again, and takeEcho
// then finds nothing left.
TEST_F(PinsTest, EchoedSendsDoNotLoop) {
  // A host that relays every send back: the module's copies run their
  // callbacks then, but nothing is sent again.
  host_.setEcho(true);
  module_.setPin(1, PinValue::integer(3));
  command(1);
  EXPECT_TRUE(module_.deliverEchoes());
  EXPECT_EQ((strings{"setPinValue 11 i:3", "setPinValue 99 t:\"11#1\""}), sent())
      << "the echo of pin 11 ran its callback once; the echo of pin 99 ran nothing";
  GuiCall left;
  EXPECT_FALSE(host_.takeEcho(&left));
}

// The "Probe Throws" handlers throw. The kit turns that into kResultFail for both start-up and a
// notified pin.
TEST_F(GuiKitTest, ExceptionsNeverReachTheHost) {
  create(u"Probe Throws");
  EXPECT_EQ(host::kResultFail, module_.initializeGui());
  EXPECT_EQ(host::kResultFail, module_.setAndNotify(0, PinValue::integer(1)));
}

// After create the object's count is 1, held by module_, so addRef returning 2 shows the failed
// queries took no reference. A failed query also writes null to out. A null out pointer gives
// kResultFail rather than kResultUnsupported. Each successful query returns the same object and
// adds one, which the release takes back to 1.
TEST_F(GuiKitTest, ReferenceCounting) {
  create(u"Probe Pins");
  void* object = module_.object();
  void* out = reinterpret_cast<void*>(0x1234);
  EXPECT_EQ(host::kResultUnsupported, host::queryInterface(object, host::kIidFactory, &out));
  EXPECT_EQ(nullptr, out);
  EXPECT_EQ(host::kResultUnsupported, host::queryInterface(object, host::kIidGraphicsComposited, &out))
      << "a plain GUI module is not drawn";
  EXPECT_EQ(host::kResultFail, host::queryInterface(object, host::kIidUserInterface, nullptr));
  EXPECT_EQ(2, host::addRef(object)) << "the failed queries took no reference";
  EXPECT_EQ(1, host::release(object));
  for (const host::Guid& iid : {host::kIidUserInterface, host::kIidUnknown}) {
    ASSERT_EQ(host::kResultOk, host::queryInterface(object, iid, &out));
    EXPECT_EQ(object, out);
    EXPECT_EQ(1, host::release(object));
  }
  EXPECT_EQ(1, host_.refCount()) << "the module holds its IMpGuiHost";
  EXPECT_EQ(0, module_.release()) << "the last release destroys the module";
  EXPECT_EQ(0, host_.refCount()) << "and it gave the host back";
}

// Each row withdraws one host interface that the module needs at creation. Creation then fails,
// leaves no object, and hands back every reference it took on the host, so the host's count ends
// at 0.
TEST_F(GuiKitTest, HostWithoutItsInterfacesGetsFail) {
  struct Row {
    const char16_t* id;
    host::Guid withdrawn;
  };
  const Row rows[] = {{u"Probe Pins", host::kIidGuiHost},
                      {u"Probe Drawn", host::kIidGuiHost},
                      {u"Probe Drawn", host::kIidCompositedGfxHost}};
  for (const Row& row : rows) {
    host::GuiHost host;
    host.withdraw(row.withdrawn);
    host::GuiModule module;
    EXPECT_EQ(host::kResultFail, module.create(lib_, row.id, host)) << host::toUtf8(row.id);
    EXPECT_EQ(nullptr, module.object());
    EXPECT_EQ(0, host.refCount()) << "a failed construction gives back what it took";
  }
}

// The drawn module exposes two pointers that share one count. The host holds one reference per
// pointer, so addRef on either gives 3 and then 4. Querying from one pointer returns the other and
// adds one, which each following release removes.
TEST_F(GuiKitTest, DrawnModuleHasTwoInterfacesAndOneCount) {
  create(u"Probe Drawn");
  void* object = module_.object();
  void* drawn = module_.composited();
  ASSERT_NE(nullptr, drawn);
  EXPECT_NE(object, drawn);
  EXPECT_EQ(3, host::addRef(drawn)) << "the host holds two already, one per pointer";
  EXPECT_EQ(4, host::addRef(object));
  EXPECT_EQ(3, host::release(drawn));
  EXPECT_EQ(2, host::release(object));
  void* again = nullptr;
  ASSERT_EQ(host::kResultOk, host::queryInterface(object, host::kIidGraphicsComposited, &again));
  EXPECT_EQ(drawn, again);
  ASSERT_EQ(host::kResultOk, host::queryInterface(drawn, host::kIidUserInterface, &again));
  EXPECT_EQ(object, again);
  EXPECT_EQ(3, host::release(drawn));
  EXPECT_EQ(2, host::release(object));
  EXPECT_EQ(2, host_.refCount()) << "IMpGuiHost and ICompositedGfxHost";
  EXPECT_EQ(0, module_.release());
  EXPECT_EQ(0, host_.refCount());
}

// Each side is clamped to 15 to 100: 10 becomes 15, 500 becomes 100, and INT32_MIN and INT32_MAX
// land on the bounds.
TEST_F(GuiKitTest, MeasureKeepsEachSideWithin15To100) {
  create(u"Probe Drawn");
  struct Row {
    int32_t w, h, outW, outH;
  };
  const Row rows[] = {{10, 500, 15, 100}, {50, 100, 50, 100}, {15, 14, 15, 15}, {101, 0, 100, 15},
                      {INT32_MIN, INT32_MAX, 15, 100}};
  for (const Row& row : rows) {
    int32_t w = -1, h = -1;
    EXPECT_EQ(host::kResultOk, module_.measure(row.w, row.h, &w, &h));
    EXPECT_EQ(row.outW, w) << row.w;
    EXPECT_EQ(row.outH, h) << row.h;
  }
  // Calling the Measure slot directly with a null height pointer fails instead of writing.
  EXPECT_EQ(host::kResultFail, host::callSlot<int32_t>(module_.composited(), host::guislot::Measure, 50, 50,
                                                      static_cast<int32_t*>(nullptr)));
}

// The shared timer as the drawn probe reports it.
class TimerRulesTest : public GuiKitTest {
 protected:
  // Clears the host's calls, then writes 1 to pin 3, so the probe reports its view of the shared
  // timer on pin 99. The result is that single report, or "no report" if there isn't exactly one.
  std::string timerState(host::GuiModule& module) {
    host_.clearCalls();
    module.setAndNotify(3, PinValue::integer(1));
    auto s = sentAs({{99, 't'}});
    return s.size() == 1 ? s[0] : "no report";
  }
};

// A client counts once however often it activates, and two deactivations of a remove it once. The
// timer runs while at least one client remains.
TEST_F(TimerRulesTest, FirstClientStartsLastClientStops) {
  host::GuiModule a, b;
  ASSERT_EQ(host::kResultOk, a.create(lib_, u"Probe Drawn", host_));
  ASSERT_EQ(host::kResultOk, b.create(lib_, u"Probe Drawn", host_));
  a.setAndNotify(0, PinValue::integer(60));
  EXPECT_EQ("setPinValue 99 t:\"clients=0 interval=60 running=0\"", timerState(a)) << "a period set while idle";
  a.activate();
  EXPECT_EQ("setPinValue 99 t:\"clients=1 interval=60 running=1\"", timerState(a));
  a.activate();
  b.activate();
  EXPECT_EQ("setPinValue 99 t:\"clients=2 interval=60 running=1\"", timerState(a)) << "one client once";
  a.deactivate();
  a.deactivate();
  EXPECT_EQ("setPinValue 99 t:\"clients=1 interval=60 running=1\"", timerState(a));
  b.deactivate();
  EXPECT_EQ("setPinValue 99 t:\"clients=0 interval=60 running=0\"", timerState(a));
  EXPECT_EQ(0, a.release());
  EXPECT_EQ(0, b.release());
}

// Destroying an active client removes it, and b keeps the timer running. Once b goes too, a new
// module sees no clients and a stopped timer, yet the 60 ms interval remains.
TEST_F(TimerRulesTest, DestroyedClientLeavesTheTimer) {
  host::GuiModule a, b;
  ASSERT_EQ(host::kResultOk, a.create(lib_, u"Probe Drawn", host_));
  ASSERT_EQ(host::kResultOk, b.create(lib_, u"Probe Drawn", host_));
  a.setAndNotify(0, PinValue::integer(60));
  a.activate();
  b.activate();
  EXPECT_EQ(0, a.release()) << "destroyed while active";
  EXPECT_EQ("setPinValue 99 t:\"clients=1 interval=60 running=1\"", timerState(b));
  EXPECT_EQ(0, b.release());
  create(u"Probe Drawn");
  EXPECT_EQ("setPinValue 99 t:\"clients=0 interval=60 running=0\"", timerState(module_));
}

TEST_F(TimerRulesTest, ShutdownForgetsEveryClient) {
  host::GuiModule a;
  ASSERT_EQ(host::kResultOk, a.create(lib_, u"Probe Drawn", host_));
  a.setAndNotify(0, PinValue::integer(60));
  a.activate();
  // Writing 2 to pin 3 shuts the timer down, emptying the client list while a is still active.
  a.setAndNotify(3, PinValue::integer(2));
  EXPECT_EQ("setPinValue 99 t:\"clients=0 interval=60 running=0\"", timerState(a));
  EXPECT_EQ(0, a.release()) << "a client destroyed after the shutdown touches nothing";
}

// Pin 1 set to 2 makes the client answer false on its second tick. Both ticks still ask for a
// redraw, and the false answer removes the client. That stops the timer.
TEST_F(TimerRulesTest, ClientAnsweringFalseLeaves) {
  create(u"Probe Drawn");
  module_.setAndNotify(0, PinValue::integer(20));
  module_.setPin(1, PinValue::integer(2));  // leaves at its second tick
  module_.activate();
  host_.clearCalls();
  int redraws = 0;
  for (int i = 0; i < 2; ++i) {
    // redraws takes the running total after each tick, so it ends holding the count after both.
    ASSERT_TRUE(host::pumpTimerTick(2000)) << "tick " << i;
    redraws = static_cast<int>(host_.calls().size());
  }
  EXPECT_EQ(2, redraws);
  for (const GuiCall& call : host_.calls())
    EXPECT_EQ("requestRedraw all", call.describe());
  EXPECT_EQ("setPinValue 99 t:\"clients=0 interval=20 running=0\"", timerState(module_));
}

// Pin 4 adds a follower client that redraws on its own turn, giving 2 calls per tick. Pin 5 makes
// the module remove the follower during its own tick. The follower's turn in that same tick is
// then skipped, leaving 1 call and 1 client.
TEST_F(TimerRulesTest, ClientRemovedBeforeItsTurnIsSkipped) {
  create(u"Probe Drawn");
  module_.setAndNotify(0, PinValue::integer(20));
  module_.setPin(4, PinValue::boolean(true));
  module_.activate();
  host_.clearCalls();
  ASSERT_TRUE(host::pumpTimerTick(2000));
  EXPECT_EQ(2u, host_.calls().size()) << "the module and its follower";
  module_.setPin(5, PinValue::boolean(true));
  host_.clearCalls();
  ASSERT_TRUE(host::pumpTimerTick(2000));
  EXPECT_EQ(1u, host_.calls().size()) << "the module removed the follower before its turn";
  EXPECT_EQ("setPinValue 99 t:\"clients=1 interval=20 running=1\"", timerState(module_));
  module_.deactivate();
}

struct EnumRow {
  const char16_t* text;
  const char* items;
};

// Items are comma-separated. "name=value" sets a value and later items count on from it, so
// "a,b=5,c" gives 0, 5, 6. A trailing empty item is dropped, while leading and inner ones stay. A
// bad number gives 0. Values saturate at INT32_MAX and the next item stays there. "range a,b"
// lists a to b inclusive, with a descending pair giving nothing.
TEST_F(GuiKitTest, EnumerationListsAndRanges) {
  const EnumRow rows[] = {
      {u"a,b=5,c", "0:a|5:b|6:c"},
      {u" x = 3 , y", "3:x|4:y"},
      {u"a,,b", "0:a|1:|2:b"},
      {u"a,", "0:a"},
      {u",a", "0:|1:a"},
      {u"=7", "7:"},
      {u"x=abc", "0:x"},
      {u"x=\t-4\n, y", "-4:x|-3:y"},
      {u" \t\r\n\v\f ,a", "0:|1:a"},
      {u"\u00a0a", "0:\u00a0a"},  // only the six ASCII blanks are trimmed
      {u"", ""},
      {u"a=2147483647,b", "2147483647:a|2147483647:b"},
      {u"a=99999999999", "2147483647:a"},
      {u"range 1,4", "1:1|2:2|3:3|4:4"},
      {u"range -2,1", "-2:-2|-1:-1|0:0|1:1"},
      {u"range 5", "5:5"},
      {u"range 3,1", ""},
      {u"range1,4", "0:0|1:1|2:2|3:3|4:4"},
      {u"Range 1,4", "0:Range 1|1:4"},
      {u"range", "0:0"},
      {u"rang", "0:rang"},
      {u"range x,y", "0:0"},
      {u"range 2147483646,2147483647", "2147483646:2147483646|2147483647:2147483647"},
      {u"range -2147483648,-2147483647", "-2147483648:-2147483648|-2147483647:-2147483647"},
  };
  for (const EnumRow& row : rows) {
    create(u"Probe Enum");
    module_.setAndNotify(0, PinValue::text(row.text));
    EXPECT_EQ(strings{"setPinValue 1 t:\"[" + std::string(row.items) + "]\""}, sentAs({{1, 't'}}))
        << host::toUtf8(row.text);
  }
}

// Pin 3 gets the integer and pin 4 the float read from the text. Leading blanks are skipped and
// trailing characters ignored. Integers saturate at INT32_MAX. "1e40" reads as int 1 and float
// inf. "0.1" sends no int because pin 3 already holds 0, and setters send only changes.
TEST_F(GuiKitTest, NumbersFromText) {
  struct Row {
    const char16_t* text;
    const char* sent;
  };
  const Row rows[] = {
      {u" 42abc", "setPinValue 3 i:42|setPinValue 4 f:42"},
      {u"-7.5e1x", "setPinValue 3 i:-7|setPinValue 4 f:-75"},
      {u"0.1", "setPinValue 4 f:0.1"},
      {u"99999999999", "setPinValue 3 i:2147483647|setPinValue 4 f:1e+11"},
      {u"1e40", "setPinValue 3 i:1|setPinValue 4 f:inf"},
      {u"1,5", "setPinValue 3 i:1|setPinValue 4 f:1"},
      {u"none", ""},
  };
  for (const Row& row : rows) {
    create(u"Probe Enum");
    module_.setAndNotify(2, PinValue::text(row.text));
    std::string joined;
    for (const std::string& s : sentAs({{3, 'i'}, {4, 'f'}}))
      joined += (joined.empty() ? "" : "|") + s;
    EXPECT_EQ(row.sent, joined) << host::toUtf8(row.text);
  }
}

// Pin 1 gives the buffer capacity. With a capacity of 0 the host is never asked. The outcome lands
// on pin 3 as -1 on failure, and the text on pin 2. The 17-character path does not fit a capacity
// of 8, so only -1 is sent.
TEST_F(GuiKitTest, ExpandFileNameAsTheHostAnswers) {
  struct Row {
    const char* name;
    host::GuiHost::ExpandAnswer answer;
    int32_t capacity;
    strings expected;
  };
  using Answer = host::GuiHost::ExpandAnswer;
  const Row rows[] = {
      {"name back", Answer{}, 260, {"setPinValue 2 t:\"notes.txt\""}},
      {"scripted path", Answer{0, true, false, u"C:\\docs\\notes.txt"}, 260,
       {"setPinValue 2 t:\"C:\\docs\\notes.txt\""}},
      {"no room", Answer{0, true, false, u"C:\\docs\\notes.txt"}, 8, {"setPinValue 3 i:-1"}},
      {"host writes nothing", Answer{0, false, true, u""}, 260, {}},  // the buffer is not passed on
      {"host fails but writes", Answer{-1, true, true, u""}, 260,
       {"setPinValue 3 i:-1", "setPinValue 2 t:\"notes.txt\""}},
      {"capacity 0", Answer{}, 0, {"setPinValue 3 i:-1", "setPinValue 2 t:\"#\""}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    create(u"Probe Expand");
    host_.answerExpandFileName(row.answer);
    module_.setPin(1, PinValue::integer(row.capacity));
    module_.setAndNotify(0, PinValue::text(u"notes.txt"));
    strings asked;
    for (const GuiCall& call : host_.calls())
      if (call.kind == GuiCall::Kind::ExpandFileName)
        asked.push_back(call.describe());
    EXPECT_EQ(row.capacity > 0 ? strings{"expandFileName \"notes.txt\" " + std::to_string(row.capacity)} : strings{},
              asked);
    EXPECT_EQ(row.expected, sentAs({{2, 't'}, {3, 'i'}}));
  }
}


// A window of the kit's class, made by the probe: each message reaches the
// object that made the window.
class WindowTest : public GuiKitTest {
 protected:
  // Renders each send with its bytes read as text. It then clears the host's calls so the next
  // read sees only new sends.
  static strings reports(host::GuiHost& host) {
    strings out;
    for (const GuiCall& call : host.sends())
      out.push_back(call.describe('t'));
    host.clearCalls();
    return out;
  }
  static void command(host::GuiModule& module, int32_t k) {
    ASSERT_EQ(host::kResultOk, module.setAndNotify(0, PinValue::integer(k)));
  }
  // The module handle the kit registers its class with: the loaded file's.
  void* libraryHandle() {
#if defined(_WIN32)
    return GetModuleHandleA("wbtest_gui.dll");
#else
    // RTLD_NOLOAD returns a handle only if the library is already loaded, without loading it.
    // dlclose drops the reference that this call added.
    void* h = dlopen(host::besideExecutable("wbtest_gui.dll").c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (h)
      dlclose(h);
    return h;
#endif
  }
  // GetClassInfoW finds the class under the library's handle only while it is registered.
  bool classRegistered(void* library) {
    WNDCLASSW windowClass{};
    return GetClassInfoW(static_cast<HINSTANCE>(library), L"DefaultMpWClass", &windowClass) != 0;
  }
};

// Command 1 makes the window, 2 posts an application message to it, and 3 destroys it. The report
// counter runs on across all of them, so creation messages are reported as #1 and #2.
TEST_F(WindowTest, MessagesOfItsWindowReachTheObject) {
  create(u"Probe Window");
  command(module_, 1);
  EXPECT_EQ((strings{"setPinValue 99 t:\"create#1\"", "setPinValue 99 t:\"created#2\""}), reports(host_))
      << "the object is reached from the window's creation on";
  command(module_, 2);
  EXPECT_EQ(strings{"setPinValue 99 t:\"app 7 9 (window)#3\""}, reports(host_));
  command(module_, 3);
  EXPECT_EQ((strings{"setPinValue 99 t:\"destroy#4\"", "setPinValue 99 t:\"ncdestroy#5\""}), reports(host_));
  command(module_, 2);
  EXPECT_EQ(strings{}, reports(host_)) << "no window, no message";
}

// The two modules report to separate hosts. A message to one window reaches only its own object,
// and each object keeps its own counter, so both report #3.
TEST_F(WindowTest, EachWindowReachesItsOwnObject) {
  host::GuiHost otherHost;
  host::GuiModule other;
  create(u"Probe Window");
  ASSERT_EQ(host::kResultOk, other.create(lib_, u"Probe Window", otherHost));
  command(module_, 1);
  command(other, 1);
  reports(host_);
  reports(otherHost);
  command(other, 2);
  EXPECT_EQ(strings{}, reports(host_));
  EXPECT_EQ(strings{"setPinValue 99 t:\"app 7 9 (window)#3\""}, reports(otherHost));
  command(module_, 2);
  EXPECT_EQ(strings{"setPinValue 99 t:\"app 7 9 (window)#3\""}, reports(host_));
  EXPECT_EQ(strings{}, reports(otherHost));
  other.release();  // destroys its window on the way
  EXPECT_EQ((strings{"setPinValue 99 t:\"destroy#4\"", "setPinValue 99 t:\"ncdestroy#5\""}), reports(otherHost));
}

// The window class is registered when the first window is made and is gone once the library
// closes.
TEST_F(WindowTest, TheClassGoesWithTheLibrary) {
  void* library = libraryHandle();
  ASSERT_NE(nullptr, library);
  EXPECT_FALSE(classRegistered(library)) << "registered on first use only";
  create(u"Probe Window");
  command(module_, 1);
  EXPECT_TRUE(classRegistered(library));
  module_.release();
  lib_.close();
  EXPECT_FALSE(classRegistered(library)) << "a class left behind would name a procedure that is gone";
}

}  // namespace
