// A pass-through module on the older kit: "In" to "Out".
#include <cstring>

#include "wb_library.h"

namespace {

class PassThrough : public WBModule_base {
 public:
  PassThrough(WBHostCallback callback, int32_t hostValue) : WBModule_base(callback, hostValue) {}
  // Index 0 is the input and index 1 the output; any other index returns false.
  bool getPinProperties(int index, WBPinProperties* p) override {
    switch (index) {
      // describePin is handed the address of m_in, through which the host binds the input buffer;
      // "0" is the default text.
      case 0: return describePin(p, &m_in, DR_IN, DT_FSAMPLE, "In", "0", nullptr, 0);
      case 1: return describePin(p, &m_out, DR_OUT, DT_FSAMPLE, "Out", nullptr, nullptr, 0);
      default: return false;
    }
  }
  void open() override {
    // The base open runs first, then copy becomes the process routine.
    WBModule_base::open();
    setProcessFunction(WB_PROCESS(PassThrough::copy));
  }
  void copy(int offset, int frames) {
    // Copies frames samples starting at offset.
    std::memcpy(m_out + offset, m_in + offset, sizeof(float) * static_cast<size_t>(frames));
  }

 private:
  float* m_in = nullptr;
  float* m_out = nullptr;
};

}  // namespace

WB_SDK2_LIBRARY(PassThrough, WBGUI_base)

void wbDescribeModule(WBModuleProperties* properties) {
  // The name and identifier are the same string that hosts use to look the module up.
  properties->name = "Pass Through";
  properties->identifier = "Pass Through";
  properties->about = "copies its input";
}
