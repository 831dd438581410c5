// The editor's stage rules on their own, without a host: each a table of
// stage data before, the edit, and the data and stage numbers after.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "stage_model.h"

using namespace envelope;
using namespace envelope::stages;

namespace {

using Floats = std::vector<float>;
using Shapes = std::vector<uint16_t>;

// Four stages: start 0.5; levels 0.25, 0.5, 0.75, 1.0; times 0.125, 0.25,
// 0.375, 0.25; shapes 1 to 4; sustain 2, repeat OFF; limits 0 to 1; the
// inactive stages at time 0 and the last level.
ShapeStore four(int sustain = 2, int repeat = -1) {
  // Every slot up to kSlotCount is filled, not just the four active ones, so tests that raise the
  // count or read past it see known values. Slots 4 and up repeat the last level 1.0 with time 0
  // and shape 0.
  ShapeStore s;
  const float levels[4] = {0.25f, 0.5f, 0.75f, 1.0f}, times[4] = {0.125f, 0.25f, 0.375f, 0.25f};
  for (int k = 0; k < kSlotCount; ++k) {
    s.levels[k] = levels[k < 4 ? k : 3];
    s.times[k] = k < 4 ? times[k] : 0.0f;
    s.shapes[k] = static_cast<uint16_t>(k < 4 ? k + 1 : 0);
  }
  s.startLevel = 0.5f;
  s.sustainStage = sustain;
  s.repeatStage = repeat;
  s.activeStages = 4;
  s.minLevel = 0.0f;
  s.maxLevel = 1.0f;
  return s;
}

// These copy only the first activeStages entries. Comparing them with a row's vectors therefore
// also checks the stage count after an insert or delete.
Floats levels(const ShapeStore& s) { return Floats(s.levels, s.levels + s.activeStages); }
Floats times(const ShapeStore& s) { return Floats(s.times, s.times + s.activeStages); }
Shapes shapes(const ShapeStore& s) { return Shapes(s.shapes, s.shapes + s.activeStages); }

TEST(StageRules, InsertAndDelete) {
  // j is the stage edited, and lock is the lock mode passed to the edit. done is the expected
  // return. The want fields and the vectors are the state after the edit.
  struct Row {
    const char* what;
    bool insert;
    int j, sustain, repeat, lock;
    bool done;
    int wantSustain, wantRepeat;
    Floats levels, times;
    Shapes shapes;
  };
  // A worked row under the total lock: inserting at 3 splits stage 3's time of 0.25 into 0.125 and
  // 0.125. The total stays 0.125 + 0.25 + 0.375 + 0.125 + 0.125 = 1.0. Deleting 0 under the lock
  // gives stage 1 0.25 + 0.125 = 0.375. Deleting the last gives the one before 0.375 + 0.25 =
  // 0.625.
  const Row rows[] = {
      {"insert at 0: flat at the start level, the shape of the stage after", true, 0, 2, -1, kLockOff, true, 3, -1,
       {0.5f, 0.25f, 0.5f, 0.75f, 1.0f}, {0.125f, 0.125f, 0.25f, 0.375f, 0.25f}, {1, 1, 2, 3, 4}},
      {"insert at the sustain stage: the hold point stays before the new stage", true, 2, 2, -1, kLockOff, true, 2,
       -1, {0.25f, 0.5f, 0.5f, 0.75f, 1.0f}, {0.125f, 0.25f, 0.375f, 0.375f, 0.25f}, {1, 2, 2, 3, 4}},
      {"insert with the total locked: the two halves", true, 3, 2, -1, kLockTotalTime, true, 2, -1,
       {0.25f, 0.5f, 0.75f, 0.75f, 1.0f}, {0.125f, 0.25f, 0.375f, 0.125f, 0.125f}, {1, 2, 3, 3, 4}},
      {"insert before sustain and repeat: both move up", true, 0, 3, 1, kLockOff, true, 4, 2,
       {0.5f, 0.25f, 0.5f, 0.75f, 1.0f}, {0.125f, 0.125f, 0.25f, 0.375f, 0.25f}, {1, 1, 2, 3, 4}},
      {"delete 0: sustain and repeat move down, repeat to Start", false, 0, 3, 1, kLockOff, true, 2, 0,
       {0.5f, 0.75f, 1.0f}, {0.25f, 0.375f, 0.25f}, {2, 3, 4}},
      {"delete the sustain stage: it stays", false, 2, 2, -1, kLockOff, true, 2, -1, {0.25f, 0.5f, 1.0f},
       {0.125f, 0.25f, 0.25f}, {1, 2, 4}},
      {"delete the repeat stage: it stays", false, 1, 3, 1, kLockOff, true, 2, 1, {0.25f, 0.75f, 1.0f},
       {0.125f, 0.375f, 0.25f}, {1, 3, 4}},
      {"delete the last stage, the sustain stage: the smaller count takes it back", false, 3, 3, -1, kLockOff, true,
       2, -1, {0.25f, 0.5f, 0.75f}, {0.125f, 0.25f, 0.375f}, {1, 2, 3}},
      {"delete at the repeat stage that the moved sustain reaches: repeat OFF", false, 2, 3, 2, kLockOff, true, 2,
       -1, {0.25f, 0.5f, 1.0f}, {0.125f, 0.25f, 0.25f}, {1, 2, 4}},
      {"delete sustain 1's stage before it: sustain OFF", false, 0, 1, -1, kLockOff, true, -1, -1,
       {0.5f, 0.75f, 1.0f}, {0.25f, 0.375f, 0.25f}, {2, 3, 4}},
      {"delete 0 with the total locked: stage 1 takes its time", false, 0, 2, -1, kLockTotalTime, true, 1, -1,
       {0.5f, 0.75f, 1.0f}, {0.375f, 0.375f, 0.25f}, {2, 3, 4}},
      {"delete the last with the total locked: the one before takes its time", false, 3, 2, -1, kLockTotalTime,
       true, 2, -1, {0.25f, 0.5f, 0.75f}, {0.125f, 0.25f, 0.625f}, {1, 2, 3}},
      {"no stage under the click", false, 4, 2, -1, kLockOff, false, 2, -1, {0.25f, 0.5f, 0.75f, 1.0f},
       {0.125f, 0.25f, 0.375f, 0.25f}, {1, 2, 3, 4}},
      {"insert at a negative stage", true, -1, 2, -1, kLockOff, false, 2, -1, {0.25f, 0.5f, 0.75f, 1.0f},
       {0.125f, 0.25f, 0.375f, 0.25f}, {1, 2, 3, 4}},
  };
  // Each row starts from a fresh four() with its own sustain and repeat, so no row depends on
  // another's edits.
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    ShapeStore s = four(r.sustain, r.repeat);
    // Rows with done false expect the vectors of four() unchanged, so a refused edit must leave
    // levels, times and shapes alone.
    EXPECT_EQ(r.done, r.insert ? insertStage(s, r.j, r.lock) : deleteStage(s, r.j, r.lock));
    EXPECT_EQ(r.wantSustain, s.sustainStage);
    EXPECT_EQ(r.wantRepeat, s.repeatStage);
    EXPECT_EQ(r.levels, levels(s));
    EXPECT_EQ(r.times, times(s));
    EXPECT_EQ(r.shapes, shapes(s));
  }
}

