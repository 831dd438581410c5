/*
 * Implements wbhost's command registry and the process-wide bookkeeping every command shares.
 * Registrar fills function-local tables of verbs, keyed by name and generation, and of demo
 * sections. dispatch checks the command line, opens the library only to learn its generation, and
 * calls the matching handler. Doing entries form a stack naming what is under way for an
 * out-of-memory message, claimFiles checks output paths before anything is written, and
 * keepWhenDone queues finished files. main wraps dispatch, turns exceptions into exit codes, and
 * puts the queued files in place only after the command succeeded and standard output was flushed.
 */
#include "cli.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <new>
#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#endif

#include "sinks.h"

namespace host::cli {

namespace {

struct Verb {
  Handler handler;
  const char* usage;
};

// Built on first use, so Registrar objects in other translation units can register during static
// initialisation in any order.
std::map<std::pair<std::string, Generation>, Verb>& verbs() {
  static std::map<std::pair<std::string, Generation>, Verb> table;
  return table;
}

std::map<std::string, DemoSection>& demos() {
  static std::map<std::string, DemoSection> table;
  return table;
}

// Innermost Doing last; main reads back() for the out-of-memory message and clears the stack after
// each command.
std::vector<std::string>& doings() {
  static std::vector<std::string> stack;
  return stack;
}

// A written, closed file waiting for main to keep it, and the line to print once it is in place.
struct FileWhenDone {
  NewFile file;
  std::string wrote;
};
std::vector<FileWhenDone>& filesWhenDone() {
  static std::vector<FileWhenDone> files;
  return files;
}

void printHelp() {
  std::printf(
      "wbhost: load and drive Wirebench plug-in libraries without the editor\n"
      "\n"
      "usage:\n"
      "  wbhost info LIBRARY             describe a library\n");
  // Entries are ordered by name, then generation, so a verb with several generations prints one
  // usage line for each; info is printed above.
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
      "A pin takes one value or signal per run; numbers are decimals.\n"
      "A text is TEXT itself, or @FILE for the bytes of FILE, at most 4 MiB (@- standard\n"
      "input), which may hold what a command line cannot; @@TEXT is the text @TEXT.\n"
      "\n"
      "examples:\n"
      "  wbhost info LadderFilter.wbp\n"
      "  wbhost run QV_Talvik.wbm QV_Talvik --in 0=saw:110 --in 1=0.05 --in 2=0.5 --wav 3=out.wav\n");
}

// Sections run in name order. A failing section marks the result but does not stop the others, and
// each runs under a Doing, so running out of memory inside one names that section.
int demo(const Args& args) {
  if (args.size() > 1)
    return fail("demo takes at most an OUTDIR, not '" + args[1] + "'", kExitUsage);
  std::string outDir = args.empty() ? "wbhost-demo" : args[0];
  int status = kExitOk;
  for (const auto& [name, section] : demos()) {
    std::printf("== %s\n", name.c_str());
    const Doing doing("rendering the demo's " + name + " section");
    if (section(outDir) != kExitOk)
      status = kExitFailure;
  }
  return status;
}

int dispatch(const Args& args) {
  if (args.empty())
    return printHelp(), kExitUsage;
  const std::string& verb = args[0];
  if (verb == "--help" || verb == "-h" || verb == "help")
    return printHelp(), kExitOk;
  Args rest(args.begin() + 1, args.end());
  if (verb == "demo")
    return demo(rest);
  bool known = false;
  for (const auto& entry : verbs())
    known = known || entry.first.first == verb;
  if (!known)
    return fail("unknown command '" + verb + "' (see wbhost --help)", kExitUsage);
  if (rest.empty())
    return fail(verb + " needs a LIBRARY (see wbhost --help)", kExitUsage);
  // info is the only verb whose extra arguments are refused here; other handlers check their own.
  if (verb == "info" && rest.size() > 1)
    return fail("info takes one LIBRARY, not '" + rest[1] + "'", kExitUsage);
  const Doing doing("running wbhost " + verb + " on " + rest[0]);
  Library lib;
  std::string error;
  if (!lib.open(rest[0], &error))
    return fail(error);
  Generation gen = lib.generation();
  lib.close();
  // Refused before the lookup, so an unrecognised library gets a message naming the entry points
  // looked for rather than "not available".
  if (gen == Generation::Unknown)
    return fail(rest[0] + " exports no entry point of any generation (MP_GetFactory, makeModule, main)");
  auto it = verbs().find({verb, gen});
  if (it == verbs().end())
    return fail(std::string("'") + verb + "' is not available for " + generationName(gen) +
                "-generation library " + rest[0]);
  return it->second.handler(rest);
}

}  // namespace

