// Popup menus as trees that nobody sees: TrackPopupMenuEx takes its answer
// from the choices a test queued and keeps a copy of what it showed, since
// the caller destroys the menus right after.
#include <cstdio>
#include <deque>

#include "linux_display_list.h"
#include "wb_platform_linux_ui.h"

namespace shared = platform::gdiplus::shared;

namespace platform::menus {
namespace {

// One AppendMenuA call as received. A submenu is kept by handle, not copied, so later reads look
// it up again and see its current entries or nothing once it is destroyed.
struct Entry {
  UINT flags;
  UINT_PTR id;  // a submenu's handle for MF_POPUP
  std::string text;
};

// A destroyed menu stays in the map with live false until forgetDeletedMenus erases it. Meanwhile
// live() rejects it, so its stale handle fails every call.
struct MenuState {
  uintptr_t handle;
  std::string name;
  std::vector<Entry> entries;
  bool live = true;
};

// count only grows and numbers the names "menu#1", "menu#2" and so on. choices are consumed front
// first, one per showing that has a live menu and an owner.
struct State {
  std::map<uintptr_t, MenuState> menus;
  int count = 0;
  std::deque<UINT_PTR> choices;
  std::vector<Showing> showings;
};

State& state() {
  static State s;
  return s;
}

MenuState* live(const void* menu) {
  auto it = state().menus.find(reinterpret_cast<uintptr_t>(menu));
  return it != state().menus.end() && it->second.live ? &it->second : nullptr;
}

// A menu that can be appended nowhere it already appears below.
bool contains(const MenuState& menu, const MenuState* wanted) {
  if (&menu == wanted)
    return true;
  // Depth-first over live submenus only. AppendMenuA refuses to append sub into m when this finds
  // m in sub. For example, with A holding B, appending A into B is refused, so no menu can reach
  // itself.
  for (const Entry& e : menu.entries)
    if (e.flags & MF_POPUP)
      if (const MenuState* sub = live(reinterpret_cast<void*>(e.id)); sub && contains(*sub, wanted))
        return true;
  return false;
}

// A deep copy that outlives DestroyMenu. Popup items get id 0 in the copy, and a popup whose
// submenu is already destroyed gets an empty submenu.
std::vector<Item> items(const MenuState& menu) {
  std::vector<Item> out;
  for (const Entry& e : menu.entries) {
    Item item{e.flags, e.id, e.text, {}};
    if (e.flags & MF_POPUP) {
      item.id = 0;
      if (const MenuState* sub = live(reinterpret_cast<void*>(e.id)))
        item.submenu = items(*sub);
    }
    out.push_back(std::move(item));
  }
  return out;
}

// Each menu is marked dead before its children are visited. live() then skips it, so a menu
// reached twice is untracked once.
void destroy(MenuState& menu) {
  menu.live = false;
  for (const Entry& e : menu.entries)
    if (e.flags & MF_POPUP)
      if (MenuState* sub = live(reinterpret_cast<void*>(e.id)))
        destroy(*sub);
  shared::untrack(menu.handle);
}

// Popups are descended into but never listed themselves, and separators are skipped even when
// flagged checked.
void checked(const std::vector<Item>& items, std::vector<UINT_PTR>& out) {
  for (const Item& i : items) {
    if (i.popup())
      checked(i.submenu, out);
    else if (i.checked() && !i.separator())
      out.push_back(i.id);
  }
}

// Returns the first match depth-first. Popups and separators never match, so the zeroed popup ids
// cannot be found.
const Item* find(const std::vector<Item>& items, UINT_PTR id) {
  for (const Item& i : items) {
    if (i.popup()) {
      if (const Item* found = find(i.submenu, id))
        return found;
    } else if (!i.separator() && i.id == id) {
      return &i;
    }
  }
  return nullptr;
}

// A plain item with id 7, text "Copy" and checked prints `7 "Copy" checked`. A popup prints
// `"Edit" >`, followed by its items indented two more spaces.
void describe(const std::vector<Item>& items, const std::string& indent, std::string& out) {
  for (const Item& i : items) {
    out += indent;
    if (i.separator()) {
      out += "---";
    } else {
      if (!i.popup())
        out += std::to_string(i.id) + " ";
      out += "\"" + i.text + "\"";
    }
    if (i.popup())
      out += " >";
    if (i.checked())
      out += " checked";
    if (i.opensColumn())
      out += " column";
    // Any bit without its own word is printed in hex, e.g. a leftover 0x1 adds " flags 0x1".
    if (UINT other = i.flags & ~UINT{MF_CHECKED | MF_MENUBARBREAK | MF_POPUP | MF_SEPARATOR}) {
      char buffer[24];
      std::snprintf(buffer, sizeof buffer, " flags 0x%X", other);
      out += buffer;
    }
    out += "\n";
    describe(i.submenu, indent + "  ", out);
  }
}

}  // namespace

std::vector<UINT_PTR> Menu::checkedIds() const {
  std::vector<UINT_PTR> out;
  checked(items, out);
  return out;
}

const Item* Menu::find(UINT_PTR id) const { return menus::find(items, id); }

std::string Menu::text() const {
  std::string out;
  describe(items, "", out);
  return out;
}

void queueChoice(UINT_PTR id) { state().choices.push_back(id); }
const std::vector<Showing>& showings() { return state().showings; }

// Only the queue and the record are emptied; menus and their handles are untouched.
void clear() {
  state().choices.clear();
  state().showings.clear();
}

std::optional<Menu> tree(HMENU menu) {
  const MenuState* m = live(menu);
  if (!m)
    return std::nullopt;
  return Menu{m->name, items(*m)};
}

}  // namespace platform::menus

