#include <cstdio>
#include <exception>

#include "cli.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <csignal>
#include <unistd.h>
#endif

namespace {

// A module that faults (most often through an audio pin the command line
// gave no buffer) ends wbhost with one line a script can read, not a dump.
constexpr char kFaultMessage[] =
    "wbhost: the module crashed; give each of its audio pins --in or --out\n";

#if defined(_WIN32)
LONG WINAPI onFault(EXCEPTION_POINTERS*) {
  std::fputs(kFaultMessage, stderr);
  std::fflush(stderr);
  ExitProcess(host::cli::kExitFailure);
}
void catchFaults() { SetUnhandledExceptionFilter(onFault); }
#else
void onFault(int) {
  (void)!write(STDERR_FILENO, kFaultMessage, sizeof kFaultMessage - 1);
  _exit(host::cli::kExitFailure);
}
void catchFaults() {
  struct sigaction action = {};
  action.sa_handler = onFault;
  sigaction(SIGSEGV, &action, nullptr);
  sigaction(SIGBUS, &action, nullptr);
}
#endif

}  // namespace

int main(int argc, char** argv) {
  catchFaults();
  try {
    return host::cli::main(host::cli::Args(argv + 1, argv + argc));
  } catch (const std::exception& e) {
    return host::cli::fail(e.what());
  }
}