Registrar::Registrar(const char* verb, Generation gen, Handler handler, const char* usage) {
  verbs()[{verb, gen}] = {handler, usage};
}

Registrar::Registrar(const char* demoName, DemoSection section) { demos()[demoName] = section; }

const std::map<std::string, DemoSection>& demoSections() { return demos(); }

// Records how many exceptions are in flight at construction; the destructor compares against it to
// tell a normal scope exit from unwinding.
Doing::Doing(std::string what) : exceptions_(std::uncaught_exceptions()) { doings().push_back(std::move(what)); }

// While an exception unwinds, the entry stays, so the handler in main still sees what was under
// way when it was thrown; main clears whatever is left.
Doing::~Doing() {
  if (std::uncaught_exceptions() == exceptions_)
    doings().pop_back();
}

// Compares every pair by file identity and refuses a pair when at least one of them is written and
// both name the same file that is not a device; two read files may coincide. The written file is
// named first: with files[i] read and files[j] written, outputFirst is false and files[j] leads.
// Written files that are standard output are then collected, unless printer also prints there.
std::string claimFiles(const std::vector<NamedFile>& files, const std::string& printer) {
  std::vector<FileIdentity> ids;
  for (const NamedFile& f : files)
    ids.push_back(identify(f.path));
  for (size_t i = 0; i < files.size(); ++i)
    for (size_t j = i + 1; j < files.size(); ++j) {
      // Two outputs into /dev/null lose nothing; into one file or one pipe,
      // each loses the other's bytes.
      if ((files[i].written || files[j].written) && !ids[i].device && ids[i] == ids[j]) {
        const bool outputFirst = files[i].written || !files[j].written;
        const NamedFile& a = outputFirst ? files[i] : files[j];
        const NamedFile& b = outputFirst ? files[j] : files[i];
        return a.what + " and " + b.what + " are the same file";
      }
    }
  std::vector<std::string> standardOutput;
  for (const NamedFile& f : files)
    if (f.written && isStandardOutput(f.path)) {
      if (!printer.empty())
        return printer + " and " + f.what + " both write to standard output";
      standardOutput.push_back(f.path);
    }
  // Reached only when no pair and no printer conflicted, so standard output is handed over only
  // after every check has passed.
  giveStandardOutputTo(std::move(standardOutput));
  return {};
}

void keepWhenDone(NewFile file, std::string wrote) { filesWhenDone().push_back({std::move(file), std::move(wrote)}); }

int fail(const std::string& message, int code) {
  std::fprintf(stderr, "wbhost: %s\n", message.c_str());
  return code;
}

