// The envelope's stage text as a patch may hand it over: any bytes, read by
// both decoders. Stage data the DSP side accepts must survive being written
// back and read again unchanged, bit for bit.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "shape_store.h"

using envelope::ShapeStore;

namespace {

bool sameStageData(const ShapeStore& a, const ShapeStore& b) {
  return a.sustainStage == b.sustainStage && a.repeatStage == b.repeatStage &&
         !std::memcmp(&a.startLevel, &b.startLevel, sizeof a.startLevel) &&
         !std::memcmp(a.levels, b.levels, sizeof a.levels) && !std::memcmp(a.times, b.times, sizeof a.times) &&
         !std::memcmp(a.shapes, b.shapes, sizeof a.shapes) && a.activeStages == b.activeStages;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A pin text ends at its first NUL.
  const std::string text(reinterpret_cast<const char*>(data), size);
  const char* c = text.c_str();

  ShapeStore whole;
  envelope::decodeShapeStoreText(c, &whole);

  ShapeStore stages;
  if (envelope::decodeStageData(c, &stages)) {
    const std::string again = envelope::encodeShapeStore(stages);
    ShapeStore back;
    if (again.size() != envelope::kStoreLength || std::strlen(again.c_str()) != again.size() ||
        !envelope::decodeStageData(again.c_str(), &back) || !sameStageData(stages, back))
      std::abort();
  }
  return 0;
}
