// `wbhost run`, written once: the settings and pin options every generation
// shares, the outputs streamed to stdout or WAV files, the errors. Each
// generation supplies a Session for what differs.
#pragma once

#include <cstdint>
#include <string>

#include "cli.h"
#include "runner.h"
#include "signals.h"

namespace host::cli {

struct RunSettings {
  int rate = 44100;
  int block = 64;
  int64_t samples = -1;  // unset: one second
  bool calls = false;
};

class RunSession {
 public:
  virtual ~RunSession() = default;
  // Loads the library (and, for the newest generation, makes the module
  // named after it); how many arguments after LIBRARY it used.
  virtual bool load(const Args& args, size_t* used, std::string* error, int* code) = 0;
  // An option only this generation knows (args[*i]); false when it is not one.
  virtual bool takeOption(const Args&, size_t*, std::string*) { return false; }
  // Options that give a pin a value: names and what follows the '='.
  virtual std::vector<std::pair<const char*, const char*>> valueOptions() const = 0;
  // The pin a text names: a number or name, -1 with the message when none.
  virtual int32_t pin(const std::string& text, std::string* error) const = 0;
  // Whether a pin is an audio pin of that direction (kDirIn, kDirOut).
  virtual bool isAudio(int32_t pin, int32_t direction) const = 0;
  virtual void setInput(int32_t pin, const Signal& signal) = 0;
  virtual void declareOutput(int32_t pin) = 0;
  // A value option; its usage message when the value does not fit.
  virtual std::string setValue(const std::string& option, int32_t pin, const std::string& value,
                               const RunSettings& settings) = 0;
  virtual Runner& runner() = 0;
  // Opens the module with the settings and runs it; with listSends, prints
  // what the module sends on pins that are not audio as it sends it.
  virtual bool run(const RunSettings& settings, bool listSends, std::string* error) = 0;
  // The module's calls, one a line (--calls).
  virtual void printCalls() = 0;
  // Files this generation's own options read or write (GUI steps' files).
  virtual void addFiles(std::vector<NamedFile>*) const {}
};

int run(const Args& args, RunSession& session);

// The run verb of a generation, for its Registrar.
template <class Session>
int runWith(const Args& args) {
  Session session;
  return run(args, session);
}

}  // namespace host::cli
