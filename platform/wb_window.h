// Windows of a GUI object's own: a window class, windows made from it and
// messages sent to them. Windows builds use the real API. Linux builds declare
// stand-ins with the same names that keep classes and windows in tables and
// call the class's window procedure for every message, as Windows does for
// the calls below; nothing is shown and there is no message queue.
#pragma once

#include "wb_menu.h"

#if !defined(_WIN32)

typedef intptr_t LONG_PTR;
typedef uintptr_t WPARAM;
typedef intptr_t LPARAM;
typedef intptr_t LRESULT;
typedef uint16_t ATOM;
typedef void* LPVOID;
typedef struct HICON__* HICON;
typedef HICON HCURSOR;

typedef LRESULT(CALLBACK* WNDPROC)(HWND, UINT, WPARAM, LPARAM);

typedef struct tagWNDCLASSW {
  UINT style;
  WNDPROC lpfnWndProc;
  int cbClsExtra;
  int cbWndExtra;
  HINSTANCE hInstance;
  HICON hIcon;
  HCURSOR hCursor;
  HBRUSH hbrBackground;
  LPCWSTR lpszMenuName;
  LPCWSTR lpszClassName;
} WNDCLASSW;

typedef struct tagCREATESTRUCTW {
  LPVOID lpCreateParams;
  HINSTANCE hInstance;
  HMENU hMenu;
  HWND hwndParent;
  int cy;
  int cx;
  int y;
  int x;
  LONG style;
  LPCWSTR lpszName;
  LPCWSTR lpszClass;
  DWORD dwExStyle;
} CREATESTRUCTW;

#define WM_CREATE 0x0001
#define WM_DESTROY 0x0002
#define WM_NCCREATE 0x0081
#define WM_NCDESTROY 0x0082
#define WM_USER 0x0400
#define WM_APP 0x8000

#define GWLP_USERDATA (-21)

// The parent of a window that only takes messages: never shown, needs no
// display.
#define HWND_MESSAGE (reinterpret_cast<HWND>(-3))

extern "C" {

// A class is known by its instance and its name (compared exactly). Refused
// (0) without a procedure or a name, or when the pair is taken.
WB_PLATFORM_API ATOM WINAPI RegisterClassW(const WNDCLASSW* windowClass);
// Refused while a window of the class exists.
WB_PLATFORM_API BOOL WINAPI UnregisterClassW(LPCWSTR className, HINSTANCE instance);
WB_PLATFORM_API BOOL WINAPI GetClassInfoW(HINSTANCE instance, LPCWSTR className, WNDCLASSW* windowClass);
// Sends WM_NCCREATE and WM_CREATE with a CREATESTRUCTW that carries `param`;
// a window whose procedure answers 0 to the first or -1 to the second gets
// WM_NCDESTROY and is gone, and null is returned. The parent, when given, must
// be HWND_MESSAGE or a live window; it is kept, not followed: destroying it
// leaves the child.
WB_PLATFORM_API HWND WINAPI CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName,
                                            DWORD style, int x, int y, int width, int height, HWND parent,
                                            HMENU menu, HINSTANCE instance, LPVOID param);
// Sends WM_DESTROY, then WM_NCDESTROY, then forgets the window.
WB_PLATFORM_API BOOL WINAPI DestroyWindow(HWND window);
WB_PLATFORM_API BOOL WINAPI IsWindow(HWND window);
// The class's procedure, called at once; 0 for a handle that is no window.
WB_PLATFORM_API LRESULT WINAPI SendMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// TRUE for WM_NCCREATE (creation goes on), 0 for everything else.
WB_PLATFORM_API LRESULT WINAPI DefWindowProcW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// GWLP_USERDATA only: any other index reads 0 and stores nothing. The setter
// answers the value held before.
WB_PLATFORM_API LONG_PTR WINAPI GetWindowLongPtrW(HWND window, int index);
WB_PLATFORM_API LONG_PTR WINAPI SetWindowLongPtrW(HWND window, int index, LONG_PTR value);

}  // extern "C"

#endif
