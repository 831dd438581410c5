// Four-stage transistor-ladder low-pass with audio-rate cutoff, resonance and
// output level. When the input stops streaming it runs on for one block and
// then asks the host to let it sleep.
#include <cmath>

#include "audio_pins.h"
#include "gen1_module.h"

class LadderFilterModule : public Gen1Module_base {
 public:
  explicit LadderFilterModule(Gen1HostCallback callback) : Gen1Module_base(callback) {
    setSubProcess(&LadderFilterModule::processSamples);
  }

  bool getModuleProperties(Gen1ModuleProperties* properties) override {
    properties->name = "Moog VCF Ladder Filter";
    properties->identifier = "Trelwick MoogVCF";
    properties->about = "Moog VCF Ladder Filter\nby Trelwick, https://trelwick.example.org/";
    return true;
  }

  bool getPinProperties(int index, Gen1PinProperties* properties) override {
    static const AudioPin<LadderFilterModule> kPins[] = {
        {"Input", DR_IN, "0.000000001", &LadderFilterModule::input},
        {"Frequency", DR_IN, "0.1", &LadderFilterModule::frequency},
        {"Resonance", DR_IN, "0.1", &LadderFilterModule::resonance},
        {"Level", DR_IN, "0.5", &LadderFilterModule::level},
        {"Output", DR_OUT, nullptr, &LadderFilterModule::output},
    };
    return describeAudioPin(this, kPins, index, properties);
  }

  void open() override {
    Gen1Module_base::open();
    reset();
  }

  void onPinStatusChange(Gen1Pin*) override;
  void processSamples(int offset, int count);
  void processRunOut(int offset, int count);

 private:
  static constexpr int kInput = 0, kOutput = 4;

  // A host that processes before binding every buffer breaks the protocol:
  // nothing is processed then, and nothing asked of it.
  bool buffersBound() const { return input && frequency && resonance && level && output; }
  void reset() { state = {1e-25f, 1e-25f, 1e-25f, 1e-25f, 1e-25f, 1e-25f, 1e-25f, 1e-25f, 1e-25f}; }

  float* input = nullptr;
  float* frequency = nullptr;
  float* resonance = nullptr;
  float* level = nullptr;
  float* output = nullptr;
  struct State {
    float xPrev;                   // filter input of the previous sample
    float y1Prev, y2Prev, y3Prev;  // stage outputs 1-3 of the previous sample
    float y1, y2, y3, y4;          // stage outputs
    float feedback;                // y4 of the sample before, within +-0.25
  } state{};
  float cutoff = 0;
  int runOutCountdown = 0;
};

void LadderFilterModule::processSamples(int offset, int count) {
  if (!buffersBound())
    return;
  // A NaN or infinity that got into the state (a NaN resonance, say) would
  // stay there for good: start again from the state that open sets.
  const State& s = state;
  for (float value : {s.xPrev, s.y1Prev, s.y2Prev, s.y3Prev, s.y1, s.y2, s.y3, s.y4, s.feedback}) {
    if (!std::isfinite(value)) {
      reset();
      break;
    }
  }
  auto [xPrev, y1Prev, y2Prev, y3Prev, y1, y2, y3, y4, feedback] = state;
  float c = cutoff;
  for (int i = offset; i < offset + count; ++i) {
    // Float values held in double: a product of two of them is exact, so
    // each step below rounds once, when its result is stored.
    const float x = input[i];
    const double r = resonance[i];
    const double g = level[i];
    c = frequency[i];
    if (!(c >= 1e-25))  // NaN included
      c = 1e-25f;
    if (c > 1.0)
      c = 1.0f;
    const double t = c / 1.38;
    const double k = static_cast<float>((1.5 / (c + 1.0) - 0.5) * r * 4.5 - t * t * t * t * t);
    const double v = static_cast<float>(1.0 - 1.4 * c);
    const double w = static_cast<float>((1.0 - v) * 0.7692307692307692);
    const float u = static_cast<float>(x - k * feedback);
    y1 = static_cast<float>(w * (u + 0.3 * xPrev) + v * y1);
    xPrev = u;
    y2 = static_cast<float>(w * (y1 + 0.3 * y1Prev) + v * y2);
    y1Prev = y1;
    y3 = static_cast<float>(w * (y2 + 0.3 * y2Prev) + v * y3);
    y2Prev = y2;
    // The feedback into the next sample is y4 from before this one, so the
    // input sees the ladder's output of two samples earlier.
    feedback = y4;
    y4 = static_cast<float>(w * (y3 + 0.3 * y3Prev) + v * y4);
    y3Prev = y3;
    if (feedback > 0.25)
      feedback = 0.25f;
    else if (!(feedback >= -0.25))  // NaN included
      feedback = -0.25f;
    output[i] = static_cast<float>(g * y4 * 4.0);
  }
  cutoff = c;
  state = {xPrev, y1Prev, y2Prev, y3Prev, y1, y2, y3, y4, feedback};
}

void LadderFilterModule::processRunOut(int offset, int count) {
  if (!buffersBound())
    return;
  processSamples(offset, count);
  runOutCountdown -= count;
  if (runOutCountdown <= 0 && !eventsPending())
    callHost(GEN1_HOST_SLEEP);
}

void LadderFilterModule::onPinStatusChange(Gen1Pin*) {
  int status = getPin(kInput)->getStatus();
  if (status < PIN_STATUS_STREAMING) {
    float current = getPin(kOutput)->getValue();
    if (current == 0.0f || std::isnan(current))
      status = PIN_STATUS_CHANGED;
  }
  getPin(kOutput)->transmitStatus(SampleClock(), status);
  if (status == PIN_STATUS_STREAMING) {
    setSubProcess(&LadderFilterModule::processSamples);
  } else {
    runOutCountdown = getBlockSize();
    setSubProcess(&LadderFilterModule::processRunOut);
  }
}

GEN1_MODULE(LadderFilterModule)
