/*
 * Reads a module's pin descriptions into host-side records and turns pin texts, both defaults and
 * values given later, into the 32-bit words the host stores. readPinTable asks the dispatcher for
 * one index after another until it answers 0, and gives the DSP pins consecutive ranks as it goes.
 * enumValue walks a comma list and counts items up from the last value it saw. readWord and
 * olderDefaultWord try a whole number first and fall back to enumValue only for enum pins.
 */
#include "older_pins.h"

#include "numbers.h"

namespace host {

namespace {
// A table that never ends is cut here rather than read forever.
constexpr int kMaxPins = 4096;

std::string text(const char* s) { return s ? std::string(s) : std::string(); }
}  // namespace

namespace older {

std::vector<OlderPin> readPinTable(ModuleRecord* record) {
  std::vector<OlderPin> pins;
  int dsp = 0;
  for (int j = 0; j < kMaxPins; ++j) {
    PinProperties p{};
    if (record->dispatcher(named(record), dispatch::GetPinProperties, j, 0, &p, 0) == 0)
      break;
    OlderPin pin;
    pin.index = j;
    // Ranks follow table order and skip the other pins: if descriptions 0 and 2 pass isDspPin and
    // 1 does not, their ranks are 0, -1 and 1.
    pin.dspIndex = isDspPin(p.flags) ? dsp++ : -1;
    pin.direction = p.direction;
    pin.datatype = p.datatype;
    pin.flags = p.flags;
    pin.name = text(p.name);
    pin.hasDefault = p.defaultText != nullptr;
    pin.defaultText = text(p.defaultText);
    pin.hasList = p.listOrRange != nullptr;
    pin.listOrRange = text(p.listOrRange);
    pin.variable = p.variable;
    pins.push_back(std::move(pin));
  }
  return pins;
}

bool enumValue(const std::string& list, const std::string& item, int32_t* value) {
  long previous = -1;
  size_t start = 0;
  // Using <= lets an empty entry after a trailing comma still be compared.
  while (start <= list.size()) {
    size_t comma = list.find(',', start);
    std::string entry = list.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    size_t eq = entry.find('=');
    // An entry without '=' takes the previous value plus one; previous starts at -1, so the first
    // bare item is 0.
    long v = previous + 1;
    int given = 0;
    if (eq != std::string::npos) {
      // A value that does not parse fails the whole lookup, even when the item sought comes later
      // in the list.
      if (!parseInt(entry.substr(eq + 1), &given))
        return false;
      v = given;
    }
    // With no '=' this compares the whole entry, and the comparison is exact, so any spaces around
    // an item count as part of its name.
    if (entry.substr(0, eq) == item) {
      *value = static_cast<int32_t>(v);
      return true;
    }
    previous = v;
    if (comma == std::string::npos)
      break;
    start = comma + 1;
  }
  return false;
}

bool readWord(const OlderPin& pin, const std::string& text, int32_t* word) {
  int n = 0;
  float f = 0;
  switch (pin.datatype) {
    case kDtEnum:
    case kDtInt:
    case kDtBool:
      // A number wins over an item of the same name.
      if (parseInt(text, &n)) {
        *word = n;
        return true;
      }
      // Only enum pins fall back to names from the list; an int or bool pin accepts numbers only.
      return pin.datatype == kDtEnum && enumValue(pin.listOrRange, text, word);
    case kDtFloat:
    case kDtSample:
      if (!parseFloat(text, &f))
        return false;
      *word = wordOf(f);
      return true;
    default: return false;
  }
}

}  // namespace older

int32_t olderDefaultWord(const OlderPin& pin) {
  if (!pin.hasDefault)
    return 0;
  int v = 0;
  double d = 0;
  switch (pin.datatype) {
    case kDtEnum: {
      int32_t item = 0;
      if (parseInt(pin.defaultText, &v))
        return static_cast<int32_t>(v);
      // A default that is neither a number nor an item of the list starts the pin at 0.
      return older::enumValue(pin.listOrRange, pin.defaultText, &item) ? item : 0;
    }
    case kDtInt: return parseInt(pin.defaultText, &v) ? static_cast<int32_t>(v) : 0;
    case kDtBool:
      // Only these three spellings count as true; any other text is read as a number, where
      // nonzero gives 1 and text that does not parse gives 0.
      if (pin.defaultText == "true" || pin.defaultText == "on" || pin.defaultText == "ON")
        return 1;
      return parseInt(pin.defaultText, &v) && v != 0 ? 1 : 0;
    case kDtFloat:
      // The text is parsed as a double and then narrowed to float before wordOf stores its bits.
      return older::wordOf(parseNumber(pin.defaultText, &d) ? static_cast<float>(d) : 0.0f);
    default: return 0;
  }
}

float olderDefaultSample(const OlderPin& pin) { return voltsToSample(pin.defaultText); }

}  // namespace host
