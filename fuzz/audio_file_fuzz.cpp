// wbhost's audio-file reader (wav:FILE) on any file contents.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const ScratchFile scratch;
  const std::string& path = scratch.path;
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f || std::fwrite(data, 1, size, f) != size || std::fclose(f) != 0)
    std::abort();
  std::vector<float> samples;
  std::string error;
  host::readWav(path, &samples, &error);
  return 0;
}