bool takeOption(const Args& args, size_t* i, const char* name, std::string* value) {
  const std::string& a = args[*i];
  size_t n = std::strlen(name);
  if (a.compare(0, n, name) != 0)
    return false;
  if (a.size() == n) {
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

// Chooses by the leading characters: no leading '@' returns written unchanged (an empty value
// too), "@@x" gives "@x", and "@path" reads the file, with "@-" meaning standard input.
bool readText(const std::string& written, std::string* text, std::string* error) {
  if (written.empty() || written[0] != '@' || written.compare(0, 2, "@@") == 0) {
    *text = written.empty() || written[0] != '@' ? written : written.substr(1);
    return true;
  }
  const std::string path = written.substr(1);
  if (path.empty()) {
    *error = "a file name is missing after '@' (write @FILE, or @@ for a text that starts with @)";
    return false;
  }
  const bool standardInput = path == "-";
  // Binary: a text mode would end a text at its first 0x1A and drop 0x0D.
#if defined(_WIN32)
  if (standardInput)
    _setmode(_fileno(stdin), _O_BINARY);
#endif
  std::FILE* file = standardInput ? stdin : std::fopen(path.c_str(), "rb");
  const std::string name = standardInput ? "standard input" : path;
  const Doing doing("reading " + name);
  if (!file) {
    *error = "cannot read " + name + ": " + std::strerror(errno);
    return false;
  }
  text->clear();
  char buffer[4096];
  size_t got;
  // One byte past the limit tells a text that is too long from one that fits.
  while (text->size() <= kMaxTextBytes &&
         (got = std::fread(buffer, 1, std::min(sizeof buffer, kMaxTextBytes + 1 - text->size()), file)) > 0)
    text->append(buffer, got);
  const bool readFailed = std::ferror(file);
  // errno is saved before fclose, which may change it.
  const int reason = errno;
  // Standard input is left open for the rest of the process.
  if (!standardInput)
    std::fclose(file);
  if (readFailed)
    *error = "cannot read " + name + ": " + std::strerror(reason);
  else if (text->size() > kMaxTextBytes)
    *error = name + " is longer than the " + std::to_string(kMaxTextBytes) + " bytes (" +
             std::to_string(kMaxTextBytes >> 20) + " MiB) a text may hold";
  else
    return true;
  // On either failure *text is emptied, so a caller never sees part of a file.
  text->clear();
  return false;
}

// A trailing newline adds no empty line, an empty text prints nothing, and a blank line inside
// prints as two spaces.
void printIndented(const std::string& text) {
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos)
      end = text.size();
    std::printf("  %s\n", text.substr(start, end - start).c_str());
    start = end + 1;
  }
}

// An existing folder is no error; a failure is reported through fail here, so the caller only has
// to return.
bool makeFolder(const std::string& dir) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec)
    fail("cannot make " + dir + ": " + ec.message());
  return !ec;
}

// Any std::exception escaping dispatch becomes exit code 1; out of memory is reported with the
// innermost Doing still on the stack, since unwinding leaves those entries in place.
int main(const Args& args) {
  int code = kExitFailure;
  try {
    code = dispatch(args);
  } catch (const std::bad_alloc&) {
    code = fail("out of memory" + (doings().empty() ? std::string() : " while " + doings().back()));
  } catch (const std::exception& e) {
    code = fail(e.what());
  }
  doings().clear();
  // Output lost on the way (a full device, a closed stream) is a failure,
  // found before any file takes its place.
  std::string error;
  if (!finishOutput(stdout, "standard output", &error) && code == kExitOk)
    code = fail(error);
  // The command's files take their places only when all of it succeeded.
  std::vector<NewFile*> files;
  for (auto& done : filesWhenDone())
    files.push_back(&done.file);
  // Files are handed to keepAll only when the command succeeded; kept counts the files now in
  // place, and only their lines are printed, in the order they were queued.
  const size_t kept = code == kExitOk ? keepAll(files, &error) : 0;
  for (size_t i = 0; i < kept; ++i)
    if (!filesWhenDone()[i].wrote.empty())
      std::printf("%s\n", filesWhenDone()[i].wrote.c_str());
  // Keeping only some of the files turns a success into a failure with keepAll's message.
  if (code == kExitOk && kept < files.size())
    code = fail(error);
  filesWhenDone().clear();
  // Checked again because the wrote lines were printed after the first check.
  if (!finishOutput(stdout, "standard output", &error) && code == kExitOk)
    code = fail(error);
  takeBackStandardOutput();
  return code;
}

}  // namespace host::cli
