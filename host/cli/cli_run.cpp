/*
 * Implements `wbhost run` once for every generation, in two passes. readOptions loads the library
 * through the session and sorts the arguments into run settings, the session's own options and pin
 * options. It applies the pin options only after every setting is known, and it records the
 * outputs to print or write in a RunPlan. runPlan then hangs a print sink and WAV sinks on the
 * session's runner, runs the module, and checks that each requested output was written before it
 * finishes the sinks and keeps the files. Option problems exit with kExitUsage; run and file
 * problems exit through fail's default code.
 */
#include "cli_run.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <set>

#include "pin_codes.h"
#include "sinks.h"

namespace host::cli {

namespace {

// --rate, --block, --samples or --calls at args[*i]; a bad value leaves its
// one-line message in *error.
bool takeRunSetting(const Args& args, size_t* i, RunSettings* settings, std::string* error) {
  // True whenever the argument is one of the four settings, even when its value is bad. The caller
  // tells the two cases apart by whether *error is empty.
  std::string v;
  if (takeOption(args, i, "--rate", &v)) {
    if (!parseInt(v, &settings->rate) || settings->rate <= 0)
      *error = "--rate takes a positive whole number of hertz";
  } else if (takeOption(args, i, "--block", &v)) {
    // The block must lie in 1..Runner::kMaxBlock; readOptions may shrink it further to fit the
    // run's length.
    if (!parseInt(v, &settings->block) || settings->block <= 0 || settings->block > Runner::kMaxBlock)
      *error = "--block takes a positive whole number of samples, at most " + std::to_string(Runner::kMaxBlock);
  } else if (takeOption(args, i, "--samples", &v)) {
    // 0 samples is allowed. Leaving the option out keeps the -1 default, which readOptions turns
    // into one second.
    if (!parseInt64(v, &settings->samples) || settings->samples < 0)
      *error = "--samples takes a whole number, 0 or more";
  } else if (args[*i] == "--calls") {
    settings->calls = true;
  } else {
    // Not a run setting: the caller then offers the argument to the session's own options.
    return false;
  }
  return true;
}

// One pin option as typed: its name and the text after it. These are held until every setting is
// read, because --in parses its signal at the final rate and sample count.
struct PinOption {
  std::string name;
  std::string spec;
};

// What the options ask of a run, once read and checked.
struct RunPlan {
  RunSettings settings;
  int32_t printPin = -1;
  std::vector<std::pair<int32_t, std::string>> wavs;
};

// Loads the library and reads the options into the session and the plan;
// kExitOk, or the exit code of the error it printed.
int readOptions(const Args& args, RunSession& session, RunPlan* plan) {
  // `used` counts the arguments after LIBRARY that load consumed, so option parsing starts at 1 +
  // used. `code` is kExitFailure unless load chooses another.
  size_t used = 0;
  std::string error;
  int code = kExitFailure;
  if (!session.load(args, &used, &error, &code))
    return fail(error, code);

  RunSettings& settings = plan->settings;
  std::vector<PinOption> pinOptions;  // applied after the settings
  const auto values = session.valueOptions();
  // Each argument is tried in turn as a shared pin option, a generation value option, a run
  // setting and a session option; `taken` stops at the first match.
  for (size_t i = 1 + used; i < args.size(); ++i) {
    std::string v;
    bool taken = false;
    for (const char* name : {"--in", "--out", "--print", "--wav"})
      if (!taken && takeOption(args, &i, name, &v))
        pinOptions.push_back({name, v}), taken = true;
    for (const auto& [name, form] : values)
      if (!taken && takeOption(args, &i, name, &v))
        pinOptions.push_back({name, v}), taken = true;
    if (taken)
      continue;
    // The session sees the argument only when it is not a run setting. A set error means the
    // option was recognised but its value was bad.
    if (takeRunSetting(args, &i, &settings, &error) || session.takeOption(args, &i, &error)) {
      if (!error.empty())
        return fail(error, kExitUsage);
      continue;
    }
    return fail("unknown or incomplete option '" + args[i] + "' (see wbhost --help)", kExitUsage);
  }
  // An unset count becomes the rate: the default 44100 Hz gives 44100 samples, one second.
  if (settings.samples < 0)
    settings.samples = settings.rate;
  // No block, and so no buffer, larger than the run: the module is told so.
  settings.block = static_cast<int>(std::clamp<int64_t>(settings.samples, 1, settings.block));

  int32_t& printPin = plan->printPin;
  auto& wavs = plan->wavs;
  std::set<int32_t> given;  // pins that took a value or a signal
  // The library is listed first. --wav paths are added with true, while the library and signal
  // files are added with false.
  std::vector<NamedFile> files = {{"the library " + args[0], args[0], false}};
  for (const PinOption& o : pinOptions) {
    // --out, --print and --wav name outputs; every other option gives an input or value.
    const bool output = o.name == "--out" || o.name == "--print" || o.name == "--wav";
    const size_t eq = o.spec.find('=');
    // --in, --wav and the session's value options need PIN=VALUE; --out and --print take a bare
    // pin.
    const bool needsValue = o.name != "--out" && o.name != "--print";
    std::string form = "ID=SIGNAL";
    for (const auto& [name, f] : values)
      if (o.name == name)
        form = f;
    if (o.name == "--wav")
      form = "ID=FILE";
    // An empty text is a value like any other.
    if (needsValue && (eq == std::string::npos || (eq + 1 == o.spec.size() && o.name != "--text")))
      return fail(o.name + " takes " + form + ", not '" + o.spec + "'", kExitUsage);
    if (!needsValue && eq != std::string::npos)
      return fail(o.name + " takes a pin, not '" + o.spec + "'", kExitUsage);
    // With no '=' the whole spec is the pin text, since substr(0, npos) takes everything.
    const std::string value = needsValue ? o.spec.substr(eq + 1) : std::string();
    int32_t pin = session.pin(o.spec.substr(0, eq), &error);
    if (pin < 0)
      return fail(o.name + " " + o.spec + ": " + error, kExitUsage);
    if (output) {
      if (!session.isAudio(pin, kDirOut))
        return fail(o.name + " needs an audio output, not '" + o.spec + "'", kExitUsage);
      // Repeating --print with the same pin is accepted; naming a second pin fails.
      if (o.name == "--print") {
        if (printPin >= 0 && printPin != pin)
          return fail("--print takes one output (use --wav for more)", kExitUsage);
        printPin = pin;
      }
      if (o.name == "--wav") {
        wavs.emplace_back(pin, value);
        files.push_back({o.name + " " + o.spec, value, true});
      }
      session.declareOutput(pin);
      continue;
    }
    // One value or signal per pin and run, whatever the option.
    if (o.name != "--midi" && !given.insert(pin).second)
      return fail(o.name + " " + o.spec.substr(0, eq) + " given twice", kExitUsage);
    // Only --in reaches this point among the shared options; the other pin options here are the
    // session's value options.
    if (o.name == "--in") {
      if (!session.isAudio(pin, kDirIn))
        return fail("--in needs an audio input, not '" + o.spec + "'", kExitUsage);
      Signal s;
      // The signal is parsed with the final rate and sample count, which is why pin options wait
      // until every setting has been read.
      if (!Signal::parse(value, settings.rate, &s, &error, settings.samples))
        return fail("--in " + o.spec.substr(0, eq) + ": " + error, kExitUsage);
      // A signal read from a file adds that file to the claimed list, so it is checked together
      // with the WAV outputs.
      if (!s.file().empty())
        files.push_back({"--in " + o.spec, s.file(), false});
      session.setInput(pin, s);
      continue;
    }
    // Whatever remains is a session value option; a non-empty answer is its usage message.
    std::string why = session.setValue(o.name, pin, value, settings);
    if (!why.empty())
      return fail(why, kExitUsage);
  }
  // Refused before anything renders: a header that cannot state the run
  // would describe another file than the one written.
  if (!wavs.empty())
    if (std::string why = wavLimit(settings.samples, settings.rate); !why.empty())
      return fail("--wav: " + why, kExitUsage);
  // The session's own files join the list before claimFiles checks them all. claimFiles is passed
  // "--print" only when stdout carries samples.
  session.addFiles(&files);
  if (std::string why = claimFiles(files, printPin >= 0 ? "--print" : ""); !why.empty())
    return fail(why, kExitUsage);
  return kExitOk;
}

// Runs the module as planned, its outputs streamed to their sinks as the run goes.
int runPlan(RunSession& session, const RunPlan& plan) {
  // Needs a plan that readOptions returned kExitOk for: the pins it names are already checked as
  // audio outputs.
  const RunSettings& settings = plan.settings;
  const int32_t printPin = plan.printPin;
  const auto& wavs = plan.wavs;
  Runner& runner = session.runner();
  std::string error;
  PrintSink print;
  std::vector<std::unique_ptr<WavSink>> files;
  if (printPin >= 0)
    runner.addSink(printPin, &print);
  for (const auto& [pin, path] : wavs) {
    // Each WAV file is opened with the rate and the planned length before the run. One that cannot
    // open stops the command before any sample renders.
    files.push_back(std::make_unique<WavSink>(path, settings.rate, settings.samples));
    if (!files.back()->ok(&error))
      return fail(error);
    runner.addSink(pin, files.back().get());
  }
  // Sends are listed only when stdout carries neither the call log nor printed samples.
  if (!session.run(settings, !settings.calls && printPin < 0, &error))
    return fail(error);
  // The print and WAV pins are merged so each output is checked once. A pin the module never wrote
  // fails the command even after a successful run.
  std::set<int32_t> outputs(printPin >= 0 ? std::set<int32_t>{printPin} : std::set<int32_t>{});
  for (const auto& [pin, path] : wavs)
    outputs.insert(pin);
  for (int32_t pin : outputs)
    if (!runner.everWritten(pin))
      return fail("the module wrote nothing to output " + std::to_string(pin));
  // The printed stream is finished before the WAV files are completed.
  if (printPin >= 0 && !print.finish(&error))
    return fail(error);
  for (const auto& file : files)
    if (!file->complete(&error))
      return fail(error);
  for (const auto& file : files) {
    std::string wrote;
    // The "wrote" note is left empty while stdout carries printed samples, so it never mixes into
    // them.
    if (printPin < 0)
      wrote = "wrote " + file->path() + " (" + std::to_string(file->samples()) + " samples)";
    keepWhenDone(std::move(file->file()), std::move(wrote));
  }
  // The call log comes last, after every output is finished.
  if (settings.calls)
    session.printCalls();
  return kExitOk;
}

}  // namespace

// runPlan runs only when reading the options ended in kExitOk; otherwise the exit code readOptions
// printed with is returned.
int run(const Args& args, RunSession& session) {
  RunPlan plan;
  const int code = readOptions(args, session, &plan);
  return code == kExitOk ? runPlan(session, plan) : code;
}

}  // namespace host::cli
