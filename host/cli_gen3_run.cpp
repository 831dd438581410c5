// wbhost run for newest-generation libraries: one module, driven block by
// block with signals on its audio inputs and control values at the start.
#include <cctype>
#include <cstdio>
#include <map>

#include "gen3_runner.h"
#include "cli.h"
#include "gen3.h"
#include "signals.h"

namespace host::cli {
namespace {

// Pin options collected before the run: inputs as unparsed signal text, outputs as a list without
// repeats, control values, WAV files, and MIDI messages, each with its pin and the sample it is
// sent at.
struct RunOptions : RunSettings {
  int printPin = -1;
  std::vector<std::pair<int, std::string>> inputs;  // pin, signal text
  std::vector<int> outputs;
  std::vector<std::pair<int, int32_t>> ints;
  std::vector<std::pair<int, float>> floats;
  std::vector<std::pair<int, std::string>> wavs;
  struct Midi {
    int pin;
    std::vector<uint8_t> bytes;
    int64_t sample;
  };
  std::vector<Midi> midi;
};

// "HEXBYTES@SAMPLE", e.g. "903c64@100": one message and its sample.
bool parseMidi(const std::string& text, std::vector<uint8_t>* bytes, int64_t* sample) {
  size_t at = text.find('@');
  int n = 0;
  if (at == std::string::npos || at == 0 || at % 2 != 0 || !parseInt(text.substr(at + 1), &n) || n < 0)
    return false;
  bytes->clear();
  for (size_t i = 0; i < at; i += 2) {
    if (!std::isxdigit(static_cast<unsigned char>(text[i])) || !std::isxdigit(static_cast<unsigned char>(text[i + 1])))
      return false;
    bytes->push_back(static_cast<uint8_t>(std::stoul(text.substr(i, 2), nullptr, 16)));
  }
  *sample = n;
  return true;
}

// "ID=VALUE": the pin id and the value; false when either is missing.
bool splitPin(const std::string& spec, int* pin, std::string* value) {
  // The pin must be a non-negative whole number and the value non-empty, so "3=" and "x=1" are
  // both false.
  size_t eq = spec.find('=');
  if (eq == std::string::npos || !parseInt(spec.substr(0, eq), pin) || *pin < 0)
    return false;
  *value = spec.substr(eq + 1);
  return !value->empty();
}

// Keeps each pin once: "--out 2 --wav 2=a.wav" declares pin 2 once.
void declareOutput(RunOptions* o, int pin) {
  for (int p : o->outputs)
    if (p == pin)
      return;
  o->outputs.push_back(pin);
}

// One pin option; its message on failure.
std::string applyPin(const std::string& option, const std::string& spec, RunOptions* o) {
  int pin = -1;
  std::string value;
  if (option == "--out" || option == "--print") {
    if (!parseInt(spec, &pin) || pin < 0)
      return option + " takes a pin id, not '" + spec + "'";
    declareOutput(o, pin);
    if (option == "--print") {
      // Repeating --print with the same pin is allowed; a second, different pin is rejected.
      if (o->printPin >= 0 && o->printPin != pin)
        return "--print takes one output (use --wav for more)";
      o->printPin = pin;
    }
    return {};
  }
  if (!splitPin(spec, &pin, &value))
    return option + " takes ID=" +
           (option == "--in"     ? "SIGNAL"
            : option == "--wav"  ? "FILE"
            : option == "--midi" ? "HEXBYTES@SAMPLE"
                                 : "VALUE") +
           ", not '" + spec + "'";
  if (option == "--in") {
    // Only --in rejects a repeated pin; repeated --int or --float values are all queued.
    for (const auto& [p, text] : o->inputs)
      if (p == pin)
        return "--in " + std::to_string(pin) + " given twice";
    o->inputs.emplace_back(pin, value);
  } else if (option == "--int") {
    int n = 0;
    if (!parseInt(value, &n))
      return "--int " + spec + ": not a whole number";
    o->ints.emplace_back(pin, n);
  } else if (option == "--float") {
    float x = 0;
    if (!parseFloat(value, &x))
      return "--float " + spec + ": not a number";
    o->floats.emplace_back(pin, x);
  } else if (option == "--midi") {
    RunOptions::Midi m{pin, {}, 0};
    if (!parseMidi(value, &m.bytes, &m.sample))
      return "--midi " + spec + ": use ID=HEXBYTES@SAMPLE, e.g. 0=803c00@100";
    // o.samples is final here, because pin options are applied after the default is set: with the
    // default 44100 samples, "@44100" is rejected.
    if (m.sample >= o->samples)
      return "--midi " + spec + ": sample " + std::to_string(m.sample) + " is past the run's " +
             std::to_string(o->samples) + " samples";
    o->midi.push_back(std::move(m));
  } else {  // --wav
    declareOutput(o, pin);
    o->wavs.emplace_back(pin, value);
  }
  return {};
}

int run(const Args& args) {
  // args[1] must be the module id, not an option, so "wbhost run lib.dll --rate 48000" is refused.
  if (args.size() < 2 || args[1].compare(0, 2, "--") == 0)
    return fail("run needs a MODULE_ID after the library (see wbhost info " + args[0] + ")", kExitUsage);
  RunOptions o;
  std::vector<std::pair<std::string, std::string>> pinOptions;  // applied after the settings
  for (size_t i = 2; i < args.size(); ++i) {
    std::string v;
    bool pinOption = false;
    for (const char* name : {"--in", "--out", "--int", "--float", "--print", "--wav", "--midi"})
      if (!pinOption && takeOption(args, &i, name, &v)) {
        pinOptions.emplace_back(name, v);
        pinOption = true;
      }
    if (pinOption)
      continue;
    std::string error;
    if (!takeRunSetting(args, &i, &o, &error))
      return fail("unknown or incomplete option '" + args[i] + "' (see wbhost --help)", kExitUsage);
    if (!error.empty())
      return fail(error, kExitUsage);
  }
  if (o.samples < 0)
    o.samples = o.rate;
  // Applying these after the samples default is what lets the --midi check above see the run's
  // length.
  for (const auto& [option, spec] : pinOptions) {
    std::string why = applyPin(option, spec, &o);
    if (!why.empty())
      return fail(why, kExitUsage);
  }
  std::vector<std::pair<int, Signal>> signals;
  // Signals are parsed before the library is opened, so a bad signal fails with the usage code
  // without loading anything.
  for (const auto& [pin, text] : o.inputs) {
    Signal s;
    std::string error;
    if (!Signal::parse(text, o.rate, &s, &error))
      return fail("--in " + std::to_string(pin) + ": " + error, kExitUsage);
    signals.emplace_back(pin, s);
  }

  Gen3Library lib;
  std::string error;
  if (!lib.open(args[0], &error))
    return fail(error);
  // The runner gets the chosen rate and block size; create fills error when the module id is
  // unknown to the library.
  Gen3Runner runner(o.rate, o.block);
  if (!runner.create(lib, toUtf16(args[1]), &error))
    return fail(error);
  // At sample 0 the graph starts, then the controls take their values and
  // the inputs that stream from the start begin streaming.
  EventList& events = runner.events();
  events.start(0);
  for (const auto& [pin, n] : o.ints)
    events.intValue(0, pin, n);
  for (const auto& [pin, x] : o.floats)
    events.floatValue(0, pin, x);
  // MIDI messages are queued at their own samples, after the start event and the control values at
  // sample 0.
  for (const RunOptions::Midi& m : o.midi)
    events.midi(m.sample, m.pin, m.bytes);
  for (const auto& [pin, s] : signals)
    runner.addInput(pin, s);
  for (int pin : o.outputs)
    runner.addOutput(pin);
  if (!runner.run(o.samples, &error))
    return fail(args[1] + ": " + error);

  if (o.printPin >= 0)
    for (float v : runner.heldOutput(o.printPin))
      std::printf("%s\n", formatSample(v).c_str());
  for (const auto& [pin, path] : o.wavs) {
    if (!writeWav(path, runner.heldOutput(pin), o.rate, &error))
      return fail(error);
    // The file line is printed only without --print, so with --print stdout holds nothing but the
    // samples.
    if (o.printPin < 0)
      std::printf("wrote %s (pin %d, %lld samples)\n", path.c_str(), pin, static_cast<long long>(o.samples));
  }
  // --calls prints every host call. Otherwise, unless --print is given, only the SetPinValue calls
  // are printed.
  if (o.calls)
    for (const AudioHostCall& c : runner.host().calls())
      std::printf("%s\n", c.describe().c_str());
  else if (o.printPin < 0)  // what MIDI and control outputs sent; stdout is the samples' with --print
    for (const AudioHostCall& c : runner.host().callsOf(AudioHostCall::Kind::SetPinValue))
      std::printf("%s\n", c.describe().c_str());
  return kExitOk;
}

const Registrar runVerb("run", Generation::Newest, run,
                        "wbhost run LIBRARY MODULE_ID [--rate HZ] [--block N] [--samples N]\n"
                        "              [--in ID=SIGNAL]... [--out ID]... [--int ID=N]... [--float ID=X]...\n"
                        "              [--midi ID=HEXBYTES@SAMPLE]... [--print ID] [--wav ID=FILE]... [--calls]\n"
                        "                                  newest generation: ID is a pin number; every audio\n"
                        "                                  pin needs --in or --out (--print, --wav declare it);\n"
                        "                                  --midi sends a message (hex) to a MIDI input; what MIDI\n"
                        "                                  and control outputs send is listed unless --print");

}  // namespace
}  // namespace host::cli
