// The float routing modules: what each sends for a run of host steps. Floats
// compare exactly: a NaN always goes on, -0 never replaces +0, one bit counts.
#include "gui_pack_test.h"

using namespace gui_pack_test;

namespace {

// In the first row, 1=f:0.5 arrives while pin 0 already holds 0.5, so the mirror back to 0 sends
// nothing.
TEST(FloatRedirect, PairsMirrorEachOther) {
  expectScripts(u"My KVO Float Redirect", {
      {"0 reaches 1, the echo sends nothing", "0=f:0.5 1=f:0.5", {"1=f:0.5"}},
      {"1 reaches 0", "1=f:0.25", {"0=f:0.25"}},
      {"2 reaches 3", "2=f:-1", {"3=f:-1"}},
      {"3 reaches 2", "3=f:2.5", {"2=f:2.5"}},
      {"NaN goes on every time", "0=f:nan 0=f:nan", {"1=f:nan", "1=f:nan"}},
      {"-0 does not replace +0", "0=f:-0 1=f:0", {}},
      {"one bit is a change", "set:1=f:1 0=f:1.0000001", {"1=f:1.0000001"}},
      {"infinity", "0=f:inf", {"1=f:inf"}},
  });
}

// Pin 2 starts at 0, so notifying it copies 0 over the 4 that pin 3 was given. Pin 1 sends nothing
// once it already holds what pin 0 brings.
TEST(FloatRedirectOneWay, ZeroDrivesOneAndTwoDrivesThree) {
  expectScripts(u"My KVO Float Redirect1w", {
      {"0 reaches 1", "0=f:1", {"1=f:1"}},
      {"2 reaches 3", "2=f:4", {"3=f:4"}},
      {"1 and 3 drive nothing", "1=f:3 3=f:4", {}},
      {"1 keeps what the host gave it", "set:0=f:1 1=f:3 0=f:3", {}},
      {"3 holds until 2 is notified", "3=f:4 notify:2", {"3=f:0"}},
      {"NaN", "0=f:nan", {"1=f:nan"}},
  });
}

TEST(FloatSplitter, FansOutLowerIdFirst) {
  expectScripts(u"My KVO FloatSplitter", {
      {"0 to 1 then 2", "0=f:0.5", {"1=f:0.5", "2=f:0.5"}},
      {"1 to 0 then 2", "1=f:nan", {"0=f:nan", "2=f:nan"}},
      {"2 to 0 then 1", "2=f:-3", {"0=f:-3", "1=f:-3"}},
      {"only the pin that differs", "set:0=f:2 set:2=f:1 1=f:2", {"2=f:2"}},
  });
}

// Pin 1 is only a trigger. On its second notify in the first row, pin 0 already holds 7, so
// nothing is sent.
TEST(FloatUpdate, OneLoadsTwoIntoZero) {
  expectScripts(u"My KVO Text Tools3", {
      {"2 alone sends nothing, 1 loads it once", "2=f:7 1=f:123 1=f:0", {"0=f:7"}},
      {"0 drives nothing", "0=f:1", {}},
      {"1's value is not read", "set:2=f:7 0=f:1 1=f:7", {"0=f:7"}},
      {"nothing when 0 already holds it", "set:0=f:5 set:2=f:5 1=f:9", {}},
      {"a NaN in 2 goes on every time", "set:2=f:nan notify:1 notify:1", {"0=f:nan", "0=f:nan"}},
  });
}

// With pin 2 still at its starting 0, start-up finds pins 0 and 1 equal to it and sends nothing.
// Pin 20 triggers the same resend of pin 2 to pins 0 and 1.
TEST(FixedGui, ZeroAndOneHeldAtTwo) {
  expectScripts(u"My KVO FixedGUI", {
      {"start-up, a stray 0, then 2 again", "set:2=f:0.25 init 0=f:0.8 2=f:0.25",
       {"0=f:0.25", "1=f:0.25", "2=f:0.25", "0=f:0.25"}},
      {"start-up with 2 at 0 sends nothing", "init", {}},
      {"1 notified resends 2 every time", "1=f:0.8 1=f:0 notify:0", {"2=f:0", "2=f:0", "2=f:0"}},
      {"20 is a trigger whatever its value", "set:2=f:0.5 20=i:99 set:0=f:0.1 20=i:0",
       {"0=f:0.5", "1=f:0.5", "0=f:0.5"}},
      {"only the pin that differs", "set:2=f:0.5 set:0=f:0.5 2=f:0.5", {"1=f:0.5"}},
      {"NaN at start-up", "set:2=f:nan init", {"0=f:nan", "1=f:nan"}},
      {"-0 in 2 leaves +0 alone", "set:2=f:-0 init", {}},
  });
}

}  // namespace
