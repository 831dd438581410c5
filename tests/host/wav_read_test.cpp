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

// A mono 32-bit float WAV header whose data chunk claims `dataBytes`.
std::string header(uint32_t dataBytes) {
  std::string h(44, '\0');
  auto put32 = [&](int at, uint32_t v) { std::memcpy(&h[at], &v, 4); };
  auto put16 = [&](int at, uint16_t v) { std::memcpy(&h[at], &v, 2); };
  std::memcpy(&h[0], "RIFFxxxxWAVEfmt ", 16);
  put32(4, 36 + dataBytes);
  put32(16, 16);
  put16(20, 3);
  put16(22, 1);
  put32(24, 44100);
  put32(28, 44100 * 4);
  put16(32, 4);
  put16(34, 32);
  std::memcpy(&h[36], "data", 4);
  put32(40, dataBytes);
  return h;
}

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

#if !defined(_WIN32)
TEST(ReadWav, AHeaderClaimThroughAPipeAllocatesNothingOfItsSize) {
  // Through a pipe the reader cannot see the data's real length: a header
  // claiming 256 MiB before three samples must cost what the samples cost.
  const std::string fifo = "wav_read_test_pipe.wav";
  std::remove(fifo.c_str());
  ASSERT_EQ(0, mkfifo(fifo.c_str(), 0600));
  std::thread writer([&] {
    std::string bytes = header(256u << 20);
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
