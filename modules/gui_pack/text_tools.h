// Modules that route text pins on the GUI side: a merge, mirrored pairs, a
// last-notified selector and a triggered copier, the last two in 8- and
// 24-input sizes from one template each. Pins are members in id order.
#pragma once

#include <array>
#include <cstddef>
#include <utility>

#include "pin_routing.h"

namespace vontrel {

// Pin 0 := pin 1 followed by pin 2, with nothing between them.
class KvoTextMergeGui : public MpGuiBase {
 public:
  explicit KvoTextMergeGui(IMpUnknown* host);
  static IMpUnknown* create(IMpUnknown* host) { return wbmi::createGuiModule<KvoTextMergeGui>(host); }

  void merge();

 private:
  MpGuiPin<std::wstring> pin0_;
  MpGuiPin<std::wstring> pin1_;
  MpGuiPin<std::wstring> pin2_;
};

// Text pins 0 <-> 1 and 2 <-> 3.
class KvoTextRedirectGui : public MirroredPairs<std::wstring> {
 public:
  using MirroredPairs::MirroredPairs;
  static IMpUnknown* create(IMpUnknown* host) { return wbmi::createGuiModule<KvoTextRedirectGui>(host); }
};

// Pin 0 takes the text of whichever input (pins 1 to Inputs) was notified
// last, changed or not.
template <size_t Inputs>
class TextSelector : public MpGuiBase {
 public:
  explicit TextSelector(IMpUnknown* host) : MpGuiBase(host) {
    pins_[0].initialize(this, 0, nullptr);
    initializeInputs(std::make_index_sequence<Inputs>());
  }

  template <size_t K>
  void onInputChanged() {
    pins_[0].setValue(pins_[K].value_);
  }

 private:
  template <size_t... I>
  void initializeInputs(std::index_sequence<I...>) {
    (pins_[I + 1].initialize(this, static_cast<int32_t>(I + 1), &TextSelector::onInputChanged<I + 1>), ...);
  }

  std::array<MpGuiPin<std::wstring>, Inputs + 1> pins_;  // index = pin id
};

class KvoTextToolsGui : public TextSelector<8> {
 public:
  using TextSelector::TextSelector;
  static IMpUnknown* create(IMpUnknown* host) { return wbmi::createGuiModule<KvoTextToolsGui>(host); }
};

class KvoTextTools24Gui : public TextSelector<24> {
 public:
  using TextSelector::TextSelector;
  static IMpUnknown* create(IMpUnknown* host) { return wbmi::createGuiModule<KvoTextTools24Gui>(host); }
};

// Text pin 0 := text pin 2k whenever float pin 2k - 1 is notified, whatever
// it holds; a new text waits for its trigger.
template <size_t Inputs>
class TextUpdate : public MpGuiBase {
 public:
  explicit TextUpdate(IMpUnknown* host) : MpGuiBase(host) {
    out_.initialize(this, 0, nullptr);
    initializeInputs(std::make_index_sequence<Inputs>());
  }

  template <size_t K>
  void onTriggerChanged() {
    out_.setValue(inputs_[K].text.value_);
  }

 private:
  struct Input {
    MpGuiPin<float> trigger;  // pin 2k - 1
    MpGuiPin<std::wstring> text;  // pin 2k
  };

  template <size_t... K>
  void initializeInputs(std::index_sequence<K...>) {
    ((inputs_[K].trigger.initialize(this, static_cast<int32_t>(2 * K + 1), &TextUpdate::onTriggerChanged<K>),
      inputs_[K].text.initialize(this, static_cast<int32_t>(2 * K + 2), nullptr)),
     ...);
  }

  MpGuiPin<std::wstring> out_;
  std::array<Input, Inputs> inputs_;
};

// Registered as "My KVO Text Tools2".
class KvoTextUpdateGui : public TextUpdate<8> {
 public:
  using TextUpdate::TextUpdate;
  static IMpUnknown* create(IMpUnknown* host) { return wbmi::createGuiModule<KvoTextUpdateGui>(host); }
};

class KvoTextUpdate24Gui : public TextUpdate<24> {
 public:
  using TextUpdate::TextUpdate;
  static IMpUnknown* create(IMpUnknown* host) { return wbmi::createGuiModule<KvoTextUpdate24Gui>(host); }
};

}  // namespace vontrel
