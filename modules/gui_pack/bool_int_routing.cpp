/*
 * Defines the constructors and callbacks of the bool and int routing modules. Each constructor
 * binds pins to member callbacks by id, and each callback, run when the host notifies its pin,
 * reads the current pin values and writes a result with setValue. Pins bound with no callback are
 * only read or only written.
 */
#include "bool_int_routing.h"

namespace vontrel {

KvoBoolSplitGui::KvoBoolSplitGui(IMpUnknown* host) : MpGuiBase(host) {
  pin0_.initialize(this, 0, &KvoBoolSplitGui::onPin0Changed);
  pin1_.initialize(this, 1, &KvoBoolSplitGui::onPin1Changed);
  // Pin 2 is only written, so a change arriving on it copies nothing back to pins 0 or 1.
  pin2_.initialize(this, 2, nullptr);
}

void KvoBoolSplitGui::onPin0Changed() { copyPin(*this, pin2_, pin0_); }
void KvoBoolSplitGui::onPin1Changed() { copyPin(*this, pin2_, pin1_); }

KvoBoolSwapGui::KvoBoolSwapGui(IMpUnknown* host) : MpGuiBase(host) {
  pin0_.initialize(this, 0, &KvoBoolSwapGui::onPin0Changed);
  pin1_.initialize(this, 1, &KvoBoolSwapGui::onPin1Changed);
}

namespace {

// The notified pin true (any byte but 0) clears the other. False leaves an
// other that holds exactly 1 alone and clears any other byte.
void exclude(const MpGuiPin<bool>& notified, MpGuiPin<bool>& other) {
  if (notified.value_ != 0)
    other.setValue(false);
  else
    other.setValue(other.value_ == 1);
}

}  // namespace

void KvoBoolSwapGui::onPin0Changed() { exclude(pin0_, pin1_); }
void KvoBoolSwapGui::onPin1Changed() { exclude(pin1_, pin0_); }

KvoIntScallerGui::KvoIntScallerGui(IMpUnknown* host) : MpGuiBase(host) {
  pin0_.initialize(this, 0, &KvoIntScallerGui::onPin0Changed);
  pin1_.initialize(this, 1, &KvoIntScallerGui::onPin1Changed);
  pin2_.initialize(this, 2, nullptr);
  pin3_.initialize(this, 3, nullptr);
}

// Example: with pin 2 = 5 and pin 3 = 9, pin 0 of 0 gives pin 1 = 5, and any other value gives 9.
void KvoIntScallerGui::onPin0Changed() { pin1_.setValue(pin0_.value_ == 0 ? pin2_.value_ : pin3_.value_); }

// Only pin 3 is compared, whichever pin 0 selected.
void KvoIntScallerGui::onPin1Changed() { pin0_.setValue(pin1_.value_ == pin3_.value_ ? 1 : 0); }

KvoSelectableIntToBoolGui::KvoSelectableIntToBoolGui(IMpUnknown* host) : MpGuiBase(host) {
  pin0_.initialize(this, 0, &KvoSelectableIntToBoolGui::onInputChanged);
  pin1_.initialize(this, 1, nullptr);
  // Pins 0 and 2 share one callback, so a change on either recomputes pin 1 from both.
  pin2_.initialize(this, 2, &KvoSelectableIntToBoolGui::onInputChanged);
}

void KvoSelectableIntToBoolGui::onInputChanged() { pin1_.setValue(pin0_.value_ != pin2_.value_); }

}  // namespace vontrel
