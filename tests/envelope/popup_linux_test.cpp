// The stage editor's popup menu, answered by the menu stand-in's queued
// choices: the tree it shows for known states, where and for which window it
// shows, every kind of command, and contexts that lead to no window.
#include <functional>
#include <memory>

#include "editor_fixture.h"

using namespace envelope_test;
namespace menus = platform::menus;

namespace {

const intptr_t kWindow = 0x4000;

class Popup : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override { menus::clear(); }
  void TearDown() override {
    menus::clear();
    for (const auto& o : platform::gdiplus::liveObjects())
      ADD_FAILURE() << o.name << " made by " << o.createdBy << " is still alive";
  }
  // `store` on 128 x 100 (see mouse_test.cpp: stage 0 under columns 0 to
  // 15, 1 under 16 to 47, 2 under 48 to 95, 3 under 96 to 127), boxes 4
  // pixels, Left Click Mode POP-UP, then `settings`. The mouse's context 1
  // lies in context 5, which lies in context 9, the one with a window, at
  // (300, 200).
  void open(std::vector<Set> settings = {}, const envelope::ShapeStore& store = fourStages(),
            std::vector<Set> presets = {}) {
    e_ = std::make_unique<EditorRig>(GetParam());
    e_->create();
    e_->preset({F(kMaxLevel, 10.0f), I(kDisplayActive, 1), I(kLeftClick, 4)});
    for (const Set& p : presets)
      e_->preset({p});
    e_->presetStore(store);
    e_->initialize();
    for (const Set& s : settings)
      e_->set({s});
    e_->gui_.setContext(1, {5, 0, 0, 0});
    e_->gui_.setContext(5, {9, 0, 0, 0});
    e_->gui_.setContext(9, {0, kWindow, 300, 200});
    e_->paint(128, 100);
  }
  // A click on row 90 at x with `choice` queued; the menu as shown.
  const menus::Showing& choose(int x, UINT_PTR choice) {
    menus::queueChoice(choice);
    const size_t before = menus::showings().size();
    e_->click(x, 90);
    EXPECT_EQ(before + 1, menus::showings().size()) << "one showing";
    return menus::showings().back();
  }

  std::unique_ptr<EditorRig> e_;
};

