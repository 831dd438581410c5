// wbhost's audio-file readers (wav:FILE) on any file contents: libsndfile,
// which the Linux build plays files with, and the project's own, which the
// Windows build has instead. What both read they read alike, to the bit; a
// run that needs fewer samples gets the same ones, and no more; a signal
// reading the file as it renders renders the same samples, then 0.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "signals.h"

namespace {

// The reader takes a path: each input goes through one file of this process.
struct ScratchFile {
  ScratchFile() {
    char name[] = "/tmp/wb_audio_fuzz_XXXXXX";
    const int fd = mkstemp(name);
    if (fd < 0)
      std::abort();
    close(fd);
    path = name;
  }
  ~ScratchFile() { unlink(path.c_str()); }
  std::string path;
};

// Rendered in blocks of `block`, each block's second half again, the signal
// gives `whole` and then 0.
bool streamsAs(const std::string& path, host::WavOpener open, const std::vector<float>& whole, int block) {
  host::Signal s;
  std::string error;
  if (!host::Signal::parse("wav:" + path, 44100, &s, &error, INT64_MAX, open))
    return false;
  std::vector<float> got(static_cast<size_t>(block)), want(static_cast<size_t>(block));
  const int64_t end = static_cast<int64_t>(whole.size()) + block;
  for (int64_t at = 0; at < end; at += block) {
    for (const int64_t from : {at, at + block / 2}) {
      const int n = block - static_cast<int>(from - at);
      s.render(from, got.data(), n);
      for (int i = 0; i < n; ++i) {
        const size_t at = static_cast<size_t>(from + i);
        want[static_cast<size_t>(i)] = at < whole.size() ? whole[at] : 0.0f;
      }
      if (std::memcmp(got.data(), want.data(), static_cast<size_t>(n) * sizeof(float)) != 0)
        return false;
    }
  }
  return !s.failed(&error);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const ScratchFile scratch;
  const std::string& path = scratch.path;
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f || std::fwrite(data, 1, size, f) != size || std::fclose(f) != 0)
    std::abort();
  std::vector<float> sndfile, own, part;
  std::string error;
  const bool sndfileRead = host::readWav(path, &sndfile, &error);
  // Rendered in blocks of any size, from 1 to 61.
  const int block = 1 + static_cast<int>(size % 61);
  auto streams = [&](host::WavOpener open, const std::vector<float>& whole) {
    if (!streamsAs(path, open, whole, block)) {
      std::fprintf(stderr, "a signal rendered in blocks of %d is not the whole read\n", block);
      std::abort();
    }
  };
  if (sndfileRead)
    streams(host::openWav, sndfile);
  if (!host::readWaveFile(path, &own, &error))
    return 0;
  streams(host::openWaveFile, own);
  auto same = [](const std::vector<float>& a, const std::vector<float>& b, size_t n) {
    return a.size() >= n && b.size() >= n && (n == 0 || std::memcmp(a.data(), b.data(), n * sizeof(float)) == 0);
  };
  // A file with a second data chunk is no WAV file: libsndfile takes the
  // last one or none, the own reader the first.
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const size_t first = bytes.find("data");
  const bool oneDataChunk = first == std::string::npos || bytes.find("data", first + 1) == std::string::npos;
  if (sndfileRead && oneDataChunk && !(sndfile.size() == own.size() && same(sndfile, own, own.size()))) {
    std::fprintf(stderr, "libsndfile read %zu samples, the own reader %zu, not the same\n", sndfile.size(), own.size());
    std::abort();
  }
  const int64_t run = static_cast<int64_t>(own.size() / 2);
  if (!host::readWaveFile(path, &part, &error, run) || part.size() != static_cast<size_t>(run) ||
      !same(part, own, part.size())) {
    std::fprintf(stderr, "a run of %lld samples read %zu, not the file's first\n", static_cast<long long>(run),
                 part.size());
    std::abort();
  }
  return 0;
}
