/*
 * Joins the two text inputs into pin 0 whenever either input is notified.
 */
#include "text_tools.h"

namespace vontrel {

KvoTextMergeGui::KvoTextMergeGui(IMpUnknown* host) : MpGuiBase(host) {
  // With no callback, text arriving on pin 0 stays until an input is notified.
  pin0_.initialize(this, 0, nullptr);
  pin1_.initialize(this, 1, &KvoTextMergeGui::merge);
  pin2_.initialize(this, 2, &KvoTextMergeGui::merge);
}

void KvoTextMergeGui::merge() { pin0_.setValue(pin1_.value_ + pin2_.value_); }

}  // namespace vontrel
