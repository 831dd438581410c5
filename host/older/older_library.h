// A loaded older-generation library: its exports, its module description
// and pin table, and the host's list of the copies of its module that run.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "older_abi.h"
#include "older_pins.h"
#include "library.h"

namespace host {

class Gen2Runner;

class Gen2Library {
 public:
  Gen2Library() = default;
  Gen2Library(const Gen2Library&) = delete;
  Gen2Library& operator=(const Gen2Library&) = delete;

  // Loads the library, reads its description (index 0) and its pin table
  // (through a DSP object made and closed for the purpose).
  bool open(const std::string& path, std::string* error);
  void close();
  Library& library() { return library_; }

  int32_t getModuleProperties(int32_t index, void* properties) const;
  void* makeModule(int32_t index, int32_t kind, gen2::Callback callback, int32_t hostValue) const;
  gen2::MakeModule maker() const { return make_; }

  const Gen2ModuleInfo& info() const { return info_; }
  const std::vector<Gen2Pin>& pins() const { return pins_; }
  // Description index of a pin given by index or name; -1 when none.
  int findPin(const std::string& indexOrName) const;

  // The host's list of copies of this module: live DSP objects, oldest first.
  std::vector<Gen2Runner*>& clones() { return clones_; }
  // The record of the first copy, and of the one after `record`; 0 at the end.
  intptr_t firstClone() const;
  intptr_t nextClone(const void* record) const;

 private:
  Library library_;
  gen2::GetModuleProperties properties_ = nullptr;
  gen2::MakeModule make_ = nullptr;
  Gen2ModuleInfo info_;
  std::vector<Gen2Pin> pins_;
  std::vector<Gen2Runner*> clones_;
};

}  // namespace host
