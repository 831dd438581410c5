// A run whose input file is read as it goes: a file that changes under the
// run fails it, naming the file; one that is only shorter than the run is
// silence after its end.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#if defined(_WIN32)
#include <io.h>
#else
#include <unistd.h>
#endif

#include "runner.h"

namespace {

// Passes input 0 on to output 1, a block at a time, after doing what the test
// asks at the block's start.
class CopyDriver final : public host::Runner::Driver {
 public:
  explicit CopyDriver(std::function<void(int64_t)> atBlock) : atBlock_(std::move(atBlock)) {}
  host::Runner* runner = nullptr;

  bool attach(std::string*) override { return true; }
  void edge(int64_t, int32_t, bool, const host::Signal*) override {}
  bool sleepsUntil(int64_t) const override { return false; }
  void block(int64_t start, int count) override {
    atBlock_(start);
    std::copy_n(runner->buffer(0), count, runner->buffer(1));
  }
  int64_t steadyUntil() const override { return INT64_MIN; }
  bool steadyBlock(int64_t start, int count) override {
    block(start, count);
    return true;
  }

 private:
  std::function<void(int64_t)> atBlock_;
};

float sampleAt(int64_t n) { return static_cast<float>(n % 1000) / 1000.0f + 0.5f; }

// A mono float file of `frames` samples (44-byte header).
void writeSamples(const std::string& path, int64_t frames) {
  std::vector<float> samples(static_cast<size_t>(frames));
  for (int64_t n = 0; n < frames; ++n)
    samples[static_cast<size_t>(n)] = sampleAt(n);
  std::string error;
  ASSERT_TRUE(host::writeWav(path, samples, 44100, &error)) << error;
}

// Cuts a file to its first `bytes`, as another program would while it is read.
void cutTo(const std::string& path, long bytes) {
  std::FILE* f = std::fopen(path.c_str(), "r+b");
  ASSERT_NE(nullptr, f);
#if defined(_WIN32)
  ASSERT_EQ(0, _chsize(_fileno(f), bytes));
#else
  ASSERT_EQ(0, ftruncate(fileno(f), bytes));
#endif
  std::fclose(f);
}

struct Opener {
  const char* name;
  host::WavOpener open;
};

TEST(InputFileRun, AFileCutShortDuringTheRunFailsIt) {
  std::vector<Opener> openers = {{"openWav", host::openWav}};
#if !defined(_WIN32)
  openers.push_back({"openWaveFile", host::openWaveFile});
#endif
  const std::string path = "input_file_run_test_cut.wav";
  for (const auto& [name, open] : openers) {
    SCOPED_TRACE(name);
    writeSamples(path, 100000);
    host::Signal s;
    std::string error;
    ASSERT_TRUE(host::Signal::parse("wav:" + path, 44100, &s, &error, 100000, open)) << error;
    // At 40960 the windows read so far reach no further than 49152: what
    // comes after is gone.
    CopyDriver driver([&](int64_t start) {
      if (start == 40960)
        cutTo(path, 44 + 4 * 1000);
    });
    host::Runner runner(driver, 44100, 4096);
    driver.runner = &runner;
    runner.setInput(0, s);
    runner.addOutput(1);
    EXPECT_FALSE(runner.run(100000, &error));
    EXPECT_EQ("cannot read " + path + ": the file changed while it was read", error);
    const std::vector<float>& out = runner.written(1);
    ASSERT_EQ(100000u, out.size());
    int64_t wrong = -1;
    for (int64_t n = 0; n < 40960 && wrong < 0; ++n)
      if (out[static_cast<size_t>(n)] != sampleAt(n))
        wrong = n;
    EXPECT_EQ(-1, wrong) << "the file's samples before it was cut";
  }
  std::remove(path.c_str());
}

TEST(InputFileRun, AFileShorterThanTheRunIsSilenceAfterItsEnd) {
  const std::string path = "input_file_run_test_short.wav";
  writeSamples(path, 30000);
  host::Signal s;
  std::string error;
  ASSERT_TRUE(host::Signal::parse("wav:" + path, 44100, &s, &error, 50000)) << error;
  CopyDriver driver([](int64_t) {});
  host::Runner runner(driver, 44100, 4096);
  driver.runner = &runner;
  runner.setInput(0, s);
  runner.addOutput(1);
  EXPECT_TRUE(runner.run(50000, &error)) << error;
  const std::vector<float>& out = runner.written(1);
  ASSERT_EQ(50000u, out.size());
  int64_t wrong = -1;
  for (int64_t n = 0; n < 50000 && wrong < 0; ++n)
    if (out[static_cast<size_t>(n)] != (n < 30000 ? sampleAt(n) : 0.0f))
      wrong = n;
  EXPECT_EQ(-1, wrong);
  std::remove(path.c_str());
}

TEST(InputFileRun, AFileRemovedDuringTheRunIsStillReadWhole) {
  // Removing a name does not take the data from a reader that has it open
  // (on Windows too, where the name may be removed as well): no sample is
  // lost, so the run stands.
  const std::string path = "input_file_run_test_removed.wav";
  writeSamples(path, 100000);
  host::Signal s;
  std::string error;
  ASSERT_TRUE(host::Signal::parse("wav:" + path, 44100, &s, &error, 100000)) << error;
  bool removed = false;
  CopyDriver driver([&](int64_t start) {
    if (start == 40960)
      removed = std::remove(path.c_str()) == 0;
  });
  host::Runner runner(driver, 44100, 4096);
  driver.runner = &runner;
  runner.setInput(0, s);
  runner.addOutput(1);
  EXPECT_TRUE(runner.run(100000, &error)) << error;
  EXPECT_TRUE(removed);
  const std::vector<float>& out = runner.written(1);
  ASSERT_EQ(100000u, out.size());
  int64_t wrong = -1;
  for (int64_t n = 0; n < 100000 && wrong < 0; ++n)
    if (out[static_cast<size_t>(n)] != sampleAt(n))
      wrong = n;
  EXPECT_EQ(-1, wrong);
}

TEST(InputFileRun, AFailedSignalReplacedDuringTheRunStillFailsIt) {
  const std::string path = "input_file_run_test_replaced.wav";
  writeSamples(path, 100000);
  host::Signal s;
  std::string error;
  ASSERT_TRUE(host::Signal::parse("wav:" + path, 44100, &s, &error, 100000)) << error;
  host::Runner* r = nullptr;
  CopyDriver driver([&](int64_t start) {
    if (start == 40960)
      cutTo(path, 44 + 4 * 1000);
    if (start == 61440)  // after the cut was met
      r->switchInput(0, host::Signal::constant(0.25), 0);
  });
  host::Runner runner(driver, 44100, 4096);
  driver.runner = r = &runner;
  runner.setInput(0, s);
  runner.addOutput(1);
  EXPECT_FALSE(runner.run(100000, &error));
  EXPECT_EQ("cannot read " + path + ": the file changed while it was read", error);
  std::remove(path.c_str());
}

}  // namespace
