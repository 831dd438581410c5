// wbhost commands for oldest-generation libraries (one module per library,
// made by the library's `main`), and the demo section of the two filters.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "cli.h"
#include "gen1.h"
#include "gen1_run.h"
#include "signals.h"

namespace host::cli {
namespace {

// Loads the library and makes its module; a message on failure.
bool load(const std::string& path, Gen1Library* lib, Gen1Runner* runner, std::string* error) {
  // The runner was built over lib, so the library must be open before runner->create; each call
  // fills error on failure.
  if (!lib->open(path, error))
    return false;
  if (!runner->create(error))
    return false;
  return true;
}

// Prints the library path, the module's name and identifier, its about text and a table of its
// pins. args[0] is the library path.
int info(const Args& args) {
  Gen1Library lib;
  Gen1Runner runner(lib);
  std::string error;
  if (!load(args[0], &lib, &runner, &error))
    return fail(error);
  const Gen1ModuleInfo& m = runner.info();
  std::printf("library: %s\ngeneration: oldest\nname: %s\nidentifier: %s\nabout:\n", args[0].c_str(),
              m.name.c_str(), m.identifier.c_str());
  // Prints the about text one line at a time, each indented by two spaces. A final newline adds no
  // empty line, because start then equals the size; "a\n\nb" prints "  a", "  " and "  b".
  size_t start = 0;
  while (start < m.about.size()) {
    size_t end = m.about.find('\n', start);
    if (end == std::string::npos)
      end = m.about.size();
    std::printf("  %s\n", m.about.substr(start, end - start).c_str());
    start = end + 1;
  }
  // Tab-separated so scripts can cut columns; "-" where there is none.
  std::printf("pins:\nindex\tdir\ttype\tname\tdefault\n");
  for (const Gen1PinInfo& p : runner.pins())
    std::printf("%d\t%s\t%s\t%s\t%s\n", p.index, p.direction == kDirOut ? "out" : "in",
                datatypeName(p.datatype), p.name.c_str(), p.hasDefault ? p.defaultText.c_str() : "-");
  return kExitOk;
}

// A printPin of -1 means no --print was given. wavs pairs an output pin with the file it is
// written to.
struct RunOptions : RunSettings {
  int printPin = -1;
  std::vector<std::pair<int, std::string>> wavs;
};

// One of --in, --out, --print, --wav; its message on failure.
std::string applyPin(Gen1Runner& runner, const std::string& option, const std::string& spec, RunOptions* o) {
  // "Gain=0.5" gives name "Gain" and value "0.5". Without '=', the whole spec is the name and the
  // value is empty.
  size_t eq = spec.find('=');
  std::string name = spec.substr(0, eq);
  std::string value = eq == std::string::npos ? std::string() : spec.substr(eq + 1);
  int pin = runner.findPin(name);
  if (pin < 0)
    return "no pin '" + name + "' (see wbhost info)";
  if (option == "--in") {
    if (!runner.isAudio(pin, kDirIn))
      return "--in needs an audio input, not '" + spec + "'";
    Signal s;
    std::string error;
    if (!Signal::parse(value, o->rate, &s, &error))
      return error;
    runner.setInput(pin, s);
  } else {
    if (!runner.isAudio(pin, kDirOut))
      return "'" + name + "' is not an audio output";
    if (option == "--wav" && value.empty())
      return "--wav takes PIN=FILE";
    // A later --print replaces an earlier one, so only the last printed pin is shown.
    if (option == "--print")
      o->printPin = pin;
    if (option == "--wav")
      o->wavs.emplace_back(pin, value);
  }
  // Every pin named by any of these options is marked connected, including a plain --out, which
  // does nothing else.
  runner.setConnected(pin);
  return {};
}

int run(const Args& args) {
  Gen1Library lib;
  Gen1Runner runner(lib);
  std::string error;
  if (!load(args[0], &lib, &runner, &error))
    return fail(error);

  RunOptions o;
  // Pin options are kept and applied after the loop, so a --rate given after --in still sets the
  // rate that Signal::parse uses.
  std::vector<std::pair<std::string, std::string>> pinOptions;  // after the settings
  for (size_t i = 1; i < args.size(); ++i) {
    std::string v;
    bool pinOption = false;
    // Once one name has matched, pinOption stops the loop, so at most one pin option is taken per
    // pass.
    for (const char* name : {"--in", "--out", "--print", "--wav"})
      if (!pinOption && takeOption(args, &i, name, &v)) {
        pinOptions.emplace_back(name, v);
        pinOption = true;
      }
    if (pinOption)
      continue;
    std::string why;
    // False means the option is not a run setting. True with a non-empty why means the setting was
    // recognised but its value was bad.
    if (!takeRunSetting(args, &i, &o, &why))
      return fail("unknown or incomplete option '" + args[i] + "' (see wbhost --help)", kExitUsage);
    if (!why.empty())
      return fail(why, kExitUsage);
  }
  // A negative count means --samples was not given, and the run lasts one second at the rate:
  // --rate 48000 runs 48000 samples.
  if (o.samples < 0)
    o.samples = o.rate;
  for (const auto& [option, spec] : pinOptions) {
    std::string why = applyPin(runner, option, spec, &o);
    if (!why.empty())
      return fail(why, kExitUsage);
  }
  // Rate and block size are set after the pins are applied and before the run.
  runner.setSampleRate(o.rate);
  runner.setBlockSize(o.block);
  runner.run(o.samples);

  // The printed pin gives one formatted sample per line.
  if (o.printPin >= 0)
    for (float v : runner.recorded(o.printPin))
      std::printf("%s\n", formatSample(v).c_str());
  for (const auto& [pin, path] : o.wavs)
    if (!writeWav(path, runner.recorded(pin), o.rate, &error))
      return fail(error);
  if (o.calls)
    for (const std::string& line : runner.log())
      std::printf("%s\n", line.c_str());
  return kExitOk;
}

// --- demo ----------------------------------------------------------------

constexpr int kRate = 44100;

// A demo run of one library found beside the executable. Its inputs are named by pin, it records
// one named output for samples samples, and the result goes to file in the demo folder.
struct Patch {
  const char* library;
  const char* file;  // in the demo folder
  const char* what;
  std::vector<std::pair<const char*, const char*>> inputs;  // pin name, signal
  const char* output;
  int64_t samples;
};

bool render(const Patch& p, const std::string& dir) {
  Gen1Library lib;
  Gen1Runner runner(lib);
  std::string error;
  if (!load(besideExecutable(p.library), &lib, &runner, &error)) {
    fail(error);
    return false;
  }
  runner.setSampleRate(kRate);
  for (const auto& [name, text] : p.inputs) {
    Signal s;
    if (!Signal::parse(text, kRate, &s, &error)) {
      fail(std::string(p.library) + ": " + error);
      return false;
    }
    // The same pin gets its signal and is marked connected; the output below is connected too
    // before the run.
    runner.setInput(runner.findPin(name), s);
    runner.setConnected(runner.findPin(name));
  }
  int out = runner.findPin(p.output);
  runner.setConnected(out);
  runner.run(p.samples);
  const std::string path = dir + "/" + p.file;
  if (!writeWav(path, runner.recorded(out), kRate, &error)) {
    fail(std::string(p.library) + ": " + error);
    return false;
  }
  std::printf("wrote %s: \"%s\", %s\n", path.c_str(), runner.info().name.c_str(), p.what);
  // Only log lines that mention sleep or resume are shown, each prefixed with "sample", so the
  // demo shows where the module stopped and started processing.
  for (const std::string& line : runner.log())
    if (line.find("sleep") != std::string::npos || line.find("resume") != std::string::npos)
      std::printf("  sample %s\n", line.c_str());
  return true;
}

int oldestFilters(const std::string& outDir) {
  std::error_code ec;
  std::filesystem::create_directories(outDir, ec);
  if (ec)
    return fail("cannot make " + outDir + ": " + ec.message());
  // Both patches run two seconds. In LadderFilter, the input range 0-66150 is 1.5 s at 44100 Hz,
  // and the step at 44100 switches the cutoff after 1 s, so the last half second has no saw.
  const Patch patches[] = {
      {"Lowpass24.wbp", "lowpass24.wav", "110 Hz saw, cutoff swept by a 0.5 Hz sine, Q 0.5",
       {{"Input", "saw:110:0.5"}, {"Frequency", "sine:0.5:0.6"}, {"Q", "0.5"}}, "Output", 2 * kRate},
      {"LadderFilter.wbp", "ladderfilter.wav",
       "110 Hz saw for 1.5 s, cutoff 0.05 then 0.3 after 1 s, resonance 0.8; runs out, then sleeps",
       {{"Input", "saw:110:0.5@0-66150"}, {"Frequency", "step:44100:0.05:0.3"}, {"Resonance", "0.8"},
        {"Level", "0.25"}},
       "Output", 2 * kRate},
  };
  // A failed patch does not stop the other; the section exits with failure if either failed.
  int status = kExitOk;
  for (const Patch& p : patches)
    if (!render(p, outDir))
      status = kExitFailure;
  return status;
}

// Registers info and run for oldest-generation libraries, each with its usage text, plus the demo
// section.
const Registrar infoVerb("info", Generation::Oldest, info, "wbhost info LIBRARY");
const Registrar runVerb("run", Generation::Oldest, run,
                        "wbhost run LIBRARY [--rate HZ] [--block N] [--samples N] [--in PIN=SIGNAL]...\n"
                        "              [--out PIN]... [--print PIN] [--wav PIN=FILE]... [--calls]\n"
                        "                                  oldest generation: PIN is an index or a name; an\n"
                        "                                  input left alone holds its default (volts: 5 is 0.5)");
const Registrar demoSection("oldest filters", oldestFilters);

}  // namespace
}  // namespace host::cli
