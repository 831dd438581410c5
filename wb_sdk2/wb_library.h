// Older-generation kit, library frame: the two exports and the library
// entry routine. Each library supplies the three functions below once, most
// simply with WB_SDK2_LIBRARY(Module, GuiModule) in one of its sources plus
// its own wbDescribeModule.
#pragma once

#include "WBGUI_base.h"
#include "WBModule_base.h"

// Fills the library's texts and the flag words it sets (the kit writes the
// kit version). Texts are static strings of the library.
void wbDescribeModule(WBModuleProperties* properties);

// The library's DSP and GUI objects; they delete themselves on close.
WBModule_base* wbCreateDsp(WBHostCallback callback, int32_t hostValue);
WBGUI_base* wbCreateGui(WBHostCallback callback, int32_t hostValue);

#define WB_SDK2_LIBRARY(DspClass, GuiClass)                                           \
  WBModule_base* wbCreateDsp(WBHostCallback callback, int32_t hostValue) {           \
    return new DspClass(callback, hostValue);                                        \
  }                                                                                  \
  WBGUI_base* wbCreateGui(WBHostCallback callback, int32_t hostValue) {              \
    return new GuiClass(callback, hostValue);                                        \
  }

// The module handle the library was loaded at (its base address on Linux).
void* wbModuleHandle();

extern "C" {
// Index 0 fills the record and answers 1; any other index, or no record,
// answers 0 and writes nothing.
WB_SDK2_EXPORT int32_t getModuleProperties(int32_t index, WBModuleProperties* properties);
// Index 0, kind WB_KIND_DSP or WB_KIND_GUI: the new object's record; null for
// anything else, and when construction fails.
WB_SDK2_EXPORT void* makeModule(int32_t index, int32_t kind, WBHostCallback callback, int32_t hostValue);
}
