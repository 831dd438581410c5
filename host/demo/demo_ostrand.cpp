// `wbhost demo` section for Ostrand.dll: each module over a second of test
// signals, its output written as a WAV file (or its messages printed).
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

// One module over a second of signals: `ints` and `floats` go as events at sample 0, `later` adds
// events after the start, and each pin in `otherOutputs` is given a buffer with addOutput.
struct Patch {
  const char16_t* moduleId;
  const char* file;  // in the demo folder; null: print what the module sends on `output`
  const char* what;
  std::vector<std::pair<int, std::string>> inputs;  // pin, signal (may name an earlier file)
  std::vector<std::pair<int, int32_t>> ints;
  std::vector<std::pair<int, float>> floats;
  int output;
  void (*later)(EventList&) = nullptr;  // events after the start
  std::vector<int> otherOutputs = {};   // every audio pin needs a buffer
};

// "{dir}" in a signal stands for the demo folder, so one patch can feed on
// another's output.
std::string inFolder(std::string text, const std::string& dir) {
  // Only the first "{dir}" is replaced, and 5 is its length: "wav:{dir}/ostrand-volts2hz.wav" with
  // dir "out" becomes "wav:out/ostrand-volts2hz.wav".
  size_t at = text.find("{dir}");
  if (at != std::string::npos)
    text.replace(at, 5, dir);
  return text;
}

// Every run is kRate samples, one second, in blocks of 64. All events are queued before the run:
// start and the int and float values at sample 0, then those from `later`.
bool render(NewestLibrary& lib, const Patch& p, const std::string& dir) {
  NewestRunner runner(kRate, 64);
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
  if (p.later)
    p.later(events);
  // With no file the host's calls are kept, because the printout is every SetPinValue call the
  // module made on `output`.
  if (!p.file) {
    if (!runner.run(kRate, &error)) {
      fail(toUtf8(p.moduleId) + ": " + error);
      return false;
    }
    std::printf("\"%s\", %s:\n", toUtf8(p.moduleId).c_str(), p.what);
    for (const AudioHostCall& c : runner.host().callsOf(AudioHostCall::Kind::SetPinValue, p.output))
      std::printf("  %s\n", c.describe().c_str());
    return true;
  }
  // Only the WAV path turns off keeping outputs and calls; the printing path above needs the
  // calls.
  runner.runner().keepOutputs(false);
  runner.keepCalls(false);
  for (int pin : p.otherOutputs)
    runner.addOutput(pin);
  const std::string path = dir + "/" + p.file;
  if (!runIntoWav(runner.runner(), p.output, path, kRate, [&] { return runner.run(kRate, &error); }, &error)) {
    fail(toUtf8(p.moduleId) + ": " + error);
    return false;
  }
  printWrote(path, toUtf8(p.moduleId), p.what);
  return true;
}

// Seven values to pin 0, 4410 samples (0.1 s) apart; `at += 4410` adds before use, so they land at
// 8820, 13230 and so on up to 35280, all inside the one-second run.
void indexValues(EventList& e) {
  const float values[] = {2.9f, -2.9f, 3.0f, 3.5f, 3.99f, NAN, 1e10f};
  int64_t at = 4410;
  for (float v : values)
    e.floatValue(at += 4410, 0, v);
}

// MIDI on channel 1: note-on 64 at sample 100, note-off 64 at 22050 (half a second), pin 1 set to
// 67 together with note-on 67 at 30000, note-on 67 at velocity 0 at 40000, and program change 5 at
// 41000.
void midiNotes(EventList& e) {
  e.midi(100, 0, {0x90, 64, 100})
      .midi(22050, 0, {0x80, 64, 0})
      .intValue(30000, 1, 67)
      .midi(30000, 0, {0x90, 67, 90})
      .midi(40000, 0, {0x90, 67, 0})
      .midi(41000, 0, {0xC0, 5});
}

