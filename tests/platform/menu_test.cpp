// Popup menus built and destroyed, the same on real Windows and the Linux
// stand-in; each build then reads the sample tree back its own way.
#include <gtest/gtest.h>

#include <string>

#include "sample_menu.h"
#include "wb_menu.h"
#if !defined(_WIN32)
#include "wb_platform_linux_ui.h"
#endif

namespace {

// Builds a three-level chain, main holding sub holding inner, and destroys only main. Every later
// DestroyMenu on any of the three handles must return false. The inner one is checked first, which
// shows that destruction reaches two levels down and not just direct children.
TEST(Menus, DestroyingAMenuDestroysItsSubmenus) {
  HMENU main = CreatePopupMenu();
  HMENU sub = CreatePopupMenu();
  HMENU inner = CreatePopupMenu();
  ASSERT_TRUE(AppendMenuA(inner, MF_STRING, 1, "one"));
  ASSERT_TRUE(AppendMenuA(sub, MF_POPUP, reinterpret_cast<UINT_PTR>(inner), "Inner"));
  ASSERT_TRUE(AppendMenuA(main, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), "Sub"));
  EXPECT_TRUE(DestroyMenu(main));
  EXPECT_FALSE(DestroyMenu(inner)) << "went with its parents";
  EXPECT_FALSE(DestroyMenu(sub));
  EXPECT_FALSE(DestroyMenu(main)) << "destroyed twice";
}

// Appending to a destroyed handle must fail rather than bring the menu back.
TEST(Menus, ADestroyedMenuTakesNoItems) {
  HMENU menu = CreatePopupMenu();
  ASSERT_TRUE(DestroyMenu(menu));
  EXPECT_FALSE(AppendMenuA(menu, MF_STRING, 1, "late"));
}

// With a null owner window, TrackPopupMenuEx returns 0 even under TPM_RETURNCMD, so no command is
// chosen. The menu still has to be destroyed here because nothing else owns it.
TEST(Menus, ShowingNeedsAnOwnerWindow) {
  HMENU menu = CreatePopupMenu();
  AppendMenuA(menu, MF_STRING, 5, "five");
  EXPECT_EQ(0, TrackPopupMenuEx(menu, TPM_RETURNCMD | TPM_NONOTIFY, 10, 10, nullptr, nullptr));
  DestroyMenu(menu);
}

#if defined(_WIN32)

// The buffer is zero-filled first, so an item with no text, such as a separator, comes back as "".
// The separator rows below rely on that.
std::string itemText(HMENU menu, UINT position) {
  char buffer[64] = {};
  GetMenuStringA(menu, position, buffer, sizeof buffer, MF_BYPOSITION);
  return buffer;
}

