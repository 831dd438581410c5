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

// What a run printed, one line each, without the line ends ("\r\n" on
// Windows).
inline std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> out;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos)
      end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r')
      line.pop_back();
    out.push_back(line);
    start = end + 1;
  }
  return out;
}
