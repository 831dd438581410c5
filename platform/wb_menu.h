// Popup menus as the GUI modules call them: build a menu tree, show it
// modally and get the chosen command back, destroy it. Windows builds use the
// real menus. Linux builds declare stand-ins with the same names that keep
// the tree, answer each showing from a queue of choices a test sets, and
// record what was shown (wb_platform_linux_ui.h).
#pragma once

#include "wb_gdi.h"

#if !defined(_WIN32)

typedef struct HMENU__* HMENU;
typedef struct tagTPMPARAMS {
  UINT cbSize;
  RECT rcExclude;
} TPMPARAMS;
typedef TPMPARAMS* LPTPMPARAMS;

#define MF_STRING 0x0000
#define MF_UNCHECKED 0x0000
#define MF_CHECKED 0x0008
#define MF_POPUP 0x0010
#define MF_MENUBARBREAK 0x0020  // the item opens a new column, with a line before it
#define MF_SEPARATOR 0x0800

#define TPM_NONOTIFY 0x0080
#define TPM_RETURNCMD 0x0100

extern "C" {

WB_PLATFORM_API HMENU WINAPI CreatePopupMenu(void);
// MF_POPUP: id is the submenu's handle, which the menu then owns. A separator
// takes no text. A submenu that would contain its own parent is refused.
WB_PLATFORM_API BOOL WINAPI AppendMenuA(HMENU menu, UINT flags, UINT_PTR id, LPCSTR text);
// With TPM_RETURNCMD: the chosen command's id, 0 when the menu is dismissed;
// without it nonzero when the menu was shown. Needs an owner window.
WB_PLATFORM_API BOOL WINAPI TrackPopupMenuEx(HMENU menu, UINT flags, int x, int y, HWND owner,
                                             LPTPMPARAMS params);
// Destroys the submenus too.
WB_PLATFORM_API BOOL WINAPI DestroyMenu(HMENU menu);

}  // extern "C"

#endif
