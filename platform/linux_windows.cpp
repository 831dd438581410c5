// Window classes and windows as tables: a message is a call of the class's
// procedure. Handles count up and are never given twice, so a stale handle
// finds nothing.
#include <map>
#include <string>
#include <utility>

#include "wb_window.h"

namespace {

using ClassKey = std::pair<HINSTANCE, std::wstring>;

struct Window {
  ClassKey classKey;
  WNDPROC proc;
  LONG_PTR userData = 0;
};

struct State {
  std::map<ClassKey, WNDCLASSW> classes;
  std::map<uintptr_t, Window> windows;
  uintptr_t lastHandle = 0;
  uint32_t lastAtom = 0;
};

// Never destroyed: a library unloaded at exit may still call in after this
// file's statics would have gone.
State& state() {
  static State& s = *new State;
  return s;
}

Window* find(HWND window) {
  auto it = state().windows.find(reinterpret_cast<uintptr_t>(window));
  return it == state().windows.end() ? nullptr : &it->second;
}

}  // namespace

extern "C" ATOM WINAPI RegisterClassW(const WNDCLASSW* windowClass) {
  if (!windowClass || !windowClass->lpfnWndProc || !windowClass->lpszClassName || !*windowClass->lpszClassName)
    return 0;
  WNDCLASSW kept = *windowClass;
  // The caller's texts need not outlive the call.
  kept.lpszClassName = nullptr;
  kept.lpszMenuName = nullptr;
  auto [it, added] = state().classes.emplace(ClassKey{windowClass->hInstance, windowClass->lpszClassName}, kept);
  if (!added)
    return 0;
  it->second.lpszClassName = it->first.second.c_str();
  // Never 0, in the range Windows gives class atoms.
  return static_cast<ATOM>(0xC000 | (++state().lastAtom & 0x3FFF));
}

extern "C" BOOL WINAPI UnregisterClassW(LPCWSTR className, HINSTANCE instance) {
  if (!className)
    return FALSE;
  const ClassKey key{instance, className};
  for (const auto& [handle, window] : state().windows)
    if (window.classKey == key)
      return FALSE;
  return state().classes.erase(key) ? TRUE : FALSE;
}

extern "C" BOOL WINAPI GetClassInfoW(HINSTANCE instance, LPCWSTR className, WNDCLASSW* windowClass) {
  if (!className || !windowClass)
    return FALSE;
  auto it = state().classes.find({instance, className});
  if (it == state().classes.end())
    return FALSE;
  *windowClass = it->second;
  return TRUE;
}

extern "C" HWND WINAPI CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x,
                                       int y, int width, int height, HWND parent, HMENU menu, HINSTANCE instance,
                                       LPVOID param) {
  if (!className || (parent && parent != HWND_MESSAGE && !find(parent)))
    return nullptr;
  auto it = state().classes.find({instance, className});
  if (it == state().classes.end())
    return nullptr;
  const uintptr_t handle = ++state().lastHandle;
  state().windows[handle] = Window{it->first, it->second.lpfnWndProc};
  HWND window = reinterpret_cast<HWND>(handle);
  CREATESTRUCTW create{param, instance, menu, parent, height, width, y, x, static_cast<LONG>(style),
                       windowName, className, exStyle};
  LPARAM createParam = reinterpret_cast<LPARAM>(&create);
  // Windows ends a refused creation with WM_NCDESTROY alone: the window was
  // never made, so it is not destroyed.
  if (!SendMessageW(window, WM_NCCREATE, 0, createParam) || SendMessageW(window, WM_CREATE, 0, createParam) == -1) {
    SendMessageW(window, WM_NCDESTROY, 0, 0);
    state().windows.erase(handle);
    return nullptr;
  }
  return window;
}

extern "C" BOOL WINAPI DestroyWindow(HWND window) {
  if (!find(window))
    return FALSE;
  SendMessageW(window, WM_DESTROY, 0, 0);
  SendMessageW(window, WM_NCDESTROY, 0, 0);
  state().windows.erase(reinterpret_cast<uintptr_t>(window));
  return TRUE;
}

extern "C" BOOL WINAPI IsWindow(HWND window) { return find(window) ? TRUE : FALSE; }

extern "C" LRESULT WINAPI SendMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  const Window* w = find(window);
  return w ? w->proc(window, message, wParam, lParam) : 0;
}

extern "C" LRESULT WINAPI DefWindowProcW(HWND, UINT message, WPARAM, LPARAM) {
  return message == WM_NCCREATE ? TRUE : 0;
}

extern "C" LONG_PTR WINAPI GetWindowLongPtrW(HWND window, int index) {
  const Window* w = find(window);
  return w && index == GWLP_USERDATA ? w->userData : 0;
}

extern "C" LONG_PTR WINAPI SetWindowLongPtrW(HWND window, int index, LONG_PTR value) {
  Window* w = find(window);
  if (!w || index != GWLP_USERDATA)
    return 0;
  return std::exchange(w->userData, value);
}
