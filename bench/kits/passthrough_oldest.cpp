// A pass-through module on the oldest kit: "Input" to "Output".
#include <cstring>

#include "gen1_module.h"

namespace {

class PassThrough : public Gen1Module_base {
 public:
  explicit PassThrough(Gen1HostCallback callback) : Gen1Module_base(callback) {
    // The sub-process is set in the constructor, since this kit's class has no open override here.
    setSubProcess(&PassThrough::copy);
  }
  bool getModuleProperties(Gen1ModuleProperties* p) override {
    p->name = p->identifier = "Pass Through";
    p->about = "copies its input";
    return true;
  }
  bool getPinProperties(int index, Gen1PinProperties* p) override {
    // Only pins 0 and 1 exist; any other index returns false.
    if (index < 0 || index > 1)
      return false;
    // variable is the address of the pointer member, and the host writes the buffer's address
    // through it.
    p->variable = index == 0 ? static_cast<void*>(&input_) : static_cast<void*>(&output_);
    p->direction = index == 0 ? DR_IN : DR_OUT;
    p->datatype = DT_FSAMPLE;
    p->name = index == 0 ? "Input" : "Output";
    // Only the input gets default text.
    p->default_text = index == 0 ? "0" : nullptr;
    return true;
  }
  void copy(int offset, int count) {
    // Copies count samples starting at offset.
    std::memcpy(output_ + offset, input_ + offset, sizeof(float) * static_cast<size_t>(count));
  }

 private:
  float* input_ = nullptr;
  float* output_ = nullptr;
};

}  // namespace

GEN1_MODULE(PassThrough)
