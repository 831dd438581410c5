// The popup-menu stand-in: answers from the queued choices and keeps what it
// showed after the caller destroyed the menus.
#include <gtest/gtest.h>

#include "sample_menu.h"
#include "wb_platform_linux_ui.h"

namespace menus = platform::menus;

namespace {

// Any non-null handle serves as an owner. A null owner is refused, as AFailedShowingTakesNoChoice
// shows.
const HWND kOwner = reinterpret_cast<HWND>(uintptr_t{0x5000});

class MenuTest : public ::testing::Test {
 protected:
  void SetUp() override { menus::clear(); }
  // Menus share the GDI leak report, so a menu left undestroyed shows up here.
  void TearDown() override {
    menus::clear();
    EXPECT_TRUE(platform::gdiplus::liveObjects().empty()) << "every menu was destroyed";
  }
};

TEST_F(MenuTest, AShowingKeepsTheTreeAfterTheMenusAreGone) {
  SampleMenu m = buildSampleMenu();
  menus::queueChoice(601);
  EXPECT_EQ(601, TrackPopupMenuEx(m.main, TPM_RETURNCMD | TPM_NONOTIFY, 40, 15, kOwner, nullptr));
  // The showing keeps its own copy of the tree, so it can still be inspected after the menus are
  // destroyed.
  ASSERT_TRUE(DestroyMenu(m.main));

  ASSERT_EQ(1u, menus::showings().size());
  const menus::Showing& shown = menus::showings()[0];
  EXPECT_EQ(static_cast<UINT>(TPM_RETURNCMD | TPM_NONOTIFY), shown.flags);
  EXPECT_EQ(40, shown.x);
  EXPECT_EQ(15, shown.y);
  EXPECT_EQ(kOwner, shown.owner);
  EXPECT_EQ(601u, shown.queued);
  EXPECT_EQ(601, shown.result);
  // Checked ids are collected from the whole tree, submenus included.
  EXPECT_EQ((std::vector<UINT_PTR>{101, 601}), shown.menu.checkedIds());
  ASSERT_EQ(6u, shown.menu.items.size());
  const menus::Item& zoom = shown.menu.items[3];
  EXPECT_TRUE(zoom.popup());
  EXPECT_EQ("Zoom", zoom.text);
  ASSERT_EQ(2u, zoom.submenu.size());
  EXPECT_TRUE(zoom.submenu[1].checked());
  EXPECT_TRUE(zoom.submenu[1].opensColumn());
  EXPECT_TRUE(shown.menu.items[1].separator());
}

TEST_F(MenuTest, EachShowingTakesTheNextQueuedChoice) {
  SampleMenu m = buildSampleMenu();
  struct Row {
    UINT_PTR queued;
    BOOL result;
  };
  const UINT_PTR shapesHandle = reinterpret_cast<UINT_PTR>(m.shapes);
  const Row rows[] = {
      {102, 102},  // in a submenu, in its second column
      {1000, 1000},
      {0, 0},             // "Close", as the user dismissing the menu
      {7, 0},             // the menu has no such command
      {shapesHandle, 0},  // a submenu is no command
  };
  // Every choice is queued first. Each showing then takes the next one in queue order.
  for (const Row& row : rows)
    menus::queueChoice(row.queued);
  for (const Row& row : rows)
    EXPECT_EQ(row.result, TrackPopupMenuEx(m.main, TPM_RETURNCMD, 0, 0, kOwner, nullptr)) << row.queued;
  // With the queue empty, the showing acts as if it was dismissed and returns 0.
  EXPECT_EQ(0, TrackPopupMenuEx(m.main, TPM_RETURNCMD, 0, 0, kOwner, nullptr)) << "nothing queued: dismissed";
  menus::queueChoice(1000);
  // Without TPM_RETURNCMD, the result is TRUE rather than the command, but the choice is still
  // taken and recorded.
  EXPECT_EQ(TRUE, TrackPopupMenuEx(m.main, 0, 0, 0, kOwner, nullptr)) << "without TPM_RETURNCMD: shown";
  // Every showing is recorded: the five rows, the empty-queue one and the one without
  // TPM_RETURNCMD.
  ASSERT_EQ(std::size(rows) + 2, menus::showings().size());
  EXPECT_EQ(1000u, menus::showings().back().queued);
  DestroyMenu(m.main);
}

TEST_F(MenuTest, AFailedShowingTakesNoChoice) {
  HMENU menu = CreatePopupMenu();
  AppendMenuA(menu, MF_STRING, 5, "five");
  menus::queueChoice(5);
  EXPECT_EQ(0, TrackPopupMenuEx(menu, TPM_RETURNCMD, 0, 0, nullptr, nullptr)) << "no owner";
  HMENU gone = CreatePopupMenu();
  DestroyMenu(gone);
  EXPECT_EQ(0, TrackPopupMenuEx(gone, TPM_RETURNCMD, 0, 0, kOwner, nullptr)) << "a destroyed menu";
  ASSERT_EQ(2u, menus::showings().size());
  // A refused showing is still recorded, with an empty tree whose name is "".
  EXPECT_EQ("", menus::showings()[1].menu.name) << "nothing was shown";
  EXPECT_EQ(5, TrackPopupMenuEx(menu, TPM_RETURNCMD, 0, 0, kOwner, nullptr)) << "the choice is still queued";
  DestroyMenu(menu);
}

TEST_F(MenuTest, ATreeCannotContainItself) {
  HMENU top = CreatePopupMenu();
  HMENU middle = CreatePopupMenu();
  HMENU bottom = CreatePopupMenu();
  // A submenu is passed as the item id with MF_POPUP.
  ASSERT_TRUE(AppendMenuA(top, MF_POPUP, reinterpret_cast<UINT_PTR>(middle), "middle"));
  ASSERT_TRUE(AppendMenuA(middle, MF_POPUP, reinterpret_cast<UINT_PTR>(bottom), "bottom"));
  EXPECT_FALSE(AppendMenuA(top, MF_POPUP, reinterpret_cast<UINT_PTR>(top), "itself"));
  // Checks reach below the first level: top contains bottom through middle, so adding top to
  // bottom would make a loop.
  EXPECT_FALSE(AppendMenuA(bottom, MF_POPUP, reinterpret_cast<UINT_PTR>(top), "its root"));
  EXPECT_FALSE(AppendMenuA(top, MF_POPUP, 0x40, "no menu"));
  EXPECT_EQ("\"middle\" >\n  \"bottom\" >\n", menus::tree(top)->text()) << "nothing refused was added";
  // TearDown expects no live objects, so destroying top must also destroy middle and bottom.
  DestroyMenu(top);
}

TEST_F(MenuTest, MenusLeftAliveAreInTheLeakReport) {
  HMENU main = CreatePopupMenu();
  HMENU sub = CreatePopupMenu();
  AppendMenuA(main, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), "Sub");
  auto live = platform::gdiplus::liveObjects();
  ASSERT_EQ(2u, live.size());
  // The leak report lists the oldest first, and a menu appears under its tree name.
  EXPECT_EQ(menus::tree(main)->name, live[0].name);
  EXPECT_EQ("CreatePopupMenu", live[0].createdBy);
  ASSERT_TRUE(DestroyMenu(sub));
  EXPECT_EQ(1u, platform::gdiplus::liveObjects().size()) << "the submenu went alone";
  ASSERT_TRUE(DestroyMenu(main));
}

}  // namespace
