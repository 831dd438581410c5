// The bool and int routing modules: what each sends for a run of host steps.
#include "gui_pack_test.h"

using namespace gui_pack_test;

namespace {

// Pins 0 and 1 form one pair and 2 and 3 another. A notified value goes to its partner only when
// the partner holds something different, so a repeat, or the partner echoing the same value back,
// sends nothing.
TEST(BoolRedirect, PairsMirrorEachOther) {
  // Each row is a name, a script of space-separated steps, and the writes the module must send, in
  // order. An empty list means the script must send nothing.
  expectScripts(u"My KVO Bool Redirect", {
      {"0 reaches 1 once", "0=b:1 0=b:1", {"1=b:1"}},
      {"the other pair is untouched", "0=b:1 notify:2 notify:3", {"1=b:1"}},
      {"1 reaches 0", "1=b:1", {"0=b:1"}},
      {"2 reaches 3", "2=b:1", {"3=b:1"}},
      {"3 reaches 2", "3=b:1", {"2=b:1"}},
      {"true then false", "0=b:1 0=b:0", {"1=b:1", "1=b:0"}},
      {"the copy's echo sends nothing", "0=b:1 1=b:1", {"1=b:1"}},
      {"a delivered value runs nothing", "set:0=b:1 set:3=b:1", {}},
      {"byte 2 travels as it is", "0=x:02", {"1=b:2"}},
      {"byte 1 differs from a held 2", "0=x:02 0=b:1", {"1=b:2", "1=b:1"}},
      {"a 4-byte bool arrives as 1", "0=x:00010000", {"1=b:1"}},
  });
}

// Only pin 0 drives pin 1. An undelivered pin 0 reads as false, so notifying it while 1 holds true
// sends 1=b:0.
TEST(BoolRedirectOneWay, OnlyZeroDrivesOne) {
  expectScripts(u"My KVO Bool Redirect Lp1w", {
      {"0 reaches 1", "0=b:1", {"1=b:1"}},
      {"1 never goes back", "1=b:1", {}},
      {"1 holds until 0 is notified", "1=b:1 notify:0", {"1=b:0"}},
      {"byte 2 travels as it is", "0=x:02", {"1=b:2"}},
  });
}

// Pin 2 takes the value of whichever source was notified last, not a mix of the two: 0 true then 1
// false ends with 2 false.
TEST(BoolSplit, TwoTakesTheLastNotified) {
  expectScripts(u"My KVO Bool Split", {
      {"0 true, then 1 false", "0=b:1 1=b:0", {"2=b:1", "2=b:0"}},
      {"1 true, then 0 false", "1=b:1 0=b:0", {"2=b:1", "2=b:0"}},
      {"a delivered 0 waits for its notification", "set:0=b:1 1=b:1 notify:0", {"2=b:1"}},
      {"2 itself drives nothing", "2=b:1", {}},
      {"2's value stays until a source is notified", "2=b:1 0=b:0", {"2=b:0"}},
      {"byte 2 travels as it is", "1=x:02", {"2=b:2"}},
  });
}

// A true on either pin writes false to the other when they differ. A false leaves a held 1 alone
// but clears a held byte 2. In the third row, notifying 1 clears 0, so the later 0=b:0 matches and
// sends nothing.
TEST(BoolSwap, TrueClearsTheOther) {
  expectScripts(u"My KVO Bool swap", {
      {"0 true clears 1", "set:1=b:1 0=b:1", {"1=b:0"}},
      {"1 true clears 0", "set:0=b:1 1=b:1", {"0=b:0"}},
      {"both true, 1 notified, then 0 false", "set:0=b:1 set:1=b:1 notify:1 0=b:0", {"0=b:0"}},
      {"false keeps a true other", "set:1=b:1 0=b:0", {}},
      {"false keeps a false other", "0=b:0 1=b:0", {}},
      {"a notified byte 2 is true", "set:1=b:1 0=x:02", {"1=b:0"}},
      {"false clears an other holding byte 2", "set:1=x:02 0=b:0", {"1=b:0"}},
      {"and the same the other way", "set:0=x:02 1=b:0", {"0=b:0"}},
  });
}

TEST(IntRedirectOneWay, OnlyZeroDrivesOne) {
  expectScripts(u"My KVO Int-R1way", {
      {"0 reaches 1 once", "0=i:5 0=i:5", {"1=i:5"}},
      {"1 drives nothing", "1=i:9", {}},
      {"1 holds until 0 is notified", "1=i:9 notify:0", {"1=i:0"}},
      {"the lowest int", "0=i:-2147483648", {"1=i:-2147483648"}},
  });
}

// Notifying 0 sends pin 2 to pin 1 when 0 is zero, and pin 3 otherwise. Notifying 1 writes 1 to
// pin 0 if 1 equals 3, else 0, each only on a change. In the first row 0 selects 10, then 7
// selects 20.
TEST(IntScaller, SelectsAndComparesBack) {
  expectScripts(u"My KVO Int Scaller", {
      {"0 selects 2, other values 3, 1 compares with 3",
       "set:2=i:10 set:3=i:20 0=i:0 0=i:7 1=i:20",
       {"1=i:10", "1=i:20", "0=i:1"}},
      {"1 compares with 3 even when 2 was selected", "set:2=i:5 set:3=i:5 1=i:5", {"0=i:1"}},
      {"1 unlike 3 writes 0", "set:0=i:4 set:3=i:20 1=i:10", {"0=i:0"}},
      {"1 matching the selected 2 but not 3 is 0", "set:2=i:5 set:3=i:9 1=i:5", {}},
      {"a negative selector picks 3", "set:3=i:8 0=i:-1", {"1=i:8"}},
      {"2 and 3 recompute nothing", "set:3=i:20 0=i:1 3=i:30 2=i:40", {"1=i:20"}},
      {"an equal selection sends nothing", "0=i:0", {}},
  });
}

// A pin that already holds the value is skipped.
TEST(IntSplitter, FansOutLowerIdFirst) {
  expectScripts(u"My KVO IntSplitter", {
      {"0 to 1 then 2", "0=i:4", {"1=i:4", "2=i:4"}},
      {"1 to 0 then 2", "1=i:-7", {"0=i:-7", "2=i:-7"}},
      {"2 to 0 then 1", "2=i:9", {"0=i:9", "1=i:9"}},
      {"only the pin that differs", "set:0=i:4 set:1=i:3 2=i:4", {"1=i:4"}},
  });
}

// Pin 1 is recomputed only when 0 or 2 is notified. A value delivered to 1 stays until then.
TEST(SelectableIntToBool, TrueWhileTheIntsDiffer) {
  expectScripts(u"My KVO Selectable Int to Bool ", {
      {"equal stays false", "set:2=i:3 0=i:3", {}},
      {"then 2 differs", "set:2=i:3 0=i:3 2=i:4", {"1=b:1"}},
      {"back to equal", "0=i:1 0=i:0", {"1=b:1", "1=b:0"}},
      {"1 itself drives nothing", "1=b:1", {}},
      {"a delivered 1 is put right", "1=b:1 0=i:0", {"1=b:0"}},
      {"2 notified alone", "2=i:-1", {"1=b:1"}},
  });
}

}  // namespace
