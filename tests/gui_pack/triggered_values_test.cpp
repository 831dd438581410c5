// The triggered value modules: a notification of a trigger pin, whatever it
// carries, moves one value; a value only delivered waits for it.
#include "gui_pack_test.h"

using namespace gui_pack_test;

namespace {

// Pins: 0 int trigger, 1 source, 2 output.
TEST(PValInit, TriggerLoadsTheSourceIntoTheOutput) {
  expectScripts(u"KVO PValInit", {
      {"loaded once", "set:1=f:0.5 0=i:0 0=i:7", {"2=f:0.5"}},
      {"equal values send nothing", "set:1=f:0.5 set:2=f:0.5 0=i:3", {}},
      {"a NaN goes every time", "set:1=f:nan 0=i:1 0=i:1", {"2=f:nan", "2=f:nan"}},
      {"a delivered source waits for the trigger", "set:1=f:2 set:0=i:1 0=i:1 set:1=f:3 notify:0",
       {"2=f:2", "2=f:3"}},
      {"source and output drive nothing", "1=f:3 2=f:4", {}},
  });
}

// Pins: 0 output, 1 bool load, 2 source.
TEST(LoadFloat, SourceOrLoadReloadsTheOutput) {
  expectScripts(u"My JY Load Float", {
      {"the source notified", "2=f:0.5 2=f:0.25", {"0=f:0.5", "0=f:0.25"}},
      {"load false", "set:2=f:0.5 1=b:0", {"0=f:0.5"}},
      {"load true", "set:2=f:0.5 1=b:1", {"0=f:0.5"}},
      {"the output set elsewhere is loaded again", "2=f:0.5 0=f:9 1=b:0", {"0=f:0.5", "0=f:0.5"}},
      {"the output drives nothing", "0=f:9", {}},
      {"a NaN source goes every time", "2=f:nan notify:1", {"0=f:nan", "0=f:nan"}},
  });
}

// Pins: 0 value, 1 bool flag.
TEST(MouseDownValue, TheValueClearsTheFlag) {
  expectScripts(u"My JY Mouse Down Value", {
      {"a clear flag sends nothing", "0=f:1", {}},
      {"a set flag is cleared once", "set:1=b:1 0=f:1 0=f:2", {"1=b:0"}},
      {"any nonzero byte counts as set", "set:1=x:02 0=f:0", {"1=b:0"}},
      {"the flag's own notification keeps it", "1=b:1 notify:0", {"1=b:0"}},
      {"and sends a value only when it is a NaN", "0=f:0.5 1=b:0 set:0=f:nan 1=b:0 1=b:1",
       {"0=f:nan", "0=f:nan"}},
  });
}

}  // namespace
