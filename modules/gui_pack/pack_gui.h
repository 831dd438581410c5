// What the pack's GUI modules share beyond the kit: sending a held value
// again, and copying one pin to another (bools keep the host's byte).
#pragma once

#include <string>

#include "mp_sdk_gui.h"

namespace vontrel {

using wbmi::IMpUnknown;
using wbmi::MpGuiBase;
using wbmi::MpGuiPin;
using wbmi::MpGuiPinSimpleBase;

// Sends what the pin holds, compared with nothing and left as it is.
inline void resend(MpGuiBase& gui, const MpGuiPinSimpleBase& pin) {
  gui.getGuiHost()->setPinValue(pin.getId(), pin.getRawSize(), pin.getRawData(), 0);
}

// to := from: stored and sent only when it differs (floats compared as
// numbers), and no callback runs.
template <class T>
void copyPin(MpGuiBase&, MpGuiPin<T>& to, const MpGuiPin<T>& from) {
  to.setValue(from.value_);
}

// Between bool pins the held byte travels unchanged, so a 2 the host
// delivered reaches the other pin as 2, and is sent when it differs from the
// byte that pin holds.
inline void copyPin(MpGuiBase& gui, MpGuiPin<bool>& to, const MpGuiPin<bool>& from) {
  if (to.value_ == from.value_)
    return;
  to.value_ = from.value_;
  resend(gui, to);
}

// The notified pin's value to the other two, in the order given.
template <class T>
void fanOut(MpGuiBase& gui, const MpGuiPin<T>& from, MpGuiPin<T>& first, MpGuiPin<T>& second) {
  copyPin(gui, first, from);
  copyPin(gui, second, from);
}

}  // namespace vontrel
