// A newest-generation module driven straight through its library's exports,
// one call of process at a time, its audio buffers written by the test
// itself: exact per-sample inputs (NaN, signed zeros, denormals) and events
// exactly where the test wants them.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "newest_library.h"
#include "newest_runner.h"

class DirectModule {
 public:
  // Buffers of one block for each pin, there before the module is made.
  DirectModule(std::vector<int32_t> inputs, std::vector<int32_t> outputs, int sampleRate = 44100,
               int blockSize = 64)
      : host_(sampleRate, blockSize), inputs_(std::move(inputs)), outputs_(std::move(outputs)) {
    for (int32_t pin : inputs_)
      buffers_[pin].assign(static_cast<size_t>(blockSize), 0.0f);
    for (int32_t pin : outputs_)
      buffers_[pin].assign(static_cast<size_t>(blockSize), 0.0f);
  }

  // Makes the module from the library file beside the test, which it keeps open.
  ::testing::AssertionResult load(const std::string& libraryFile, const std::u16string& moduleId) {
    std::string error;
    if (!ownLibrary_.open(host::besideExecutable(libraryFile), &error))
      return ::testing::AssertionFailure() << error;
    return create(ownLibrary_, moduleId);
  }

  // Makes the module from a library the caller keeps open; opens it and
  // hands it every pin's buffer.
  ::testing::AssertionResult create(host::NewestLibrary& lib, const std::u16string& moduleId) {
    if (module_.create(lib, moduleId, host_) != host::kResultOk)
      return ::testing::AssertionFailure() << "cannot create the module " << host::toUtf8(moduleId);
    module_.open();
    for (const std::vector<int32_t>* pins : {&inputs_, &outputs_})
      for (int32_t pin : *pins)
        if (module_.setBuffer(pin, buffers_.at(pin).data()) != host::kResultOk)
          return ::testing::AssertionFailure() << "no audio pin " << pin;
    return ::testing::AssertionSuccess();
  }

  std::vector<float>& buffer(int32_t pin) { return buffers_.at(pin); }
  host::AudioHost& host() { return host_; }
  const host::AudioHost& host() const { return host_; }
  host::AudioModule& module() { return module_; }
  const std::vector<std::string>& fpViolations() const { return module_.fpViolations(); }

  // One block of `count` samples with the events given (at block positions).
  // The outputs are filled with the runner's sentinel first, so samples the
  // module leaves alone stay recognisable.
  void process(int count, host::EventList* events = nullptr) {
    for (int32_t pin : outputs_)
      std::fill(buffers_.at(pin).begin(), buffers_.at(pin).end(), host::Runner::sentinel());
    host_.setBlockStart(blockStart_);
    module_.process(count, events && !events->empty() ? events->head() : nullptr);
    blockStart_ += count;
  }

 private:
  // The module is declared last, so it goes before its library, host and buffers.
  host::NewestLibrary ownLibrary_;
  host::AudioHost host_;
  std::vector<int32_t> inputs_, outputs_;
  std::map<int32_t, std::vector<float>> buffers_;  // nodes stay put: references to them hold
  int64_t blockStart_ = 0;
  host::AudioModule module_;
};
