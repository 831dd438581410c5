#include <cstdio>
#include <cstring>

#include "cli.h"
#include "new_file.h"

#include <unistd.h>

#if defined(_WIN32)
#include <windows.h>
#else
#include <fcntl.h>

#include <cerrno>
#include <csignal>
#endif

namespace {

// A fault ends wbhost with one line a script can read, not a dump: inside
// the system loader it is a damaged library file; anywhere else a module's
// fault (most often an audio pin the command line gave no buffer).
constexpr char kModuleFault[] = "wbhost: the module crashed; give each of its audio pins --in or --out\n";

void reportFault() {
  host::removeNewFiles();
  const char* path = host::libraryBeingLoaded();
  if (!path) {
    (void)!write(2, kModuleFault, sizeof kModuleFault - 1);
    return;
  }
  const char* parts[] = {"wbhost: cannot load ", path, ": the file is damaged (the system loader failed on it)\n"};
  for (const char* part : parts)
    (void)!write(2, part, std::strlen(part));
}

#if defined(_WIN32)
LONG WINAPI onFault(EXCEPTION_POINTERS*) {
  std::fflush(stdout);
  reportFault();
  ExitProcess(host::cli::kExitFailure);
}
void catchFaults() { SetUnhandledExceptionFilter(onFault); }
// The C library keeps descriptors 0 to 2 for the standard streams, open or not.
void holdClosedStandardDescriptors() {}
#else
void onFault(int) {
  reportFault();
  _exit(host::cli::kExitFailure);
}
void catchFaults() {
  struct sigaction action = {};
  action.sa_handler = onFault;
  sigaction(SIGSEGV, &action, nullptr);
  sigaction(SIGBUS, &action, nullptr);
}
// A standard descriptor left closed would be the next file opened, and what
// is printed would go into it: each is held by one that fails as a closed
// one does (no writes to 1 and 2, no reads from 0).
void holdClosedStandardDescriptors() {
  for (int fd = 0; fd <= 2; ++fd)
    if (fcntl(fd, F_GETFD) < 0 && errno == EBADF)
      (void)open("/dev/null", fd == 0 ? O_WRONLY : O_RDONLY);  // the lowest free descriptor: fd
}
#endif

}  // namespace

int main(int argc, char** argv) {
  holdClosedStandardDescriptors();
  catchFaults();
  host::removeNewFilesWhenStopped();
  return host::cli::main(host::cli::Args(argv + 1, argv + argc));
}
