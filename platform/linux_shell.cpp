// The shell: every call is recorded; "open" starts the desktop opener on the
// file, never through a command interpreter, so no character of the path
// can change what runs. The opener hands the file to a program and exits;
// its exit status, waited for a bounded time (the caller is a GUI thread),
// is the answer. What it starts holds none of the host's standard streams,
// so a script reading the host's output is not kept waiting on it.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>

#include "wb_platform_linux.h"
#include "wb_text.h"

extern char** environ;

namespace platform::shell {
namespace {

// What ShellExecuteW answers; above 32 is success.
constexpr uintptr_t kStarted = 42;
constexpr uintptr_t kOutOfResources = 0;
constexpr uintptr_t kFileNotFound = 2;  // SE_ERR_FNF
constexpr uintptr_t kNoOpener = 31;     // SE_ERR_NOASSOC

// How long the opener may take to hand off. One that is still running then
// (some run the program in the foreground) has started it.
constexpr unsigned kOpenerSeconds = 5;
// The opener's exit status for a file that does not exist.
constexpr int kOpenerNoFile = 2;

struct State {
  std::vector<Call> calls;
  std::string opener = "xdg-open";
};

// Never destroyed: a library unloaded at exit may still call in after
// this file's statics would have gone.
State& state() {
  static State& s = *new State;
  return s;
}

std::u16string text(LPCWSTR s) { return s ? toUtf16(std::wstring(s)) : std::u16string(); }

// UTF-8 for the file system; false for a lone surrogate, which no file
// name can hold.
bool utf8(const std::u16string& units, std::string* out) {
  out->clear();
  for (size_t i = 0; i < units.size(); ++i) {
    uint32_t c = units[i];
    if (c >= 0xDC00 && c < 0xE000)
      return false;
    if (c >= 0xD800 && c < 0xDC00) {
      if (i + 1 == units.size() || units[i + 1] < 0xDC00 || units[i + 1] >= 0xE000)
        return false;
      c = 0x10000 + ((c - 0xD800) << 10) + (units[++i] - 0xDC00);
    }
    if (c < 0x80) {
      *out += static_cast<char>(c);
    } else if (c < 0x800) {
      *out += static_cast<char>(0xC0 | (c >> 6));
      *out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      *out += static_cast<char>(0xE0 | (c >> 12));
      *out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      *out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      *out += static_cast<char>(0xF0 | (c >> 18));
      *out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      *out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      *out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return true;
}

// The opener's full path: as given when it names a directory, else the
// first executable of that name on PATH. Looked up before forking, since
// the forked child may only make async-signal-safe calls.
bool findProgram(const std::string& name, std::string* path) {
  if (name.find('/') != std::string::npos) {
    *path = name;
    return access(name.c_str(), X_OK) == 0;
  }
  const char* list = std::getenv("PATH");
  std::string dirs = list ? list : "/usr/bin:/bin";
  for (size_t from = 0; from <= dirs.size();) {
    size_t colon = dirs.find(':', from);
    if (colon == std::string::npos)
      colon = dirs.size();
    std::string dir = dirs.substr(from, colon - from);
    *path = (dir.empty() ? "." : dir) + "/" + name;
    struct stat info;
    if (stat(path->c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(path->c_str(), X_OK) == 0)
      return true;
    from = colon + 1;
  }
  return false;
}

// Runs `program FILE` in a grandchild, its standard streams /dev/null, in a
// session of its own; the child in between waits for it and exits with its
// status, or is ended by its alarm when the opener takes too long, leaving
// the opener to init. A pipe closed on exec tells whether the opener
// started. Between fork and exec only async-signal-safe calls.
uintptr_t start(const std::string& program, const std::string& file) {
  // A leading '-' would read as an option; "./-x" names the same file.
  const std::string path = file[0] == '-' ? "./" + file : file;
  char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(path.c_str()), nullptr};
  int null = ::open("/dev/null", O_RDWR | O_CLOEXEC);
  if (null < 0)
    return kOutOfResources;
  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) {
    close(null);
    return kOutOfResources;
  }
  pid_t child = fork();
  if (child == 0) {
    struct sigaction fallback = {};
    fallback.sa_handler = SIG_DFL;
    sigaction(SIGALRM, &fallback, nullptr);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    setsid();  // outlives the host's terminal session
    pid_t opener = fork();
    if (opener == 0) {
      close(report[0]);
      dup2(null, 0);
      dup2(null, 1);
      dup2(null, 2);
      execve(program.c_str(), argv, environ);
      int error = errno;
      ssize_t written = write(report[1], &error, sizeof error);
      (void)written;
      _exit(127);
    }
    if (opener < 0)
      _exit(127);
    alarm(kOpenerSeconds);
    int status = 0;
    while (waitpid(opener, &status, 0) < 0) {
      if (errno != EINTR)
        _exit(127);
    }
    _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 127);
  }
  close(null);
  close(report[1]);
  if (child < 0) {
    close(report[0]);
    return kOutOfResources;
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  int error = 0;
  ssize_t got;
  while ((got = read(report[0], &error, sizeof error)) < 0 && errno == EINTR) {
  }
  close(report[0]);
  if (got != 0)
    return kNoOpener;  // it never started
  if (WIFSIGNALED(status) && WTERMSIG(status) == SIGALRM)
    return kStarted;  // still running
  if (!WIFEXITED(status))
    return kNoOpener;
  const int code = WEXITSTATUS(status);
  return code == 0 ? kStarted : code == kOpenerNoFile ? kFileNotFound : kNoOpener;
}

uintptr_t open(LPCWSTR verb, LPCWSTR file) {
  const std::u16string v = text(verb);
  if (verb && v != u"open")
    return kNoOpener;
  std::string path;
  if (!file || !utf8(text(file), &path) || path.empty())
    return kFileNotFound;
  const State& s = state();
  if (s.opener.empty())
    return kStarted;
  std::string program;
  if (!findProgram(s.opener, &program))
    return kNoOpener;
  return start(program, path);
}

}  // namespace

const std::vector<Call>& calls() { return state().calls; }
void clearCalls() { state().calls.clear(); }
void setOpener(const std::string& program) { state().opener = program; }
const std::string& opener() { return state().opener; }

}  // namespace platform::shell

extern "C" HINSTANCE WINAPI ShellExecuteW(HWND, LPCWSTR verb, LPCWSTR file, LPCWSTR parameters,
                                          LPCWSTR directory, INT show) {
  using namespace platform::shell;
  state().calls.push_back({text(verb), text(file), text(parameters), text(directory), show});
  return reinterpret_cast<HINSTANCE>(open(verb, file));
}
