// A run whose input file is read as it goes: a file that loses samples under
// the run fails it, naming the file; one that is only shorter than the run,
// or touched or grown under it, is silence after its end.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#if defined(_WIN32)
#include <io.h>
#else
#include <sndfile.h>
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

// Makes the data chunk of a file writeSamples wrote claim `bytes`.
void claimBytes(const std::string& path, uint32_t bytes) {
  std::FILE* f = std::fopen(path.c_str(), "r+b");
  ASSERT_NE(nullptr, f);
  const unsigned char size[4] = {static_cast<unsigned char>(bytes), static_cast<unsigned char>(bytes >> 8),
                                 static_cast<unsigned char>(bytes >> 16), static_cast<unsigned char>(bytes >> 24)};
  ASSERT_EQ(0, std::fseek(f, 40, SEEK_SET));
  ASSERT_EQ(4u, std::fwrite(size, 1, 4, f));
  std::fclose(f);
}

// The reader the build plays files with, and on Linux the own one too.
struct Opener {
  const char* name;
  host::WavOpener open;
};
std::vector<Opener> openers() {
  std::vector<Opener> out = {{"openWav", host::openWav}};
#if !defined(_WIN32)
  out.push_back({"openWaveFile", host::openWaveFile});
#endif
  return out;
}

TEST(InputFileRun, AFileCutShortDuringTheRunFailsIt) {
  const std::string path = "input_file_run_test_cut.wav";
  for (const auto& [name, open] : openers()) {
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
  // Touched, grown or cut back to its data during the run, the file still
  // holds every sample it held: no sample is lost, so the run stands.
  const std::string path = "input_file_run_test_short.wav";
  const std::function<void()> nothing = [] {};
  // Well away, for a file system that keeps whole seconds.
  const std::function<void()> touch = [&] {
    std::filesystem::last_write_time(path, std::filesystem::last_write_time(path) + std::chrono::seconds(10));
  };
  const std::function<void()> append = [&] {
    std::FILE* f = std::fopen(path.c_str(), "ab");
    ASSERT_NE(nullptr, f);
    const std::vector<float> more(1000, 0.25f);
    EXPECT_EQ(more.size(), std::fwrite(more.data(), sizeof(float), more.size(), f));
    std::fclose(f);
  };
  // As where the data chunk's writer never went back to the header.
  const std::function<void()> claimMore = [&] { claimBytes(path, 0x7FFFFFF0); };
  const std::function<void()> addChunk = [&] {
    std::FILE* f = std::fopen(path.c_str(), "ab");
    ASSERT_NE(nullptr, f);
    EXPECT_EQ(12u, std::fwrite("LIST\4\0\0\0INFO", 1, 12, f));
    std::fclose(f);
  };
  const std::function<void()> cutToData = [&] { cutTo(path, 44 + 4 * 30000); };
  const struct {
    const char* name;
    const std::function<void()>& before;  // done before the run
    const std::function<void()>& change;  // done during it
  } rows[] = {
      {"untouched", nothing, nothing},
      {"touched during the run", nothing, touch},
      {"bytes appended during the run", nothing, append},
      {"data claiming more, untouched", claimMore, nothing},
      {"data claiming more, touched during the run", claimMore, touch},
      {"data claiming more, bytes appended during the run", claimMore, append},
      {"a chunk after the data, cut away during the run", addChunk, cutToData},
  };
  for (const auto& row : rows) {
    for (const auto& [name, open] : openers()) {
      SCOPED_TRACE(std::string(name) + ": " + row.name);
      writeSamples(path, 30000);
      row.before();
      host::Signal s;
      std::string error;
      ASSERT_TRUE(host::Signal::parse("wav:" + path, 44100, &s, &error, 50000, open)) << error;
      // At 4096 the reads so far have not met the file's end.
      CopyDriver driver([&](int64_t start) {
        if (start == 4096)
          row.change();
      });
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
    }
  }
  std::remove(path.c_str());
}

#if !defined(_WIN32)
TEST(InputFileRun, ACompressedFileCutShortBeforeTheRunIsReadAsFarAsItGoes) {
  // Cut, such a file still claims all its frames (or cannot say how many):
  // its early end is where it ends, not samples lost.
  const struct {
    const char* name;
    int format;
  } rows[] = {
      {"Ogg Vorbis", SF_FORMAT_OGG | SF_FORMAT_VORBIS},
      {"MPEG layer III", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III},
  };
  const std::string path = "input_file_run_test_compressed";
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    SF_INFO info{};
    info.samplerate = 44100;
    info.channels = 1;
    info.format = row.format;
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    ASSERT_NE(nullptr, f) << sf_strerror(nullptr);
    std::vector<float> samples(200000);
    for (size_t n = 0; n < samples.size(); ++n)
      samples[n] = sampleAt(static_cast<int64_t>(n)) - 1.0f;
    EXPECT_EQ(200000, sf_writef_float(f, samples.data(), 200000));
    sf_close(f);
    cutTo(path, static_cast<long>(std::filesystem::file_size(path) / 2));
    host::Signal s;
    std::string error;
    ASSERT_TRUE(host::Signal::parse("wav:" + path, 44100, &s, &error, 200000)) << error;
    CopyDriver driver([](int64_t) {});
    host::Runner runner(driver, 44100, 4096);
    driver.runner = &runner;
    runner.setInput(0, s);
    runner.addOutput(1);
    EXPECT_TRUE(runner.run(200000, &error)) << error;
    const std::vector<float>& out = runner.written(1);
    ASSERT_EQ(200000u, out.size());
    // Sound from the half that is left, none long after it.
    EXPECT_LT(0.25f, *std::max_element(out.begin(), out.begin() + 50000));
    EXPECT_EQ(out.end(), std::find_if(out.begin() + 150000, out.end(), [](float v) { return v != 0.0f; }));
  }
  std::remove(path.c_str());
}
#endif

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