int ostrandSection(const std::string& outDir) {
  NewestLibrary lib;
  if (!openBeside(lib, "Ostrand.dll") || !makeFolder(outDir))
    return kExitFailure;

  // "My KVO Math" reads the file that "My JY Volts2Hz" writes, so Volts2Hz has to be rendered
  // before it.
  const Patch patches[] = {
      {u"My JY Exp2", "ostrand-exp2.wav", "exponential curve over a ramp from -1 to 1", {{0, "saw:1:1"}}, {}, {}, 1},
      {u"My Jy Foldback2", "ostrand-foldback2.wav", "110 Hz sine, drive swept from -2 to 2, mode 0",
       {{1, "sine:110"}, {2, "saw:1:2"}}, {{0, 0}}, {}, 3},
      {u"My JY Volts2Hz", "ostrand-volts2hz.wav", "hertz for a ramp from -5 to +5 volts", {{0, "saw:1:0.5"}}, {}, {}, 1},
      {u"KVO LP Filter", "ostrand-lpfilter.wav", "noise, cutoff swept up to a quarter of the rate, resonance 0.7",
       {{0, "noise:0.5"}, {1, "saw:1:0.5"}, {2, "dc:0.7"}}, {}, {}, 3},
      {u"My KVO Math", "ostrand-math.wav", "bit-level square root of the volts-to-hertz output",
       {{0, "wav:{dir}/ostrand-volts2hz.wav"}}, {}, {}, 1},
      {u"My Jy BpSeq", "ostrand-bpseq.wav", "A's second output: a 220 Hz sine while a 2 Hz gate is open, mode 1",
       {{1, "sine:2"}, {2, "sine:220"}, {5, "saw:110:0.5"}}, {{0, 1}}, {}, 4, nullptr, {3, 6, 7}},
      {u"My JY DSP", "ostrand-clamp.wav", "110 Hz sine clamped to -0.25 .. 0.5", {{0, "sine:110"}}, {},
       {{1, 0.5f}, {2, -0.25f}}, 3},
      {u"My JY GateSwitch Logic", "ostrand-gateor.wav", "gates rising at 0.25 s and 0.75 s, either one open",
       {{0, "step:11025:0:1"}, {1, "step:33075:0:1"}}, {}, {}, 2},
      {u"My JY Keyzone", "ostrand-keyzone.wav", "220 Hz sine while a ramp from -1 to 1 lies in -0.2 .. 0.4",
       {{0, "saw:1:1"}, {1, "dc:-0.2"}, {2, "dc:0.4"}, {3, "sine:220"}}, {}, {}, 4},
      {u"My  KVO Max", "ostrand-max.wav", "the larger of a 110 Hz and a 165 Hz sine",
       {{1, "sine:110"}, {2, "sine:165"}}, {}, {}, 0},
      {u"My KVO Multiply", "ostrand-multiply.wav", "220 Hz sine times a 3 Hz sine",
       {{0, "sine:220"}, {1, "sine:3"}}, {}, {}, 2},
      {u"My KVO - Normalize", "ostrand-normalize.wav", "220 Hz sine at 0.1, gain from y ramping 0 .. 1",
       {{0, "sine:220:0.1"}, {1, "saw:0.5:1"}}, {}, {}, 2},
      {u"My KVO Kutoptimus", "ostrand-kutoptimus.wav", "220 Hz sine times a 2 Hz sine at 0.5, plus 0.25, mode 1",
       {{2, "sine:220"}, {3, "sine:2:0.5"}, {4, "dc:0.25"}}, {{0, 1}}, {}, 1},
      {u"My KVO Rescaler", "ostrand-rescaler.wav", "a ramp from -10 to 10 volts mapped onto 0 .. 5 volts",
       {{0, "saw:1:1"}}, {}, {{2, -10.0f}, {3, 10.0f}, {4, 0.0f}, {5, 5.0f}}, 1},
      {u"My JY Int to Index", nullptr, "2.9, -2.9, 3, 3.5, 3.99, NaN, 1e10 every 0.1 s", {}, {}, {}, 1,
       indexValues},
      {u"My JY MIDI Transpose", nullptr, "note-offs go out with the note pin's number (60, later 67); the rest passes",
       {}, {{1, 60}}, {}, 2, midiNotes},
  };
  return renderEach(patches, [&](const Patch& p) { return render(lib, p, outDir); });
}

const Registrar demoSection("ostrand", ostrandSection);

}  // namespace
}  // namespace host::cli
