#include "triggered_values.h"

namespace vontrel {

PValInit::PValInit(IMpUnknown* host) : MpGuiBase(host) {
  trigger_.initialize(this, 0, &PValInit::onPin0Changed);
  source_.initialize(this, 1, nullptr);
  output_.initialize(this, 2, nullptr);
}

void PValInit::onPin0Changed() { copyPin(*this, output_, source_); }

JyLoadFloatGui::JyLoadFloatGui(IMpUnknown* host) : MpGuiBase(host) {
  output_.initialize(this, 0, nullptr);
  source_.initialize(this, 2, &JyLoadFloatGui::onInputChanged);
  load_.initialize(this, 1, &JyLoadFloatGui::onInputChanged);
}

// Also sends the source again when the output was set elsewhere meanwhile.
void JyLoadFloatGui::onInputChanged() { copyPin(*this, output_, source_); }

JyMouseDownValueGui::JyMouseDownValueGui(IMpUnknown* host) : MpGuiBase(host) {
  value_.initialize(this, 0, &JyMouseDownValueGui::onPin0Changed);
  flag_.initialize(this, 1, &JyMouseDownValueGui::onPin1Changed);
}

void JyMouseDownValueGui::onPin0Changed() { flag_.setValue(false); }

// The value set to itself: nothing changes and nothing is sent, except that
// a NaN, unequal to itself, goes to the host again.
void JyMouseDownValueGui::onPin1Changed() { value_.setValue(value_.value_); }

}  // namespace vontrel
