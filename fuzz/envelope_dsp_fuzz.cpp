// The envelope's DSP object through the library's exports, fed what a patch
// and its editor can hand it: any stage text, gate and scaler values, mode
// pins, and the editor's notifications, between runs of a few samples.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "older.h"
#include "loaded_library.h"

namespace {

host::OlderLibrary& envelopeLibrary() { return loadedLibrary<host::OlderLibrary>("MultiStageEnvelope.dll"); }

constexpr int kStore = 0, kGate = 1, kTimeScaler = 2, kLevelScaler = 3, kTimeMode = 5, kActive = 10;

// Mostly values a gate or scaler takes, sometimes any float at all.
float value(FuzzedDataProvider& in) {
  static constexpr float kCommon[] = {0.0f, 1.0f, 0.5f, -1.0f, 10.0f, 1e-6f};
  return in.ConsumeBool() ? kCommon[in.ConsumeIntegralInRange<size_t>(0, std::size(kCommon) - 1)]
                          : in.ConsumeFloatingPoint<float>();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  envelopeLibrary();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  host::OlderRunner dsp(envelopeLibrary());
  std::string error;
  if (!dsp.create(&error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    std::abort();
  }
  dsp.keepCalls(false);
  static constexpr float kRates[] = {1000.0f, 44100.0f, 192000.0f};
  dsp.setSampleRate(kRates[in.ConsumeIntegralInRange<size_t>(0, 2)]);
  dsp.setBlockSize(in.ConsumeIntegralInRange(1, 128));
  dsp.setText(kStore, in.ConsumeRandomLengthString(600));
  dsp.setInput(kGate, host::Signal::constant(value(in)));
  dsp.setInput(kTimeScaler, host::Signal::constant(value(in)));
  dsp.setInput(kLevelScaler, host::Signal::constant(value(in)));
  for (int pin = kTimeMode; pin <= kActive; ++pin)
    dsp.setInt(pin, in.ConsumeBool() ? in.ConsumeIntegralInRange(0, 3) : in.ConsumeIntegral<int32_t>());
  dsp.open();
  // Bounded work per input: a run that never ends is the finding, not a
  // long script.
  int64_t samples = 0;
  while (in.remaining_bytes() > 0 && samples < 20000) {
    switch (in.ConsumeIntegralInRange(0, 5)) {
      case 0: {
        const int n = in.ConsumeIntegralInRange(1, 2000);
        dsp.run(n);
        samples += n;
        break;
      }
      case 1: dsp.setInput(kGate, host::Signal::constant(value(in))); break;
      case 2: dsp.setText(kStore, in.ConsumeRandomLengthString(600)); break;
      case 3: {
        const int32_t stage = in.ConsumeBool() ? in.ConsumeIntegralInRange(-2, 33) : in.ConsumeIntegral<int32_t>();
        dsp.dispatch(host::older::dispatch::GuiNotify, in.ConsumeIntegral<int32_t>(), stage);
        break;
      }
      case 4: dsp.setInt(in.ConsumeIntegralInRange(kTimeMode, kActive), in.ConsumeIntegral<int32_t>()); break;
      case 5: dsp.setInput(in.ConsumeBool() ? kTimeScaler : kLevelScaler, host::Signal::constant(value(in))); break;
    }
  }
  return 0;
}
