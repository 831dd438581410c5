// `wbhost demo` sections for the two filter libraries: a saw wave through a
// cutoff sweep in each mode shown, one WAV file per mode.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "gen3_runner.h"
#include "cli.h"
#include "gen3.h"
#include "signals.h"

namespace host::cli {
namespace {

// Every take renders three seconds at 44100 Hz in blocks of 64.
constexpr int kRate = 44100;
constexpr int kBlock = 64;
constexpr int kSeconds = 3;
// Cutoff from 40 Hz to 12 kHz, exponentially, so every octave gets its time.
constexpr double kSweepFrom = 40.0, kSweepTo = 12000.0;
// A Signal spec parsed by Signal::parse; kInputText describes it in the printed line.
const char* const kInput = "saw:110:0.25";
const char* const kInputText = "110 Hz saw";

// The filters' pins.
enum : int32_t { kSignalPin = 0, kCutoffPin = 1, kResonancePin = 2, kOutputPin = 3, kModePin = 4 };

// One file: the mode value sent to kModePin, a constant resonance, and the name used in the file
// name and description.
struct Take {
  int mode;
  float resonance;
  const char* name;  // file name part and description
};

// Cutoff in the pin's unit of 10 kHz at sample n.
float sweepAt(int64_t n) {
  // t runs from 0 to 1 over the three seconds. At n=0 the cutoff is 40 Hz, written as 0.004. At
  // t=0.5 it is about 692.8 Hz (0.0693), and at t=1 it is 12 kHz (1.2).
  const double t = static_cast<double>(n) / (kSeconds * kRate);
  return static_cast<float>(kSweepFrom * std::pow(kSweepTo / kSweepFrom, t) / 10000.0);
}

// A new module is made for each take, so no filter state carries over between modes.
bool render(Gen3Library& lib, const std::u16string& moduleId, const Take& take, std::vector<float>* out,
            std::string* error) {
  Signal input;
  if (!Signal::parse(kInput, kRate, &input, error))
    return false;
  AudioHost host(kRate, kBlock);
  AudioModule module;
  if (module.create(lib, moduleId, host) != kResultOk) {
    *error = "cannot create " + toUtf8(moduleId);
    return false;
  }
  module.open();
  // The resonance buffer is filled once with the take's constant. The signal and cutoff buffers
  // are refilled for every block.
  std::vector<float> signal(kBlock), cutoff(kBlock), resonance(kBlock, take.resonance), output(kBlock);
  const std::pair<int32_t, float*> buffers[] = {{kSignalPin, signal.data()},
                                                {kCutoffPin, cutoff.data()},
                                                {kResonancePin, resonance.data()},
                                                {kOutputPin, output.data()}};
  // The buffers are bound once; each process call reads and writes the same four arrays.
  for (const auto& [pin, buffer] : buffers)
    module.setBuffer(pin, buffer);
  EventList start;
  // The stream start on the signal pin and the mode value both sit at sample 0. They are passed
  // only with the first block.
  start.streamStart(0, kSignalPin).intValue(0, kModePin, take.mode);
  const int64_t total = static_cast<int64_t>(kSeconds) * kRate;
  out->clear();
  // 132300 samples make 2067 full blocks and a final block of 12, so `count` trims the last block.
  for (int64_t at = 0; at < total; at += kBlock) {
    const int count = static_cast<int>(std::min<int64_t>(kBlock, total - at));
    input.render(at, signal.data(), count);
    for (int i = 0; i < count; ++i)
      cutoff[i] = sweepAt(at + i);
    module.process(count, at == 0 ? start.head() : nullptr);
    // Only the `count` samples produced in this block are appended.
    out->insert(out->end(), output.begin(), output.begin() + count);
  }
  return true;
}

int renderTakes(const char* library, const std::vector<Take>& takes, const std::string& outDir) {
  Gen3Library lib;
  std::string error;
  if (!lib.open(besideExecutable(library), &error))
    return fail(error);
  std::error_code ec;
  std::filesystem::create_directories(outDir, ec);
  if (ec)
    return fail("cannot make " + outDir + ": " + ec.message());
  // The module name is the library name up to its first '.', so "QV_Talvik.wbm" gives "QV_Talvik"
  // and the lowercase file prefix "qv_talvik".
  const std::string module(library, std::string(library).find('.'));
  std::string prefix = module;
  for (char& c : prefix)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  int status = kExitOk;
  for (const Take& take : takes) {
    std::vector<float> samples;
    // For example, outDir/qv_talvik-0-lowpass.wav.
    const std::string path = outDir + "/" + prefix + "-" + std::to_string(take.mode) + "-" + take.name + ".wav";
    // A failure in rendering or in writing the file is reported with the module and mode, and the
    // remaining takes still render.
    if (!render(lib, toUtf16(module), take, &samples, &error) || !writeWav(path, samples, kRate, &error)) {
      fail(module + " mode " + std::to_string(take.mode) + ": " + error);
      status = kExitFailure;
      continue;
    }
    std::printf("wrote %s: %s mode %d (%s), %s, cutoff swept %g Hz to %g Hz over %d s, resonance %g\n",
                path.c_str(), module.c_str(), take.mode, take.name, kInputText, kSweepFrom, kSweepTo, kSeconds,
                static_cast<double>(take.resonance));
  }
  return status;
}

// Six modes, numbered 0 to 5, all at resonance 0.8.
int talvikSection(const std::string& outDir) {
  return renderTakes("QV_Talvik.wbm",
                     {{0, 0.8f, "lowpass"},
                      {1, 0.8f, "highpass"},
                      {2, 0.8f, "bandpass"},
                      {3, 0.8f, "notch"},
                      {4, 0.8f, "lowpass-plus-bandpass"},
                      {5, 0.8f, "highpass-plus-bandpass"}},
                     outDir);
}

// Four plain modes at resonance 0.85 and two saturating modes at full resonance.
int morvaneSection(const std::string& outDir) {
  // Feedback 4.05 in the saturating modes keeps the ladder oscillating at
  // full resonance without running away.
  return renderTakes("QV_Morvane.wbm",
                     {{0, 0.85f, "4-pole-lowpass"},
                      {2, 0.85f, "2-pole-lowpass"},
                      {4, 0.85f, "4-pole-highpass"},
                      {8, 0.85f, "4-pole-bandpass"},
                      {12, 1.0f, "saturating-highpass-mix"},
                      {26, 1.0f, "saturating-lowpass"}},
                     outDir);
}

// Each filter library is registered as its own demo section.
const Registrar talvikDemo("qv_talvik", talvikSection);
const Registrar morvaneDemo("qv_morvane", morvaneSection);

}  // namespace
}  // namespace host::cli
