// The list text of an integer pin, walked item by item as the steppers
// walk it. Two bytes make one UTF-16 unit, so any unit can appear.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "mp_sdk_gui_enum.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::wstring text;
  for (size_t i = 0; i + 1 < size; i += 2)
    text.push_back(static_cast<wchar_t>(data[i] | data[i + 1] << 8));
  wbmi::EnumListIterator it(text);
  // A range may hold 2^32 items; its callers read only the bounds, and so
  // does this walk beyond its first items.
  int32_t count = 0;
  for (it.first(); it.index() != -1 && count < 4096; it.next(), ++count)
    if (it.index() != count || (it.isRange() && (it.value() < it.lowBound() || it.value() > it.highBound())))
      std::abort();
  // A list has no more items than it has commas, plus one.
  if (!it.isRange() && static_cast<size_t>(count) > text.size() + 1)
    std::abort();
  return 0;
}
