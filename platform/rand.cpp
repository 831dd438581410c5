#include "wb_rand.h"

#include <cstdint>

namespace crt {
namespace {
// The target library keeps its seed per thread.
thread_local uint32_t randSeed = 1;
}  // namespace

int rand() {
#if !defined(_WIN32)
  if (int draw; platform::draws::take(&draw))
    return draw;
#endif
  randSeed = randSeed * 214013u + 2531011u;
  return static_cast<int>((randSeed >> 16) & 0x7FFF);
}

void srand(unsigned int seed) { randSeed = seed; }

}  // namespace crt
