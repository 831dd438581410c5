// Helpers shared by the older-generation tests: the probe libraries loaded
// through the host side, and the probe reports read from its call logs.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "older.h"
#include "probe_protocol.h"

namespace probe_test {

inline std::string libraryPath(bool flags = false) {
  return host::besideExecutable(flags ? "wbtest_sdk2_flags.dll" : "wbtest_sdk2.dll");
}

// What a call wrote to stderr: the kit's check reports.
inline std::string stderrOf(const std::function<void()>& call) {
  ::testing::internal::CaptureStderr();
  call();
  return ::testing::internal::GetCapturedStderr();
}

inline std::string report(const std::string& expression, const std::string& unit, int line) {
  return "Assertion failed: " + expression + ", file ..\\wb_sdk2\\" + unit + ", line " + std::to_string(line) +
         "\n";
}

inline void* pointerOf(intptr_t v) { return reinterpret_cast<void*>(v); }

// A DSP object of a probe library, created (not opened).
class DspFixture : public ::testing::Test {
 protected:
  void SetUp() override { load(false); }
  // The flags variant instead.
  void reload(bool flags) {
    dsp_.close();
    lib_.close();
    load(flags);
  }
  void load(bool flags) {
    std::string error;
    ASSERT_TRUE(lib_.open(libraryPath(flags), &error)) << error;
    ASSERT_TRUE(dsp_.create(&error)) << error;
  }
  // A data event that the probe takes as a command, delivered now.
  void command(int32_t cmd, int32_t argument = 0) {
    dsp_.deliver({dsp_.clock(), host::older::kEventData, cmd, argument, 0});
  }
  void status(int dspPin, int32_t status) {
    dsp_.deliver({dsp_.clock(), host::older::kEventPinStatus, status, 0, dspPin});
  }
  std::vector<host::OlderCall> probes(int32_t opcode) const { return dsp_.callsOf(opcode); }

  host::OlderLibrary lib_;
  host::OlderRunner dsp_{lib_};
};

}  // namespace probe_test
