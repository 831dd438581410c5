// The library's one export and its load-time entry.
#include "gen1_module.h"

#if defined(_WIN32)
#include <windows.h>
#define GEN1_EXPORT
#else
#define GEN1_EXPORT __attribute__((visibility("default")))
#endif

// The host looks the module up under the plain name "main", which C and C++
// reserve for the program's entry point. The function therefore has a name
// of its own and takes "main" as its assembler label (with the platform's
// prefix for C names, "_" on 32-bit Windows).
#define GEN1_TEXT(x) #x
#define GEN1_LABEL(prefix, name) GEN1_TEXT(prefix) name

extern "C" GEN1_EXPORT Gen1ModuleRecord* gen1Main(Gen1HostCallback callback) __asm__(
    GEN1_LABEL(__USER_LABEL_PREFIX__, "main"));

// Null when the object cannot be made.
Gen1ModuleRecord* gen1Main(Gen1HostCallback callback) { return gen1CreateModule(callback); }

#if defined(_WIN32)
namespace {
HINSTANCE moduleHandle = nullptr;
}

extern "C" BOOL WINAPI DllMain(HINSTANCE module, DWORD, LPVOID) {
  moduleHandle = module;
  return TRUE;
}
#endif
