// The float display reads back any text the user types, as a float and as
// an integer.
#include <cmath>
#include <cstdint>
#include <string>

#include "mp_sdk_gui_enum.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::wstring text;
  for (size_t i = 0; i + 1 < size; i += 2)
    text.push_back(static_cast<wchar_t>(data[i] | data[i + 1] << 8));
  const float f = wbmi::textToFloat(text);
  const int32_t n = wbmi::textToInt(text);
  // Keeps the results alive without the optimiser dropping the calls.
  volatile float sink = f + static_cast<float>(n);
  (void)sink;
  return 0;
}
