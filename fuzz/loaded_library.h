// The one library a target drives, loaded from beside the target once for
// the whole run, as a host keeps it loaded; one that does not load ends the
// run. It is never unloaded: the fuzzer reads its coverage tables up to the
// very end of the process.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

#include "library.h"

template <class Library>
Library& loadedLibrary(const char* fileName) {
  static Library& lib = *new Library;
  static const bool opened = [&] {
    std::string error;
    if (!lib.open(host::besideExecutable(fileName), &error)) {
      std::fprintf(stderr, "%s\n", error.c_str());
      std::abort();
    }
    return true;
  }();
  (void)opened;
  return lib;
}
