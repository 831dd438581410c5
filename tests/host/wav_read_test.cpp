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

namespace {

// The largest single request to operator new since the last reset.
std::atomic<size_t> largest{0};

}  // namespace

void* operator new(size_t size) {
  size_t seen = largest.load();
  while (size > seen && !largest.compare_exchange_weak(seen, size)) {
  }
  if (void* p = std::malloc(size ? size : 1))
    return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }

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
TEST(ReadWav, AHeaderClaimThroughAPipeAllocatesNothingOfItsSize) {
  // Through a pipe the reader cannot see the data's real length: a header
  // claiming 256 MiB before three samples must cost what the samples cost.
  const std::string fifo = "wav_read_test_pipe.wav";
  std::remove(fifo.c_str());
  ASSERT_EQ(0, mkfifo(fifo.c_str(), 0600));
  std::thread writer([&] {
    std::string bytes = riff(fmt(3, 1, 32) + chunk("data", "", 256u << 20));
    bytes.append(reinterpret_cast<const char*>(kSamples.data()), 3 * sizeof(float));
    int fd = open(fifo.c_str(), O_WRONLY);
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

}  // namespace
