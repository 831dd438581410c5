// The one reader of numbers for command lines and pin texts: the whole text
// must be the number. Whole numbers are decimal and fit their type; other
// numbers are finite decimals ("0.5", "-3", "1e-3"): no hexadecimal, no
// infinity or NaN, nothing that overflows.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace host {

bool parseInt(const std::string& text, int* value);
bool parseInt64(const std::string& text, int64_t* value);
bool parseNumber(const std::string& text, double* value);
// A number that is also finite as a float.
bool parseFloat(const std::string& text, float* value);
// "W,H" or "L,T,R,B": exactly `count` whole numbers.
bool parseInts(const std::string& text, size_t count, std::vector<int>* out);

// A control voltage's default text as a sample: one tenth of the volts
// ("120" is 12.0); 0 when the text is not a number or its tenth is too
// large for a float (no infinite samples from a library's description).
float voltsToSample(const std::string& volts);

// A pin given by its index in `pins` or by its name (an index wins);
// -1 when there is none. Pins need only a `name`.
template <class Pin>
int findPin(const std::vector<Pin>& pins, const std::string& indexOrName) {
  int index = 0;
  if (parseInt(indexOrName, &index))
    return index >= 0 && static_cast<size_t>(index) < pins.size() ? index : -1;
  for (size_t i = 0; i < pins.size(); ++i)
    if (pins[i].name == indexOrName)
      return static_cast<int>(i);
  return -1;
}

}  // namespace host
