// A pass-through module on the newest kit: pin 0 in, pin 1 out.
#include <cstring>
#include <new>

#include "mp_sdk_audio.h"

namespace {

class PassThrough : public wbmi::MpBase {
 public:
  explicit PassThrough(wbmi::IMpUnknown* host) : MpBase(host) {
    initializePin(0, in_);
    initializePin(1, out_);
  }
  void onPinsChanged() override {
    // The copy routine is installed once the pins are known, and the output takes on the input's
    // streaming state so downstream sees the same state.
    installSubProcess(&PassThrough::copy);
    out_.setStreaming(in_.isStreaming());
  }
  void copy(int offset, int count) {
    // Copies count samples starting at offset.
    std::memcpy(out_.getBuffer() + offset, in_.getBuffer() + offset, sizeof(float) * static_cast<size_t>(count));
  }

 private:
  wbmi::AudioInPin in_;
  wbmi::AudioOutPin out_;
};

// With nothrow new, a failed allocation returns null to the host instead of throwing.
wbmi::IMpUnknown* create(wbmi::IMpUnknown* host) { return new (std::nothrow) PassThrough(host); }
// Registered during static initialisation under the id that hosts pass to create.
const int32_t registration = wbmi::registerDspCreator(u"Pass Through", create);

}  // namespace
