// A loaded older-generation library: its exports, its module description
// and pin table, and the list of the copies of its module that run.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "older_abi.h"
#include "older_clones.h"
#include "older_pins.h"
#include "library.h"

namespace host {

class OlderLibrary {
 public:
  OlderLibrary() = default;
  OlderLibrary(const OlderLibrary&) = delete;
  OlderLibrary& operator=(const OlderLibrary&) = delete;

  // Loads the library, reads its description (index 0) and its pin table
  // (through a DSP object made and closed for the purpose).
  bool open(const std::string& path, std::string* error);
  void close();
  Library& library() { return library_; }

  int32_t getModuleProperties(int32_t index, void* properties) const;
  void* makeModule(int32_t index, int32_t kind, older::Callback callback, int32_t hostValue) const;
  older::MakeModule maker() const { return make_; }

  const OlderModuleInfo& info() const { return info_; }
  const std::vector<OlderPin>& pins() const { return pins_; }
  // Description index of a pin given by index or name; -1 when none.
  int findPin(const std::string& indexOrName) const;

  // The host's list of copies of this module: live DSP objects, oldest first.
  OlderClones& clones() { return clones_; }

 private:
  Library library_;
  older::GetModuleProperties properties_ = nullptr;
  older::MakeModule make_ = nullptr;
  OlderModuleInfo info_;
  std::vector<OlderPin> pins_;
  OlderClones clones_;
};

}  // namespace host
