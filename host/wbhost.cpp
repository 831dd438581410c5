#include "cli.h"

int main(int argc, char** argv) {
  try {
    return host::cli::main(host::cli::Args(argv + 1, argv + argc));
  } catch (const std::exception& e) {
    return host::cli::fail(e.what());
  }
}
