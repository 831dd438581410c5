// The stage editor's mouse through the library's exports: picking boxes,
// dragging them under each lock mode, resolution and AMP mode, the zoom bar,
// the Left Click Mode actions (insert and delete among them) and what the
// audio side then plays. Each test runs with a host that echoes the
// editor's pin writes back to it and with one that does not.
#include <functional>
#include <memory>
#include <vector>

#include "editor_fixture.h"

using namespace envelope_test;

namespace {

using Samples = std::vector<float>;
using Floats = std::vector<float>;

class Mouse : public ::testing::TestWithParam<bool> {
 protected:
  // A new editor (and DSP object, prepared) with `store` on a w x h
  // context, Display Active ON, boxes 4 pixels, then `settings` as the host
  // changes them, then a paint.
  void open(std::vector<Set> settings = {}, int w = 128, int h = 100,
            const envelope::ShapeStore& store = fourStages()) {
    e_ = std::make_unique<EditorRig>(GetParam());
    e_->create();
    prepareDsp(e_->dsp_);
    e_->preset({F(kMaxLevel, 10.0f), I(kDisplayActive, 1)});
    e_->presetStore(store);
    e_->initialize();
    for (const Set& setting : settings)
      e_->set({setting});
    e_->paint(w, h);
  }
  // The box whose values a click showed on pins 30 to 32, of fourStages():
  // boxes 0 to 4 show (level, time) x 10 as (5, 0), (2.5, 1.25), (5, 2.5),
  // (7.5, 3.75), (10, 2.5); -1 when the click showed none.
  int clicked(int x, int y) {
    e_->gui_.setPinWord(kShape, -5);  // no box shows that
    e_->click(x, y);
    if (e_->word(kShape) == -5)
      return -1;
    const float shown[5][2] = {{5.0f, 0.0f}, {2.5f, 1.25f}, {5.0f, 2.5f}, {7.5f, 3.75f}, {10.0f, 2.5f}};
    for (int box = 0; box < 5; ++box)
      if (e_->real(kLevel) == shown[box][0] && e_->real(kTime) == shown[box][1])
        return box;
    ADD_FAILURE() << "pins 31 and 32 show " << e_->real(kLevel) << ", " << e_->real(kTime);
    return -2;
  }
  Floats levels(int n) {
    const envelope::ShapeStore s = e_->stored();
    return Floats(s.levels, s.levels + n);
  }
  Floats times(int n) {
    const envelope::ShapeStore s = e_->stored();
    return Floats(s.times, s.times + n);
  }

