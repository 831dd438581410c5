// The host's list of the live DSP copies of one older-generation module,
// oldest first: a module walks it to reach its siblings.
#pragma once

#include <cstdint>
#include <vector>

namespace host {

class OlderRunner;

class OlderClones {
 public:
  void add(OlderRunner* runner) { runners_.push_back(runner); }
  void remove(OlderRunner* runner);
  // Closes every copy, newest first: a library's objects go before its code.
  void closeAll();
  bool empty() const { return runners_.empty(); }

  // The record of the first copy, and of the one after `record`; 0 at the end.
  intptr_t first() const;
  intptr_t next(const void* record) const;

 private:
  std::vector<OlderRunner*> runners_;
};

}  // namespace host
