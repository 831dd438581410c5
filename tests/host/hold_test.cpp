// What a sleeping module's output holds, in every generation: the last
// sample the module wrote, repeated, until it writes again.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../sdk3/kit_probe.h"
#include "../wb_sdk2/probe_protocol.h"
#include "oldest_runner.h"
#include "older.h"
#include "newest_runner.h"
#include "test_signals.h"

namespace {

// Samples [from, end) all equal the one before `from`, which differs from
// the one before it (the output was moving until then).
::testing::AssertionResult holdsFrom(const std::vector<float>& out, size_t from) {
  if (from < 2 || out.size() <= from)
    return ::testing::AssertionFailure() << "only " << out.size() << " samples";
  if (out[from - 1] == out[from - 2])
    return ::testing::AssertionFailure() << "the output was not moving before " << from;
  for (size_t n = from; n < out.size(); ++n)
    if (out[n] != out[from - 1])
      return ::testing::AssertionFailure() << "sample " << n << " is " << out[n] << ", not " << out[from - 1];
  return ::testing::AssertionSuccess();
}

// The kit probe with `in0` on its first input, a constant 0 on its second,
// both outputs kept.
::testing::AssertionResult startProbe(host::NewestLibrary& lib, host::NewestRunner& runner, const host::Signal& in0) {
  std::string error;
  if (!lib.open(host::besideExecutable("wbtest_kit.dll"), &error) || !runner.create(lib, u"Kit Probe", &error))
    return ::testing::AssertionFailure() << error;
  runner.addInput(probe::kIn0, in0);
  runner.addInput(probe::kIn1, host::Signal::constant(0));
  runner.addOutput(probe::kOut0);
  runner.addOutput(probe::kOut1);
  return ::testing::AssertionSuccess();
}

TEST(SleepingOutput, OldestGenerationHoldsTheLastSample) {
  // The ladder rings out for one block after its input stops at 100 and
  // sleeps at the end of the block that ends at 160.
  host::OldestLibrary lib;
  std::string error;
  ASSERT_TRUE(lib.open(host::besideExecutable("LadderFilter.wbp"), &error)) << error;
  host::OldestRunner runner(lib);
  ASSERT_TRUE(runner.create(&error)) << error;
  runner.setInput(runner.findPin("Input"), testSignal("saw:441@0-100"));
  runner.setBlockSize(32);
  ASSERT_TRUE(runner.run(300, &error)) << error;
  ASSERT_NE(std::find(runner.log().begin(), runner.log().end(), "160: sleep"), runner.log().end());
  EXPECT_TRUE(holdsFrom(runner.recorded(runner.findPin("Output")), 160));
}

TEST(SleepingOutput, OlderGenerationHoldsTheLastSampleNotTheLastBlock) {
  // The probe copies its input to its output and sleeps at 20, mid-block.
  host::OlderLibrary lib;
  std::string error;
  ASSERT_TRUE(lib.open(host::besideExecutable("wbtest_sdk2.dll"), &error)) << error;
  host::OlderRunner dsp(lib);
  ASSERT_TRUE(dsp.create(&error)) << error;
  dsp.setBlockSize(16);
  const int in = dsp.findDspPin("In"), out = dsp.findDspPin("Out");
  dsp.setInput(in, testSignal("saw:441"));
  dsp.open();
  dsp.queueEvent(20, host::older::kEventData, probe::kCmdSleep);
  ASSERT_TRUE(dsp.run(64, &error)) << error;
  ASSERT_EQ(std::vector<uint32_t>{20}, dsp.sleepRequests());
  EXPECT_TRUE(holdsFrom(dsp.recorded(out), 20));
}

TEST(SleepingOutput, NewestGenerationHoldsTheLastSample) {
  // Sleep allowed: the probe runs one more host block, then asks to sleep
  // inside the block that starts at 64 and stops processing there.
  host::NewestLibrary lib;
  host::NewestRunner runner(44100, 64);
  ASSERT_TRUE(startProbe(lib, runner, testSignal("saw:441")));
  std::string error;
  runner.events().intValue(0, probe::kAction, probe::kSleepAfterA);
  ASSERT_TRUE(runner.run(256, &error)) << error;
  ASSERT_EQ(1, runner.host().sleepRequests());
  const std::vector<float> written = runner.output(probe::kOut1);
  size_t first = 0;
  while (first < written.size() && !host::Runner::isSentinel(written[first]))
    ++first;
  ASSERT_LT(first, written.size()) << "the module never stopped writing";
  EXPECT_TRUE(holdsFrom(runner.heldOutput(probe::kOut1), first));
}

TEST(SleepingOutput, NewestGenerationHoldsWhereItStopsAfterSteadyBlocks) {
  // The probe streams both outputs through two blocks without an event, then
  // stops writing at 200, inside the block at 192: what it left unwritten
  // holds 199's sample, not the block before's, whether it sleeps there or
  // goes on being called and writes nothing.
  for (const int32_t action : {probe::kSleepLater, probe::kStopWritingLater}) {
    SCOPED_TRACE(action);
    host::NewestLibrary lib;
    host::NewestRunner runner(44100, 64);
    ASSERT_TRUE(startProbe(lib, runner, testSignal("saw:441")));
    std::string error;
    runner.events().intValue(0, probe::kAction, action);
    ASSERT_TRUE(runner.run(384, &error)) << error;
    EXPECT_EQ(action == probe::kSleepLater ? 1 : 0, runner.host().sleepRequests());
    EXPECT_TRUE(holdsFrom(runner.heldOutput(probe::kOut1), probe::kStopAfter));
    const std::vector<float> written = runner.output(probe::kOut1);
    EXPECT_FALSE(host::Runner::isSentinel(written[probe::kStopAfter - 1]));
    EXPECT_TRUE(host::Runner::isSentinel(written[probe::kStopAfter]));
  }
}

}  // namespace
