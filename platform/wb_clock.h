// The wall clock as Windows reports it: 100 ns units since 1601-01-01 UTC.
// Windows builds call the system; Linux builds get a stand-in with the same
// name that reads the real clock unless a test fixes it.
#pragma once

#include "wb_windows.h"

#if !defined(_WIN32)

typedef struct _FILETIME {
  DWORD dwLowDateTime;
  DWORD dwHighDateTime;
} FILETIME, *LPFILETIME;

extern "C" WB_PLATFORM_API VOID WINAPI GetSystemTimeAsFileTime(LPFILETIME time);

namespace platform::systemClock {

// Until release, GetSystemTimeAsFileTime answers fileTime (100 ns units
// since 1601), as a clock that stands still or is set by hand would.
WB_PLATFORM_API void fix(uint64_t fileTime);
WB_PLATFORM_API void release();

}  // namespace platform::systemClock

#endif
