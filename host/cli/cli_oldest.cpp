// wbhost commands for oldest-generation libraries (one module per library,
// made by the library's `main`).
#include <cstdio>

#include "cli_run.h"
#include "oldest_runner.h"

namespace host::cli {
namespace {

// The library is opened and its one module made through the runner. Either failure returns through
// fail with the message left in `error`.
int info(const Args& args) {
  OldestLibrary lib;
  OldestRunner runner(lib);
  std::string error;
  if (!lib.open(args[0], &error) || !runner.create(&error))
    return fail(error);
  const OldestModuleInfo& m = runner.info();
  std::printf("library: %s\ngeneration: oldest\nname: %s\nidentifier: %s\nabout:\n", args[0].c_str(),
              m.name.c_str(), m.identifier.c_str());
  printIndented(m.about);
  // Tab-separated so scripts can cut columns; "-" where there is none.
  std::printf("pins:\nindex\tdir\ttype\tname\tdefault\n");
  // One row per pin. Any direction other than kDirOut shows as "in", and a pin without a default
  // shows "-".
  for (const OldestPinInfo& p : runner.pins())
    std::printf("%d\t%s\t%s\t%s\t%s\n", p.index, p.direction == kDirOut ? "out" : "in", datatypeName(p.datatype),
                p.name.c_str(), p.hasDefault ? p.defaultText.c_str() : "-");
  return kExitOk;
}

// The oldest generation's RunSession. load consumes no arguments after LIBRARY. There are no value
// options, so readOptions routes only --in, --out, --print and --wav here and never calls
// setValue.
class OldestSession : public RunSession {
 public:
  bool load(const Args& args, size_t*, std::string* error, int*) override {
    if (!lib_.open(args[0], error) || !runner_.create(error))
      return false;
    // runPlan streams outputs through the sinks it adds, so the runner is told not to keep them.
    runner_.runner().keepOutputs(false);
    return true;
  }
  std::vector<std::pair<const char*, const char*>> valueOptions() const override { return {}; }
  int32_t pin(const std::string& text, std::string* error) const override {
    int pin = runner_.findPin(text);
    if (pin < 0)
      *error = "no pin '" + text + "' (see wbhost info)";
    return pin;
  }
  bool isAudio(int32_t pin, int32_t direction) const override { return runner_.isAudio(pin, direction); }
  // An input is marked connected as well as given its signal. An output (declareOutput) is only
  // marked connected.
  void setInput(int32_t pin, const Signal& signal) override {
    runner_.setInput(pin, signal);
    runner_.setConnected(pin);
  }
  void declareOutput(int32_t pin) override { runner_.setConnected(pin); }
  std::string setValue(const std::string&, int32_t, const std::string&, const RunSettings&) override { return {}; }
  Runner& runner() override { return runner_.runner(); }
  // The rate, block and call-log flag are pushed into the runner just before running
  // settings.samples; listSends is not used by this generation.
  bool run(const RunSettings& settings, bool, std::string* error) override {
    runner_.setSampleRate(settings.rate);
    runner_.setBlockSize(settings.block);
    runner_.keepLog(settings.calls);
    return runner_.run(settings.samples, error);
  }
  void printCalls() override {
    for (const std::string& line : runner_.log())
      std::printf("%s\n", line.c_str());
  }

 private:
  // lib_ is declared before runner_, so it is built first; runner_ is initialised from it.
  OldestLibrary lib_;
  OldestRunner runner_{lib_};
};

// Both verbs are registered for the oldest generation; runWith makes a fresh OldestSession for
// each call.
const Registrar infoVerb("info", Generation::Oldest, info, "wbhost info LIBRARY");
const Registrar runVerb("run", Generation::Oldest, runWith<OldestSession>,
                        "wbhost run LIBRARY [--rate HZ] [--block N] [--samples N] [--in PIN=SIGNAL]...\n"
                        "              [--out PIN]... [--print PIN] [--wav PIN=FILE]... [--calls]\n"
                        "                                  oldest generation: PIN is an index or a name; an\n"
                        "                                  input left alone holds its default (volts: 5 is 0.5)");

}  // namespace
}  // namespace host::cli
