// wbhost's signal specifications ("sine:440:0.5@0-100", ...) as typed on a
// command line; a signal that parses is rendered over a few stretches,
// across its start and end and far out.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "signals.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4)
    return 0;
  // The first bytes pick the sample rate, the rest is the text.
  uint32_t rate = 0;
  std::memcpy(&rate, data, 4);
  const std::string text(reinterpret_cast<const char*>(data + 4), size - 4);
  // wav:FILE reads files: another target covers that reader.
  if (text.find("wav") != std::string::npos)
    return 0;
  host::Signal s;
  std::string error;
  if (!host::Signal::parse(text, static_cast<int>(rate % 400000) + 1, &s, &error))
    return 0;
  // 64 samples from a little before `at`, all of them countable.
  auto before = [](int64_t at) { return at < 32 ? 0 : at > INT64_MAX - 32 ? INT64_MAX - 64 : at - 32; };
  float out[64];
  for (int64_t start : {int64_t{0}, before(s.streamFrom()), before(s.streamTo()), INT64_MAX - 64})
    s.render(start, out, 64);
  return 0;
}