// Until this runs, destroyed menus keep their map slots. After it, their handles are simply
// unknown.
void platform::gdiplus::shared::forgetDeletedMenus() {
  std::erase_if(platform::menus::state().menus, [](const auto& entry) { return !entry.second.live; });
}

using namespace platform::menus;

extern "C" {

HMENU WINAPI CreatePopupMenu(void) {
  State& s = state();
  uintptr_t handle = shared::newHandle();
  std::string name = "menu#" + std::to_string(++s.count);
  s.menus[handle] = {handle, name, {}, true};
  shared::track(handle, name, "CreatePopupMenu");
  return reinterpret_cast<HMENU>(handle);
}

BOOL WINAPI AppendMenuA(HMENU menu, UINT flags, UINT_PTR id, LPCSTR text) {
  MenuState* m = live(menu);
  if (!m)
    return FALSE;
  // The submenu must be live and must not already contain m, which rules out self-appends and
  // cycles.
  if (flags & MF_POPUP) {
    const MenuState* sub = live(reinterpret_cast<void*>(id));
    if (!sub || contains(*sub, m))
      return FALSE;
  }
  m->entries.push_back({flags, id, (flags & MF_SEPARATOR) || !text ? "" : text});
  return TRUE;
}

// Every call is recorded, even one with a dead menu or a null owner. Such a call consumes no
// choice and keeps the Showing's own result. A queued id counts only if the shown tree holds it as
// a plain item: queued 5 present returns 5 under TPM_RETURNCMD and TRUE otherwise, while queued 9
// absent returns 0 under TPM_RETURNCMD.
BOOL WINAPI TrackPopupMenuEx(HMENU menu, UINT flags, int x, int y, HWND owner, LPTPMPARAMS) {
  State& s = state();
  Showing showing;
  showing.flags = flags;
  showing.x = x;
  showing.y = y;
  showing.owner = owner;
  const MenuState* m = live(menu);
  if (m && owner) {
    showing.menu = {m->name, items(*m)};
    if (!s.choices.empty()) {
      showing.queued = s.choices.front();
      s.choices.pop_front();
    }
    UINT_PTR chosen = showing.menu.find(showing.queued) ? showing.queued : 0;
    showing.result = flags & TPM_RETURNCMD ? static_cast<BOOL>(chosen) : TRUE;
  }
  s.showings.push_back(std::move(showing));
  return s.showings.back().result;
}

// A second DestroyMenu on the same handle fails, because the first one marked it dead.
BOOL WINAPI DestroyMenu(HMENU menu) {
  MenuState* m = live(menu);
  if (!m)
    return FALSE;
  destroy(*m);
  return TRUE;
}

}  // extern "C"
