// Modules that route bool and int pins among themselves on the GUI side.
// Pins are members in id order; a pin without a callback of its own is
// initialised with none.
#pragma once

#include "pin_routing.h"

namespace vontrel {

// Bool pins 0 <-> 1 and 2 <-> 3; the held byte is what travels.
class KvoBoolRedirectGui : public MirroredPairs<bool> {
 public:
  using MirroredPairs::MirroredPairs;
  static IMpUnknown* create(IMpUnknown* host) { return wbmi::createGuiModule<KvoBoolRedirectGui>(host); }
};

// Bool pin 1 follows pin 0.
class KvoBoolRedirectLp1wGui : public OneWay<bool> {
 public:
  using OneWay::OneWay;
  static IMpUnknown* create(IMpUnknown* host) { return wbmi::createGuiModule<KvoBoolRedirectLp1wGui>(host); }
};

// Pin 2 takes whichever of pins 0 and 1 was notified last.
class KvoBoolSplitGui : public MpGuiBase {
 public:
  explicit KvoBoolSplitGui(IMpUnknown* host);
  static IMpUnknown* create(IMpUnknown* host) { return wbmi::createGuiModule<KvoBoolSplitGui>(host); }

  void onPin0Changed();
  void onPin1Changed();

 private:
  MpGuiPin<bool> pin0_;
  MpGuiPin<bool> pin1_;
  MpGuiPin<bool> pin2_;
};

// Setting either pin true clears the other; clearing one never sets the other.
class KvoBoolSwapGui : public MpGuiBase {
 public:
  explicit KvoBoolSwapGui(IMpUnknown* host);
  static IMpUnknown* create(IMpUnknown* host) { return wbmi::createGuiModule<KvoBoolSwapGui>(host); }

  void onPin0Changed();
  void onPin1Changed();

 private:
  MpGuiPin<bool> pin0_;
  MpGuiPin<bool> pin1_;
};

// Int pin 1 follows pin 0.
class KvoIntr1wayGui : public OneWay<int> {
 public:
  using OneWay::OneWay;
  static IMpUnknown* create(IMpUnknown* host) { return wbmi::createGuiModule<KvoIntr1wayGui>(host); }
};

// Pin 0 picks pin 2 (when 0) or pin 3 (otherwise) for pin 1; pin 1 answers
// back into pin 0 whether it equals pin 3.
class KvoIntScallerGui : public MpGuiBase {
 public:
  explicit KvoIntScallerGui(IMpUnknown* host);
  static IMpUnknown* create(IMpUnknown* host) { return wbmi::createGuiModule<KvoIntScallerGui>(host); }

  void onPin0Changed();
  void onPin1Changed();

 private:
  MpGuiPin<int> pin0_;
  MpGuiPin<int> pin1_;
  MpGuiPin<int> pin2_;
  MpGuiPin<int> pin3_;
};

// Three int pins kept equal from whichever is notified.
class KvoIntsplitterGui : public Splitter<int> {
 public:
  using Splitter::Splitter;
  static IMpUnknown* create(IMpUnknown* host) { return wbmi::createGuiModule<KvoIntsplitterGui>(host); }
};

// Pin 1 is true while ints 0 and 2 differ.
class KvoSelectableIntToBoolGui : public MpGuiBase {
 public:
  explicit KvoSelectableIntToBoolGui(IMpUnknown* host);
  static IMpUnknown* create(IMpUnknown* host) { return wbmi::createGuiModule<KvoSelectableIntToBoolGui>(host); }

  void onInputChanged();

 private:
  MpGuiPin<int> pin0_;
  MpGuiPin<bool> pin1_;
  MpGuiPin<int> pin2_;
};

}  // namespace vontrel