TEST(StageRules, NoStageBeyond32NorBelow1) {
  ShapeStore s = four();
  // Raising the count to 32 directly is enough here because four() already filled every slot.
  s.activeStages = 32;
  // The whole text is taken before the refused insert, so the comparison also covers inactive
  // slots and every other field, not just the active vectors.
  const std::string full = encodeShapeStore(s);
  EXPECT_FALSE(insertStage(s, 5, kLockOff));
  EXPECT_EQ(full, encodeShapeStore(s));
  s.activeStages = 1;
  // A refused delete must leave the count at 1.
  EXPECT_FALSE(deleteStage(s, 0, kLockOff));
  EXPECT_EQ(1, s.activeStages);
  // The 32nd stage's values drop out when one is inserted before them.
  s = four();
  // With 31 active, an insert at 0 shifts slots up by one. Slot 30's 0.125 lands in slot 31 and
  // replaces the 9.0 placed there.
  s.activeStages = 31;
  s.levels[31] = 9.0f;
  s.levels[30] = 0.125f;
  ASSERT_TRUE(insertStage(s, 0, kLockOff));
  EXPECT_EQ(0.125f, s.levels[31]);
}

// Sustain and repeat from their pins or the menu, and a new count: the
// asked value, or its correction, or the old value kept.
TEST(StageRules, SustainRepeatAndCount) {
  enum What { kSetSustain, kSetRepeat, kSetCount };
  // value is the number asked for; sustain and repeat are the starting numbers passed to four().
  struct Row {
    const char* what;
    What op;
    int value, sustain, repeat;
    int wantSustain, wantRepeat;
  };
  // Worked cases: a sustain past the last stage becomes 3, the last index of four stages. A repeat
  // must lie below the sustain stage unless it is Start (0): repeat 1 is taken with sustain 2, but
  // repeat 3 is refused. Count 2 first moves sustain 2 to 1, and then repeat 1 is no longer below
  // it, so repeat goes OFF.
  const Row rows[] = {
      {"sustain 20 of 4 stages: the last", kSetSustain, 20, 2, -1, 3, -1},
      {"sustain OFF", kSetSustain, -1, 2, -1, -1, -1},
      {"sustain at the repeat stage: refused", kSetSustain, 1, 3, 1, 3, 1},
      {"sustain with repeat Start: any", kSetSustain, 1, 3, 0, 1, 0},
      {"repeat 3 with sustain 2: refused", kSetRepeat, 3, 2, 1, 2, 1},
      {"repeat at the count: refused", kSetRepeat, 4, -1, -1, -1, -1},
      {"repeat before the hold point", kSetRepeat, 1, 2, -1, 2, 1},
      {"repeat Start: always", kSetRepeat, 0, 2, 1, 2, 0},
      {"repeat OFF", kSetRepeat, -1, 2, 1, 2, -1},
      {"count 2 with sustain 2: sustain 1, repeat 1 then OFF", kSetCount, 2, 2, 1, 1, -1},
      {"count 1: sustain OFF, repeat Start stays", kSetCount, 1, 3, 0, -1, 0},
      {"count 3 with repeat 2 and sustain OFF: repeat stays", kSetCount, 3, -1, 2, -1, 2},
      {"count 2 with repeat 2 and sustain OFF: repeat OFF", kSetCount, 2, -1, 2, -1, -1},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    ShapeStore s = four(r.sustain, r.repeat);
    switch (r.op) {
      case kSetSustain: EXPECT_EQ(r.wantSustain, setSustain(s, r.value)); break;
      case kSetRepeat: EXPECT_EQ(r.wantRepeat, setRepeat(s, r.value)); break;
      case kSetCount: {
        const Changed c = setActiveStages(s, r.value);
        // The Changed flags must be set exactly when the number moved, not whenever the count
        // changes.
        EXPECT_EQ(r.wantSustain != r.sustain, c.sustain);
        EXPECT_EQ(r.wantRepeat != r.repeat, c.repeat);
        EXPECT_EQ(r.value, s.activeStages);
        break;
      }
    }
    EXPECT_EQ(r.wantSustain, s.sustainStage);
    EXPECT_EQ(r.wantRepeat, s.repeatStage);
  }
  // New stages take the last active stage's time.
  ShapeStore s = four();
  // Slots 4 and 5 held time 0 from four(), so the expected 0.25 in both comes from the edit, not
  // from leftovers.
  setActiveStages(s, 6);
  EXPECT_EQ((Floats{0.125f, 0.25f, 0.375f, 0.25f, 0.25f, 0.25f}), times(s));
}

