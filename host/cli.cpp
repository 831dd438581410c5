/*
 * Keeps wbhost's command registry and turns a command line into a call on it. Registrar
 * constructors, run during static initialisation, fill two function-local tables: one of verbs
 * keyed by name and library generation, and one of demo sections keyed by name. main handles help
 * and demo itself and checks that some generation registers the verb. It then opens the library
 * only to learn its generation, closes it, and hands the remaining arguments to that generation's
 * handler. takeOption and takeRunSetting are shared helpers that handlers use to walk their own
 * arguments.
 */
#include "cli.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <tuple>

namespace host::cli {

namespace {

// One registered command: the handler to call and the usage line printHelp shows for it.
struct Verb {
  Handler handler;
  const char* usage;
};

// A function-local static is built on first use, so it exists before any Registrar in another
// translation unit writes into it during static initialisation, whatever order those units start
// in.
std::map<std::pair<std::string, Generation>, Verb>& verbs() {
  static std::map<std::pair<std::string, Generation>, Verb> table;
  return table;
}

// Built on first use for the same reason as verbs(); keyed by name, so demo runs its sections in
// name order.
std::map<std::string, DemoSection>& demos() {
  static std::map<std::string, DemoSection> table;
  return table;
}

void printHelp() {
  std::printf(
      "wbhost: load and drive Wirebench plug-in libraries without the editor\n"
      "\n"
      "usage:\n"
      "  wbhost info LIBRARY             describe a library\n");
  // Entries are ordered by name, then generation, so a verb registered for several generations
  // prints one usage line for each; info is skipped because its line is printed above.
  for (const auto& [key, verb] : verbs())
    if (key.first != "info")
      std::printf("  %s\n", verb.usage);
  std::printf(
      "  wbhost demo [OUTDIR]            render the built-in demo of every library\n"
      "  wbhost --help                   this text\n"
      "\n"
      "SIGNAL is a number (a constant that does not stream) or a streaming source:\n"
      "  dc:V  sine:HZ[:AMP]  saw:HZ[:AMP]  noise[:AMP[:SEED]]  step:SAMPLE:FROM:TO  wav:FILE\n"
      "which may end in @FROM-TO: it streams only in samples FROM to TO-1.\n"
      "\n"
      "examples:\n"
      "  wbhost info QV_Talvik.wbm\n"
      "  wbhost run QV_Talvik.wbm QV_Talvik --in 0=saw:110 --in 1=0.05 --in 2=0.5 --wav 3=out.wav\n");
}

// With no sections registered, it lists each library in the list that loads from beside the
// executable by calling main with info. Otherwise it runs every section into outDir, which
// defaults to wbhost-demo, and reports failure if any section failed while still running the rest.
int demo(const Args& args) {
  std::string outDir = args.empty() ? "wbhost-demo" : args[0];
  if (demos().empty()) {
    // Nothing renders yet: describe what is built.
    static const char* const kLibraries[] = {"QV_Talvik.wbm", "QV_Morvane.wbm", "Ostrand.dll", "Vontrel.dll",
                                             "MultiStageEnvelope.dll", "HostMultiClock.dll",
                                             "VariClockPulse.dll", "Lowpass24.wbp", "LadderFilter.wbp"};
    int shown = 0;
    for (const char* name : kLibraries) {
      std::string path = besideExecutable(name);
      Library lib;
      // A null error pointer makes this a bare load test; a library that does not open is skipped
      // without a message.
      if (!lib.open(path, nullptr))
        continue;
      lib.close();
      main({"info", path});
      ++shown;
    }
    if (shown == 0)
      std::printf("no libraries built beside wbhost\n");
    return kExitOk;
  }
  int status = kExitOk;
  for (const auto& [name, section] : demos()) {
    std::printf("== %s\n", name.c_str());
    if (section(outDir) != kExitOk)
      status = kExitFailure;
  }
  return status;
}

}  // namespace

Registrar::Registrar(const char* verb, Generation gen, Handler handler, const char* usage) {
  verbs()[{verb, gen}] = {handler, usage};
}

Registrar::Registrar(const char* demoName, DemoSection section) { demos()[demoName] = section; }

int fail(const std::string& message, int code) {
  std::fprintf(stderr, "wbhost: %s\n", message.c_str());
  return code;
}

// Matches name as a prefix of args[*i], then takes the value from the next argument or from after
// '='. With name "--rate", "--rate 48000" gives "48000" and leaves *i on the value, "--rate=48000"
// gives "48000" without moving *i, and "--rates" is no match because the character after the
// prefix is not '='.
bool takeOption(const Args& args, size_t* i, const char* name, std::string* value) {
  const std::string& a = args[*i];
  size_t n = std::strlen(name);
  if (a.compare(0, n, name) != 0)
    return false;
  if (a.size() == n) {
    // A bare option in the last place has no value; it counts as no match and *i is left
    // unchanged.
    if (*i + 1 >= args.size())
      return false;
    *value = args[++*i];
    return true;
  }
  if (a[n] != '=')
    return false;
  *value = a.substr(n + 1);
  return true;
}

// True means args[*i] was a run setting even when its value was bad, so the caller must also check
// *error; false leaves the argument for the caller. *i moves only as takeOption moves it.
bool takeRunSetting(const Args& args, size_t* i, RunSettings* settings, std::string* error) {
  std::string v;
  if (takeOption(args, i, "--rate", &v)) {
    if (!parseInt(v, &settings->rate) || settings->rate <= 0)
      *error = "--rate takes a positive whole number of hertz";
  } else if (takeOption(args, i, "--block", &v)) {
    if (!parseInt(v, &settings->block) || settings->block <= 0)
      *error = "--block takes a positive whole number of samples";
  } else if (takeOption(args, i, "--samples", &v)) {
    int n = 0;
    if (!parseInt(v, &n) || n < 0)
      *error = "--samples takes a whole number, 0 or more";
    settings->samples = n;
  } else if (args[*i] == "--calls") {
    settings->calls = true;
  } else {
    return false;
  }
  return true;
}

int main(const Args& args) {
  if (args.empty())
    return printHelp(), kExitUsage;
  const std::string& verb = args[0];
  if (verb == "--help" || verb == "-h" || verb == "help")
    return printHelp(), kExitOk;
  Args rest(args.begin() + 1, args.end());
  if (verb == "demo")
    return demo(rest);
  // A verb counts as known when any generation registers it, so a misspelt command fails as a
  // usage error before any library is opened.
  bool known = false;
  for (const auto& entry : verbs())
    known = known || entry.first.first == verb;
  if (!known)
    return fail("unknown command '" + verb + "' (see wbhost --help)", kExitUsage);
  if (rest.empty())
    return fail(verb + " needs a LIBRARY (see wbhost --help)", kExitUsage);
  // The library is opened only to read its generation and then closed; the handler gets the
  // arguments with LIBRARY first and loads it itself.
  Library lib;
  std::string error;
  if (!lib.open(rest[0], &error))
    return fail(error);
  Generation gen = lib.generation();
  lib.close();
  // A known verb can still lack a handler for this library's generation; that is an ordinary
  // failure, not a usage error.
  auto it = verbs().find({verb, gen});
  if (it == verbs().end())
    return fail(std::string("'") + verb + "' is not available for " + generationName(gen) +
                "-generation library " + rest[0]);
  return it->second.handler(rest);
}

}  // namespace host::cli
