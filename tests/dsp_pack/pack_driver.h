// Drives one module of Ostrand.dll through the library's exports, one block
// at a time, with the input samples written straight into the host's
// buffers, so a table of exact floats (NaN, signed zeros) can go in as is.
#pragma once

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "direct_module.h"
#include "newest_runner.h"
#include "newest_library.h"

namespace pack_test {

using host::AudioHostCall;
using Kind = host::AudioHostCall::Kind;

inline host::NewestLibrary& ostrand() {
  static host::NewestLibrary lib;
  if (!lib.factory()) {
    std::string error;
    EXPECT_TRUE(lib.open(host::besideExecutable("Ostrand.dll"), &error)) << error;
  }
  return lib;
}

// Bit for bit, except that any NaN matches an expected NaN.
inline ::testing::AssertionResult sameFloat(float expected, float actual) {
  if (std::isnan(expected) ? std::isnan(actual)
                           : std::bit_cast<uint32_t>(expected) == std::bit_cast<uint32_t>(actual))
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "expected " << expected << " (" << std::hexfloat << expected << "), got "
                                       << std::defaultfloat << actual << " (" << std::hexfloat << actual << ")";
}

inline float fromBits(uint32_t b) { return std::bit_cast<float>(b); }

// A module of the library, its events gathered for the next block, where
// every module's floating-point state is checked at the end.
class PackDriver {
 public:
  PackDriver(const std::u16string& moduleId, std::vector<int32_t> inputs, std::vector<int32_t> outputs,
             int blockSize = 64, int sampleRate = 44100)
      : module_(std::move(inputs), std::move(outputs), sampleRate, blockSize) {
    const ::testing::AssertionResult made = module_.create(ostrand(), moduleId);
    created_ = made;
    EXPECT_TRUE(made) << "no module " << host::toUtf8(moduleId);
  }
  ~PackDriver() { EXPECT_TRUE(module_.fpViolations().empty()); }

  bool created() const { return created_; }
  host::AudioHost& host() { return module_.host(); }
  host::AudioModule& module() { return module_.module(); }
  float* buffer(int32_t pin) { return module_.buffer(pin).data(); }
  float at(int32_t pin, int i) { return module_.buffer(pin).at(static_cast<size_t>(i)); }
  // Events of the next block, at block positions, in any order.
  host::EventList& events() { return events_; }

  // One block of `count` samples.
  void process(int count) {
    host::EventList block = events_.slice(0, count);
    module_.process(count, &block);
    events_ = host::EventList();
  }

  // The streaming states the module reported for a pin, in order.
  std::vector<int32_t> streamingReports(int32_t pin) const {
    std::vector<int32_t> out;
    for (const AudioHostCall& c : module_.host().callsOf(Kind::SetPinStreamingState, pin))
      out.push_back(c.streaming);
    return out;
  }
  size_t sleepRequests() const { return module_.host().callsOf(Kind::RequestSleep).size(); }

 private:
  DirectModule module_;
  bool created_ = false;
  host::EventList events_;
};

struct Row {
  std::vector<float> in;  // one sample per audio input, in the order given
  float out;
  std::vector<float> controls = {};  // one value per float input, set at the row's sample
};

// Each row is one sample of one block; every audio input streams from
// sample 0, the float inputs take the row's values at its sample, and
// `setup` adds the events a table needs (a mode, say).
inline void expectRows(const char16_t* id, const std::vector<int32_t>& inPins, int32_t outPin,
                       const std::vector<Row>& rows, const std::function<void(host::EventList&)>& setup = {},
                       const std::vector<int32_t>& floatPins = {}) {
  PackDriver d(id, inPins, {outPin});
  ASSERT_TRUE(d.created());
  const int n = static_cast<int>(rows.size());
  ASSERT_LE(n, 64);
  for (int32_t pin : inPins)
    d.events().streamStart(0, pin);
  if (setup)
    setup(d.events());
  for (int i = 0; i < n; ++i) {
    const Row& row = rows[static_cast<size_t>(i)];
    for (size_t p = 0; p < inPins.size(); ++p)
      d.buffer(inPins[p])[i] = row.in.at(p);
    for (size_t p = 0; p < floatPins.size(); ++p)
      d.events().floatValue(i, floatPins[p], row.controls.at(p));
  }
  d.process(n);
  for (int i = 0; i < n; ++i)
    EXPECT_TRUE(sameFloat(rows[static_cast<size_t>(i)].out, d.at(outPin, i))) << "row " << i;
}

}  // namespace pack_test
