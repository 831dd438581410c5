// wbhost's command registry. Each generation's commands live in a file of
// their own (cli_*.cpp) and register themselves here at start-up.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "library.h"
#include "numbers.h"

namespace host::cli {

using Args = std::vector<std::string>;

// A verb's handler for one generation: args start with LIBRARY. Results go to
// stdout; an error is one line on stderr and a non-zero exit code.
using Handler = int (*)(const Args& args);

// A section of `wbhost demo`: renders into outDir and prints what it wrote.
using DemoSection = int (*)(const std::string& outDir);

struct Registrar {
  Registrar(const char* verb, Generation gen, Handler handler, const char* usage);
  Registrar(const char* demoName, DemoSection section);
};

// Exit codes scripts can rely on.
enum : int { kExitOk = 0, kExitFailure = 1, kExitUsage = 2 };

// "wbhost: message" on stderr; returns code.
int fail(const std::string& message, int code = kExitFailure);

// Dispatches a command line (without the program name).
int main(const Args& args);

// Option parsing helpers shared by the generations' commands.
using host::parseInts;
using host::parseNumber;
using host::parseFloat;
using host::parseInt;
// "--name VALUE" or "--name=VALUE" at args[i]; advances i past the value.
bool takeOption(const Args& args, size_t* i, const char* name, std::string* value);

// The settings every run command shares. takeRunSetting takes args[*i] when
// it is --rate, --block, --samples or --calls (false otherwise); a bad value
// leaves its one-line message in *error.
struct RunSettings {
  int rate = 44100;
  int block = 64;
  int64_t samples = -1;  // unset: one second
  bool calls = false;
};
bool takeRunSetting(const Args& args, size_t* i, RunSettings* settings, std::string* error);

}  // namespace host::cli
