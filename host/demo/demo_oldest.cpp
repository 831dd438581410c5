// `wbhost demo` section for the two oldest-generation filters: a saw wave
// through each, one WAV file each.
#include <cstdio>
#include <string>
#include <vector>

#include "demo.h"
#include "oldest_runner.h"

namespace host::cli {
namespace {

constexpr int kRate = 44100;

// One library run as a patch: inputs are named by pin name, each with a signal text for
// Signal::parse, and `samples` is the run length (2 * kRate is two seconds).
struct Patch {
  const char* library;
  const char* file;  // in the demo folder
  const char* what;
  std::vector<std::pair<const char*, const char*>> inputs;  // pin name, signal
  const char* output;
  int64_t samples;
};

// The sample rate is set before any input is parsed or run; each named input gets its signal and
// is marked connected, and so is the output, before the run into the WAV file.
bool render(const Patch& p, const std::string& dir) {
  OldestLibrary lib;
  OldestRunner runner(lib);
  std::string error;
  // Reports the library name with the error and returns false, so every failure path is one
  // `return failed();`.
  auto failed = [&] {
    fail(std::string(p.library) + ": " + error);
    return false;
  };
  if (!lib.open(besideExecutable(p.library), &error) || !runner.create(&error))
    return failed();
  runner.setSampleRate(kRate);
  runner.runner().keepOutputs(false);
  for (const auto& [name, text] : p.inputs) {
    Signal s;
    if (!Signal::parse(text, kRate, &s, &error))
      return failed();
    runner.setInput(runner.findPin(name), s);
    runner.setConnected(runner.findPin(name));
  }
  const int out = runner.findPin(p.output);
  runner.setConnected(out);
  const std::string path = dir + "/" + p.file;
  if (!runIntoWav(runner.runner(), out, path, kRate, [&] { return runner.run(p.samples, &error); }, &error))
    return failed();
  printWrote(path, runner.info().name, p.what);
  // Only the log lines that mention sleep or resume are printed.
  for (const std::string& line : runner.log())
    if (line.find("sleep") != std::string::npos || line.find("resume") != std::string::npos)
      std::printf("  sample %s\n", line.c_str());
  return true;
}

int oldestFilters(const std::string& outDir) {
  if (!makeFolder(outDir))
    return kExitFailure;
  // For LadderFilter the saw is limited to samples 0 to 66150 (1.5 s at 44100) and the cutoff
  // steps from 0.05 to 0.3 at sample 44100 (1 s); with two seconds run, the last half second has
  // no input.
  const Patch patches[] = {
      {"Lowpass24.wbp", "lowpass24.wav", "110 Hz saw, cutoff swept by a 0.5 Hz sine, Q 0.5",
       {{"Input", "saw:110:0.5"}, {"Frequency", "sine:0.5:0.6"}, {"Q", "0.5"}}, "Output", 2 * kRate},
      {"LadderFilter.wbp", "ladderfilter.wav",
       "110 Hz saw for 1.5 s, cutoff 0.05 then 0.3 after 1 s, resonance 0.8; runs out, then sleeps",
       {{"Input", "saw:110:0.5@0-66150"}, {"Frequency", "step:44100:0.05:0.3"}, {"Resonance", "0.8"},
        {"Level", "0.25"}},
       "Output", 2 * kRate},
  };
  return renderEach(patches, [&](const Patch& p) { return render(p, outDir); });
}

const Registrar demoSection("oldest filters", oldestFilters);

}  // namespace
}  // namespace host::cli
