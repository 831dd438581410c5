// Modules that reach past the patch: a menu of preset commands announced as
// a command number, and a trigger that opens a file or program.
#pragma once

#include "pack_gui.h"

namespace vontrel {

// Publishes the preset command menu on pin 11 at start; a choice on pin 10
// becomes the one-shot command number on pin 4. Pins 0 <-> 5 and 2 <-> 7
// mirror each other, pin 6 follows pin 1 and pin 11 follows pin 12.
class PatchManagerGui : public MpGuiBase {
 public:
  // Item 0 is empty, so the menu can sit at "no command".
  static constexpr const wchar_t* kCommandMenu = L",Copy Preset,Load Preset,Save Preset,Load Bank,Save Bank";

  explicit PatchManagerGui(IMpUnknown* host);
  static IMpUnknown* create(IMpUnknown* host) { return wbmi::createGuiModule<PatchManagerGui>(host); }

  int32_t initializeGui() override;
  void onPin0Changed();
  void onPin2Changed();
  void onPin1Changed();
  void onPin5Changed();
  void onPin7Changed();
  void onMenuSelection();
  void onPin12Changed();

 private:
  MpGuiPin<int> pin0_;
  MpGuiPin<std::wstring> pin2_;
  MpGuiPin<std::wstring> pin1_;
  MpGuiPin<int> pin4_;
  MpGuiPin<int> pin5_;
  MpGuiPin<std::wstring> pin7_;
  MpGuiPin<std::wstring> pin6_;
  MpGuiPin<int> pin10_;
  MpGuiPin<std::wstring> pin12_;
  MpGuiPin<std::wstring> pin11_;
};

// Opens what pin 3 names when trigger pin 0 is released (true, then false),
// once per release, with the name as it is at that moment.
class JYSystemCommandGui : public MpGuiBase {
 public:
  // Path units, the terminator included.
  static constexpr int32_t kPathCapacity = 260;

  explicit JYSystemCommandGui(IMpUnknown* host);
  static IMpUnknown* create(IMpUnknown* host) { return wbmi::createGuiModule<JYSystemCommandGui>(host); }

  void onTrigger();

 private:
  void open();

  bool previousTrigger_ = false;
  MpGuiPin<bool> pin0_;
  MpGuiPin<std::wstring> pin3_;
};

}  // namespace vontrel