TEST(Menus, TheSampleTreeAsWindowsKeepsIt) {
  SampleMenu m = buildSampleMenu();
  // The six items are two submenus, two plain commands and two separators.
  ASSERT_EQ(6, GetMenuItemCount(m.main));
  struct Row {
    UINT position;
    UINT state;  // GetMenuState: a submenu's item count in the high byte
    const char* text;
  };
  // A popup row's expected state holds its submenu's item count in the high byte. Shapes has 3
  // commands, giving MF_POPUP | 0x300, and Zoom has 2, giving MF_POPUP | 0x200.
  const Row mainRows[] = {
      {0, MF_POPUP | (3 << 8), "Shapes"}, {1, MF_SEPARATOR, ""}, {2, 0, "Insert Stage"},
      {3, MF_POPUP | (2 << 8), "Zoom"},   {4, MF_SEPARATOR, ""}, {5, 0, "Close"},
  };
  for (const Row& row : mainRows) {
    // A separator also reads as grayed and disabled; nothing else here is.
    const UINT state = GetMenuState(m.main, row.position, MF_BYPOSITION) & ~UINT{MF_GRAYED | MF_DISABLED};
    EXPECT_EQ(row.state, state) << row.position;
    EXPECT_EQ(row.text, itemText(m.main, row.position)) << row.position;
  }
  EXPECT_EQ(m.shapes, GetSubMenu(m.main, 0));
  EXPECT_EQ(m.zoom, GetSubMenu(m.main, 3));
  EXPECT_EQ(nullptr, GetSubMenu(m.main, 2));
  // Insert Stage is a plain command with ID 1000. Close has ID 0, so GetMenuItemID at position 5
  // returns 0 even though the item exists.
  EXPECT_EQ(1000u, GetMenuItemID(m.main, 2));
  EXPECT_EQ(0u, GetMenuItemID(m.main, 5));

  struct Command {
    HMENU menu;
    UINT id;
    UINT state;
  };
  // States are read by command ID inside each submenu. MF_MENUBARBREAK marks an item that starts a
  // new column, which the Linux tree text shows as "column".
  const Command commands[] = {
      {m.shapes, 100, 0},
      {m.shapes, 101, MF_CHECKED},
      {m.shapes, 102, MF_MENUBARBREAK},
      {m.zoom, 600, 0},
      {m.zoom, 601, MF_CHECKED | MF_MENUBARBREAK},
  };
  for (const Command& c : commands)
    EXPECT_EQ(c.state, GetMenuState(c.menu, c.id, MF_BYCOMMAND)) << c.id;

  MENUITEMINFOA info{};
  info.cbSize = sizeof info;
  info.fMask = MIIM_STATE | MIIM_ID | MIIM_FTYPE;
  // FALSE makes 601 a command ID rather than a position. The lookup starts at main and has to
  // descend into Zoom to find it.
  ASSERT_TRUE(GetMenuItemInfoA(m.main, 601, FALSE, &info)) << "found by command through the submenus";
  EXPECT_EQ(601u, info.wID);
  EXPECT_EQ(static_cast<UINT>(MFS_CHECKED), info.fState & MFS_CHECKED);
  EXPECT_EQ(static_cast<UINT>(MFT_MENUBARBREAK), info.fType & MFT_MENUBARBREAK);
  // Destroying main also frees Shapes and Zoom, so those handles need no DestroyMenu of their own.
  EXPECT_TRUE(DestroyMenu(m.main));
}

#else

// Reads the same sample tree back through platform::menus::tree instead of the Windows query
// calls.
TEST(Menus, TheSampleTreeAsTheStandInKeepsIt) {
  SampleMenu m = buildSampleMenu();
  auto tree = platform::menus::tree(m.main);
  ASSERT_TRUE(tree);
  // In the text form, a submenu is its quoted title followed by " >", its items are indented two
  // spaces, a separator is "---", and a command is its ID and quoted text followed by any
  // "checked" or "column" flags.
  EXPECT_EQ(
      "\"Shapes\" >\n"
      "  100 \"LINEAR\"\n"
      "  101 \"EXP\" checked\n"
      "  102 \"STEP\" column\n"
      "---\n"
      "1000 \"Insert Stage\"\n"
      "\"Zoom\" >\n"
      "  600 \"OFF\"\n"
      "  601 \"100%\" checked column\n"
      "---\n"
      "0 \"Close\"\n",
      tree->text());
  // checkedIds follows tree order, depth first, so Shapes' 101 comes before Zoom's 601.
  EXPECT_EQ((std::vector<UINT_PTR>{101, 601}), tree->checkedIds());
  ASSERT_TRUE(tree->find(102));
  EXPECT_EQ("STEP", tree->find(102)->text);
  EXPECT_TRUE(tree->find(102)->opensColumn());
  // An ID found at no level yields nullptr.
  EXPECT_EQ(nullptr, tree->find(7));
  EXPECT_TRUE(DestroyMenu(m.main));
  // Once main is destroyed, tree() on a former submenu handle is empty, which matches the cascade
  // checked in the first test.
  EXPECT_FALSE(platform::menus::tree(m.shapes)) << "destroyed with the main menu";
}

#endif

}  // namespace
