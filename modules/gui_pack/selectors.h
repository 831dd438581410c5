// Modules that tie an integer index to a value: a radio group of four
// buttons, selectors that look an index up in a table of values and a value
// up in the table, and a tempo-synchronised rate.
#pragma once

#include <array>
#include <cstddef>

#include "pack_gui.h"

namespace vontrel {

// Four float buttons (1.0 on) of which one is on, and its index on pin 0.
class JySwitchMenu4xGui : public MpGuiBase {
 public:
  explicit JySwitchMenu4xGui(IMpUnknown* host);
  static IMpUnknown* create(IMpUnknown* host) { return wbmi::createGuiModule<JySwitchMenu4xGui>(host); }

  void onIndexChanged();
  void onButton1Changed() { press(1); }
  void onButton2Changed() { press(2); }
  void onButton3Changed() { press(3); }
  void onButton4Changed() { press(4); }

 private:
  void press(int k);

  MpGuiPin<int> index_;
  std::array<MpGuiPin<float>, 4> buttons_;  // pins 1 to 4
};

// Value on pin 0, index on pin 1, N table entries. An index in 0..N-1 sends
// its entry; a value is looked up and its first index sent back. N stands
// for "not in the table" both ways.
template <int32_t N>
class IndexValueSelector : public MpGuiBase {
 public:
  explicit IndexValueSelector(IMpUnknown* host) : MpGuiBase(host) {
    value_.initialize(this, 0, &IndexValueSelector::onValueChanged);
    index_.initialize(this, 1, &IndexValueSelector::onIndexChanged);
  }

  void onValueChanged() {
    index_.setValue(N);
    int32_t i = 0;
    while (i < N && entry(i) != value_.value_)
      ++i;
    index_.setValue(i);
  }

  void onIndexChanged() {
    const int32_t i = index_.value_;
    if (i >= 0 && i < N)
      value_.setValue(entry(i));
    else
      index_.setValue(N);
  }

 protected:
  // i within 0..N-1, checked by the caller.
  virtual float entry(int32_t i) const = 0;

 private:
  MpGuiPin<float> value_;
  MpGuiPin<int> index_;
};

// The table is the values of pins 2 to N + 1.
template <int32_t N>
class PinTableSelector : public IndexValueSelector<N> {
 public:
  explicit PinTableSelector(IMpUnknown* host) : IndexValueSelector<N>(host) {
    for (int32_t i = 0; i < N; ++i)
      table_[i].initialize(this, 2 + i, nullptr);
  }

 private:
  float entry(int32_t i) const override { return table_[i].value_; }

  std::array<MpGuiPin<float>, N> table_;
};

// Octaves -2 to 2.
class KvoOctCtrlGui : public IndexValueSelector<5> {
 public:
  using IndexValueSelector::IndexValueSelector;
  static IMpUnknown* create(IMpUnknown* host) { return wbmi::createGuiModule<KvoOctCtrlGui>(host); }

 private:
  float entry(int32_t i) const override;
};

// Left, centre, right.
class KvoPanCtrlGui : public IndexValueSelector<3> {
 public:
  using IndexValueSelector::IndexValueSelector;
  static IMpUnknown* create(IMpUnknown* host) { return wbmi::createGuiModule<KvoPanCtrlGui>(host); }

 private:
  float entry(int32_t i) const override;
};

class KvoRctrlGui : public PinTableSelector<6> {
 public:
  using PinTableSelector::PinTableSelector;
  static IMpUnknown* create(IMpUnknown* host) { return wbmi::createGuiModule<KvoRctrlGui>(host); }
};

class KvoRctrl9Gui : public PinTableSelector<9> {
 public:
  using PinTableSelector::PinTableSelector;
  static IMpUnknown* create(IMpUnknown* host) { return wbmi::createGuiModule<KvoRctrl9Gui>(host); }
};

// The tempo (per minute, pin 12) as a rate per second divided by one of ten
// divisors, chosen by the index on pin 1.
class KvoRctrlSyncGui : public MpGuiBase {
 public:
  explicit KvoRctrlSyncGui(IMpUnknown* host);
  static IMpUnknown* create(IMpUnknown* host) { return wbmi::createGuiModule<KvoRctrlSyncGui>(host); }

  void onIndexChanged();

 private:
  static constexpr int32_t kDivisors = 10;

  MpGuiPin<float> rate_;
  MpGuiPin<int> index_;
  std::array<MpGuiPin<float>, kDivisors> divisors_;  // pins 2 to 11
  MpGuiPin<float> tempo_;
};

}  // namespace vontrel
