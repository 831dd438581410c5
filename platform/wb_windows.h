// The Windows calls that GUI modules make: window-less timers and the shell.
// Windows builds include the real headers. Linux builds declare stand-ins
// with the same names and signatures, so module sources are the same on both;
// wb_platform_linux.h drives them (timer pump, call records).
//
// Wide strings hold UTF-16 code units on every build. wchar_t is 32 bits on
// Linux, where each element still holds one UTF-16 unit.
#pragma once

#if defined(_WIN32)

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <shellapi.h>

#else

#include <cstdint>

#include "wb_api.h"

#define WINAPI
#define CALLBACK

typedef int BOOL;
typedef int INT;
typedef unsigned int UINT;
typedef uint32_t UINT32;
typedef uint32_t DWORD;
typedef uint16_t WORD;
typedef uint8_t BYTE;
typedef uintptr_t UINT_PTR;
typedef uintptr_t ULONG_PTR;
typedef wchar_t WCHAR;
typedef const wchar_t* LPCWSTR;
typedef void VOID;

typedef struct HWND__* HWND;
typedef struct HDC__* HDC;
typedef struct HINSTANCE__* HINSTANCE;

#ifndef TRUE
#define TRUE 1
#define FALSE 0
#endif

#define WM_TIMER 0x0113
#define USER_TIMER_MINIMUM 0x0000000A
#define USER_TIMER_MAXIMUM 0x7FFFFFFF
#define SW_SHOWMAXIMIZED 3

typedef void(CALLBACK* TIMERPROC)(HWND, UINT, UINT_PTR, DWORD);

extern "C" {

// Without a window: a nonzero id of a running timer of this thread is
// replaced, any other id starts a new timer. Periods are kept within
// USER_TIMER_MINIMUM..USER_TIMER_MAXIMUM. Returns the timer's id, 0 on failure
// (there are no windows here, so any window handle fails).
WB_PLATFORM_API UINT_PTR WINAPI SetTimer(HWND window, UINT_PTR id, UINT elapseMs, TIMERPROC proc);
WB_PLATFORM_API BOOL WINAPI KillTimer(HWND window, UINT_PTR id);
// Milliseconds of the timers' clock.
WB_PLATFORM_API DWORD WINAPI GetTickCount(void);

// Recorded (wb_platform_linux.h); "open" (or no verb) starts the desktop
// opener on the file without a command interpreter and without waiting for
// it. Answers 42 once the opener started (Windows callers read above 32 as
// success), 2 for an empty or malformed file name, 31 for another verb or
// when no opener can start.
WB_PLATFORM_API HINSTANCE WINAPI ShellExecuteW(HWND window, LPCWSTR verb, LPCWSTR file,
                                               LPCWSTR parameters, LPCWSTR directory, INT show);

}  // extern "C"

#endif
