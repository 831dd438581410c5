// Older-generation kit, GUI side: WBGUI_base, the base of every GUI object,
// and WBGUIPin, the handle through which a GUI reads and writes its pins.
//
// The GUI keeps no copy of any pin value: every accessor asks the host.
// Calls come on the host's GUI thread and never overlap.
#pragma once

#include <string>

#include "wb_sdk2.h"

class WBGUI_base;

// The device context handle of a paint call, as the host passes it.
using WBDeviceContext = void*;

// Pin handle: `index` is the pin's description index (all pins counted).
struct WBGUIPin {
  int32_t index;
  WBGUI_base* gui;

  void setValueText(const std::string& text);
  // A copy of the host's text; empty when the host answers none.
  std::string getValueText();
  // The host fills a word that starts at 0, so no answer reads as 0.
  int getValueInt();
  float getValueFloat();
  void setValueInt(int value);
  void setValueFloat(float value);
};

class WBGUI_base {
 public:
  WBGUI_base(WBHostCallback callback, int32_t hostValue);
  WBGUI_base(const WBGUI_base&) = delete;
  WBGUI_base& operator=(const WBGUI_base&) = delete;

  virtual ~WBGUI_base();
  virtual intptr_t dispatch(int32_t opcode, int32_t index, int32_t value, void* pointer, WBOpt opt);
  virtual void initialize(bool loadedFromFile);
  virtual void close();
  virtual void paint(WBDeviceContext dc, WBGUIContext* context);
  virtual void onLButtonDown(WBGUIContext* context, int keyFlags, WBPoint point);
  virtual void onLButtonUp(WBGUIContext* context, int keyFlags, WBPoint point);
  virtual void onMouseMove(WBGUIContext* context, int keyFlags, WBPoint point);
  virtual void onOpcode8(void* pointer);
  virtual void onOpcode9(void* pointer);
  virtual bool onOpcode10();
  virtual void onOpcode11(int index);
  virtual void onOpcode12(int index);
  virtual void onOpcode6(int value, int index, void* pointer);
  virtual void onGuiPinValueChange(WBGUIPin* pin);

  // The host callback with this object's record first. Without a callback
  // the check reports and the call answers 0.
  intptr_t callHost(int32_t opcode, int32_t index = 0, int32_t value = 0, void* pointer = nullptr,
                    WBOpt opt = 0);

  // One static handle for the whole library, refilled by every call: use it
  // at once.
  WBGUIPin* getPin(int index);

  void setCapture(WBGUIContext* context);
  void releaseCapture(WBGUIContext* context);
  bool getCapture(WBGUIContext* context);

  WBGUIRecord* record() { return &m_record; }

  static intptr_t dispatcherEntry(WBGUIRecord* record, int32_t opcode, int32_t index, int32_t value,
                                  void* pointer, WBOpt opt);

 protected:
  // What the base initialize runs; it is not given the flag.
  void initializeHook() {}

  WBHostCallback wbaudioMaster;
  WBGUIRecord m_record;
};
