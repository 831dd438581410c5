// Modules that move a value from one pin to another when the host notifies
// a trigger pin, whatever value the trigger carries.
#pragma once

#include "pack_gui.h"

namespace vontrel {

// Pin 2 := pin 1 on every notification of int pin 0.
class PValInit : public MpGuiBase {
 public:
  explicit PValInit(IMpUnknown* host);
  static IMpUnknown* create(IMpUnknown* host) { return wbmi::createGuiModule<PValInit>(host); }

  void onPin0Changed();

 private:
  MpGuiPin<int> trigger_;
  MpGuiPin<float> source_;
  MpGuiPin<float> output_;
};

// Pin 0 := pin 2 on every notification of float pin 2 or bool pin 1.
class JyLoadFloatGui : public MpGuiBase {
 public:
  explicit JyLoadFloatGui(IMpUnknown* host);
  static IMpUnknown* create(IMpUnknown* host) { return wbmi::createGuiModule<JyLoadFloatGui>(host); }

  void onInputChanged();

 private:
  MpGuiPin<float> output_;  // pin 0
  MpGuiPin<float> source_;  // pin 2
  MpGuiPin<bool> load_;     // pin 1
};

// Bool pin 1 cleared on every notification of float pin 0.
class JyMouseDownValueGui : public MpGuiBase {
 public:
  explicit JyMouseDownValueGui(IMpUnknown* host);
  static IMpUnknown* create(IMpUnknown* host) { return wbmi::createGuiModule<JyMouseDownValueGui>(host); }

  void onPin0Changed();
  void onPin1Changed();

 private:
  MpGuiPin<float> value_;
  MpGuiPin<bool> flag_;
};

}  // namespace vontrel
