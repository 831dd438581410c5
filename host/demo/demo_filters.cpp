// `wbhost demo` sections for the two filter libraries: a saw wave through a
// cutoff sweep in each mode shown, one WAV file per mode.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "newest_runner.h"
#include "demo.h"
#include "newest_library.h"
#include "signals.h"

namespace host::cli {
namespace {

constexpr int kRate = 44100;
constexpr int kBlock = 64;
constexpr int kSeconds = 3;
// Cutoff from 40 Hz to 12 kHz, exponentially, so every octave gets its time.
constexpr double kSweepFrom = 40.0, kSweepTo = 12000.0;
const char* const kInput = "saw:110:0.25";
const char* const kInputText = "110 Hz saw";

// The filters' pins.
enum : int32_t { kSignalPin = 0, kCutoffPin = 1, kResonancePin = 2, kOutputPin = 3, kModePin = 4 };

struct Take {
  int mode;
  float resonance;
  const char* name;  // file name part and description
};

// Cutoff in the pin's unit of 10 kHz at sample n.
float sweepAt(int64_t n) {
  const double t = static_cast<double>(n) / (kSeconds * kRate);
  return static_cast<float>(kSweepFrom * std::pow(kSweepTo / kSweepFrom, t) / 10000.0);
}

// The sweep is a file of its own, so each take reads it as an input signal.
bool writeSweep(const std::string& path, std::string* error) {
  std::vector<float> sweep(static_cast<size_t>(kSeconds) * kRate);
  for (size_t n = 0; n < sweep.size(); ++n)
    sweep[n] = sweepAt(static_cast<int64_t>(n));
  return writeWav(path, sweep, kRate, error);
}

bool render(NewestLibrary& lib, const std::u16string& moduleId, const Take& take, const std::string& sweep,
            const std::string& path, std::string* error) {
  Signal input, cutoff;
  if (!Signal::parse(kInput, kRate, &input, error) || !Signal::parse("wav:" + sweep, kRate, &cutoff, error))
    return false;
  NewestRunner runner(kRate, kBlock);
  if (!runner.create(lib, moduleId, error))
    return false;
  runner.runner().keepOutputs(false);
  runner.keepCalls(false);
  runner.addInput(kSignalPin, input);
  runner.addInput(kCutoffPin, cutoff);
  runner.addInput(kResonancePin, Signal::constant(take.resonance));
  runner.events().intValue(0, kModePin, take.mode);
  return runIntoWav(runner.runner(), kOutputPin, path, kRate,
                    [&] { return runner.run(static_cast<int64_t>(kSeconds) * kRate, error); }, error);
}

int renderTakes(const char* library, const std::vector<Take>& takes, const std::string& outDir) {
  NewestLibrary lib;
  if (!openBeside(lib, library) || !makeFolder(outDir))
    return kExitFailure;
  std::string error;
  const std::string module(library, std::string(library).find('.'));
  std::string prefix = module;
  for (char& c : prefix)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const std::string sweep = outDir + "/" + prefix + "-cutoff-sweep.wav";
  if (!writeSweep(sweep, &error))
    return fail(error);
  std::printf("wrote %s: the cutoff, %g Hz to %g Hz over %d s (1.0 is 10 kHz)\n", sweep.c_str(), kSweepFrom, kSweepTo,
              kSeconds);
  return renderEach(takes, [&](const Take& take) {
    const std::string path = outDir + "/" + prefix + "-" + std::to_string(take.mode) + "-" + take.name + ".wav";
    if (!render(lib, toUtf16(module), take, sweep, path, &error)) {
      fail(module + " mode " + std::to_string(take.mode) + ": " + error);
      return false;
    }
    std::printf("wrote %s: %s mode %d (%s), %s, cutoff swept %g Hz to %g Hz over %d s, resonance %g\n",
                path.c_str(), module.c_str(), take.mode, take.name, kInputText, kSweepFrom, kSweepTo, kSeconds,
                static_cast<double>(take.resonance));
    return true;
  });
}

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

const Registrar talvikDemo("qv_talvik", talvikSection);
const Registrar morvaneDemo("qv_morvane", morvaneSection);

}  // namespace
}  // namespace host::cli
