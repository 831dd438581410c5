// Modules that route float pins on the GUI side. Pins are members in id
// order; a pin without a callback of its own is initialised with none.
#pragma once

#include "pin_routing.h"

namespace vontrel {

// Pins 0 and 1 held at pin 2's value: set from it at start and whenever pin
// 2 or pin 20 is notified; a notification of pin 0 or 1 sends pin 2 again.
class KvoFixedguiGui : public MpGuiBase {
 public:
  explicit KvoFixedguiGui(IMpUnknown* host);
  static IMpUnknown* create(IMpUnknown* host) { return wbmi::createGuiModule<KvoFixedguiGui>(host); }

  int32_t initializeGui() override;
  void onPin0Or1Changed();
  void onPin2Changed();
  void onPin20Changed();

 private:
  void followPin2();

  MpGuiPin<float> pin0_;
  MpGuiPin<float> pin1_;
  MpGuiPin<float> pin2_;
  MpGuiPin<int> pin20_;
};

// Pin 1 follows pin 0 and pin 3 follows pin 2, never the other way.
class KvoFloatRedirect1wGui : public MpGuiBase {
 public:
  explicit KvoFloatRedirect1wGui(IMpUnknown* host);
  static IMpUnknown* create(IMpUnknown* host) { return wbmi::createGuiModule<KvoFloatRedirect1wGui>(host); }

  void onPin0Changed();
  void onPin2Changed();

 private:
  MpGuiPin<float> pin0_;
  MpGuiPin<float> pin1_;
  MpGuiPin<float> pin2_;
  MpGuiPin<float> pin3_;
};

// Float pins 0 <-> 1 and 2 <-> 3.
class KvoFloatRedirectGui : public MirroredPairs<float> {
 public:
  using MirroredPairs::MirroredPairs;
  static IMpUnknown* create(IMpUnknown* host) { return wbmi::createGuiModule<KvoFloatRedirectGui>(host); }
};

// Three float pins kept equal from whichever is notified.
class KvoFloatsplitterGui : public Splitter<float> {
 public:
  using Splitter::Splitter;
  static IMpUnknown* create(IMpUnknown* host) { return wbmi::createGuiModule<KvoFloatsplitterGui>(host); }
};

// A notification of pin 1, whatever its value, loads pin 2 into pin 0.
class KvoFloatUpdateGui : public MpGuiBase {
 public:
  explicit KvoFloatUpdateGui(IMpUnknown* host);
  static IMpUnknown* create(IMpUnknown* host) { return wbmi::createGuiModule<KvoFloatUpdateGui>(host); }

  void onPin1Changed();

 private:
  MpGuiPin<float> pin0_;
  MpGuiPin<float> pin1_;
  MpGuiPin<float> pin2_;
};

}  // namespace vontrel
