#include "wb_library.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace {
void* g_moduleHandle = nullptr;
}  // namespace

void* wbModuleHandle() { return g_moduleHandle; }

#if defined(_WIN32)
// Not exported: the loader reaches it through the run-time's start-up code.
extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD, LPVOID) {
  g_moduleHandle = instance;
  return TRUE;
}
#else
namespace {
// No loader calls an entry routine here: record the library's base address,
// which is what a module handle is on Windows.
__attribute__((constructor)) void recordModuleHandle() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&recordModuleHandle), &info))
    g_moduleHandle = info.dli_fbase;
}
}  // namespace
#endif

int32_t getModuleProperties(int32_t index, WBModuleProperties* properties) {
  if (index != 0 || !properties)
    return 0;
  try {
    wbDescribeModule(properties);
  } catch (...) {
    return 0;
  }
  properties->kit_version = WB_SDK2_KIT_VERSION;
  return 1;
}

void* makeModule(int32_t index, int32_t kind, WBHostCallback callback, int32_t hostValue) {
  if (index != 0)
    return nullptr;
  try {
    if (kind == WB_KIND_DSP) {
      WBModule_base* dsp = wbCreateDsp(callback, hostValue);
      return dsp ? dsp->record() : nullptr;
    }
    if (kind == WB_KIND_GUI) {
      WBGUI_base* gui = wbCreateGui(callback, hostValue);
      return gui ? gui->record() : nullptr;
    }
  } catch (...) {
    // A failed allocation or a throwing constructor: no object.
  }
  return nullptr;
}
