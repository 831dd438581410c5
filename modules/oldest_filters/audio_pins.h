// Pin tables of modules whose pins are all audio pins: one row a pin, the
// variable named as a member of the module.
#pragma once

#include <cstddef>

#include "gen1_module.h"

template <class Module>
struct AudioPin {
  const char* name;
  int32_t direction;
  const char* defaultText;  // null for outputs
  float* Module::*buffer;
};

template <class Module, size_t N>
bool describeAudioPin(Module* module, const AudioPin<Module> (&pins)[N], int index,
                      Gen1PinProperties* properties) {
  if (index < 0 || static_cast<size_t>(index) >= N)
    return false;
  const AudioPin<Module>& pin = pins[index];
  properties->variable = &(module->*pin.buffer);
  properties->direction = pin.direction;
  properties->datatype = DT_FSAMPLE;
  properties->name = pin.name;
  if (pin.defaultText)
    properties->default_text = pin.defaultText;
  return true;
}
