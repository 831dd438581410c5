// The wall clock from the system's real-time clock, or fixed by a test.
#include <ctime>
#include <optional>

#include "wb_clock.h"

namespace platform::systemClock {
namespace {
std::optional<uint64_t>& fixed() {
  static std::optional<uint64_t> time;
  return time;
}
}  // namespace

void fix(uint64_t fileTime) { fixed() = fileTime; }
void release() { fixed().reset(); }

}  // namespace platform::systemClock

extern "C" VOID WINAPI GetSystemTimeAsFileTime(LPFILETIME time) {
  // 1601-01-01 to 1970-01-01 in 100 ns units.
  constexpr uint64_t kUnixEpoch = 116444736000000000ull;
  uint64_t units = 0;
  if (platform::systemClock::fixed()) {
    units = *platform::systemClock::fixed();
  } else {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    units = kUnixEpoch + static_cast<uint64_t>(now.tv_sec) * 10000000u + static_cast<uint64_t>(now.tv_nsec) / 100u;
  }
  time->dwLowDateTime = static_cast<DWORD>(units);
  time->dwHighDateTime = static_cast<DWORD>(units >> 32);
}
