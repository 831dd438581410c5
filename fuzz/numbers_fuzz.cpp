// wbhost's number reader on any text: every form it takes must hold a value
// inside the type it promises.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "numbers.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  int i = 0;
  int64_t l = 0;
  double d = 0;
  float f = 0;
  std::vector<int> ints;
  host::parseInt(text, &i);
  host::parseInt64(text, &l);
  if (host::parseNumber(text, &d) && !std::isfinite(d))
    std::abort();
  if (host::parseFloat(text, &f) && !std::isfinite(f))
    std::abort();
  for (size_t count : {1, 2, 4})
    if (host::parseInts(text, count, &ints) && ints.size() != count)
      std::abort();
  if (!std::isfinite(host::voltsToSample(text)))
    std::abort();
  return 0;
}
