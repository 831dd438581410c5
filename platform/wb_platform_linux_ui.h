// What tests and the host read of the GDI and popup-menu stand-ins, beside
// wb_platform_linux.h: GDI calls land in its display list (drawing records
// name the DC's selected pen, brush or font right after the DC; a refused
// call ends " = InvalidParameter", a delete of a selected object
// " = ObjectBusy"), and GDI objects and menus that are still alive join its
// leak report, liveObjects(). Linux builds only.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "wb_gdi.h"
#include "wb_menu.h"
#include "wb_platform_linux.h"

namespace platform {

namespace gdi {

// A live RecordingDc as GDI sees it. Objects by name: "hpen#2", or the stock
// objects a DC starts with, "BLACK_PEN", "WHITE_BRUSH" and "SYSTEM_FONT".
struct WB_PLATFORM_API DcState {
  std::string pen, brush, font;
  POINT position;  // where LineTo starts
  COLORREF textColor;
  int bkMode;
  UINT textAlign;

  // The selections the DC started with: a paint that put back what it
  // replaced leaves them.
  bool holdsStockObjects() const;
};
// Nothing for a handle that is not a live RecordingDc.
WB_PLATFORM_API std::optional<DcState> dcState(HDC dc);

}  // namespace gdi

namespace menus {

struct Item {
  UINT flags = 0;      // as appended: MF_CHECKED, MF_MENUBARBREAK, MF_POPUP, MF_SEPARATOR
  UINT_PTR id = 0;     // the command; 0 for a submenu or a separator
  std::string text;    // empty for a separator
  std::vector<Item> submenu;  // MF_POPUP

  bool checked() const { return flags & MF_CHECKED; }
  bool opensColumn() const { return flags & MF_MENUBARBREAK; }
  bool separator() const { return flags & MF_SEPARATOR; }
  bool popup() const { return flags & MF_POPUP; }
};

struct WB_PLATFORM_API Menu {
  std::string name;  // "menu#3"
  std::vector<Item> items;

  // Checked commands, depth first in menu order.
  std::vector<UINT_PTR> checkedIds() const;
  // The command with this id, depth first; null when the tree has none.
  const Item* find(UINT_PTR id) const;
  // One item a line, a submenu's items indented by two spaces under it:
  //   "Shapes" >
  //     100 "LINEAR" checked
  //     113 "STEP" column
  //   ---
  //   1000 "Insert Stage"
  std::string text() const;
};

// One TrackPopupMenuEx call.
struct Showing {
  Menu menu;         // the tree as it was shown; no name when the call failed
  UINT flags = 0;
  int x = 0, y = 0;  // screen position asked for
  HWND owner = nullptr;
  UINT_PTR queued = 0;  // the choice it took from the queue, 0 when none was queued
  BOOL result = 0;      // what the call returned
};

// The next showing picks this command, as a user would; 0 dismisses the
// menu. A showing whose queued id is no command of its tree (a submenu, a
// separator, an id it lacks) is dismissed. With the queue empty every
// showing is dismissed.
WB_PLATFORM_API void queueChoice(UINT_PTR id);
WB_PLATFORM_API const std::vector<Showing>& showings();
// Forgets the showings and the choices still queued.
WB_PLATFORM_API void clear();
// A live menu's tree as it is now.
WB_PLATFORM_API std::optional<Menu> tree(HMENU menu);

}  // namespace menus

}  // namespace platform
