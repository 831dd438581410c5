// Memory that runs out is one line saying so and what wbhost was doing, not
// the name of an exception type. Its own program: its operator new refuses
// large requests when asked to.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "library.h"
#include "run_wbhost.h"
#include "watched_new.h"

namespace {

constexpr size_t kLarge = size_t{1} << 20;

// A text read from a file grows past the refused size.
TEST(OutOfMemory, IsOneLineNamingWhatWasBeingDone) {
  const std::string path = ::testing::TempDir() + "wbhost_out_of_memory.txt";
  std::ofstream(path, std::ios::binary) << std::string(3 * kLarge, 'x');
  watchedNew::refusedFrom = kLarge;
  CliResult r = wbhost({"gui", host::besideExecutable("MultiStageEnvelope.dll"), "set:0=@" + path});
  watchedNew::refusedFrom = SIZE_MAX;
  EXPECT_EQ(1, r.code);
  EXPECT_EQ("wbhost: out of memory while reading " + path + "\n", r.err);
  std::remove(path.c_str());
}

}  // namespace
