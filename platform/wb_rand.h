// The target C library's rand, compiled into each library that draws: every
// library (and the host) has a sequence of its own, so draws elsewhere in the
// process never move it. Link wb_rand privately.
#pragma once

#include <cstddef>
#include <vector>

#include "wb_api.h"

namespace crt {

// Values 0..32767; seed 1 until srand, one sequence per thread.
inline constexpr int RAND_MAX_VALUE = 32767;
int rand();
void srand(unsigned int seed);

}  // namespace crt

#if !defined(_WIN32)
namespace platform::draws {

// Linux builds: draws that the next crt::rand calls return, in order, in any
// library of the process; the generator is not moved by them and resumes
// where it was once they are used up.
WB_PLATFORM_API void queue(std::vector<int> draws);
WB_PLATFORM_API size_t queued();
WB_PLATFORM_API void clear();
// For crt::rand: the next queued draw, false when none is left.
WB_PLATFORM_API bool take(int* draw);

}  // namespace platform::draws
#endif
