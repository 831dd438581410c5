// A float shown as text on the panel: the highest value so far unless the
// live pin is set, with decimals chosen from the magnitude or fixed by a pin.
// Text the user types is read back and sent to the float pin.
#pragma once

#include "pack_gui.h"

namespace vontrel {

class KvoFloathiGui : public MpGuiBase {
 public:
  explicit KvoFloathiGui(IMpUnknown* host);
  static IMpUnknown* create(IMpUnknown* host) { return wbmi::createGuiModule<KvoFloathiGui>(host); }

  void updateText();
  void onTextEdited();

 private:
  MpGuiPin<float> input_;
  MpGuiPin<int> decimals_;  // a fixed count; any negative count is automatic
  MpGuiPin<std::wstring> text_;
  MpGuiPin<bool> live_;
  // The number the module's own text reads as (or the last edit taken), so
  // that text coming back from the host is not taken for an edit.
  float lastShown_ = 0.0f;
};

}  // namespace vontrel