  std::unique_ptr<EditorRig> e_;
};

INSTANTIATE_TEST_SUITE_P(Host, Mouse, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Echoing" : "Plain"; });

// On 128 x 100 the four stages take 128 columns for one time unit and 100
// rows for one level unit above the zero row 100, so boxes 0 to 4 sit at
// (0, 50), (16, 75), (48, 50), (96, 25) and (128, 0). A normal drag moves a
// time by 1/128 a column and a level by 1.0 / 100 rows = 0.01 a row; up is
// higher. Levels land on five decimals; times are not rounded.
TEST_P(Mouse, DragsUnderEachMode) {
  struct Row {
    const char* what;
    std::vector<Set> settings;
    int fromX, fromY, toX, toY, keys;
    int stage;  // -1: the start box
    float level, time, nextTime;
    int h = 100;
  };
  const Row rows[] = {
      {"free: 16 columns right and 10 rows up", {}, 48, 50, 64, 40, 0, 1, 0.6f, 0.375f, 0.375f},
      {"Lock Levels: the time only", {I(kLockMode, 1)}, 48, 50, 64, 40, 0, 1, 0.5f, 0.375f, 0.375f},
      {"Lock Times: the level only", {I(kLockMode, 2)}, 48, 50, 64, 40, 0, 1, 0.6f, 0.25f, 0.375f},
      {"Lock Total Time: the next stage gives the time", {I(kLockMode, 3)}, 48, 50, 64, 40, 0, 1, 0.6f, 0.375f,
       0.25f},
      {"Lock Total Time beyond the next box: it stops there at time 0", {I(kLockMode, 3)}, 48, 50, 128, 50, 0, 1,
       0.5f, 0.625f, 0.0f},
      {"a time does not go below 0", {}, 48, 50, 0, 50, 0, 1, 0.5f, 0.0f, 0.375f},
      {"levels stop at the maximum", {}, 96, 25, 96, -25, 0, 2, 1.0f, 0.375f, 0.25f},
      {"levels stop at the minimum", {}, 16, 75, 16, 175, 0, 0, 0.0f, 0.125f, 0.25f},
      {"Ctrl: 1e-5 a pixel", {}, 48, 50, 64, 40, kCtrl, 1, 0.5001f, 0.25016f, 0.375f},
      {"Shift: 0.05 of the normal step", {}, 48, 50, 64, 40, kShift, 1, 0.505f, 0.25625f, 0.375f},
      {"High resolution: 0.05 of the normal step", {I(kResolution, 1)}, 48, 50, 64, 40, 0, 1, 0.505f, 0.25625f,
       0.375f},
      {"Ultra resolution: 1e-5 a pixel", {I(kResolution, 2)}, 48, 50, 64, 40, 0, 1, 0.5001f, 0.25016f, 0.375f},
      // The last level on the zero row: box 4 at (128, 100).
      {"AMP End: the last box stays at level 0", {I(kAmpMode, 1)}, 128, 100, 112, 90, 0, 3, 0.0f, 0.125f, 0.0f},
      // The start level on the zero row: box 0 at (0, 100).
      {"AMP Full: the start box stays at level 0", {F(kMinAmpTime, 1.0f), I(kAmpMode, 2)}, 0, 100, 0, 90, 0, -1,
       0.0f, 0.0f, 0.0f},
      {"AMP Full: stage 0 is not shorter than the minimum AMP time", {F(kMinAmpTime, 1.0f), I(kAmpMode, 2)}, 16,
       75, 0, 75, 0, 0, 0.25f, 0.1f, 0.25f},
      // 48 rows: box 2 at (48, 24), a level step of 1/48 on five decimals.
      {"the level step runs on five decimals", {}, 48, 24, 48, 14, 0, 1, 0.7083f, 0.25f, 0.375f, 48},
      // 110 rows, 99 of them under the zoom bar for the paint: box 2 at
      // (48, 60.5). The drag's level step is 1.0 / (110 - 10) rows.
      {"ON:Zoom: the drag counts the height less 10 rows", {I(kDisplayActive, 2)}, 48, 60, 48, 50, 0, 1, 0.6f,
       0.25f, 0.375f, 110},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    open(r.settings, 128, r.h);
    e_->gui_.clearCalls();
    e_->down(r.fromX, r.fromY, r.keys);
    EXPECT_TRUE(e_->gui_.hasCapture());
    e_->move(r.toX, r.toY, r.keys);
    e_->up(r.toX, r.toY);
    EXPECT_FALSE(e_->gui_.hasCapture());
    e_->paint(128, r.h);
    const envelope::ShapeStore s = e_->stored();
    if (r.stage < 0) {
      EXPECT_EQ(r.level, s.startLevel);
      EXPECT_EQ(r.level * 10.0f, e_->real(kLevel));
      EXPECT_EQ(0, e_->callCount(kNotifyDsp)) << "the start level is read at each start";
      continue;
    }
    EXPECT_EQ(r.level, s.levels[r.stage]);
    EXPECT_EQ(r.time, s.times[r.stage]);
    EXPECT_EQ(r.nextTime, s.times[r.stage + 1]);
    EXPECT_EQ(r.level * 10.0f, e_->real(kLevel));
    EXPECT_EQ(r.time * 10.0f, e_->real(kTime));
    const auto notes = e_->gui_.callsOf(kNotifyDsp);
    ASSERT_EQ(1u, notes.size()) << "one move, one notification";
    EXPECT_EQ(r.stage, notes[0].value);
  }
}

TEST_P(Mouse, EachMoveStepsFromTheLastOne) {
  open();
  e_->down(48, 50);
  for (int y : {45, 40, 35})
    e_->move(48, y);
  e_->up(48, 35);
  e_->move(48, 0);  // released: no drag
  e_->paint(128, 100);
  EXPECT_EQ(0.65f, levels(2)[1]);
  EXPECT_EQ(3, e_->callCount(kNotifyDsp));
}

TEST_P(Mouse, ContextsTheMouseCannotWorkIn) {
  struct Row {
    const char* what;
    std::vector<Set> settings;
    host::older::GuiContext context;  // of the press and the move
  };
  const Row rows[] = {
      {"no width", {}, {0, 100, 1}},
      {"no height", {}, {128, 0, 1}},
      {"negative sizes", {}, {-128, -100, 1}},
      {"Display Active OFF", {I(kDisplayActive, 0)}, {128, 100, 1}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    open(r.settings);
    const std::string before = e_->storeText();
    e_->gui_.clearCalls();
    e_->context_ = r.context;
    e_->drag(48, 50, 64, 40);
    EXPECT_EQ(0, e_->callCount(kCapture));
    EXPECT_EQ(0, e_->callCount(kWritePinValue));
    EXPECT_EQ(0, e_->callCount(kNotifyDsp));
    EXPECT_EQ(0, e_->callCount(kRedraw));
    e_->paint(128, 100);
    EXPECT_EQ(before, e_->storeText());
  }
  // A press that took the capture, then moves with a context without area.
  open();
  e_->down(48, 50);
  e_->context_ = {0, 0, 1};
  e_->move(64, 40);
  e_->context_ = {128, 100, 1};
  e_->up(64, 40);
  EXPECT_FALSE(e_->gui_.hasCapture()) << "the release still ends the drag";
  EXPECT_EQ(0, e_->callCount(kNotifyDsp));
  e_->paint(128, 100);
  EXPECT_EQ(0.5f, levels(2)[1]);
}

// On 16 x 10 the 4-pixel boxes overlap: box 1 at (2, 7.5) takes columns 0 to
// 4 and rows 5 to 10, box 2 at (6, 5) columns 4 to 8 and rows 3 to 8.
TEST_P(Mouse, AClickPicksTheHighestBoxUnderIt) {
  open({I(kLeftClick, 3)}, 16, 10);
  struct Row {
    int x, y, box;
  };
  const Row rows[] = {{4, 6, 2}, {3, 6, 1}, {8, 8, 2}, {8, 9, -1}, {9, 5, -1}, {0, 4, 0}, {13, 1, 3}};
  for (const Row& r : rows)
    EXPECT_EQ(r.box, clicked(r.x, r.y)) << r.x << ", " << r.y;
}

TEST_P(Mouse, APressClampsTheBoxIntoTheLevelLimits) {
  envelope::ShapeStore s = fourStages();
  s.levels[1] = 1.5f;  // from a text, beyond the limit of 1.0
  open({}, 128, 100, s);
  // Levels 0 to 1.5 on 100 rows: box 2 at (48, 0).
  e_->click(48, 0);
  EXPECT_EQ(10.0f, e_->real(kLevel));
  e_->paint(128, 100);
  EXPECT_EQ(1.0f, levels(2)[1]);
}

// Left Click Mode Change Shape: a click on a stage selects its box, the next
// one advances its shape, STEP wrapping to LINEAR.
TEST_P(Mouse, ChangeShapeClicks) {
  envelope::ShapeStore s = fourStages();
  s.shapes[2] = 12;
  open({I(kLeftClick, 0)}, 128, 100, s);
  e_->click(60, 90);  // stage 2
  EXPECT_EQ(12, e_->word(kShape));
  EXPECT_EQ(7.5f, e_->real(kLevel));
  EXPECT_EQ(3.75f, e_->real(kTime));
  for (int shape : {13, 0, 1}) {
    e_->click(60, 90);
    EXPECT_EQ(shape, e_->word(kShape));
    e_->paint(128, 100);
    EXPECT_EQ(shape, e_->stored().shapes[2]);
  }
  e_->click(8, 90);  // stage 0: selected, not changed
  EXPECT_EQ(0, e_->word(kShape));
  e_->paint(128, 100);
  EXPECT_EQ(0, e_->stored().shapes[0]);
  EXPECT_EQ(1, e_->stored().shapes[2]);
}

// Left Click Modes Add Stage and Delete Stage on stage 0 (x 8), a middle
// stage (x 60) and the last (x 120), clicked on row 90 below the boxes.
TEST_P(Mouse, InsertAndDeleteStages) {
  struct Row {
    const char* what;
    std::vector<Set> settings;
    int x;
    int count, sustain, repeat;
    Floats levels, times;
    std::vector<uint16_t> shapes;
  };
  // fourStages() with shapes 1 to 4, sustain 2.
  const Row rows[] = {
      {"insert at stage 0: flat at the start level", {I(kLeftClick, 1)}, 8, 5, 3, -1,
       {0.5f, 0.25f, 0.5f, 0.75f, 1.0f}, {0.125f, 0.125f, 0.25f, 0.375f, 0.25f}, {1, 1, 2, 3, 4}},
      {"insert at the sustain stage: it joins the release", {I(kLeftClick, 1)}, 60, 5, 2, -1,
       {0.25f, 0.5f, 0.5f, 0.75f, 1.0f}, {0.125f, 0.25f, 0.375f, 0.375f, 0.25f}, {1, 2, 2, 3, 4}},
      {"insert at the last stage", {I(kLeftClick, 1)}, 120, 5, 2, -1, {0.25f, 0.5f, 0.75f, 0.75f, 1.0f},
       {0.125f, 0.25f, 0.375f, 0.25f, 0.25f}, {1, 2, 3, 3, 4}},
      {"insert at stage 0 with the total locked: both halves", {I(kLeftClick, 1), I(kLockMode, 3)}, 8, 5, 3, -1,
       {0.5f, 0.25f, 0.5f, 0.75f, 1.0f}, {0.0625f, 0.0625f, 0.25f, 0.375f, 0.25f}, {1, 1, 2, 3, 4}},
      {"delete stage 0: the sustain stage moves down", {I(kLeftClick, 2)}, 8, 3, 1, -1, {0.5f, 0.75f, 1.0f},
       {0.25f, 0.375f, 0.25f}, {2, 3, 4}},
      {"delete the sustain stage: the hold point stays at its box", {I(kLeftClick, 2)}, 60, 3, 2, -1,
       {0.25f, 0.5f, 1.0f}, {0.125f, 0.25f, 0.25f}, {1, 2, 4}},
      {"delete the last stage, the sustain stage: the count takes it back", {I(kSustain, 3), I(kLeftClick, 2)},
       120, 3, 2, -1, {0.25f, 0.5f, 0.75f}, {0.125f, 0.25f, 0.375f}, {1, 2, 3}},
      {"delete the last stage", {I(kLeftClick, 2)}, 120, 3, 2, -1, {0.25f, 0.5f, 0.75f}, {0.125f, 0.25f, 0.375f},
       {1, 2, 3}},
      {"delete stage 0 with the total locked: stage 1 takes its time", {I(kLeftClick, 2), I(kLockMode, 3)}, 8, 3,
       1, -1, {0.5f, 0.75f, 1.0f}, {0.375f, 0.375f, 0.25f}, {2, 3, 4}},
      {"delete the last stage with the total locked: the one before takes its time",
       {I(kLeftClick, 2), I(kLockMode, 3)}, 120, 3, 2, -1, {0.25f, 0.5f, 0.75f}, {0.125f, 0.25f, 0.625f},
       {1, 2, 3}},
      {"delete the repeat stage: the repeat point stays at its box", {I(kSustain, 3), I(kRepeat, 1),
       I(kLeftClick, 2)}, 30, 3, 2, 1, {0.25f, 0.75f, 1.0f}, {0.125f, 0.375f, 0.25f}, {1, 3, 4}},
      {"delete before the repeat stage: it moves down to Start", {I(kSustain, 3), I(kRepeat, 1), I(kLeftClick, 2)},
       8, 3, 2, 0, {0.5f, 0.75f, 1.0f}, {0.25f, 0.375f, 0.25f}, {2, 3, 4}},
      {"insert before the repeat stage: both move up", {I(kSustain, 3), I(kRepeat, 1), I(kLeftClick, 1)}, 8, 5, 4,
       2, {0.5f, 0.25f, 0.5f, 0.75f, 1.0f}, {0.125f, 0.125f, 0.25f, 0.375f, 0.25f}, {1, 1, 2, 3, 4}},
  };
  envelope::ShapeStore s = fourStages();
  for (int k = 0; k < 4; ++k)
    s.shapes[k] = static_cast<uint16_t>(k + 1);
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    open(r.settings, 128, 100, s);
    e_->click(r.x, 90);
    // The pins show the new count and stages at once, before any paint.
    EXPECT_EQ(r.count, e_->word(kActiveStages));
    EXPECT_EQ(r.sustain, e_->word(kSustain));
    EXPECT_EQ(r.repeat, e_->word(kRepeat));
    e_->paint(128, 100);
    const envelope::ShapeStore got = e_->stored();
    EXPECT_EQ(r.count, got.activeStages);
    EXPECT_EQ(r.sustain, got.sustainStage);
    EXPECT_EQ(r.repeat, got.repeatStage);
    EXPECT_EQ(r.levels, levels(r.count));
    EXPECT_EQ(r.times, times(r.count));
    EXPECT_EQ(r.shapes, std::vector<uint16_t>(got.shapes, got.shapes + r.count));
    EXPECT_EQ(0.0f, got.times[r.count]) << "the inactive stages as a paint leaves them";
    EXPECT_EQ(r.levels.back(), got.levels[31]);
  }
}

TEST_P(Mouse, NoStageBeyond32NorBelow1) {
  envelope::ShapeStore full;
  full.sustainStage = 31;
  full.repeatStage = 30;
  for (int k = 0; k < 32; ++k) {
    full.levels[k] = static_cast<float>(k) / 32.0f;
    full.times[k] = 1.0f / 32.0f;
  }
  full.activeStages = 32;
  envelope::ShapeStore one = fourStages();
  one.activeStages = 1;
  one.sustainStage = -1;
  struct Row {
    const char* what;
    const envelope::ShapeStore* store;
    int leftClick;
  };
  const Row rows[] = {{"a 33rd stage", &full, 1}, {"deleting the only stage", &one, 2}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    open({I(kLeftClick, r.leftClick)}, 128, 100, *r.store);
    const std::string before = e_->storeText();
    e_->gui_.clearCalls();
    e_->click(2, 90);
    EXPECT_EQ(0, e_->callCount(kWritePinValue));
    EXPECT_LE(1, e_->callCount(kRedraw));
    e_->paint(128, 100);
    EXPECT_EQ(before, e_->storeText());
  }
}

// The zoom bar on 128 x 100 in ON:Zoom: its track runs from x0 = 59 to 107,
// zoom out to 117, zoom in beyond, in rows 0 to 10. Below it 89 rows show
// the levels, so at zoom z and scroll offset o box k sits at
// (cumulative time x 128 z - o, 100 - level x 89): boxes 1, 2, 3 on rows
// 77.75, 55.5 and 33.25.
TEST_P(Mouse, TheZoomBarsThreeAreas) {
  // Display Active ON:Zoom from the start: the zoom at 100%.
  e_ = std::make_unique<EditorRig>(GetParam());
  e_->create();
  e_->preset({F(kMaxLevel, 10.0f), I(kDisplayActive, 2), I(kLeftClick, 3)});
  e_->presetStore(fourStages());
  e_->initialize();
  auto boxAfter = [&](int x, int y) {
    e_->paint(128, 100);
    return clicked(x, y);
  };
  EXPECT_EQ(2, boxAfter(48, 55)) << "100%";
  e_->click(118, 5);
  EXPECT_EQ(2, boxAfter(96, 55)) << "zoomed in to 200%";
  e_->click(117, 5);
  EXPECT_EQ(2, boxAfter(48, 55)) << "zoomed out to 100%";
  e_->click(108, 5);
  EXPECT_EQ(2, boxAfter(48, 55)) << "not below 100%";
  e_->click(118, 5);
  e_->click(118, 5);
  EXPECT_EQ(1, boxAfter(48, 77)) << "300%";
  // The track: the thumb's middle under the mouse, scrolled at most to the
  // end: (48 - 24/3) / 48 is beyond 1 - 1/3, so box 3 sits at 288 - 256.
  e_->click(107, 5);
  EXPECT_EQ(3, boxAfter(32, 33)) << "scrolled to the end";
  // Dragging the thumb: the press scrolls to (36 - 8) / 48, a move below the
  // bar does nothing, a move to 8 past x0 scrolls back to the start.
  e_->down(95, 5);
  e_->move(67, 20);
  e_->up(67, 20);
  e_->paint(128, 100);
  EXPECT_EQ(-1, clicked(48, 77)) << "the move below the bar was ignored";
  EXPECT_EQ(3, clicked(64, 33)) << "at 288 - 224";
  e_->down(95, 5);
  e_->move(67, 5);
  e_->up(67, 5);
  EXPECT_EQ(1, boxAfter(48, 77)) << "scrolled back";
}

// Zoomed in to 200%, a column is half the time: box 2 at (96, 55.5) moves
// 16 columns of 1 / (128 x 2).
TEST_P(Mouse, AZoomedDragTakesSmallerTimeSteps) {
  e_ = std::make_unique<EditorRig>(GetParam());
  e_->create();
  e_->preset({F(kMaxLevel, 10.0f), I(kDisplayActive, 2), I(kLeftClick, 3)});
  e_->presetStore(fourStages());
  e_->initialize();
  e_->paint(128, 100);
  e_->click(118, 5);
  e_->paint(128, 100);
  e_->drag(96, 55, 112, 55);
  e_->paint(128, 100);
  EXPECT_EQ((Floats{0.125f, 0.3125f, 0.375f}), times(3));
}

// A stage edit, on the stage pins or with the mouse, reaches the running
// DSP object at once (its notification) and with the stage text of the next
// paint, as the running segment heads for the new target without a restart.
// One stage from 0 to 1.0 in 0.16 (16 samples) on 200 x 100: box 1 at
// (200, 0), one column 0.16 / 200, one row 0.01.
TEST_P(Mouse, StageEditsReachTheRunningCopy) {
  struct Row {
    const char* what;
    std::function<void(EditorRig&)> edit;
    bool level;  // else the time
  };
  const Row rows[] = {
      {"Stage Level 5.0 on the box a click selected",
       [](EditorRig& e) {
         e.click(200, 0);
         e.set({F(kLevel, 5.0f)});
       },
       true},
      {"Stage Time 3.2 on the box a click selected",
       [](EditorRig& e) {
         e.click(200, 0);
         e.set({F(kTime, 3.2f)});
       },
       false},
      {"50 rows down: level 1.0 to 0.5", [](EditorRig& e) { e.drag(200, 0, 200, 50); }, true},
      {"200 columns right: time 0.16 to 0.32", [](EditorRig& e) { e.drag(200, 0, 400, 0); }, false},
  };
  Samples half, longer;  // samples 4 to 17
  for (int k = 4; k < 16; ++k)
    half.push_back(static_cast<float>(k) / 32.0f);  // 0.5 x k/16
  half.insert(half.end(), {0.5f, 0.5f});
  for (int k = 4; k < 18; ++k)
    longer.push_back(static_cast<float>(k + 4) / 32.0f);  // on from 1/4 by 1/32 a sample
  envelope::ShapeStore s;
  s.sustainStage = -1;
  s.repeatStage = -1;
  for (int k = 0; k < 32; ++k) {
    s.levels[k] = 1.0f;
    s.times[k] = k == 0 ? 0.16f : 0.0f;
  }
  s.activeStages = 1;
  const std::string text = envelope::encodeShapeStore(s);
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    open({}, 200, 100, s);
    e_->openDsp(text);
    e_->dsp_.run(4);
    e_->gui_.clearCalls();
    r.edit(*e_);
    const auto notes = e_->gui_.callsOf(kNotifyDsp);
    ASSERT_EQ(1u, notes.size());
    EXPECT_EQ(0, notes[0].value) << "stage 0";
    EXPECT_EQ(0, notes[0].index);
    EXPECT_EQ(0, notes[0].pointer);
    e_->paint();
    e_->dsp_.run(14);
    const Samples& out = e_->dsp_.recorded(kOut);
    EXPECT_EQ((Samples{0.0f, 0.0625f, 0.125f, 0.1875f}), Samples(out.begin(), out.begin() + 4));
    EXPECT_EQ(r.level ? half : longer, Samples(out.begin() + 4, out.end()));
  }
}

// A stage inserted with a click is in the stage text of the next paint, and
// the DSP object plays it: up in 8 samples, the new flat stage, down in 8.
TEST_P(Mouse, AnInsertedStageIsPlayed) {
  envelope::ShapeStore s;
  s.sustainStage = -1;
  s.repeatStage = -1;
  s.levels[0] = 1.0f;
  s.times[0] = s.times[1] = 0.08f;
  s.activeStages = 2;
  s.maxLevel = 1.0f;
  open({I(kLeftClick, 1)}, 128, 100, s);
  e_->dsp_.setInput(kGate, signal("1"));
  e_->click(100, 90);  // stage 1
  e_->paint(128, 100);
  e_->dsp_.open();
  e_->dsp_.run(28);
  Samples expected;
  for (int k = 0; k < 8; ++k)
    expected.push_back(static_cast<float>(k) / 8.0f);
  expected.insert(expected.end(), 8, 1.0f);
  for (int k = 0; k < 8; ++k)
    expected.push_back(1.0f - static_cast<float>(k) / 8.0f);
  expected.insert(expected.end(), 4, 0.0f);
  EXPECT_EQ(expected, e_->dsp_.recorded(kOut));
}

}  // namespace
