// `wbhost demo` section for MultiStageEnvelope: a few envelope shapes driven
// by a gate, one WAV file each (the envelope itself, 1.0 = full scale).
#include <cstdio>
#include <string>
#include <vector>

#include "shape_store.h"
#include "cli.h"
#include "gen2.h"
#include "signals.h"
#include "sinks.h"

namespace host::cli {
namespace {

// The rate and block size every take renders at.
constexpr int kRate = 44100;
constexpr int kBlock = 64;
// Pin indices on MultiStageEnvelope that this demo drives.
enum : int { kStorePin = 0, kGatePin = 1, kOutPin = 4, kRepeatModePin = 7, kActivePin = 10 };

// One stage: the level it heads for, its length in real seconds, and its shape number.
struct StageSpec {
  float level;
  float seconds;
  uint16_t shape;
};

// One rendered file: its stages, the stage numbers for sustain and repeat, how long the gate stays
// high and how long the file lasts.
struct Take {
  const char* name;
  const char* description;
  std::vector<StageSpec> stages;
  int sustain;  // -1 OFF
  int repeat;   // -1 OFF, 0 the start
  double gateSeconds;
  double totalSeconds;
};

// At the default time scaler (0.1) a stored time lasts ten times its value in
// seconds.
std::string stageText(const Take& take) {
  // Every one of the envelope::kSlotCount slots is filled. Slots past the last stage repeat its
  // level, with time and shape 0. Times are divided by ten, so 0.05 s is stored as 0.005. The
  // stages must not be empty.
  envelope::ShapeStore s;
  s.sustainStage = take.sustain;
  s.repeatStage = take.repeat;
  s.startLevel = 0.0f;
  const int count = static_cast<int>(take.stages.size());
  for (int k = 0; k < envelope::kSlotCount; ++k) {
    const StageSpec& st = take.stages[static_cast<size_t>(k < count ? k : count - 1)];
    s.levels[k] = st.level;
    s.times[k] = k < count ? st.seconds / 10.0f : 0.0f;
    s.shapes[k] = k < count ? st.shape : 0;
  }
  s.activeStages = static_cast<uint8_t>(count);
  return envelope::encodeShapeStore(s);
}

// A new runner is made for each take, so every take starts from rest. The gate is held high for
// gateSeconds, then low until totalSeconds.
bool render(Gen2Library& lib, const Take& take, const std::string& path, std::string* error) {
  Gen2Runner dsp(lib);
  if (!dsp.create(error))
    return false;
  dsp.keepCalls(false);
  dsp.runner().keepOutputs(false);
  // The WAV file gets only the rate; its length comes from the samples written.
  WavSink wav(path, kRate);
  dsp.runner().addSink(kOutPin, &wav);
  dsp.setSampleRate(static_cast<float>(kRate));
  dsp.setBlockSize(kBlock);
  // All the module's settings are given before open; only the gate changes afterwards.
  dsp.setInt(kActivePin, 1);
  dsp.setText(kStorePin, stageText(take));
  dsp.setInput(kGatePin, Signal::constant(1.0));
  dsp.open();
  if (!dsp.run(static_cast<int64_t>(take.gateSeconds * kRate), error))
    return false;
  dsp.setInput(kGatePin, Signal::constant(0.0));
  // The second run lasts whatever is left of totalSeconds after the runner's position. For adsr
  // that is 88200 minus the 44100 gated samples. The file is finished only if the run succeeded.
  return dsp.run(static_cast<int64_t>(take.totalSeconds * kRate) - dsp.position(), error) && wav.finish(error);
}

int envelopeSection(const std::string& outDir) {
  Gen2Library lib;
  std::string error;
  if (!lib.open(besideExecutable("MultiStageEnvelope.dll"), &error))
    return fail(error);
  if (!makeFolder(outDir))
    return kExitFailure;
  // Shapes: 0 Linear, 2 Inv.Exp, 5 Root, 9 S_Crv, 12 Inv.S_Crv2, 13 Step.
  const Take takes[] = {
      {"adsr", "attack, decay, sustain at stage 2 for the 1 s gate, release",
       {{1.0f, 0.05f, 2}, {0.6f, 0.2f, 5}, {0.0f, 0.5f, 5}}, 2, -1, 1.0, 2.0},
      {"loop", "sustain OFF, repeat from the start while the 2 s gate is high",
       {{1.0f, 0.1f, 9}, {0.2f, 0.15f, 12}}, -1, 0, 2.0, 2.5},
      {"steps", "eight Step stages repeating from stage 1 while the 2 s gate is high, then release",
       {{0.25f, 0.125f, 13}, {0.5f, 0.125f, 13}, {0.75f, 0.125f, 13}, {1.0f, 0.125f, 13},
        {0.5f, 0.125f, 13}, {0.875f, 0.125f, 13}, {0.375f, 0.125f, 13}, {0.625f, 0.125f, 13},
        {0.0f, 0.3f, 0}},
       8, 1, 2.0, 2.5},
  };
  // A failed take is reported and the rest still render; the section then ends with kExitFailure.
  int status = kExitOk;
  for (const Take& take : takes) {
    const std::string path = outDir + "/envelope-" + take.name + ".wav";
    if (!render(lib, take, path, &error)) {
      fail(std::string("envelope ") + take.name + ": " + error);
      status = kExitFailure;
      continue;
    }
    std::printf("wrote %s: MultiStageEnvelope %s, %zu stages, %g s at %d Hz\n", path.c_str(), take.description,
                take.stages.size(), take.totalSeconds, kRate);
  }
  return status;
}

// Registered as the demo section "envelope".
const Registrar envelopeDemo("envelope", envelopeSection);

}  // namespace
}  // namespace host::cli
