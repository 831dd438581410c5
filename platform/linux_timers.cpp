// Window-less timers of one GUI thread on a clock that tests move.
#include <algorithm>
#include <map>

#include "wb_platform_linux.h"

namespace platform::timers {
namespace {

// elapseMs is already clamped; dueMs is an absolute time on the test clock.
struct Timer {
  UINT elapseMs;
  TIMERPROC proc;
  uint64_t dueMs;
};

// now starts at 0 and moves only through advance and fireNext. lastId only grows, so freed ids are
// not handed out again until it wraps.
struct State {
  uint64_t now = 0;
  UINT_PTR lastId = 0;
  std::map<UINT_PTR, Timer> timers;
  std::vector<Call> calls;
};

// Never destroyed: a library unloaded at exit may still call in after
// this file's statics would have gone.
State& state() {
  static State& s = *new State;
  return s;
}

UINT clampPeriod(UINT ms) {
  return std::clamp<UINT>(ms, USER_TIMER_MINIMUM, USER_TIMER_MAXIMUM);
}

}  // namespace

uint64_t now() { return state().now; }

// Fires only what is due at the current now and returns how many, counting timers without a
// procedure.
int fireDue() {
  State& s = state();
  // Procedures may set and kill timers: walk a copy of the ids and look each
  // one up again before running it.
  std::vector<UINT_PTR> ids;
  for (const auto& [id, timer] : s.timers)
    if (timer.dueMs <= s.now)
      ids.push_back(id);
  int fired = 0;
  for (UINT_PTR id : ids) {
    auto it = s.timers.find(id);
    if (it == s.timers.end() || it->second.dueMs > s.now)
      continue;
    // Rescheduled from now, before the call, so a late timer fires once rather than catching up.
    // With period 100 due at 100 and now 350, it fires once and is next due at 450. A KillTimer or
    // SetTimer inside the procedure overrides this.
    it->second.dueMs = s.now + it->second.elapseMs;
    TIMERPROC proc = it->second.proc;
    ++fired;
    if (proc)
      proc(nullptr, WM_TIMER, id, static_cast<DWORD>(s.now));
  }
  return fired;
}

namespace {
bool earliestDue(uint64_t* due) {
  const State& s = state();
  if (s.timers.empty())
    return false;
  *due = UINT64_MAX;
  for (const auto& [id, timer] : s.timers)
    *due = std::min(*due, timer.dueMs);
  return true;
}
}  // namespace

// Steps the clock to each due time in turn, so procedures read GetTickCount at their own moment. A
// 100 ms timer set at 0, advanced by 250, fires at 100 and at 200, returns 2 and leaves now at
// 250.
int advance(uint64_t ms) {
  State& s = state();
  uint64_t target = s.now + ms;
  int fired = fireDue();
  uint64_t due = 0;
  while (earliestDue(&due) && due <= target) {
    s.now = std::max(s.now, due);
    fired += fireDue();
  }
  s.now = target;
  return fired;
}

// Jumps to the earliest due time, never backwards, and fires everything due then. Returns false
// when no timer exists.
bool fireNext() {
  uint64_t due = 0;
  if (!earliestDue(&due))
    return false;
  State& s = state();
  s.now = std::max(s.now, due);
  fireDue();
  return true;
}

std::vector<TimerInfo> active() {
  std::vector<TimerInfo> out;
  for (const auto& [id, timer] : state().timers)
    out.push_back({id, timer.elapseMs, timer.proc, timer.dueMs});
  return out;
}

const std::vector<Call>& calls() { return state().calls; }
void clearCalls() { state().calls.clear(); }

}  // namespace platform::timers

using platform::timers::Call;
using platform::timers::state;

// Only window-less timers are kept; any call with a window returns 0. An existing id is replaced
// and restarted from now. An id of 0 or an unknown id gets a fresh one that skips 0 and ids in
// use. The log keeps the requested period, not the clamped one.
extern "C" UINT_PTR WINAPI SetTimer(HWND window, UINT_PTR id, UINT elapseMs, TIMERPROC proc) {
  auto& s = state();
  UINT_PTR result = 0;
  if (!window) {
    UINT period = platform::timers::clampPeriod(elapseMs);
    auto it = id ? s.timers.find(id) : s.timers.end();
    if (it != s.timers.end()) {
      it->second = {period, proc, s.now + period};
      result = id;
    } else {
      do {
        ++s.lastId;
      } while (s.lastId == 0 || s.timers.count(s.lastId));
      s.timers[s.lastId] = {period, proc, s.now + period};
      result = s.lastId;
    }
  }
  s.calls.push_back({Call::Kind::Set, id, elapseMs, result});
  return result;
}

extern "C" BOOL WINAPI KillTimer(HWND window, UINT_PTR id) {
  auto& s = state();
  bool killed = !window && s.timers.erase(id) > 0;
  s.calls.push_back({Call::Kind::Kill, id, 0, killed ? 1u : 0u});
  return killed ? TRUE : FALSE;
}

// Truncated to 32 bits, so it wraps as the clock passes 2^32 ms.
extern "C" DWORD WINAPI GetTickCount(void) { return static_cast<DWORD>(state().now); }