// The stage numbers of a text another writer made.
TEST(StageRules, StageNumbersOfAText) {
  struct Row {
    // Numbers as read from a text, and what fitStageNumbers must make of them.
    int sustain, repeat, wantSustain, wantRepeat;
  };
  // Sustain 40 or INT_MAX becomes 3, the last stage. Sustain 0 and INT_MIN become OFF. A repeat of
  // -7, or one not below the sustain stage (3 with sustain 2 or 3), becomes OFF. Repeat 2 with
  // sustain 3 stays.
  const Row rows[] = {
      {40, -1, 3, -1}, {0, 1, -1, 1}, {INT_MIN, -1, -1, -1}, {-1, -7, -1, -1},
      {2, 3, 2, -1},   {3, 3, 3, -1}, {INT_MAX, INT_MAX, 3, -1}, {3, 2, 3, 2},
  };
  for (const Row& r : rows) {
    // The rows have no label, so the trace shows the input pair.
    SCOPED_TRACE(testing::Message() << r.sustain << ", " << r.repeat);
    ShapeStore s = four(r.sustain, r.repeat);
    fitStageNumbers(s);
    EXPECT_EQ(r.wantSustain, s.sustainStage);
    EXPECT_EQ(r.wantRepeat, s.repeatStage);
  }
}

