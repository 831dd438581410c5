// Helpers of the clock tests: a library loaded through the host's older
// generation side, constant signals, and what the host recorded.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "older.h"
#include "signals.h"
#include "test_signals.h"

namespace clock_test {

inline host::Signal constant(float v) { return host::Signal::constant(v); }

// The clock tests run at 48 kHz.
inline host::Signal signal(const std::string& text, int rate = 48000) { return testSignal(text, rate); }

// A streaming input of the given samples (any values, NaN included), read
// from a WAV file written for the purpose.
inline host::Signal samples(const std::vector<float>& values, int rate = 48000) {
  const std::string path = (std::filesystem::temp_directory_path() / "clock_test_samples.wav").string();
  std::string error;
  EXPECT_TRUE(host::writeWav(path, values, rate, &error)) << error;
  host::Signal s = signal("wav:" + path, rate);
  std::filesystem::remove(path);
  return s;
}

// The clocks at which a pin's status reports apply, in the order sent.
inline std::vector<uint32_t> reportClocks(const host::OlderRunner& dsp, int pin) {
  std::vector<uint32_t> out;
  for (const host::OlderStatusReport& r : dsp.statusReports())
    if (r.pin == pin)
      out.push_back(r.from);
  return out;
}

// [from, to) runs of samples equal to `value`.
inline std::vector<std::pair<int, int>> runsOf(const std::vector<float>& samples, float value) {
  std::vector<std::pair<int, int>> out;
  for (int i = 0; i < static_cast<int>(samples.size()); ++i) {
    if (samples[i] != value)
      continue;
    if (!out.empty() && out.back().second == i)
      out.back().second = i + 1;
    else
      out.emplace_back(i, i + 1);
  }
  return out;
}

// A library with one DSP object, created (not opened).
class ClockFixture : public ::testing::Test {
 protected:
  explicit ClockFixture(const char* library) : path_(host::besideExecutable(library)) {}
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(lib_.open(path_, &error)) << error;
    fresh();
  }
  // A new object (at 48 kHz unless given) in place of the last one.
  void fresh(float rate = 48000.0f) {
    dsp_.reset();
    dsp_ = std::make_unique<host::OlderRunner>(lib_);
    std::string error;
    ASSERT_TRUE(dsp_->create(&error)) << error;
    dsp_->setSampleRate(rate);
  }
  void TearDown() override {
    if (dsp_)
      dsp_->close();
  }

  std::string path_;
  host::OlderLibrary lib_;
  std::unique_ptr<host::OlderRunner> dsp_;
};

}  // namespace clock_test
