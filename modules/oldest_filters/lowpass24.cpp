// 24 dB low-pass: a cascade of four one-pole stages run twice per sample,
// with a smoothed resonance feedback taken from the last stage and a hard
// clip on the first. Cutoff and resonance are audio-rate inputs.
#include <algorithm>
#include <cmath>

#include "audio_pins.h"
#include "gen1_module.h"

class Lowpass24Module : public Gen1Module_base {
 public:
  explicit Lowpass24Module(Gen1HostCallback callback) : Gen1Module_base(callback) {
    setSubProcess(&Lowpass24Module::runFilter);
  }

  bool getModuleProperties(Gen1ModuleProperties* properties) override {
    properties->name = "Velmark 24dB Lowpass Filter";
    properties->identifier = "Velmark 24dB Lowpass Filter";
    properties->about = "Velmark 24dB Lowpass Filter\nby Velmark";
    return true;
  }

  bool getPinProperties(int index, Gen1PinProperties* properties) override {
    static const AudioPin<Lowpass24Module> kPins[] = {
        {"Input", DR_IN, "0", &Lowpass24Module::input},
        {"Frequency", DR_IN, "5", &Lowpass24Module::frequency},
        {"Q", DR_IN, "5", &Lowpass24Module::q},
        {"Output", DR_OUT, nullptr, &Lowpass24Module::output},
    };
    return describeAudioPin(this, kPins, index, properties);
  }

  // The output streams when any input streams, changes when any changed.
  void onPinStatusChange(Gen1Pin*) override {
    int status = PIN_STATUS_STATIC;
    for (int i = 0; i < 3; ++i)
      status = std::max(status, getPin(i)->getStatus());
    getPin(3)->transmitStatus(m_sampleClock, status);
  }

  virtual void processSamples(int offset, int count);

 private:
  void runFilter(int offset, int count) { processSamples(offset, count); }

  float* input = nullptr;
  float* frequency = nullptr;
  float* q = nullptr;
  float* output = nullptr;
  struct State {
    float s1, s2, s3, s4;  // stage states
    float s5;              // smoothed feedback
  } state{0, 0, 0, 0, 0};
};

void Lowpass24Module::processSamples(int offset, int count) {
  // A host that processes before binding every buffer breaks the protocol:
  // nothing is processed then.
  if (!input || !frequency || !q || !output)
    return;
  auto [s1, s2, s3, s4, s5] = state;
  // A NaN or infinity that got into the state would stay there for good.
  if (!(std::isfinite(s1) && std::isfinite(s2) && std::isfinite(s3) && std::isfinite(s4) && std::isfinite(s5)))
    s1 = s2 = s3 = s4 = s5 = 0;
  for (int i = offset; i < offset + count; ++i) {
    const float x = input[i];
    const float f = frequency[i];
    // Float values held in double: a product of two of them is exact, so
    // each step below rounds once, when its result is stored.
    const double r = q[i];
    const float hf = f * f;
    const double h = hf;
    const double l = 1.0f - hf;
    for (float pass = 0.0f; pass < 2.0f; pass += 1.0f) {
      const float v = s5 > 1.0f ? 1.0f : s5;
      const float b = static_cast<float>(r * s4 * 0.582 + s5 * 0.418);
      s5 = b;
      const float c = static_cast<float>(b * 0.36 + v * 0.64);
      const float d = x - c;
      s1 = static_cast<float>(l * s1 + h * d);
      if (s1 > 1.0f)
        s1 = 1.0f;
      else if (!(s1 >= -1.0f))  // NaN clips to -1 as well
        s1 = -1.0f;
      s2 = static_cast<float>(h * s1 + l * s2);
      s3 = static_cast<float>(h * s2 + l * s3);
      s4 = static_cast<float>(h * s3 + l * s4);
    }
    output[i] = s4;
  }
  state = {s1, s2, s3, s4, s5};
}

GEN1_MODULE(Lowpass24Module)
