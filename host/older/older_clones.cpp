/*
 * Keeps live runners in creation order and answers clone-walk queries by record pointer, returning
 * 0 past the end or for an unknown record.
 */
#include "older_clones.h"

#include <algorithm>

#include "older_runner.h"

namespace host {

void OlderClones::remove(OlderRunner* runner) {
  runners_.erase(std::remove(runners_.begin(), runners_.end(), runner), runners_.end());
}

void OlderClones::closeAll() {
  // The loop itself removes nothing: it ends only when each close takes its runner out of the
  // list.
  while (!runners_.empty())
    runners_.back()->close();
}

intptr_t OlderClones::first() const {
  return runners_.empty() ? 0 : reinterpret_cast<intptr_t>(runners_.front()->record());
}

intptr_t OlderClones::next(const void* record) const {
  for (size_t i = 0; i < runners_.size(); ++i)
    if (runners_[i]->record() == record)
      return i + 1 < runners_.size() ? reinterpret_cast<intptr_t>(runners_[i + 1]->record()) : 0;
  return 0;
}

}  // namespace host