// Drags of box 2 (stage 1: level 0.5, time 0.25) or the start box or the
// last box by (dx, dy) pixels with a time step of 1/128 and a level step of
// 0.01; down lowers the level.
TEST(StageRules, Drags) {
  struct Row {
    // box is the box dragged: 0 for the start box, b for stage b - 1. stage is dragBox's expected
    // return, -1 for the start box. nextTime is NaN where the next stage is not checked.
    const char* what;
    int box, dx, dy, lock, amp;
    int stage;
    float level, time, nextTime;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Worked row "right and up": dx 16 at 1/128 adds 0.125 to 0.25, giving 0.375. dy -10 at 0.01
  // raises 0.5 to 0.6. Under the total lock the next stage loses what this one gains: 0.375 -
  // 0.125 = 0.25. With dx 96 (0.75), the next stage has only 0.375 to give, so stage 1 ends at
  // 0.625 and the next at 0.
  const Row rows[] = {
      {"right and up", 2, 16, -10, kLockOff, kAmpOff, 1, 0.6f, 0.375f, 0.375f},
      {"levels locked", 2, 16, -10, kLockLevels, kAmpOff, 1, 0.5f, 0.375f, 0.375f},
      {"times locked", 2, 16, -10, kLockTimes, kAmpOff, 1, 0.6f, 0.25f, 0.375f},
      {"total locked: the boundary moves", 2, 16, 0, kLockTotalTime, kAmpOff, 1, 0.5f, 0.375f, 0.25f},
      {"total locked, beyond the next box: it stops at 0", 2, 96, 0, kLockTotalTime, kAmpOff, 1, 0.5f, 0.625f, 0.0f},
      {"left beyond 0: time 0", 2, -64, 0, kLockOff, kAmpOff, 1, 0.5f, 0.0f, 0.375f},
      {"above the maximum: the maximum", 2, 0, -80, kLockOff, kAmpOff, 1, 1.0f, 0.25f, 0.375f},
      {"AMP End, the last box: held at 0", 4, 0, -10, kLockOff, kAmpEnd, 3, 0.0f, 0.25f, nan},
      {"AMP Full, the start box: held at 0", 0, 0, -10, kLockOff, kAmpFull, -1, 0.0f, nan, nan},
      {"the start box", 0, 0, 10, kLockOff, kAmpOff, -1, 0.4f, nan, nan},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    ShapeStore s = four();
    // The step pair is the time per pixel and the level per pixel. Modes carries the lock, the AMP
    // mode and the minimum AMP time, set to 0 here.
    EXPECT_EQ(r.stage, dragBox(s, r.box, r.dx, r.dy, {1.0 / 128.0, 0.01}, Modes{r.lock, r.amp, 0.0f}));
    // boxLevel reads the start level for box 0 and a stage level otherwise, so the same check
    // covers both kinds of box.
    EXPECT_EQ(r.level, boxLevel(s, r.box));
    if (r.stage >= 0) {
      EXPECT_EQ(r.time, s.times[r.stage]);
      // The NaN rows skip the next-stage check; a NaN never compares equal, so it can only serve
      // as a marker.
      if (!std::isnan(r.nextTime)) {
        EXPECT_EQ(r.nextTime, s.times[r.stage + 1]);
      }
    }
  }
  // In AMP Full stage 0 never gets shorter than the minimum AMP time.
  ShapeStore s = four();
  // Box 1 is stage 0. A pull of 100 pixels (about 0.78) would take its 0.125 below zero, but it
  // holds at the 0.0625 minimum given in Modes.
  dragBox(s, 1, -100, 0, {1.0 / 128.0, 0.01}, Modes{kLockOff, kAmpFull, 0.0625f});
  EXPECT_EQ(0.0625f, s.times[0]);
}

TEST(StageRules, LevelAndTimeFromThePins) {
  struct Row {
    const char* what;
    int box, amp;
    float value;
    // LevelEdit holds the level set and whether it was zeroed by an AMP mode or limited to the
    // range.
    LevelEdit want;
  };
  // A NaN counts as out of range: it becomes the minimum 0 with limited set. AMP End zeroes only
  // the last box, and AMP Full only the start box.
  const Row rows[] = {
      {"inside the limits", 2, kAmpOff, 0.375f, {0.375f, false, false}},
      {"above the maximum", 2, kAmpOff, 1.2f, {1.0f, false, true}},
      {"no number: the minimum", 2, kAmpOff, std::numeric_limits<float>::quiet_NaN(), {0.0f, false, true}},
      {"AMP End, the last box", 4, kAmpEnd, 0.5f, {0.0f, true, false}},
      {"AMP End, the start box", 0, kAmpEnd, 0.5f, {0.5f, false, false}},
      {"AMP Full, the start box", 0, kAmpFull, 0.5f, {0.0f, true, false}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    ShapeStore s = four();
    const LevelEdit got = setBoxLevel(s, r.box, r.value, r.amp);
    EXPECT_EQ(r.want.level, got.level);
    EXPECT_EQ(r.want.zeroed, got.zeroed);
    EXPECT_EQ(r.want.limited, got.limited);
    // The returned level must also be what the store now holds at that box.
    EXPECT_EQ(r.want.level, boxLevel(s, r.box));
  }
  ShapeStore s = four();
  const Modes end{kLockOff, kAmpEnd, 0.5f}, full{kLockOff, kAmpFull, 0.5f};
  // The return reports a corrected time: -1.0 is raised to 0 and returns true. An accepted 0.01
  // returns false.
  EXPECT_TRUE(setBoxTime(s, 2, -1.0f, end));
  EXPECT_EQ(0.0f, s.times[1]);
  EXPECT_FALSE(setBoxTime(s, 1, 0.01f, end)) << "the minimum holds in AMP Full only";
  // In Full, stage 0 (box 1) is raised to the 0.5 minimum, but stage 1 (box 2) takes 0.01
  // unchanged: the minimum applies to the first stage only.
  EXPECT_TRUE(setBoxTime(s, 1, 0.01f, full));
  EXPECT_EQ(0.5f, s.times[0]);
  EXPECT_FALSE(setBoxTime(s, 2, 0.01f, full));
  EXPECT_EQ(0.01f, s.times[1]);
}

TEST(StageRules, AmpModesAndTheInactiveStages) {
  const Modes end{kLockOff, kAmpEnd, 0.5f}, full{kLockOff, kAmpFull, 0.5f};
  ShapeStore s = four();
  // In End the last active level (slot 3) becomes 0 and inactive slots get level and time 0. The
  // start level and stage 0's 0.125 stay.
  fillInactiveStages(s, end);
  EXPECT_EQ(0.0f, s.levels[3]);
  EXPECT_EQ(0.5f, s.startLevel);
  EXPECT_EQ(0.125f, s.times[0]);
  for (int k = 4; k < kSlotCount; ++k) {
    EXPECT_EQ(0.0f, s.times[k]);
    EXPECT_EQ(0.0f, s.levels[k]);
  }
  s = four();
  // Full also zeroes the start level and raises stage 0's time to the 0.5 minimum.
  fillInactiveStages(s, full);
  EXPECT_EQ(0.0f, s.startLevel);
  EXPECT_EQ(0.5f, s.times[0]);
  // With every stage active nothing is filled, AMP or not.
  s = four();
  s.activeStages = 32;
  fillInactiveStages(s, full);
  EXPECT_EQ(0.5f, s.startLevel);

  // The AMP Mode pin: the last slot's level and, in Full, the start.
  s = four();
  // applyAmpMode works on slot 31 whatever the active count. Full also zeroes the start and raises
  // stage 0's time.
  applyAmpMode(s, full);
  EXPECT_EQ(0.0f, s.levels[31]);
  EXPECT_EQ(0.0f, s.startLevel);
  EXPECT_EQ(0.5f, s.times[0]);
  s = four();
  applyAmpMode(s, end);
  EXPECT_EQ(0.0f, s.levels[31]);
  EXPECT_EQ(0.5f, s.startLevel);
  // After applyAmpMode in End, stage 0 is still 0.125. Full raises it once to 0.5 and returns
  // true; the second call finds it at the minimum and returns false.
  EXPECT_FALSE(raiseFirstTime(s, end)) << "not in End";
  EXPECT_TRUE(raiseFirstTime(s, full));
  EXPECT_FALSE(raiseFirstTime(s, full));
}

TEST(StageRules, TimesAndTheirTotal) {
  ShapeStore s = four();
  float cum[kSlotCount];
  // cumulativeTimes writes running sums and returns the total: 0.125, 0.375, 0.75 and 1.0, then
  // slot 4 repeats 1.0 because its time is 0.
  EXPECT_EQ(1.0f, cumulativeTimes(s, cum));
  EXPECT_EQ((Floats{0.125f, 0.375f, 0.75f, 1.0f, 1.0f}), Floats(cum, cum + 5));
  // Scaling touches only the active times, each halved.
  scaleActiveTimes(s, 0.5);
  EXPECT_EQ((Floats{0.0625f, 0.125f, 0.1875f, 0.125f}), times(s));
  for (float& t : s.times)
    t = 0.0f;
  EXPECT_EQ(1.0f, cumulativeTimes(s, cum)) << "no time at all counts as 1";

  // The default envelope has 32 stages with levels (k + 1)/32 and a total time of 1. With AMP End,
  // the last level is then 0.
  defaultStages(s, kAmpOff);
  EXPECT_EQ(32, s.activeStages);
  EXPECT_EQ(31, s.sustainStage);
  EXPECT_EQ(-1, s.repeatStage);
  EXPECT_EQ(1.0f / 32.0f, s.levels[0]);
  EXPECT_EQ(1.0f, s.levels[31]);
  EXPECT_EQ(1.0f, cumulativeTimes(s, cum));
  defaultStages(s, kAmpEnd);
  EXPECT_EQ(0.0f, s.levels[31]);
}

}  // namespace
