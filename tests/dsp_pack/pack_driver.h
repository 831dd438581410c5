// Drives one module of Ostrand.dll through the library's exports, one block
// at a time, with the input samples written straight into the host's
// buffers, so a table of exact floats (NaN, signed zeros) can go in as is.
#pragma once

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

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

class PackDriver {
 public:
  PackDriver(const std::u16string& moduleId, std::vector<int32_t> inputs, std::vector<int32_t> outputs,
             int blockSize = 64, int sampleRate = 44100)
      : host_(sampleRate, blockSize), outputs_(std::move(outputs)) {
    created_ = module_.create(ostrand(), moduleId, host_) == host::kResultOk;
    EXPECT_TRUE(created_) << "no module " << host::toUtf8(moduleId);
    if (!created_)
      return;
    module_.open();
    for (int32_t pin : inputs)
      attach(pin);
    for (int32_t pin : outputs_)
      attach(pin);
  }
  ~PackDriver() { EXPECT_TRUE(module_.fpViolations().empty()); }

  bool created() const { return created_; }
  host::AudioHost& host() { return host_; }
  host::AudioModule& module() { return module_; }
  float* buffer(int32_t pin) { return buffers_.at(pin).data(); }
  float at(int32_t pin, int i) { return buffers_.at(pin).at(static_cast<size_t>(i)); }
  // Events of the next block, at block positions, in any order.
  host::EventList& events() { return events_; }

  // One block of `count` samples; outputs start as the runner's sentinel so
  // samples the module leaves alone are recognisable.
  void process(int count) {
    for (int32_t pin : outputs_)
      buffers_.at(pin).assign(buffers_.at(pin).size(), host::Runner::sentinel());
    host_.setBlockStart(blockStart_);
    host::EventList block = events_.slice(0, count);
    module_.process(count, block.head());
    events_ = host::EventList();
    blockStart_ += count;
  }

  // The streaming states the module reported for a pin, in order.
  std::vector<int32_t> streamingReports(int32_t pin) const {
    std::vector<int32_t> out;
    for (const AudioHostCall& c : host_.callsOf(Kind::SetPinStreamingState, pin))
      out.push_back(c.streaming);
    return out;
  }
  size_t sleepRequests() const { return host_.callsOf(Kind::RequestSleep).size(); }

 private:
  void attach(int32_t pin) {
    std::vector<float>& b = buffers_[pin];
    b.assign(static_cast<size_t>(host_.blockSize()), 0.0f);
    EXPECT_EQ(host::kResultOk, module_.setBuffer(pin, b.data())) << "pin " << pin;
  }

  host::AudioHost host_;
  host::AudioModule module_;
  bool created_ = false;
  std::vector<int32_t> outputs_;
  std::map<int32_t, std::vector<float>> buffers_;
  host::EventList events_;
  int64_t blockStart_ = 0;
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