INSTANTIATE_TEST_SUITE_P(Host, Popup, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Echoing" : "Plain"; });

TEST_P(Popup, TheMenuTreeAndWhereItShows) {
  open();
  const menus::Showing& shown = choose(60, 0);
  EXPECT_EQ(static_cast<UINT>(TPM_RETURNCMD | TPM_NONOTIFY), shown.flags);
  EXPECT_EQ(360, shown.x) << "the click plus the window context's offset";
  EXPECT_EQ(290, shown.y);
  EXPECT_EQ(reinterpret_cast<HWND>(kWindow), shown.owner);

  struct Main {
    const char* text;  // "---" for a separator
    UINT_PTR id;       // a command's; 0 for a submenu
    size_t items;      // a submenu's
    const char* first;
    const char* last;
    std::vector<UINT_PTR> columns;  // the items that open a column
  };
  const Main main[] = {
      {"Shapes", 0, 14, "LINEAR", "STEP", {}},
      {"Sustain Stage", 0, 32, "OFF", "31", {211, 222}},
      {"Repeat Stage", 0, 32, "OFF", "30", {311, 322}},
      {"Active Stages", 0, 32, "1", "32", {416}},
      {"Box Size", 0, 12, "A", "L", {}},
      {"---", 0, 0, "", "", {}},
      {"Zoom", 0, 11, "OFF", "1000%", {}},
      {"---", 0, 0, "", "", {}},
      {"Insert Stage", 1000, 0, "", "", {}},
      {"Delete Stage", 2000, 0, "", "", {}},
      {"Adjust Total Time", 0, 10, "10%", "1000%", {}},
      {"---", 0, 0, "", "", {}},
      {"Close", 0, 0, "", "", {}},
  };
  const UINT_PTR firstIds[] = {100, 200, 300, 400, 500, 0, 600, 0, 0, 0, 700};
  ASSERT_EQ(std::size(main), shown.menu.items.size());
  for (size_t i = 0; i < std::size(main); ++i) {
    const menus::Item& item = shown.menu.items[i];
    const Main& m = main[i];
    SCOPED_TRACE(m.text);
    if (std::string(m.text) == "---") {
      EXPECT_TRUE(item.separator());
      continue;
    }
    EXPECT_EQ(m.text, item.text);
    EXPECT_EQ(m.items != 0, item.popup());
    if (!item.popup()) {
      EXPECT_EQ(m.id, item.id);
      continue;
    }
    ASSERT_EQ(m.items, item.submenu.size());
    EXPECT_EQ(m.first, item.submenu.front().text);
    EXPECT_EQ(m.last, item.submenu.back().text);
    std::vector<UINT_PTR> columns;
    for (size_t k = 0; k < item.submenu.size(); ++k) {
      EXPECT_EQ(firstIds[i] + k, item.submenu[k].id);
      if (item.submenu[k].opensColumn())
        columns.push_back(item.submenu[k].id);
    }
    EXPECT_EQ(m.columns, columns);
  }
  // The walk up to the window: context 1's parent 5 has none, its parent 9
  // has one, and that context's offset places the menu.
  const auto parents = e_->gui_.callsOf(kGetParentContext);
  ASSERT_EQ(2u, parents.size());
  EXPECT_EQ(1, parents[0].index);
  EXPECT_EQ(5, parents[1].index);
}

TEST_P(Popup, CheckedItemsOfKnownStates) {
  envelope::ShapeStore shaped = fourStages();
  shaped.shapes[2] = 3;
  envelope::ShapeStore full;
  full.sustainStage = 31;
  full.repeatStage = 30;
  for (float& t : full.times)
    t = 1.0f / 32.0f;
  full.shapes[31] = 13;
  full.activeStages = 32;
  struct Row {
    const char* what;
    const envelope::ShapeStore* store;
    std::vector<Set> settings;
    int x;
    std::vector<UINT_PTR> checked;
  };
  const Row rows[] = {
      {"stage 2 EXP2, sustain 2, 4 stages", &shaped, {}, 60, {103, 202, 300, 403, 500, 600}},
      {"stage 0 LINEAR, sustain OFF, repeat Start, box size L", &shaped,
       {I(kSustain, -1), I(kRepeat, 0), I(kBoxSize, 11)}, 8, {100, 200, 301, 403, 511, 600}},
      {"the last of 32 stages STEP, sustain 31, repeat 30", &full, {}, 126, {113, 231, 331, 431, 500, 600}},
      // Pins at the ends of int (drawn first): no item of theirs is checked.
      {"sustain and box size at the ends of int", &shaped, {I(kSustain, INT32_MIN), I(kBoxSize, INT32_MAX)}, 60,
       {103, 300, 403, 600}},
      {"sustain OFF, repeat at the low end of int", &shaped, {I(kSustain, -1), I(kRepeat, INT32_MIN)}, 60,
       {103, 200, 403, 500, 600}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    open(r.settings, *r.store);
    EXPECT_EQ(r.checked, choose(r.x, 0).menu.checkedIds());
  }
}

// Each command on stage 2 of fourStages(), seen on the pins and in the stage
// text of the next paint.
TEST_P(Popup, Commands) {
  using Check = std::function<void(EditorRig&, const envelope::ShapeStore&)>;
  struct Row {
    const char* what;
    UINT_PTR id;
    Check check;
  };
  const Row rows[] = {
      {"Shapes > INV_ROOT", 106,
       [](EditorRig& e, auto& s) {
         EXPECT_EQ(6, s.shapes[2]);
         EXPECT_EQ(6, e.word(kShape));
       }},
      {"Sustain Stage > 1", 201,
       [](EditorRig& e, auto& s) {
         EXPECT_EQ(1, s.sustainStage);
         EXPECT_EQ(1, e.word(kSustain));
       }},
      {"Sustain Stage > 20 of 4 stages: the last", 220,
       [](EditorRig& e, auto& s) {
         EXPECT_EQ(3, s.sustainStage);
         EXPECT_EQ(3, e.word(kSustain));
       }},
      {"Sustain Stage > OFF", 200,
       [](EditorRig& e, auto& s) {
         EXPECT_EQ(-1, s.sustainStage);
         EXPECT_EQ(-1, e.word(kSustain));
       }},
      {"Repeat Stage > 1, before the hold point", 302,
       [](EditorRig& e, auto& s) {
         EXPECT_EQ(1, s.repeatStage);
         EXPECT_EQ(1, e.word(kRepeat));
       }},
      {"Repeat Stage > 2, at the hold point: refused", 303,
       [](EditorRig& e, auto& s) {
         EXPECT_EQ(-1, s.repeatStage);
         EXPECT_EQ(-1, e.word(kRepeat));
       }},
      {"Repeat Stage > Start", 301,
       [](EditorRig& e, auto& s) {
         EXPECT_EQ(0, s.repeatStage);
         EXPECT_EQ(0, e.word(kRepeat));
       }},
      {"Active Stages > 6: the new stages take the last time", 405,
       [](EditorRig& e, auto& s) {
         EXPECT_EQ(6, s.activeStages);
         EXPECT_EQ(6, e.word(kActiveStages));
         EXPECT_EQ((std::vector<float>{0.125f, 0.25f, 0.375f, 0.25f, 0.25f, 0.25f, 0.0f}),
                   std::vector<float>(s.times, s.times + 7));
       }},
      {"Active Stages > 1: sustain OFF", 400,
       [](EditorRig& e, auto& s) {
         EXPECT_EQ(1, s.activeStages);
         EXPECT_EQ(-1, s.sustainStage);
         EXPECT_EQ(-1, e.word(kSustain));
       }},
      {"Box Size > L", 511, [](EditorRig& e, auto&) { EXPECT_EQ(11, e.word(kBoxSize)); }},
      {"Zoom > 500%: the zoom bar shows", 605, [](EditorRig& e, auto&) { EXPECT_EQ(2, e.word(kDisplayActive)); }},
      {"Zoom > OFF in POP-UP mode: no zoom bar", 600,
       [](EditorRig& e, auto&) { EXPECT_EQ(1, e.word(kDisplayActive)); }},
      {"Adjust Total Time > 50%", 702,
       [](EditorRig& e, auto& s) {
         EXPECT_EQ((std::vector<float>{0.0625f, 0.125f, 0.1875f, 0.125f}), std::vector<float>(s.times, s.times + 4));
         EXPECT_EQ(5.0f, e.real(kTotalTime));
       }},
      {"Insert Stage", 1000,
       [](EditorRig& e, auto& s) {
         EXPECT_EQ(5, s.activeStages);
         EXPECT_EQ(5, e.word(kActiveStages));
         EXPECT_EQ((std::vector<float>{0.25f, 0.5f, 0.5f, 0.75f, 1.0f}), std::vector<float>(s.levels, s.levels + 5));
       }},
      {"Delete Stage: the sustain stage stays", 2000,
       [](EditorRig& e, auto& s) {
         EXPECT_EQ(3, s.activeStages);
         EXPECT_EQ(2, e.word(kSustain));
         EXPECT_EQ(2, s.sustainStage);
         EXPECT_EQ((std::vector<float>{0.25f, 0.5f, 1.0f}), std::vector<float>(s.levels, s.levels + 3));
       }},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    open();
    choose(60, r.id);
    e_->paint(128, 100);
    r.check(*e_, e_->stored());
  }
}

TEST_P(Popup, CloseOrDismissedChangesNothing) {
  for (UINT_PTR id : {UINT_PTR{0}, UINT_PTR{7}}) {  // "Close"; no such command: dismissed
    open();
    const std::string before = e_->storeText();
    e_->gui_.clearCalls();
    choose(60, id);
    EXPECT_EQ(0, e_->callCount(kWritePinValue));
    EXPECT_EQ(0, e_->callCount(kNotifyDsp));
    e_->paint(128, 100);
    EXPECT_EQ(before, e_->storeText());
  }
}

TEST_P(Popup, AdjustingBelowTheSmallestTotalIsIgnored) {
  open({F(kTotalTime, 0.0005f)});
  const float total = e_->real(kTotalTime);
  const envelope::ShapeStore before = e_->stored();
  choose(60, 700);  // 10%: below 0.0001
  e_->paint(128, 100);
  EXPECT_EQ(total, e_->real(kTotalTime));
  const envelope::ShapeStore after = e_->stored();
  EXPECT_EQ(std::vector<float>(before.times, before.times + 4), std::vector<float>(after.times, after.times + 4));
}

// A click in the zoom strip left of the bar (x below 59 on 128, rows 0 to
// 10) opens the popup for the stage under it, whatever the Left Click Mode.
TEST_P(Popup, TheZoomStripOpensThePopupInEveryLeftClickMode) {
  for (int mode = 0; mode <= 4; ++mode) {
    SCOPED_TRACE(mode);
    open({}, fourStages(), {I(kDisplayActive, 2), I(kLeftClick, mode)});
    menus::queueChoice(0);
    e_->click(30, 5);  // stage 1
    ASSERT_EQ(1u, menus::showings().size());
    EXPECT_EQ((std::vector<UINT_PTR>{100, 202, 300, 403, 500, 601}), menus::showings()[0].menu.checkedIds());
    menus::clear();
  }
  // Zoom > OFF where the menu comes only from the zoom strip: the bar stays,
  // at 100%.
  open({}, fourStages(), {I(kDisplayActive, 2), I(kLeftClick, 0)});
  e_->click(118, 5);  // zoom in: 200%
  menus::queueChoice(600);
  e_->click(30, 5);
  EXPECT_EQ(2, e_->word(kDisplayActive));
  menus::queueChoice(0);
  e_->click(30, 5);
  ASSERT_EQ(2u, menus::showings().size());
  EXPECT_EQ(601u, menus::showings()[1].menu.checkedIds().back());
}

// Insert and delete from the zoom strip's popup, where no Left Click Mode
// action follows: the edits still reach the stage text.
TEST_P(Popup, StageCommandsFromTheZoomStripReachTheStore) {
  struct Row {
    UINT_PTR id;
    int count;
  };
  for (const Row& r : {Row{1000, 5}, Row{2000, 3}}) {
    SCOPED_TRACE(r.id);
    open({}, fourStages(), {I(kDisplayActive, 2), I(kLeftClick, 3)});
    menus::queueChoice(r.id);
    e_->click(30, 5);
    e_->paint(128, 100);
    EXPECT_EQ(r.count, e_->stored().activeStages);
  }
}

TEST_P(Popup, TheZoomButtonsStopAt1000Percent) {
  open({}, fourStages(), {I(kDisplayActive, 2)});
  for (int i = 0; i < 12; ++i)
    e_->click(120, 5);
  e_->paint(128, 100);
  menus::queueChoice(0);
  e_->click(5, 5);  // stage 0 at any zoom
  ASSERT_EQ(1u, menus::showings().size());
  EXPECT_EQ(610u, menus::showings()[0].menu.checkedIds().back());
}

// Where no context up from the mouse's has a window, no menu shows: the
// click is dismissed. The walk ends at a context the host does not know, one
// that is its own parent, a negative one, and in a loop.
TEST_P(Popup, NoWindowNoMenu) {
  struct Row {
    const char* what;
    std::vector<std::pair<int32_t, host::OlderGui::Context>> contexts;
  };
  const Row rows[] = {
      {"unknown contexts", {{1, {3, 0, 0, 0}}, {9, {0, 0, 0, 0}}}},
      {"its own parent", {{1, {1, 0, 0, 0}}, {9, {0, 0, 0, 0}}}},
      {"a negative parent", {{1, {-4, 0, 0, 0}}, {9, {0, 0, 0, 0}}}},
      {"a loop", {{1, {2, 0, 0, 0}}, {2, {1, 0, 0, 0}}, {9, {0, 0, 0, 0}}}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    open();
    for (const auto& [index, context] : r.contexts)
      e_->gui_.setContext(index, context);
    const std::string before = e_->storeText();
    menus::queueChoice(1000);
    e_->click(60, 90);
    EXPECT_TRUE(menus::showings().empty());
    e_->paint(128, 100);
    EXPECT_EQ(before, e_->storeText());
    menus::clear();
  }
}

}  // namespace
