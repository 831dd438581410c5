// What the demo's sections share: opening a library beside wbhost, an output
// streamed into a WAV file, the "wrote FILE: ..." line, and a table of takes
// rendered one after another.
#pragma once

#include <cstdio>
#include <string>

#include "cli.h"
#include "library.h"
#include "runner.h"
#include "sinks.h"

namespace host::cli {

// Opens the library named `file` beside wbhost; false with the message given.
template <class Library>
bool openBeside(Library& lib, const char* file) {
  std::string error;
  if (lib.open(besideExecutable(file), &error))
    return true;
  fail(error);
  return false;
}

// The line that tells what a section wrote.
inline void printWrote(const std::string& path, const std::string& what) {
  std::printf("wrote %s: %s\n", path.c_str(), what.c_str());
}
// The same for a module's output: its name in quotes, then what it played.
inline void printWrote(const std::string& path, const std::string& module, const char* what) {
  std::printf("wrote %s: \"%s\", %s\n", path.c_str(), module.c_str(), what);
}

// Calls run() with `pin`'s samples streamed into a WAV file at `path`; true
// once the run succeeded and the file is complete. The file lives only for
// this call, so the runner is not run again afterwards.
template <class Run>
bool runIntoWav(Runner& runner, int32_t pin, const std::string& path, int rate, Run&& run, std::string* error) {
  WavSink wav(path, rate);
  runner.addSink(pin, &wav);
  return run() && wav.finish(error);
}

// Renders every take, going on past a failed one (its message already given);
// the section's exit code.
template <class Takes, class Render>
int renderEach(const Takes& takes, Render&& render) {
  int status = kExitOk;
  for (const auto& take : takes)
    if (!render(take))
      status = kExitFailure;
  return status;
}

}  // namespace host::cli
