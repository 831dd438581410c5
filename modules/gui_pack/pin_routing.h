// Routing shapes that bool, int and float modules share; a module class
// names its type and registers as itself. Pins are members in id order.
#pragma once

#include "pack_gui.h"

namespace vontrel {

// Two independent mirrored pairs, 0 <-> 1 and 2 <-> 3. A copy sends only a
// changed value and runs no callback, so a pair never loops.
template <class T>
class MirroredPairs : public MpGuiBase {
 public:
  explicit MirroredPairs(IMpUnknown* host) : MpGuiBase(host) {
    pin0_.initialize(this, 0, &MirroredPairs::onPin0Changed);
    pin1_.initialize(this, 1, &MirroredPairs::onPin1Changed);
    pin2_.initialize(this, 2, &MirroredPairs::onPin2Changed);
    pin3_.initialize(this, 3, &MirroredPairs::onPin3Changed);
  }

  void onPin0Changed() { copyPin(*this, pin1_, pin0_); }
  void onPin1Changed() { copyPin(*this, pin0_, pin1_); }
  void onPin2Changed() { copyPin(*this, pin3_, pin2_); }
  void onPin3Changed() { copyPin(*this, pin2_, pin3_); }

 private:
  MpGuiPin<T> pin0_;
  MpGuiPin<T> pin1_;
  MpGuiPin<T> pin2_;
  MpGuiPin<T> pin3_;
};

// Pin 1 follows pin 0, never the other way: what reaches pin 1 from
// elsewhere stays until pin 0 is notified.
template <class T>
class OneWay : public MpGuiBase {
 public:
  explicit OneWay(IMpUnknown* host) : MpGuiBase(host) {
    pin0_.initialize(this, 0, &OneWay::onPin0Changed);
    pin1_.initialize(this, 1, nullptr);
  }

  void onPin0Changed() { copyPin(*this, pin1_, pin0_); }

 private:
  MpGuiPin<T> pin0_;
  MpGuiPin<T> pin1_;
};

// The notified pin's value goes to the other two, lower id first.
template <class T>
class Splitter : public MpGuiBase {
 public:
  explicit Splitter(IMpUnknown* host) : MpGuiBase(host) {
    pin0_.initialize(this, 0, &Splitter::onPin0Changed);
    pin1_.initialize(this, 1, &Splitter::onPin1Changed);
    pin2_.initialize(this, 2, &Splitter::onPin2Changed);
  }

  void onPin0Changed() { fanOut(*this, pin0_, pin1_, pin2_); }
  void onPin1Changed() { fanOut(*this, pin1_, pin0_, pin2_); }
  void onPin2Changed() { fanOut(*this, pin2_, pin0_, pin1_); }

 private:
  MpGuiPin<T> pin0_;
  MpGuiPin<T> pin1_;
  MpGuiPin<T> pin2_;
};

}  // namespace vontrel
