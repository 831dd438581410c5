// wbhost's command line: the verbs of each generation and the demo's
// sections register themselves here (cli_*.cpp, one library target that
// wbhost and the tests link).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "library.h"
#include "new_file.h"
#include "numbers.h"

namespace host::cli {

using Args = std::vector<std::string>;

// A verb's handler for one generation: args start with LIBRARY. Results go to
// stdout; an error is one line on stderr and a non-zero exit code.
using Handler = int (*)(const Args& args);

// A section of `wbhost demo`: renders into outDir and prints "wrote FILE: ..."
// for each file it writes.
using DemoSection = int (*)(const std::string& outDir);

struct Registrar {
  Registrar(const char* verb, Generation gen, Handler handler, const char* usage);
  Registrar(const char* demoName, DemoSection section);
};

// Every demo section by name.
const std::map<std::string, DemoSection>& demoSections();

// Exit codes scripts can rely on.
enum : int { kExitOk = 0, kExitFailure = 1, kExitUsage = 2 };

// What the command is doing, for an error that can strike anywhere (memory
// running out): "out of memory while " + the innermost. An exception
// leaves the entries of the scopes it passes, for the one who catches it.
class Doing {
 public:
  explicit Doing(std::string what);
  ~Doing();
  Doing(const Doing&) = delete;
  Doing& operator=(const Doing&) = delete;

 private:
  int exceptions_;
};

// A file the command names: what names it, for messages, and whether the
// command writes it.
struct NamedFile {
  std::string what;
  std::string path;
  bool written;
};
// Checked before anything is rendered or written: a file written that is
// also another file of the list (the same file or pipe under any name;
// only a character device such as /dev/null is shared) would lose one of
// them. A file written that is standard output itself
// takes it, and the host's own lines go to standard error; `printer`, when
// given, names an option that prints to standard output and so cannot share
// it. "" or the one line of the refusal.
std::string claimFiles(const std::vector<NamedFile>& files, const std::string& printer = {});

// A file the command has written and closed takes its place once the whole
// command has succeeded, together with the command's other files
// (keepAll); when it fails, nothing is replaced. `wrote`, if any, is
// printed once the file is in place.
void keepWhenDone(NewFile file, std::string wrote = {});

// "wbhost: message" on stderr; returns code.
int fail(const std::string& message, int code = kExitFailure);

// Dispatches a command line (without the program name).
int main(const Args& args);

// "--name VALUE" or "--name=VALUE" at args[i]; advances i past the value.
bool takeOption(const Args& args, size_t* i, const char* name, std::string* value);

// A text value as written: "@FILE" stands for the bytes of FILE ("@-" for
// standard input), "@@..." for the text "@...", anything else for itself.
// A command line cannot carry every byte a module's text may hold (on
// Windows it is converted through the code page), a file can. False with a
// one-line message when the file cannot be read or holds more than
// kMaxTextBytes (standard input and devices have no end to wait for).
inline constexpr size_t kMaxTextBytes = size_t{4} << 20;
bool readText(const std::string& written, std::string* text, std::string* error);

// A text such as a module's about text, each line indented by two spaces.
void printIndented(const std::string& text);

// The folder a demo section writes into, made when missing; false with its
// message already given.
bool makeFolder(const std::string& dir);

}  // namespace host::cli
