// The steppers: an int walked through the values of a list text, and a float
// stepped towards a limit, each when its up or down button is released.
// JY Increment3 pins: 0 value, 1 list, 2 up, 3 down, 4 wrap. JY Float Incr
// pins: 0 value, 1 limit, 2 up, 3 down, 4 step size.
#include "gui_pack_test.h"

using namespace gui_pack_test;

namespace {

const char16_t* const kIncrement = u"My JY Increment3";
const char16_t* const kFloatIncr = u"My JY Float Incr";

// Steps that may hold blanks, one an element.
struct Steps {
  const char* name;
  std::vector<std::string> steps;
  strings sent;
};

// Runs each row's steps as one script and compares what is sent. The range texts hold a blank
// between the word and its bounds, so their rows use this form rather than expectScripts.
void expectSteps(const char16_t* moduleId, const std::vector<Steps>& table) {
  for (const Steps& s : table) {
    SCOPED_TRACE(s.name);
    EXPECT_EQ(s.sent, run(moduleId, s.steps));
  }
}

// Releases (b:0) of the up and down buttons. kWrap sets the wrap pin without notifying it, so it
// counts only at the next release.
const std::string kUp = "2=b:0";
const std::string kDown = "3=b:0";
const std::string kWrap = "set:4=b:1";

TEST(Increment3, StepsThroughAList) {
  // Plain names take the values 0, 1, 2 in order, and name=value gives its own. Only a release
  // steps, reading the list and wrap then. A value no item holds goes up to the first item or down
  // to the last, with or without wrap. In the last row b is 2147483647 and c, one past it, is held
  // there too, so the second release finds the value at the end and sends nothing.
  expectScripts(kIncrement, {
      {"up from the middle", "set:1=t:a,b,c set:0=i:1 2=b:0", {"0=i:2"}},
      {"down from the middle", "set:1=t:a,b,c set:0=i:1 3=b:0", {"0=i:0"}},
      {"up at the end stays", "set:1=t:a,b,c set:0=i:2 2=b:0", {}},
      {"up at the end wraps", "set:1=t:a,b,c set:0=i:2 set:4=b:1 2=b:0", {"0=i:0"}},
      {"down at the start stays", "set:1=t:a,b,c 3=b:0", {}},
      {"down at the start wraps", "set:1=t:a,b,c set:4=b:1 3=b:0", {"0=i:2"}},
      {"a value no item has: up to the first", "set:1=t:a=10,b=20,c=30 set:0=i:15 2=b:0", {"0=i:10"}},
      {"and down to the last", "set:1=t:a=10,b=20,c=30 set:0=i:15 3=b:0", {"0=i:30"}},
      {"the same with wrap", "set:1=t:a=10,b=20,c=30 set:0=i:15 set:4=b:1 2=b:0 set:0=i:15 3=b:0",
       {"0=i:10", "0=i:30"}},
      {"one item never moves", "set:1=t:only set:4=b:1 2=b:0 3=b:0", {}},
      {"each release steps once", "set:1=t:a,b,c,d 2=b:0 2=b:0 notify:2", {"0=i:1", "0=i:2", "0=i:3"}},
      {"a press does nothing", "set:1=t:a,b,c 2=b:1 3=b:1 set:0=i:1 3=x:02", {}},
      {"a new list or wrap does nothing by itself", "1=t:a,b 4=b:1 0=i:1", {}},
      {"the next step reads them afresh", "set:1=t:a,b set:0=i:1 2=b:0 set:1=t:a,b,c 2=b:0", {"0=i:2"}},
      {"no items, no step", "set:0=i:5 2=b:0 3=b:0 set:1=t:range:3,1 2=b:0", {}},
      {"values past the int range stay at its end", "set:1=t:a=2147483646,b,c set:0=i:2147483646 2=b:0 2=b:0",
       {"0=i:2147483647"}},
  });
}

// After the last item equal to the value, before the first one.
TEST(Increment3, RepeatedValues) {
  // With x=5, y=3, z=5, w=7 and value 5, up goes past z, the last 5, to w = 7. Down from x, the
  // first 5, stays unless wrap takes it to w. From 3 (y), both directions reach a 5.
  expectScripts(kIncrement, {
      {"up skips the repeats", "set:1=t:x=5,y=3,z=5,w=7 set:0=i:5 2=b:0", {"0=i:7"}},
      {"down from a first item stays", "set:1=t:x=5,y=3,z=5,w=7 set:0=i:5 3=b:0", {}},
      {"and wraps to the last", "set:1=t:x=5,y=3,z=5,w=7 set:0=i:5 set:4=b:1 3=b:0", {"0=i:7"}},
      {"from 3: the item after it", "set:1=t:x=5,y=3,z=5,w=7 set:0=i:3 2=b:0", {"0=i:5"}},
      {"from 3: the item before it", "set:1=t:x=5,y=3,z=5,w=7 set:0=i:3 3=b:0", {"0=i:5"}},
      {"a repeat at the end stays", "set:1=t:a=1,b=2,c=2 set:0=i:2 2=b:0", {}},
  });
}

// A range of 2^32 values steps at once, and its ends neither overflow nor
// stop the wrap.
TEST(Increment3, RangesUpToTheIntegerLimits) {
  // A range with low above high gives no items. Bounds past the int range are held at its limits,
  // so the wide range wraps from 2147483647 to -2147483648 just as the whole int range does.
  const std::string full = "set:1=t:range -2147483648,2147483647";
  expectSteps(kIncrement, {
      {"up at the top end stays", {"set:1=t:range 1,4", "set:0=i:4", kUp}, {}},
      {"up at the top end wraps", {"set:1=t:range 1,4", "set:0=i:4", kWrap, kUp}, {"0=i:1"}},
      {"down inside", {"set:1=t:range -2,1", kDown, kDown}, {"0=i:-1", "0=i:-2"}},
      {"outside: up to the low end", {"set:1=t:range 10,20", "set:0=i:5", kUp}, {"0=i:10"}},
      {"outside: down to the high end", {"set:1=t:range 10,20", "set:0=i:5", kDown}, {"0=i:20"}},
      {"one value", {"set:1=t:range 5", "set:0=i:5", kWrap, kUp, kDown}, {}},
      {"low above high", {"set:1=t:range 3,1", "set:0=i:2", kUp, kDown}, {}},
      {"whole range, up from 0", {full, kUp}, {"0=i:1"}},
      {"whole range, down from 0", {full, kDown}, {"0=i:-1"}},
      {"top end stays", {full, "set:0=i:2147483647", kUp}, {}},
      {"top end wraps", {full, "set:0=i:2147483647", kWrap, kUp}, {"0=i:-2147483648"}},
      {"bottom end stays", {full, "set:0=i:-2147483648", kDown}, {}},
      {"bottom end wraps", {full, "set:0=i:-2147483648", kWrap, kDown}, {"0=i:2147483647"}},
      {"bounds past the int range saturate",
       {"set:1=t:range -99999999999,99999999999", "set:0=i:2147483647", kWrap, kUp}, {"0=i:-2147483648"}},
      {"one value at the top", {"set:1=t:range 2147483647", "set:0=i:2147483647", kWrap, kUp, kDown}, {}},
  });
}

TEST(FloatIncr, StopsOnlyOnAnExactHit) {
  // Up adds the step and stops only when the value equals the limit, and down subtracts it and
  // stops only at the limit's negative, as the limit -1 row shows. With step 0.3 the third sum is
  // 0.90000004, so 1 is never hit. A NaN value or limit equals nothing, so it never stops. With
  // step 0 neither button sends anything.
  expectScripts(kFloatIncr, {
      {"quarters up to the limit", "set:1=f:1 set:4=f:0.25 2=b:0 2=b:0 2=b:0 2=b:0 2=b:0",
       {"0=f:0.25", "0=f:0.5", "0=f:0.75", "0=f:1"}},
      {"and down to its negative", "set:1=f:1 set:4=f:0.25 3=b:0 3=b:0 3=b:0 3=b:0 3=b:0",
       {"0=f:-0.25", "0=f:-0.5", "0=f:-0.75", "0=f:-1"}},
      {"float sums miss the limit and go on", "set:1=f:1 set:4=f:0.3 2=b:0 2=b:0 2=b:0 2=b:0 2=b:0",
       {"0=f:0.3", "0=f:0.6", "0=f:0.90000004", "0=f:1.2", "0=f:1.5"}},  // expected_values.py
      {"step 0 sends nothing", "set:1=f:1 2=b:0 3=b:0", {}},
      {"a press does nothing", "set:1=f:1 set:4=f:0.5 2=b:1 3=b:1", {}},
      {"a NaN value steps every time", "set:0=f:nan set:1=f:1 set:4=f:1 2=b:0 3=b:0", {"0=f:nan", "0=f:nan"}},
      {"a NaN limit never stops", "set:0=f:1 set:1=f:nan set:4=f:1 2=b:0", {"0=f:2"}},
      {"limit -1: up stops at -1, down stops at 1",
       "set:0=f:-1 set:1=f:-1 set:4=f:1 2=b:0 set:0=f:1 3=b:0", {}},
      {"the other pins do nothing", "set:4=f:1 0=f:3 1=f:5 4=f:2", {}},
  });
}

}  // namespace
