// Memory that runs out is one line saying so and what wbhost was doing, not
// the name of an exception type. Its own program: operator new here refuses
// every large request while armed.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <new>
#include <string>

#include "library.h"
#include "run_wbhost.h"

namespace {

std::atomic<bool> armed{false};
constexpr size_t kLarge = size_t{1} << 20;

}  // namespace

void* operator new(size_t size) {
  if (armed.load() && size >= kLarge)
    throw std::bad_alloc();
  if (void* p = std::malloc(size ? size : 1))
    return p;
  throw std::bad_alloc();
}
// operator new above is malloc's, so free is its match.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace {

// A text read from a file grows past the refused size.
TEST(OutOfMemory, IsOneLineNamingWhatWasBeingDone) {
  const std::string path = ::testing::TempDir() + "wbhost_out_of_memory.txt";
  std::ofstream(path, std::ios::binary) << std::string(3 * kLarge, 'x');
  armed = true;
  CliResult r = wbhost({"gui", host::besideExecutable("MultiStageEnvelope.dll"), "set:0=@" + path});
  armed = false;
  EXPECT_EQ(1, r.code);
  EXPECT_EQ("wbhost: out of memory while reading " + path + "\n", r.err);
  std::remove(path.c_str());
}

}  // namespace
