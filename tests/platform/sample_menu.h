// A popup menu with every kind of item the editor's menu has: submenus,
// check marks, a column break, separators and a command with id 0.
#pragma once

#include "wb_menu.h"

struct SampleMenu {
  HMENU main, shapes, zoom;
};

inline SampleMenu buildSampleMenu() {
  SampleMenu m{CreatePopupMenu(), CreatePopupMenu(), CreatePopupMenu()};
  AppendMenuA(m.shapes, MF_STRING, 100, "LINEAR");
  AppendMenuA(m.shapes, MF_STRING | MF_CHECKED, 101, "EXP");
  AppendMenuA(m.shapes, MF_STRING | MF_MENUBARBREAK, 102, "STEP");
  AppendMenuA(m.zoom, MF_STRING, 600, "OFF");
  AppendMenuA(m.zoom, MF_STRING | MF_CHECKED | MF_MENUBARBREAK, 601, "100%");
  AppendMenuA(m.main, MF_POPUP, reinterpret_cast<UINT_PTR>(m.shapes), "Shapes");
  AppendMenuA(m.main, MF_SEPARATOR, 0, nullptr);
  AppendMenuA(m.main, MF_STRING, 1000, "Insert Stage");
  AppendMenuA(m.main, MF_POPUP, reinterpret_cast<UINT_PTR>(m.zoom), "Zoom");
  AppendMenuA(m.main, MF_SEPARATOR, 0, nullptr);
  AppendMenuA(m.main, MF_STRING, 0, "Close");
  return m;
}
