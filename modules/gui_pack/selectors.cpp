#include "selectors.h"

#include <algorithm>

namespace vontrel {

JySwitchMenu4xGui::JySwitchMenu4xGui(IMpUnknown* host) : MpGuiBase(host) {
  index_.initialize(this, 0, &JySwitchMenu4xGui::onIndexChanged);
  buttons_[0].initialize(this, 1, &JySwitchMenu4xGui::onButton1Changed);
  buttons_[1].initialize(this, 2, &JySwitchMenu4xGui::onButton2Changed);
  buttons_[2].initialize(this, 3, &JySwitchMenu4xGui::onButton3Changed);
  buttons_[3].initialize(this, 4, &JySwitchMenu4xGui::onButton4Changed);
}

// A notified button is on whatever the host sent, switching it off included;
// hosts see the others cleared in this order.
void JySwitchMenu4xGui::press(int k) {
  static constexpr int kClearOrder[4][3] = {{2, 3, 4}, {1, 3, 4}, {2, 1, 4}, {2, 3, 1}};
  buttons_[k - 1].setValue(1.0f);
  index_.setValue(k - 1);
  for (int other : kClearOrder[k - 1])
    buttons_[other - 1].setValue(0.0f);
}

// The index chooses no button: it only makes sure one is on, button 1 when
// the index is past the last or none holds exactly 1.0.
void JySwitchMenu4xGui::onIndexChanged() {
  const bool anyOn = std::any_of(buttons_.begin(), buttons_.end(), [](const MpGuiPin<float>& b) {
    return b.value_ == 1.0f;
  });
  if (index_.value_ > 3 || !anyOn)
    buttons_[0].setValue(1.0f);
}

float KvoOctCtrlGui::entry(int32_t i) const {
  static constexpr float kOctaves[] = {-2.0f, -1.0f, 0.0f, 1.0f, 2.0f};
  return kOctaves[i];
}

float KvoPanCtrlGui::entry(int32_t i) const {
  static constexpr float kPositions[] = {-5.0f, 0.0f, 5.0f};
  return kPositions[i];
}

KvoRctrlSyncGui::KvoRctrlSyncGui(IMpUnknown* host) : MpGuiBase(host) {
  rate_.initialize(this, 0, nullptr);
  index_.initialize(this, 1, &KvoRctrlSyncGui::onIndexChanged);
  for (int32_t i = 0; i < kDivisors; ++i)
    divisors_[i].initialize(this, 2 + i, nullptr);
  tempo_.initialize(this, 12, nullptr);
}

// Only a notified index recomputes the rate. A zero divisor gives an
// infinite rate, and with a zero tempo a NaN, sent as it comes.
void KvoRctrlSyncGui::onIndexChanged() {
  constexpr float kPerSecond = 0.016666668f;  // the float nearest 1/60
  const float perSecond = tempo_.value_ * kPerSecond;
  const int32_t i = index_.value_;
  if (i >= 0 && i < kDivisors)
    rate_.setValue(perSecond / divisors_[i].value_);
  else
    index_.setValue(kDivisors);
}

}  // namespace vontrel
