// `wbhost demo` section for Ostrand.dll: each module over a second of test
// signals, its output written as a WAV file (or its messages printed).
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "audio_host.h"
#include "cli.h"
#include "gen3.h"
#include "signals.h"

namespace host::cli {
namespace {

// Sample rate of every patch; render also asks the runner for exactly kRate samples, so each demo
// file is one second long.
constexpr int kRate = 44100;

// One module run: the module to create, the WAV file to write, the text printed after it, and the
// pin settings. Inputs are signal texts by pin number, ints and floats are control values sent at
// sample 0, and output is the single pin written to the file.
struct Patch {
  const char16_t* moduleId;
  const char* file;  // in the demo folder
  const char* what;
  std::vector<std::pair<int, std::string>> inputs;  // pin, signal (may name an earlier file)
  std::vector<std::pair<int, int32_t>> ints;
  std::vector<std::pair<int, float>> floats;
  int output;
};

// "{dir}" in a signal stands for the demo folder, so one patch can feed on
// another's output.
std::string inFolder(std::string text, const std::string& dir) {
  // Only the first "{dir}" is replaced, and 5 is its length: "wav:{dir}/a.wav" with dir "out"
  // becomes "wav:out/a.wav".
  size_t at = text.find("{dir}");
  if (at != std::string::npos)
    text.replace(at, 5, dir);
  return text;
}

// Builds a fresh runner at kRate with blocks of 64 and creates the module. It queues the start
// event and the control values at sample 0, attaches each parsed input signal and declares the
// output pin. Then it runs one second and writes the held output as a WAV file. Any failure is
// reported through fail and gives false, and no file line is printed for that patch.
bool render(Gen3Library& lib, const Patch& p, const std::string& dir) {
  BlockRunner runner(kRate, 64);
  std::string error;
  if (!runner.create(lib, p.moduleId, &error)) {
    fail(error);
    return false;
  }
  EventList& events = runner.events();
  events.start(0);
  for (const auto& [pin, n] : p.ints)
    events.intValue(0, pin, n);
  for (const auto& [pin, x] : p.floats)
    events.floatValue(0, pin, x);
  for (const auto& [pin, text] : p.inputs) {
    Signal s;
    if (!Signal::parse(inFolder(text, dir), kRate, &s, &error)) {
      fail(toUtf8(p.moduleId) + ": " + error);
      return false;
    }
    runner.addInput(pin, s);
  }
  runner.addOutput(p.output);
  const std::string path = dir + "/" + p.file;
  // When run fails, writeWav is skipped by the short-circuit, so error holds run's own message.
  if (!runner.run(kRate, &error) || !writeWav(path, runner.heldOutput(p.output), kRate, &error)) {
    fail(toUtf8(p.moduleId) + ": " + error);
    return false;
  }
  std::printf("wrote %s: \"%s\", %s\n", path.c_str(), toUtf8(p.moduleId).c_str(), p.what);
  return true;
}

int ostrandSection(const std::string& outDir) {
  Gen3Library lib;
  std::string error;
  if (!lib.open(besideExecutable("Ostrand.dll"), &error))
    return fail(error);
  std::error_code ec;
  std::filesystem::create_directories(outDir, ec);
  if (ec)
    return fail("cannot make " + outDir + ": " + ec.message());

  // Order matters: the Math patch reads ostrand-volts2hz.wav, which the Volts2Hz patch writes
  // earlier in this same loop. If that patch fails, Math fails when it parses its input.
  const Patch patches[] = {
      {u"My JY Exp2", "ostrand-exp2.wav", "exponential curve over a ramp from -1 to 1", {{0, "saw:1:1"}}, {}, {}, 1},
      {u"My Jy Foldback2", "ostrand-foldback2.wav", "110 Hz sine, drive swept from -2 to 2, mode 0",
       {{1, "sine:110"}, {2, "saw:1:2"}}, {{0, 0}}, {}, 3},
      {u"My JY Volts2Hz", "ostrand-volts2hz.wav", "hertz for a ramp from -5 to +5 volts", {{0, "saw:1:0.5"}}, {}, {}, 1},
      {u"KVO LP Filter", "ostrand-lpfilter.wav", "noise, cutoff swept up to a quarter of the rate, resonance 0.7",
       {{0, "noise:0.5"}, {1, "saw:1:0.5"}, {2, "dc:0.7"}}, {}, {}, 3},
      {u"My KVO Math", "ostrand-math.wav", "bit-level square root of the volts-to-hertz output",
       {{0, "wav:{dir}/ostrand-volts2hz.wav"}}, {}, {}, 1},
  };
  // A failed patch does not stop the later ones; the section exits with failure if any patch
  // failed.
  int status = kExitOk;
  for (const Patch& p : patches)
    if (!render(lib, p, outDir))
      status = kExitFailure;
  return status;
}

const Registrar demoSection("ostrand", ostrandSection);

}  // namespace
}  // namespace host::cli
