// Reading an audio file for an input signal: what the data holds decides the
// memory, never what the header claims, and never more than the run needs.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <thread>
#include <vector>

#if !defined(_WIN32)
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "signals.h"
#include "watched_new.h"

using watchedNew::largest;
using watchedNew::requests;

namespace {

// Little-endian chunks built by hand, with their pad byte after an odd size.
std::string le(uint32_t v, int bytes) {
  std::string out;
  for (int i = 0; i < bytes; ++i)
    out.push_back(static_cast<char>(v >> (8 * i)));
  return out;
}
std::string chunk(const char* tag, const std::string& body, int64_t claim = -1) {
  std::string out = std::string(tag, 4) + le(claim < 0 ? static_cast<uint32_t>(body.size()) : claim, 4) + body;
  return body.size() % 2 ? out + '\0' : out;
}
std::string fmt(int format, int channels, int bits) {
  const int frame = channels * bits / 8;
  return chunk("fmt ", le(format, 2) + le(channels, 2) + le(44100, 4) + le(44100 * frame, 4) + le(frame, 2) +
                           le(bits, 2));
}
std::string riff(const std::string& chunks) { return "RIFF" + le(4 + chunks.size(), 4) + "WAVE" + chunks; }
std::string floats(std::initializer_list<float> v) {
  return std::string(reinterpret_cast<const char*>(v.begin()), v.size() * sizeof(float));
}
std::string shorts(std::initializer_list<int> v) {
  std::string out;
  for (int x : v)
    out += le(static_cast<uint32_t>(x), 2);
  return out;
}

using Reader = bool (*)(const std::string&, std::vector<float>*, std::string*, int64_t);

const std::vector<float> kSamples = {0.25f, -0.5f, 0.75f, 1.0f, -1.0f, 0.125f, 0.5f, -0.25f, 0.0f, 0.375f};

TEST(ReadWav, ReadsNoFurtherThanTheRunNeeds) {
  const std::string path = "wav_read_test_limit.wav";
  std::string error;
  ASSERT_TRUE(host::writeWav(path, kSamples, 44100, &error)) << error;
  std::vector<float> got;
  ASSERT_TRUE(host::readWav(path, &got, &error, 3)) << error;
  EXPECT_EQ(std::vector<float>(kSamples.begin(), kSamples.begin() + 3), got);
  ASSERT_TRUE(host::readWav(path, &got, &error, 100)) << error;
  EXPECT_EQ(kSamples, got) << "all there is when the file holds fewer";
  // A signal of a three-sample run holds the file's first three samples.
  host::Signal s;
  ASSERT_TRUE(host::Signal::parse("wav:" + path, 44100, &s, &error, 3)) << error;
  std::vector<float> rendered(4, -9.0f);
  s.render(0, rendered.data(), 4);
  EXPECT_EQ((std::vector<float>{0.25f, -0.5f, 0.75f, 0.0f}), rendered);
  std::remove(path.c_str());
}

// A run of three samples from a 4 MiB file costs what three samples cost.
TEST(ReadWav, ALongFileCostsWhatTheRunTakes) {
  const std::string path = "wav_read_test_long.wav";
  std::string error;
  ASSERT_TRUE(host::writeWav(path, std::vector<float>(size_t{1} << 20, 0.5f), 44100, &error)) << error;
  const std::pair<const char*, Reader> readers[] = {{"readWav", host::readWav}, {"readWaveFile", host::readWaveFile}};
  for (const auto& [name, read] : readers) {
    SCOPED_TRACE(name);
    largest = 0;
    std::vector<float> got;
    ASSERT_TRUE(read(path, &got, &error, 3)) << error;
    EXPECT_EQ(std::vector<float>(3, 0.5f), got);
    EXPECT_LT(largest.load(), size_t{1} << 20) << "one allocation of " << largest.load() << " bytes";
  }
  std::remove(path.c_str());
}

// One table for every build: the reader the build plays files with (libsndfile
// on Linux, the project's own on Windows), and on Linux the project's own too.
TEST(ReadWav, EveryBuildReadsAFileAsLibsndfileDoes) {
  const std::string ten = floats({0.25f, 0.5f, 1, 2, 4, 8, 16, 32, 64, 128});
  const std::vector<float> tenRead = {0.25f, 0.5f, 1, 2, 4, 8, 16, 32, 64, 128};
  const struct {
    const char* name;
    std::string bytes;
    int64_t limit;
    bool ok;
    std::vector<float> samples;
  } rows[] = {
      {"whole", riff(fmt(3, 1, 32) + chunk("data", ten)), INT64_MAX, true, tenRead},
      {"run shorter than the file", riff(fmt(3, 1, 32) + chunk("data", ten)), 3, true, {0.25f, 0.5f, 1}},
      {"data claiming 1000 samples, holding 10", riff(fmt(3, 1, 32) + chunk("data", ten, 4000)), INT64_MAX, true,
       tenRead},
      {"the same, a run of 4", riff(fmt(3, 1, 32) + chunk("data", ten, 4000)), 4, true, {0.25f, 0.5f, 1, 2}},
      {"cut inside the tenth sample", riff(fmt(3, 1, 32) + chunk("data", ten.substr(0, 38), 40)), INT64_MAX, true,
       {0.25f, 0.5f, 1, 2, 4, 8, 16, 32, 64}},
      {"data claiming 2 samples, more bytes after", riff(fmt(3, 1, 32) + chunk("data", ten, 8)), INT64_MAX, true,
       {0.25f, 0.5f}},
      {"empty data", riff(fmt(3, 1, 32) + chunk("data", "")), INT64_MAX, true, {}},
      // The first channel, each sample / 32768.
      {"stereo 16-bit, cut inside the fourth frame",
       riff(fmt(1, 2, 16) + chunk("data", shorts({1024, -1, -32768, 2, 32767, 3, 16384}), 400)), INT64_MAX, true,
       {0.03125f, -1, 32767.0f / 32768}},
      {"odd-sized chunk and its pad byte before the data",
       riff(fmt(3, 1, 32) + chunk("junk", "abc") + chunk("data", ten)), INT64_MAX, true, tenRead},
      {"no format before the data", riff(chunk("data", ten) + fmt(3, 1, 32)), INT64_MAX, false, {}},
      {"a chunk before the data claiming past the file",
       riff(fmt(3, 1, 32) + chunk("junk", "ab", 0x7FFFFFFF) + chunk("data", ten)), INT64_MAX, false, {}},
      {"a chunk before the data claiming all a size can, holding a data chunk",
       riff(fmt(3, 1, 32) + chunk("junk", chunk("data", ten), 0xFFFFFFFF)), INT64_MAX, false, {}},
      {"no data chunk", riff(fmt(3, 1, 32)), INT64_MAX, false, {}},
      {"no channels", riff(fmt(3, 0, 32) + chunk("data", ten)), INT64_MAX, false, {}},
  };
  std::vector<std::pair<const char*, Reader>> readers = {{"readWav", host::readWav}};
#if !defined(_WIN32)
  readers.push_back({"readWaveFile", host::readWaveFile});
#endif
  const std::string path = "wav_read_test_table.wav";
  for (const auto& row : rows) {
    {
      std::FILE* f = std::fopen(path.c_str(), "wb");
      ASSERT_NE(nullptr, f);
      ASSERT_EQ(row.bytes.size(), std::fwrite(row.bytes.data(), 1, row.bytes.size(), f));
      std::fclose(f);
    }
    for (const auto& [name, read] : readers) {
      SCOPED_TRACE(std::string(name) + ": " + row.name);
      std::vector<float> got = {-9.0f};
      std::string error;
      EXPECT_EQ(row.ok, read(path, &got, &error, row.limit)) << error;
      if (row.ok)
        EXPECT_EQ(row.samples, got);
      else
        EXPECT_NE(std::string::npos, error.find(path)) << error;
    }
  }
  std::remove(path.c_str());
}

#if !defined(_WIN32)
// Makes a pipe at `fifo` and writes `bytes` into it from a thread of its own.
std::thread writeIntoPipe(const std::string& fifo, std::string bytes) {
  EXPECT_EQ(0, mkfifo(fifo.c_str(), 0600));
  return std::thread([fifo, bytes = std::move(bytes)] {
    const int fd = ::open(fifo.c_str(), O_WRONLY);
    if (fd < 0)
      return;
    for (size_t done = 0; done < bytes.size();) {
      const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
      if (n <= 0)
        break;
      done += static_cast<size_t>(n);
    }
    close(fd);
  });
}

TEST(ReadWav, AHeaderClaimThroughAPipeAllocatesNothingOfItsSize) {
  // Through a pipe the reader cannot see the data's real length: a header
  // claiming 256 MiB before three samples must cost what the samples cost.
  const std::string fifo = "wav_read_test_pipe.wav";
  std::remove(fifo.c_str());
  std::string bytes = riff(fmt(3, 1, 32) + chunk("data", "", 256u << 20));
  bytes.append(reinterpret_cast<const char*>(kSamples.data()), 3 * sizeof(float));
  std::thread writer = writeIntoPipe(fifo, bytes);
  largest = 0;
  std::vector<float> got;
  std::string error;
  const bool ok = host::readWav(fifo, &got, &error);
  const size_t biggest = largest.load();
  writer.join();
  std::remove(fifo.c_str());
  ASSERT_TRUE(ok) << error;
  EXPECT_EQ(std::vector<float>(kSamples.begin(), kSamples.begin() + 3), got);
  EXPECT_LT(biggest, size_t{1} << 20) << "one allocation of " << biggest << " bytes";
}
#endif

// A file's signal is read a window at a time as the run asks: whatever the
// stretches, it renders the samples that were written, then 0.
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

void writeFile(const std::string& path, const std::string& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(nullptr, f);
  ASSERT_EQ(bytes.size(), std::fwrite(bytes.data(), 1, bytes.size(), f));
  std::fclose(f);
}

// The first `count` samples rendered from `start` against the model; the
// first difference, if any.
::testing::AssertionResult rendersAsModel(const host::Signal& s, int64_t start, int count,
                                          float (*model)(int64_t), const char* what) {
  std::vector<float> got(static_cast<size_t>(count), -9.0f);
  s.render(start, got.data(), count);
  for (int i = 0; i < count; ++i)
    if (const float want = model(start + i); std::memcmp(&got[i], &want, sizeof(float)) != 0)
      return ::testing::AssertionFailure() << what << " from " << start << ": sample " << start + i << " is "
                                           << got[i] << ", not " << model(start + i);
  return ::testing::AssertionSuccess();
}

// 40000 frames, over two windows: a float file, and a stereo 16-bit one whose
// data chunk claims more than the file holds and ends in half a frame.
constexpr int64_t kFrames = 40000;
float floatAt(int64_t n) { return static_cast<float>(n % 4099 - 2049) / 1024.0f; }
int16_t shortAt(int64_t n) { return static_cast<int16_t>((n * 37) % 65536 - 32768); }
std::string floatFile() {
  std::string data;
  for (int64_t n = 0; n < kFrames; ++n) {
    const float v = floatAt(n);
    data.append(reinterpret_cast<const char*>(&v), sizeof v);
  }
  return riff(fmt(3, 1, 32) + chunk("data", data));
}
std::string shortFile() {
  std::string data;
  for (int64_t n = 0; n < kFrames; ++n)
    data += le(static_cast<uint16_t>(shortAt(n)), 2) + le(static_cast<uint16_t>(-shortAt(n)), 2);
  data += le(0x1234, 2);  // half a frame
  return riff(fmt(1, 2, 16) + chunk("data", data, 4 * 100000));
}

// What each row renders at sample n: the file's sample where the signal
// streams and the run reaches, else 0.
float floatWhole(int64_t n) { return n < kFrames ? floatAt(n) : 0.0f; }
float floatRange(int64_t n) { return n >= 30000 && n < 35000 ? floatAt(n) : 0.0f; }
float floatRun(int64_t n) { return n < 25000 ? floatAt(n) : 0.0f; }
float shortWhole(int64_t n) { return n < kFrames ? static_cast<float>(shortAt(n)) / 32768.0f : 0.0f; }
float shortLate(int64_t n) { return n >= 17000 && n < kFrames ? static_cast<float>(shortAt(n)) / 32768.0f : 0.0f; }

TEST(StreamedSignal, RendersTheFileInAnyBlocks) {
  const struct {
    const char* name;
    std::string bytes;
    const char* range;
    int64_t length;
    float (*model)(int64_t);
  } rows[] = {
      {"float", floatFile(), "", INT64_MAX, floatWhole},
      {"float, streaming in 30000 .. 35000", floatFile(), "@30000-35000", INT64_MAX, floatRange},
      {"float, a run of 25000", floatFile(), "", 25000, floatRun},
      {"stereo 16-bit cut short", shortFile(), "", INT64_MAX, shortWhole},
      {"stereo 16-bit from 17000 on", shortFile(), "@17000-1000000", INT64_MAX, shortLate},
  };
  const std::string path = "wav_read_test_stream.wav";
  for (const auto& row : rows) {
    writeFile(path, row.bytes);
    for (const auto& [name, open] : openers()) {
      for (int block : {1, 64, 1000, 4097, 8192}) {
        SCOPED_TRACE(std::string(name) + ": " + row.name + ", blocks of " + std::to_string(block));
        host::Signal s;
        std::string error;
        ASSERT_TRUE(host::Signal::parse("wav:" + path + row.range, 44100, &s, &error, row.length, open)) << error;
        // Each block, then its second half again, as a runner re-renders
        // an input from where a module switched it.
        for (int64_t at = 0; at < kFrames + 3000; at += block) {
          ASSERT_TRUE(rendersAsModel(s, at, block, row.model, "a block"));
          ASSERT_TRUE(rendersAsModel(s, at + block / 2, block - block / 2, row.model, "its second half again"));
        }
        EXPECT_FALSE(s.failed(&error)) << error;
      }
    }
  }
  std::remove(path.c_str());
}

TEST(StreamedSignal, AStretchBeforeTheWindowReadsTheFileAgain) {
  const std::string path = "wav_read_test_back.wav";
  writeFile(path, shortFile());
  for (const auto& [name, open] : openers()) {
    SCOPED_TRACE(name);
    host::Signal s, copy;
    std::string error;
    ASSERT_TRUE(host::Signal::parse("wav:" + path, 44100, &s, &error, INT64_MAX, open)) << error;
    copy = s;
    EXPECT_TRUE(rendersAsModel(s, 39000, 2000, shortWhole, "past the end"));
    EXPECT_TRUE(rendersAsModel(copy, 5, 100, shortWhole, "a copy, back at the start"));
    EXPECT_TRUE(rendersAsModel(s, 20000, 8192, shortWhole, "on again"));
    EXPECT_TRUE(rendersAsModel(copy, 0, 3, shortWhole, "back again"));
    EXPECT_FALSE(s.failed(&error)) << error;
    EXPECT_EQ(path, copy.file());
  }
  EXPECT_EQ("", host::Signal::constant(1).file());
  std::remove(path.c_str());
}

// Rendering a file of 64 windows costs one window, allocated when the
// signal is made, and nothing while it renders.
TEST(ReadWav, ALongFileRendersInAWindowOfMemory) {
  const std::string path = "wav_read_test_window.wav";
  const int64_t frames = int64_t{1} << 20;
  {
    std::vector<float> samples(static_cast<size_t>(frames));
    for (int64_t n = 0; n < frames; ++n)
      samples[static_cast<size_t>(n)] = floatAt(n);
    std::string error;
    ASSERT_TRUE(host::writeWav(path, samples, 44100, &error)) << error;
  }
  constexpr size_t kWindowBytes = 16384 * sizeof(float);
  for (const auto& [name, open] : openers()) {
    SCOPED_TRACE(name);
    largest = 0;
    host::Signal s;
    std::string error;
    ASSERT_TRUE(host::Signal::parse("wav:" + path, 44100, &s, &error, INT64_MAX, open)) << error;
    EXPECT_LE(largest.load(), kWindowBytes) << "one allocation of " << largest.load() << " bytes";
    std::vector<float> block(8192);
    int64_t wrong = -1;
    requests = 0;
    for (int64_t at = 0; at < frames && wrong < 0; at += 8192) {
      s.render(at, block.data(), 8192);
      for (int i = 0; i < 8192 && wrong < 0; ++i)
        if (block[static_cast<size_t>(i)] != floatAt(at + i))
          wrong = at + i;
    }
    EXPECT_EQ(0u, requests.load()) << "allocations while rendering";
    EXPECT_EQ(-1, wrong) << "the first sample rendered wrong";
  }
  std::remove(path.c_str());
}

#if !defined(_WIN32)
TEST(StreamedSignal, APipeRendersInBlocksWithoutGoingBack) {
  // A pipe cannot be read again: a block rendered again must come from what
  // is held. (libsndfile reads pipes, the own reader does not.)
  const std::string fifo = "wav_read_test_stream_pipe.wav";
  const std::string bytes = floatFile();
  std::remove(fifo.c_str());
  std::thread writer = writeIntoPipe(fifo, bytes);
  host::Signal s;
  std::string error;
  const bool parsed = host::Signal::parse("wav:" + fifo, 44100, &s, &error);
  // Blocks that straddle where one window's reading ends, all of them, so
  // that the writer is done.
  std::string wrong;
  for (int64_t at = 0; parsed && at < kFrames + 5000; at += 5000) {
    for (auto r : {rendersAsModel(s, at, 5000, floatWhole, "a block"),
                   rendersAsModel(s, at + 1, 4999, floatWhole, "all but its first sample again")})
      if (!r && wrong.empty())
        wrong = r.message();
  }
  EXPECT_EQ("", wrong);
  EXPECT_FALSE(s.failed(&error)) << error;
  writer.join();
  std::remove(fifo.c_str());
  ASSERT_TRUE(parsed) << error;
}
#endif

}  // namespace
