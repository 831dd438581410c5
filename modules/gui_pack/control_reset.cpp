#include "control_reset.h"

#include <algorithm>
#include <limits>

#include "wb_clock.h"

namespace vontrel {

namespace {

// The wall clock in 100 ns units since 1970-01-01. Not monotonic: a clock
// set back gives a later reading a smaller value.
int64_t systemTime() {
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  constexpr uint64_t kUnixEpoch = 116444736000000000ull;  // 1601 to 1970
  const uint64_t units = (uint64_t{now.dwHighDateTime} << 32) | now.dwLowDateTime;
  return static_cast<int64_t>(units - kUnixEpoch);
}

}  // namespace

KvoControlResetGui::KvoControlResetGui(IMpUnknown* host) : ControlReset(host) {
  pin0_.initialize(this, 0, &KvoControlResetGui::onClickPair);
  pin1_.initialize(this, 1, &KvoControlResetGui::onPin1Changed);
  pin2_.initialize(this, 2, nullptr);
  pin3_.initialize(this, 3, nullptr);
  pin4_.initialize(this, 4, &KvoControlResetGui::resetToDefault);
  pin5_.initialize(this, 5, &KvoControlResetGui::randomize);
  pin10_.initialize(this, 10, nullptr);
  pin20_.initialize(this, 20, &KvoControlResetGui::captureDefault);
}

void KvoControlResetGui::randomize() {
  if (!isExactlyTrue(pin5_))
    return;
  const int k = crt::rand() % 1000;
  pin3_.setValue(static_cast<float>(k) * 0.001f);
}

// Notifications pair up whatever pin 0 holds: the second of a pair resets
// when it came less than 200 whole milliseconds after the first.
void KvoControlResetGui::onClickPair() {
  if (firstOfPair_) {
    firstOfPair_ = false;
    firstChangeTime_ = systemTime();
    return;
  }
  // Wrapping difference: a clock set far back or forward never overflows.
  const uint64_t now = static_cast<uint64_t>(systemTime());
  const auto units = static_cast<int64_t>(now - static_cast<uint64_t>(firstChangeTime_));
  const int64_t elapsedMs = units / 10000;
  if (elapsedMs < 200)
    pin3_.setValue(pin10_.value_);
  firstOfPair_ = true;
}

std::optional<int> KvoIntBpm3CrrGui::pick(int draw) {
  static constexpr int kAccepted[] = {1, 2, 3, 4, 6, 8, 12, 16, 24, 32, 64};
  const int r = draw % 64 + 1;
  if (std::find(std::begin(kAccepted), std::end(kAccepted), r) == std::end(kAccepted))
    return std::nullopt;
  return r;
}

std::optional<int> KvoIntZmArpORCrrGui::pick(int draw) {
  const int r = draw % 36;
  if (r != 0 && r != 12 && r != 24)
    return std::nullopt;
  return r;
}

KvoIntCrrGui::KvoIntCrrGui(IMpUnknown* host) : IntControlReset(host) {
  pin10_.initialize(this, 10, nullptr);
  pin11_.initialize(this, 11, nullptr);
}

// In 64 bits, so no span wraps: high < low - 1 gives a negative divisor and
// values from low upwards; high = low - 1 gives no divisor and no value; a
// value beyond the 32-bit range is dropped rather than wrapped.
std::optional<int> KvoIntCrrGui::pick(int draw) const {
  const int64_t low = pin10_.value_;
  const int64_t divisor = int64_t{pin11_.value_} - low + 1;
  if (divisor == 0)
    return std::nullopt;
  const int64_t value = low + draw % divisor;
  if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max())
    return std::nullopt;
  return static_cast<int>(value);
}

KvoMultistepCrrGui::KvoMultistepCrrGui(IMpUnknown* host) : ControlReset(host) {
  pin0_.initialize(this, 0, nullptr);
  pin1_.initialize(this, 1, &KvoMultistepCrrGui::onPin1Changed);
  pin2_.initialize(this, 2, nullptr);
  pin3_.initialize(this, 3, nullptr);
  pin4_.initialize(this, 4, &KvoMultistepCrrGui::resetToDefault);
  pin6_.initialize(this, 6, nullptr);
  pin7_.initialize(this, 7, &KvoMultistepCrrGui::captureDefault);
}

}  // namespace vontrel
