// The draws tests put in front of every library's own sequence.
#include <deque>

#include "wb_rand.h"

namespace platform::draws {
namespace {
std::deque<int>& pending() {
  static std::deque<int> draws;
  return draws;
}
}  // namespace

void queue(std::vector<int> draws) { pending().insert(pending().end(), draws.begin(), draws.end()); }
size_t queued() { return pending().size(); }
void clear() { pending().clear(); }

bool take(int* draw) {
  if (pending().empty())
    return false;
  *draw = pending().front();
  pending().pop_front();
  return true;
}

}  // namespace platform::draws
