// Modules that keep a control value with a default for it: a reset trigger
// puts the default back, a random trigger draws a new value, and a capture
// trigger (or the GUI's start) takes the value as the new default. Pins are
// members in id order; pins that nothing reads have no callback.
#pragma once

#include <cstdint>
#include <optional>

#include "pack_gui.h"
#include "wb_rand.h"

namespace vontrel {

// The triggers act only on a held byte of exactly 1: a 2 kept from a
// one-byte delivery counts as false here.
inline bool isExactlyTrue(const MpGuiPin<bool>& trigger) { return trigger.value_ == 1; }

// The pins every module here keeps: the value, its default (which the host
// may set), the stored default that a reset puts back, and the reset trigger.
template <class T>
struct DefaultedValue {
  MpGuiPin<T>& value;
  MpGuiPin<T>& fallback;
  MpGuiPin<T>& stored;
  const MpGuiPin<bool>& resetTrigger;

  // A setter runs no callback, so the stored default is set here as well.
  void capture() const {
    fallback.setValue(value.value_);
    stored.setValue(fallback.value_);
  }
  void takeDefault() const { stored.setValue(fallback.value_); }
  void reset() const {
    if (isExactlyTrue(resetTrigger))
      value.setValue(stored.value_);
  }
};

// The callbacks and start-up every module here shares; Module::roles() names
// its pins.
template <class Module>
class ControlReset : public MpGuiBase {
 public:
  using MpGuiBase::MpGuiBase;

  // The value the host has delivered by now becomes the default.
  int32_t initializeGui() override {
    captureDefault();
    return wbmi::MP_RESULT_OK;
  }
  void onPin1Changed() { roles().takeDefault(); }
  void resetToDefault() { roles().reset(); }
  void captureDefault() { roles().capture(); }

 private:
  auto roles() { return static_cast<Module*>(this)->roles(); }
};

// A float value; a random trigger draws 0, 0.001, ... 0.999, and two
// notifications of pin 0 within 200 ms reset it.
class KvoControlResetGui : public ControlReset<KvoControlResetGui> {
 public:
  explicit KvoControlResetGui(IMpUnknown* host);
  static IMpUnknown* create(IMpUnknown* host) { return wbmi::createGuiModule<KvoControlResetGui>(host); }

  void randomize();
  void onClickPair();

 private:
  friend ControlReset;
  DefaultedValue<float> roles() { return {pin3_, pin1_, pin10_, pin4_}; }

  MpGuiPin<bool> pin0_;
  MpGuiPin<float> pin1_;
  MpGuiPin<int> pin2_;
  MpGuiPin<float> pin3_;
  MpGuiPin<bool> pin4_;
  MpGuiPin<bool> pin5_;
  MpGuiPin<float> pin10_;
  MpGuiPin<int> pin20_;
  bool firstOfPair_ = true;
  int64_t firstChangeTime_ = 0;  // wall clock, 100 ns units since 1970
};

// The integer modules' pins 0 to 7; Module::pick turns one draw into the new
// value, or into nothing.
template <class Module>
class IntControlReset : public ControlReset<IntControlReset<Module>> {
  using Base = ControlReset<IntControlReset<Module>>;

 public:
  explicit IntControlReset(IMpUnknown* host) : Base(host) {
    pin0_.initialize(this, 0, nullptr);
    pin1_.initialize(this, 1, &Base::onPin1Changed);
    pin2_.initialize(this, 2, nullptr);
    pin3_.initialize(this, 3, nullptr);
    pin4_.initialize(this, 4, &Base::resetToDefault);
    pin5_.initialize(this, 5, &IntControlReset::randomize);
    pin6_.initialize(this, 6, nullptr);
    pin7_.initialize(this, 7, &Base::captureDefault);
  }

  // Exactly one draw per true trigger; none for false.
  void randomize() {
    if (!isExactlyTrue(pin5_))
      return;
    if (std::optional<int> value = static_cast<Module*>(this)->pick(crt::rand()))
      pin3_.setValue(*value);
  }

 private:
  friend Base;
  DefaultedValue<int> roles() { return {pin3_, pin1_, pin6_, pin4_}; }

  MpGuiPin<bool> pin0_;
  MpGuiPin<int> pin1_;
  MpGuiPin<float> pin2_;
  MpGuiPin<int> pin3_;
  MpGuiPin<bool> pin4_;
  MpGuiPin<bool> pin5_;
  MpGuiPin<int> pin6_;
  MpGuiPin<int> pin7_;
};

// Draws one of 1, 2, 3, 4, 6, 8, 12, 16, 24, 32, 64, each 1 in 64; other
// draws leave the value.
class KvoIntBpm3CrrGui : public IntControlReset<KvoIntBpm3CrrGui> {
 public:
  using IntControlReset::IntControlReset;
  static IMpUnknown* create(IMpUnknown* host) { return wbmi::createGuiModule<KvoIntBpm3CrrGui>(host); }
  static std::optional<int> pick(int draw);
};

// Draws 0, 12 or 24, each 1 in 36; other draws leave the value.
class KvoIntZmArpORCrrGui : public IntControlReset<KvoIntZmArpORCrrGui> {
 public:
  using IntControlReset::IntControlReset;
  static IMpUnknown* create(IMpUnknown* host) { return wbmi::createGuiModule<KvoIntZmArpORCrrGui>(host); }
  static std::optional<int> pick(int draw);
};

// Draws from pin 10 (low) to pin 11 (high).
class KvoIntCrrGui : public IntControlReset<KvoIntCrrGui> {
 public:
  explicit KvoIntCrrGui(IMpUnknown* host);
  static IMpUnknown* create(IMpUnknown* host) { return wbmi::createGuiModule<KvoIntCrrGui>(host); }
  std::optional<int> pick(int draw) const;

 private:
  MpGuiPin<int> pin10_;
  MpGuiPin<int> pin11_;
};

// A text value with reset and capture, no random trigger.
class KvoMultistepCrrGui : public ControlReset<KvoMultistepCrrGui> {
 public:
  explicit KvoMultistepCrrGui(IMpUnknown* host);
  static IMpUnknown* create(IMpUnknown* host) { return wbmi::createGuiModule<KvoMultistepCrrGui>(host); }

 private:
  friend ControlReset;
  DefaultedValue<std::wstring> roles() { return {pin3_, pin1_, pin6_, pin4_}; }

  MpGuiPin<bool> pin0_;
  MpGuiPin<std::wstring> pin1_;
  MpGuiPin<float> pin2_;
  MpGuiPin<std::wstring> pin3_;
  MpGuiPin<bool> pin4_;
  MpGuiPin<std::wstring> pin6_;
  MpGuiPin<int> pin7_;
};

}  // namespace vontrel
