// Drives the modules of Vontrel.dll through the library's exports with the
// host's GUI side, step by step, and reads back what they sent.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "newest_library.h"
#include "newest_gui_host.h"
#include "paint_surface.h"

namespace gui_pack_test {

using strings = std::vector<std::string>;

host::NewestLibrary& vontrel();

// A module's pins as the library knows them: id -> 'b', 'i', 'f' or 't'.
using PinTypes = std::map<int32_t, char>;

// The modules built so far, with their pins.
struct PackModule {
  const char16_t* id;
  PinTypes pins;
};
const std::vector<PackModule>& packModules();
const PinTypes& pinsOf(const std::u16string& id);

// Creates the module on a fresh recording host and runs the steps, each of
// which must answer 0. Steps, separated by blanks:
//   ID=VALUE      the host's way: deliver the value, then notify the pin
//   set:ID=VALUE  deliver only
//   notify:ID     notify only
//   init          initializeGui
// A VALUE is b:1, i:-4, f:0.5, f:nan, f:-0 or x:HEX for raw bytes (x:02 is
// the single byte 2). The result lists what the module sent, in order, as
// "ID=VALUE" read as the pin's type.
strings run(const char16_t* moduleId, const std::string& steps);
// The same with one step an element, so a text may hold blanks
// ("1=t:range 1,4").
strings run(const char16_t* moduleId, const std::vector<std::string>& steps);

// A table of scripts for one module.
struct Script {
  const char* name;
  std::string steps;
  strings sent;
};
void expectScripts(const char16_t* moduleId, const std::vector<Script>& scripts);

}  // namespace gui_pack_test
