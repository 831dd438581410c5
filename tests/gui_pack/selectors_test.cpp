// The selectors: a radio group of four buttons, index-and-value tables, and
// a tempo-synchronised rate. An index outside a table is never used to read
// one; it becomes the table's no-match index instead.
#include "gui_pack_test.h"

using namespace gui_pack_test;

namespace {

// JY Switch Menu 4x pins: 0 index, 1 to 4 buttons.
TEST(SwitchMenu4x, ANotifiedButtonTurnsOnAndClearsTheOthers) {
  // A notified button sends itself 1, then the index pin (button k gives k - 1), then the other
  // buttons 0. Button 1 sends no index because the index pin already holds 0. In the last row only
  // button 1 is sent, because the index, button 3 and buttons 2 and 4 already hold what they would
  // get.
  expectScripts(u"My JY Switch Menu 4x", {
      {"button 1 clears 2, 3, 4", "set:2=f:1 set:3=f:1 set:4=f:1 1=f:0", {"1=f:1", "2=f:0", "3=f:0", "4=f:0"}},
      {"button 2 clears 1, 3, 4", "set:1=f:1 set:3=f:1 set:4=f:1 2=f:0",
       {"2=f:1", "0=i:1", "1=f:0", "3=f:0", "4=f:0"}},
      {"button 3 clears 2, 1, 4", "set:1=f:1 set:2=f:1 set:4=f:1 3=f:0",
       {"3=f:1", "0=i:2", "2=f:0", "1=f:0", "4=f:0"}},
      {"button 4 clears 2, 3, 1", "set:1=f:1 set:2=f:1 set:3=f:1 4=f:0",
       {"4=f:1", "0=i:3", "2=f:0", "3=f:0", "1=f:0"}},
      {"switching a button off turns it on again", "3=f:0 3=f:0", {"3=f:1", "0=i:2", "3=f:1"}},
      {"only what changes is sent", "set:0=i:2 set:3=f:1 set:1=f:0.5 3=f:1", {"1=f:0"}},
  });
}

// With a button at exactly 1.0, an index of 1 or -1 sends nothing. With none on, any index turns
// on button 1, not the indexed one. An index of 7 turns on button 1 even while button 3 is on, and
// button 3 is not cleared.
TEST(SwitchMenu4x, TheIndexOnlyMakesSureAButtonIsOn) {
  expectScripts(u"My JY Switch Menu 4x", {
      {"past the last: button 1", "set:3=f:1 0=i:7", {"1=f:1"}},
      {"the largest index", "0=i:2147483647", {"1=f:1"}},
      {"a button on: nothing", "set:3=f:1 0=i:1", {}},
      {"none on: button 1, not the indexed one", "0=i:1", {"1=f:1"}},
      {"on means exactly 1.0", "set:2=f:0.5 0=i:1", {"1=f:1"}},
      {"below 0 with a button on: nothing", "set:2=f:1 0=i:-1", {}},
      {"the lowest index, none on", "0=i:-2147483648", {"1=f:1"}},
  });
}

// Pins: 0 value, 1 index, 2 on the table.
TEST(OctCtrl, IndexAndValueThroughMinus2To2) {
  // Indexes 0 to 4 hold -2 to 2, so index 3 is value 1, and 5 is the no-match index. A notified
  // value first sends 5, then the index it matches, so value 1 over a held 3 sends 5 then 3. -0
  // compares equal to 0 and finds index 2.
  expectScripts(u"KVO Oct Ctrl", {
      {"index 0", "1=i:0", {"0=f:-2"}},
      {"index 4", "1=i:4", {"0=f:2"}},
      {"index 9 becomes 5", "1=i:9", {"1=i:5"}},
      {"index 5 is held already", "set:1=i:5 notify:1", {}},
      {"index -1 becomes 5", "1=i:-1", {"1=i:5"}},
      {"the int limits become 5", "1=i:-2147483648 set:1=i:2147483647 notify:1", {"1=i:5", "1=i:5"}},
      {"a value in the table: 5, then its index", "set:1=i:3 0=f:1", {"1=i:5", "1=i:3"}},
      {"a value outside", "0=f:0.5", {"1=i:5"}},
      {"a value outside while 5 is held", "set:1=i:5 0=f:0.5", {}},
      {"-0 is 0", "0=f:-0", {"1=i:5", "1=i:2"}},
      {"NaN is nowhere", "0=f:nan", {"1=i:5"}},
  });
}

// Index 2 holds 5 and 3 is the no-match index. -5 matches index 0, and 2.5 matches nothing.
TEST(PanCtrl, IndexAndValueThroughLeftCentreRight) {
  expectScripts(u"My KVO Pan Ctrl", {
      {"index 2", "1=i:2", {"0=f:5"}},
      {"index 3 is no match", "set:1=i:3 notify:1", {}},
      {"value -5", "0=f:-5", {"1=i:3", "1=i:0"}},
      {"value 2.5", "0=f:2.5", {"1=i:3"}},
  });
}

// Pins 2 to 7 are set without notifying, so index k reads pin k + 2, and pins 3 and 4 both hold 2.
// The trailing blank lets a step be appended.
const std::string kRctrlTable = "set:2=f:1 set:3=f:2 set:4=f:2 set:5=f:3 set:6=f:4 set:7=f:5 ";

TEST(Rctrl, TableFromPins2To7) {
  // Value 2 takes index 1 (pin 3), the first of the two equal entries, and 6 is the no-match
  // index. An index reads its pin when notified, so the 9 set on pin 4 is what index 2 gives.
  expectScripts(u"My KVO RCtrl", {
      {"the first match", kRctrlTable + "0=f:2", {"1=i:6", "1=i:1"}},
      {"index 4", kRctrlTable + "1=i:4", {"0=f:4"}},
      {"index 5", kRctrlTable + "1=i:5", {"0=f:5"}},
      {"index 6 is held already", kRctrlTable + "set:1=i:6 notify:1", {}},
      {"index -1", kRctrlTable + "1=i:-1", {"1=i:6"}},
      {"index 7", kRctrlTable + "1=i:7", {"1=i:6"}},
      {"the table as it is now", kRctrlTable + "set:4=f:9 1=i:2", {"0=f:9"}},
      {"table pins alone do nothing", "2=f:1 7=f:5", {}},
  });
}

TEST(Rctrl9, TableFromPins2To10) {
  // Indexes 0 to 8 read pins 2 to 10 and 9 is the no-match index. Value 0 matches index 0 because
  // untouched table pins hold 0.
  expectScripts(u"My KVO RCtrl9", {
      {"index 8 reads pin 10", "set:10=f:0.75 1=i:8", {"0=f:0.75"}},
      {"index 9 is held already", "set:1=i:9 notify:1", {}},
      {"index 10", "1=i:10", {"1=i:9"}},
      {"a value on pin 10", "set:10=f:0.75 0=f:0.75", {"1=i:9", "1=i:8"}},
      {"unset entries are 0", "0=f:0", {"1=i:9", "1=i:0"}},
  });
}

// Pins: 0 rate, 1 index, 2 to 11 divisors, 12 tempo per minute. Rates are
// a float product, then a float quotient (expected_values.py).
TEST(RctrlSync, TempoPerSecondOverTheChosenDivisor) {
  // The rate is the tempo on pin 12, per second, over the divisor on pin index + 2: 120 with 4 on
  // pin 4 at index 2 gives 2 / 4 = 0.5. Only a notified index recomputes, so the last row gives
  // 120 / 60 / 2 = 1 with the divisor as it is then.
  expectScripts(u"My KVO RCtrlSync", {
      {"120 per minute over 4", "set:12=f:120 set:4=f:4 1=i:2", {"0=f:0.5"}},
      {"90 over 4", "set:12=f:90 set:11=f:4 1=i:9", {"0=f:0.37500003"}},
      {"140 over 3", "set:12=f:140 set:2=f:3 1=i:0", {"0=f:0.77777785"}},
      {"a zero divisor", "set:12=f:120 1=i:0", {"0=f:inf"}},
      {"a zero divisor, negative tempo", "set:12=f:-60 1=i:5", {"0=f:-inf"}},
      {"index 10 is held already", "set:1=i:10 notify:1", {}},
      {"index 11", "1=i:11", {"1=i:10"}},
      {"index -1", "1=i:-1", {"1=i:10"}},
      {"tempo and divisors alone do nothing", "set:1=i:2 set:4=f:4 12=f:120 4=f:2", {}},
      {"until the index is notified", "set:4=f:4 set:1=i:2 12=f:120 4=f:2 notify:1", {"0=f:1"}},
  });
}

// 0 / 0 is a NaN whose sign the processor chooses; either reading will do.
TEST(RctrlSync, ZeroTempoOverZeroIsNanEveryTime) {
  // Tempo and the divisor on pin 5 are both unset, so the rate is 0 / 0. A NaN never equals the
  // held rate, so both notifications send.
  const strings sent = run(u"My KVO RCtrlSync", "1=i:3 1=i:3");
  ASSERT_EQ(2u, sent.size());
  for (const std::string& s : sent)
    EXPECT_TRUE(s == "0=f:nan" || s == "0=f:-nan") << s;
}

}  // namespace
