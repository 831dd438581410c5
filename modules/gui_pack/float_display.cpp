#include "float_display.h"

#include <algorithm>
#include <cmath>

#include "mp_sdk_gui_enum.h"
#include "wb_crt.h"

namespace vontrel {

namespace {

// Both the format and the text go through buffers of this many units,
// terminator included.
constexpr int kBufferUnits = 50;
// "0." and the terminator leave room for no more decimals than this.
constexpr int kMostDecimals = kBufferUnits - 3;

int automaticDecimals(float x) {
  const float a = std::fabs(x);
  if (a < 0.1f)
    return a == 0.0f ? 1 : 4;
  if (a > 100.0f)
    return 0;
  if (a > 10.0f)
    return 1;
  return 2;  // also not-a-number
}

// x in fixed notation with d decimals, or with fewer where that would not
// fit the buffer: every finite float fits with 8, infinity and NaN with any.
std::wstring fixedText(float x, int d) {
  wchar_t format[kBufferUnits];
  wchar_t text[kBufferUnits];
  for (d = std::min(d, kMostDecimals);; --d) {
    crt::swprintf_s(format, kBufferUnits, L"%%.%df", d);
    if (crt::swprintf_s(text, kBufferUnits, format, static_cast<double>(x)) >= 0 || d == 0)
      return text;
  }
}

}  // namespace

KvoFloathiGui::KvoFloathiGui(IMpUnknown* host) : MpGuiBase(host) {
  input_.initialize(this, 0, &KvoFloathiGui::updateText);
  decimals_.initialize(this, 1, &KvoFloathiGui::updateText);
  text_.initialize(this, 2, &KvoFloathiGui::onTextEdited);
  live_.initialize(this, 3, &KvoFloathiGui::updateText);
}

// The peak held lives in the text: whatever it shows now, the module's own
// or set from outside, is the level a new value must exceed.
void KvoFloathiGui::updateText() {
  const float p = input_.value_;
  const float shown = wbmi::textToFloat(text_.value_);
  const float x = live_.getValue() || p > shown ? p : shown;
  const int d = decimals_.value_ < 0 ? automaticDecimals(x) : decimals_.value_;
  const std::wstring text = fixedText(x, d);
  lastShown_ = wbmi::textToFloat(text);
  text_.setValue(text);
}

// The module's own text coming back reads as lastShown_ and sends nothing.
void KvoFloathiGui::onTextEdited() {
  const float v = wbmi::textToFloat(text_.value_);
  if (v == lastShown_)
    return;
  input_.setValue(v);
  lastShown_ = v;
}

}  // namespace vontrel
