// Runs a wbhost command line in-process and keeps what it printed, for tests
// that check output and exit codes as a script would see them.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "cli.h"

struct CliResult {
  int code;
  std::string out;
  std::string err;
};

inline CliResult wbhost(const std::vector<std::string>& args) {
  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  const int code = host::cli::main(args);
  std::fflush(stdout);
  std::fflush(stderr);
  std::string out = ::testing::internal::GetCapturedStdout();
  return CliResult{code, out, ::testing::internal::GetCapturedStderr()};
}
