#include "float_routing.h"

namespace vontrel {

KvoFixedguiGui::KvoFixedguiGui(IMpUnknown* host) : MpGuiBase(host) {
  pin0_.initialize(this, 0, &KvoFixedguiGui::onPin0Or1Changed);
  pin1_.initialize(this, 1, &KvoFixedguiGui::onPin0Or1Changed);
  pin2_.initialize(this, 2, &KvoFixedguiGui::onPin2Changed);
  pin20_.initialize(this, 20, &KvoFixedguiGui::onPin20Changed);
}

void KvoFixedguiGui::followPin2() { fanOut(*this, pin2_, pin0_, pin1_); }

int32_t KvoFixedguiGui::initializeGui() {
  followPin2();
  return wbmi::MP_RESULT_OK;
}

// What the host delivered on pin 0 or 1 stays in the pin; the host is told
// pin 2 again, every time, so whatever it shows there is pulled back.
void KvoFixedguiGui::onPin0Or1Changed() { resend(*this, pin2_); }
void KvoFixedguiGui::onPin2Changed() { followPin2(); }
// Pin 20 is only a trigger; its value is not read.
void KvoFixedguiGui::onPin20Changed() { followPin2(); }

KvoFloatRedirect1wGui::KvoFloatRedirect1wGui(IMpUnknown* host) : MpGuiBase(host) {
  pin0_.initialize(this, 0, &KvoFloatRedirect1wGui::onPin0Changed);
  pin1_.initialize(this, 1, nullptr);
  pin2_.initialize(this, 2, &KvoFloatRedirect1wGui::onPin2Changed);
  pin3_.initialize(this, 3, nullptr);
}

void KvoFloatRedirect1wGui::onPin0Changed() { copyPin(*this, pin1_, pin0_); }
void KvoFloatRedirect1wGui::onPin2Changed() { copyPin(*this, pin3_, pin2_); }

KvoFloatUpdateGui::KvoFloatUpdateGui(IMpUnknown* host) : MpGuiBase(host) {
  pin0_.initialize(this, 0, nullptr);
  pin1_.initialize(this, 1, &KvoFloatUpdateGui::onPin1Changed);
  pin2_.initialize(this, 2, nullptr);
}

void KvoFloatUpdateGui::onPin1Changed() { copyPin(*this, pin0_, pin2_); }

}  // namespace vontrel
