// An older-generation module's description and pin table as the host keeps
// them, the starting values of its pins, and its enumeration lists.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "older_abi.h"

namespace host {

// One description of a module's pin table.
struct OlderPin {
  int index = 0;         // description index
  int dspIndex = -1;     // rank among the DSP pins; -1: only between host and GUI
  int32_t direction = kDirIn;
  int32_t datatype = kDtEnum;
  int32_t flags = 0;
  std::string name;
  bool hasDefault = false;
  std::string defaultText;
  bool hasList = false;
  std::string listOrRange;
  void* variable = nullptr;  // in the object the table was read from

  bool is(int32_t dir, int32_t type) const { return direction == dir && datatype == type; }
};

struct OlderModuleInfo {
  std::string name, identifier, about;
  int32_t moduleFlags = 0, moduleFlags2 = 0, kitVersion = 0;
};

namespace older {
// The description table of a DSP object, read with the pin-properties
// opcode from index 0 until the module answers 0.
std::vector<OlderPin> readPinTable(ModuleRecord* record);
// An enumeration list's values by item ("A,B=5,C": 0, 5, 6); false when an
// item's value is not a number.
bool enumValue(const std::string& list, const std::string& item, int32_t* value);
// A value given for a pin that holds a word: a whole number for an enum,
// int or bool pin (for an enum pin also an item of its list; a number
// wins), a number for a float or sample pin (bit-cast). False for a value
// that does not fit, or a pin of another type.
bool readWord(const OlderPin& pin, const std::string& text, int32_t* word);
}  // namespace older

// Starting value of a pin from its default text: enum and int as integers
// (an enum default may also name an item), bool as a number or "true", float
// as is, sample inputs in volts (one tenth: "120" is 12.0).
int32_t olderDefaultWord(const OlderPin& pin);
float olderDefaultSample(const OlderPin& pin);

}  // namespace host
