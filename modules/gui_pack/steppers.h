// Up and down buttons that step a value when released: an integer through
// the values of a list text, and a float by a step size up to a limit.
#pragma once

#include "pack_gui.h"

namespace vontrel {

// Steps pin 0 to the next or previous value of the list text on pin 1; pin 4
// wraps from one end to the other.
class JYIncrement3Gui : public MpGuiBase {
 public:
  explicit JYIncrement3Gui(IMpUnknown* host);
  static IMpUnknown* create(IMpUnknown* host) { return wbmi::createGuiModule<JYIncrement3Gui>(host); }

  void onUpButton();
  void onDownButton();
  void step(int direction);

 private:
  MpGuiPin<int> current_;
  MpGuiPin<std::wstring> list_;
  MpGuiPin<bool> up_;
  MpGuiPin<bool> down_;
  MpGuiPin<bool> wrap_;
};

// Adds pin 4 to pin 0 (or takes it off) until pin 0 equals +limit (or
// -limit) exactly; a value that passes the limit keeps going.
class JyFloatIncrGui : public MpGuiBase {
 public:
  explicit JyFloatIncrGui(IMpUnknown* host);
  static IMpUnknown* create(IMpUnknown* host) { return wbmi::createGuiModule<JyFloatIncrGui>(host); }

  void onUpButton();
  void onDownButton();
  void step(int direction);

 private:
  MpGuiPin<float> current_;
  MpGuiPin<float> limit_;
  MpGuiPin<bool> up_;
  MpGuiPin<bool> down_;
  MpGuiPin<float> stepSize_;
};

}  // namespace vontrel
