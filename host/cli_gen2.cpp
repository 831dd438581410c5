// wbhost commands for older-generation libraries (one module per library).
#include <cstdio>

#include "cli.h"
#include "gen2.h"
#include "signals.h"

namespace host::cli {
namespace {

// Maps the pin datatype codes to the names shown in the info table; any other code prints
// "unknown".
const char* typeName(int32_t datatype) {
  switch (datatype) {
    case kDtEnum: return "enum";
    case kDtText: return "text";
    case kDtMidi: return "midi";
    case kDtBool: return "bool";
    case kDtSample: return "sample";
    case kDtFloat: return "float";
    case kDtInt: return "int";
    default: return "unknown";
  }
}

int info(const Args& args) {
  Gen2Library lib;
  std::string error;
  if (!lib.open(args[0], &error))
    return fail(error);
  // Flags are printed in hex and the kit version as an int, after the name and identifier.
  const Gen2ModuleInfo& m = lib.info();
  std::printf("library: %s\ngeneration: older\nname: %s\nidentifier: %s\nkit version: %d\n"
              "module flags: 0x%X\nmodule flags2: 0x%X\nabout:\n",
              args[0].c_str(), m.name.c_str(), m.identifier.c_str(), static_cast<int>(m.kitVersion),
              static_cast<unsigned>(m.moduleFlags), static_cast<unsigned>(m.moduleFlags2));
  // Splits about on newlines with two-space indents. When no newline is left, the rest is printed
  // and start jumps to the size, so a final newline adds no empty line.
  size_t start = 0;
  while (start < m.about.size()) {
    size_t end = m.about.find('\n', start);
    std::string line = m.about.substr(start, end == std::string::npos ? std::string::npos : end - start);
    std::printf("  %s\n", line.c_str());
    start = end == std::string::npos ? m.about.size() : end + 1;
  }
  // Tab-separated so scripts can cut columns; "-" where there is none.
  std::printf("pins:\nindex\tdsp\tdir\ttype\tname\tdefault\tlist\tflags\n");
  // The dsp column shows "-" for pins with a negative dspIndex, which pinOf reports as belonging
  // to the GUI only. A default and a list are shown only when the pin has them.
  for (const Gen2Pin& p : lib.pins())
    std::printf("%d\t%s\t%s\t%s\t%s\t%s\t%s\t0x%X\n", p.index,
                p.dspIndex < 0 ? "-" : std::to_string(p.dspIndex).c_str(), p.direction == kDirOut ? "out" : "in",
                typeName(p.datatype), p.name.c_str(), p.hasDefault ? p.defaultText.c_str() : "-",
                p.hasList ? p.listOrRange.c_str() : "-", static_cast<unsigned>(p.flags));
  return kExitOk;
}

// Adds to the run settings the transport sent to the module and latency, where -1 means --latency
// was not given and nothing is sent.
struct RunOptions : RunSettings {
  int printPin = -1;
  std::vector<std::pair<int, std::string>> wavs;
  Gen2Transport transport;
  int latency = -1;
};

// PIN of "PIN" or "PIN=VALUE" (a table index or a name) as a DSP index.
int pinOf(const Gen2Dsp& dsp, const std::string& spec, std::string* value, std::string* error) {
  // Looks the name up in the DSP pin table first. If it is absent there, it checks the library's
  // full table to tell an unknown pin from a GUI-only one. A negative result always comes with
  // error set.
  size_t eq = spec.find('=');
  std::string name = spec.substr(0, eq);
  *value = eq == std::string::npos ? std::string() : spec.substr(eq + 1);
  int pin = dsp.findDspPin(name);
  if (pin < 0)
    *error = dsp.library().findPin(name) < 0 ? "no pin '" + name + "' (see wbhost info)"
                                             : "pin '" + name + "' belongs to the GUI only";
  return pin;
}

// True only if the DSP pin exists, its direction matches and its datatype is one of types.
bool pinIs(const Gen2Dsp& dsp, int pin, int32_t direction, std::initializer_list<int32_t> types) {
  const Gen2Pin* p = dsp.dspPin(pin);
  if (!p || p->direction != direction)
    return false;
  for (int32_t t : types)
    if (p->datatype == t)
      return true;
  return false;
}

// One pin option; its message on failure.
std::string applyPin(Gen2Dsp& dsp, const std::string& option, const std::string& spec, RunOptions* o) {
  std::string value, error;
  int pin = pinOf(dsp, spec, &value, &error);
  if (pin < 0)
    return error;
  if (option == "--in") {
    if (!pinIs(dsp, pin, kDirIn, {kDtSample}))
      return "--in needs a sample input, not '" + spec + "'";
    Signal s;
    if (!Signal::parse(value, o->rate, &s, &error))
      return error;
    dsp.setInput(pin, s);
  } else if (option == "--int") {
    if (!pinIs(dsp, pin, kDirIn, {kDtEnum, kDtInt, kDtBool}))
      return "--int needs an enum, int or bool input, not '" + spec + "'";
    int n = 0;
    int32_t item = 0;
    // A whole number is tried first, then an item of the pin's list: "--int Mode=2" sets 2
    // directly, while "--int Mode=Saw" sets the value that enumValue finds for Saw.
    if (parseInt(value, &n))
      dsp.setInt(pin, n);
    else if (gen2::enumValue(dsp.dspPin(pin)->listOrRange, value, &item))
      dsp.setInt(pin, item);
    else
      return "--int " + spec + ": not a whole number or an item of the pin's list";
  } else if (option == "--float") {
    float x = 0;
    if (!pinIs(dsp, pin, kDirIn, {kDtFloat}) || !parseFloat(value, &x))
      return "--float needs a float input and a number, not '" + spec + "'";
    dsp.setFloat(pin, x);
  } else if (option == "--text") {
    if (!pinIs(dsp, pin, kDirIn, {kDtText}))
      return "--text needs a text input, not '" + spec + "'";
    dsp.setText(pin, value);
  } else {  // --out, --print, --wav
    // All three output options connect the pin. A later --print replaces an earlier one, and --wav
    // needs a file name.
    if (!pinIs(dsp, pin, kDirOut, {kDtSample}))
      return "'" + spec + "' is not a sample output";
    if (option == "--wav" && value.empty())
      return "--wav takes PIN=FILE";
    dsp.setConnected(pin, true);
    if (option == "--print")
      o->printPin = pin;
    if (option == "--wav")
      o->wavs.emplace_back(pin, value);
  }
  return {};
}

int run(const Args& args) {
  Gen2Library lib;
  std::string error;
  if (!lib.open(args[0], &error))
    return fail(error);
  // The DSP is created before the options are parsed, so applyPin can check each pin against its
  // table.
  Gen2Dsp dsp(lib);
  if (!dsp.create(&error))
    return fail(args[0] + ": " + error);

  RunOptions o;
  std::vector<std::pair<std::string, std::string>> pinOptions;  // after the settings
  for (size_t i = 1; i < args.size(); ++i) {
    std::string v;
    double d = 0;
    bool pinOption = false;
    for (const char* name : {"--in", "--int", "--float", "--text", "--out", "--print", "--wav"})
      if (!pinOption && takeOption(args, &i, name, &v)) {
        pinOptions.emplace_back(name, v);
        pinOption = true;
      }
    if (pinOption)
      continue;
    // error is still empty here, because each earlier failure returned. A recognised setting with
    // a bad value fills it.
    if (takeRunSetting(args, &i, &o, &error)) {
      if (!error.empty())
        return fail(error, kExitUsage);
    } else if (takeOption(args, &i, "--tempo", &v)) {
      // Negative tempos are rejected, but zero is accepted.
      if (!parseNumber(v, &d) || d < 0)
        return fail("--tempo takes beats per minute", kExitUsage);
      o.transport.tempo = d;
    } else if (takeOption(args, &i, "--position", &v)) {
      if (!parseNumber(v, &o.transport.position))
        return fail("--position takes a song position in quarter notes", kExitUsage);
    } else if (takeOption(args, &i, "--signature", &v)) {
      // "6/8" is split at the slash, and both parts must be whole numbers, which go to numerator
      // and denominator.
      size_t slash = v.find('/');
      if (slash == std::string::npos || !parseInt(v.substr(0, slash), &o.transport.numerator) ||
          !parseInt(v.substr(slash + 1), &o.transport.denominator))
        return fail("--signature takes N/D, e.g. 6/8", kExitUsage);
    } else if (takeOption(args, &i, "--latency", &v)) {
      if (!parseInt(v, &o.latency) || o.latency < 0)
        return fail("--latency takes a whole number of samples", kExitUsage);
    } else if (args[i] == "--play") {
      o.transport.playing = true;
    } else if (args[i] == "--no-transport") {
      o.transport.available = false;
    } else {
      return fail("unknown or incomplete option '" + args[i] + "' (see wbhost --help)", kExitUsage);
    }
  }
  // Without --samples, the run lasts one second at the chosen rate.
  if (o.samples < 0)
    o.samples = o.rate;
  // Order of calls: rate and block size, then the pin options, then transport and latency, then
  // open, then run.
  dsp.setSampleRate(static_cast<float>(o.rate));
  dsp.setBlockSize(o.block);
  for (const auto& [option, spec] : pinOptions) {
    std::string why = applyPin(dsp, option, spec, &o);
    if (!why.empty())
      return fail(why, kExitUsage);
  }

  dsp.setTransport(o.transport);
  // Host latency is passed only when --latency was given.
  if (o.latency >= 0)
    dsp.setPluginHostLatency(o.latency);
  dsp.open();
  dsp.run(o.samples);

  if (o.printPin >= 0)
    for (float v : dsp.recorded(o.printPin))
      std::printf("%s\n", formatSample(v).c_str());
  for (const auto& [pin, path] : o.wavs)
    if (!writeWav(path, dsp.recorded(pin), o.rate, &error))
      return fail(error);
  // With --calls, each recorded call the module made is printed, one per line.
  if (o.calls)
    for (const Gen2Call& c : dsp.calls())
      std::printf("%s\n", c.describe().c_str());
  return kExitOk;
}

const Registrar infoVerb("info", Generation::Older, info, "wbhost info LIBRARY");
const Registrar runVerb("run", Generation::Older, run,
                        "wbhost run LIBRARY [--rate HZ] [--block N] [--samples N] [--in PIN=SIGNAL]...\n"
                        "              [--int PIN=N|ITEM]... [--float PIN=X]... [--text PIN=TEXT]... [--out PIN]...\n"
                        "              [--print PIN] [--wav PIN=FILE]... [--calls] [--tempo BPM] [--position PPQ]\n"
                        "              [--play] [--signature N/D] [--no-transport] [--latency N]\n"
                        "                                  older generation: PIN is a table index or a name");

}  // namespace
}  // namespace host::cli
