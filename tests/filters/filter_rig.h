// Drives the filter modules through their libraries' exports, the way the
// host does: buffers per pin, process per block, events at sample times.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>
#include <vector>

#include "direct_module.h"
#include "newest_runner.h"
#include "newest_library.h"
#include "library.h"
#include "signals.h"

namespace filter_test {

enum Pin : int32_t { kSignal = 0, kCutoff = 1, kResonance = 2, kOutput = 3, kMode = 4 };

inline const char* const kTalvik = "QV_Talvik.wbm";
inline const char* const kMorvane = "QV_Morvane.wbm";

inline std::u16string moduleIdOf(const std::string& library) {
  return host::toUtf16(library.substr(0, library.find('.')));
}

// One module whose input buffers the test writes itself, one call of
// process at a time: exact per-sample inputs, events where the test wants.
class DirectRig : public DirectModule {
 public:
  DirectRig(int sampleRate = 44100, int blockSize = 64)
      : DirectModule({kSignal, kCutoff, kResonance}, {kOutput}, sampleRate, blockSize) {}

  ::testing::AssertionResult load(const std::string& library) {
    return DirectModule::load(library, moduleIdOf(library));
  }

  std::vector<float>& signal = buffer(kSignal);
  std::vector<float>& cutoff = buffer(kCutoff);
  std::vector<float>& resonance = buffer(kResonance);
  std::vector<float>& output = buffer(kOutput);
  host::AudioHost& host = DirectModule::host();
};

// A module run over long stretches from the host's test signals, with the
// host's sleep handling.
class RunnerRig {
 public:
  explicit RunnerRig(int sampleRate = 44100, int blockSize = 64)
      : rate_(sampleRate), runner_(sampleRate, blockSize) {}

  ::testing::AssertionResult load(const std::string& library) {
    std::string error;
    if (!lib_.open(host::besideExecutable(library), &error))
      return ::testing::AssertionFailure() << error;
    if (!runner_.create(lib_, moduleIdOf(library), &error))
      return ::testing::AssertionFailure() << error;
    runner_.addOutput(kOutput);
    return ::testing::AssertionSuccess();
  }

  ::testing::AssertionResult input(int32_t pin, const std::string& text) {
    host::Signal s;
    std::string error;
    if (!host::Signal::parse(text, rate_, &s, &error))
      return ::testing::AssertionFailure() << text << ": " << error;
    runner_.addInput(pin, s);
    return ::testing::AssertionSuccess();
  }

  // Signal, cutoff and resonance together.
  ::testing::AssertionResult inputs(const std::string& signal, const std::string& cutoff,
                                    const std::string& resonance) {
    ::testing::AssertionResult ok = input(kSignal, signal);
    if (ok)
      ok = input(kCutoff, cutoff);
    if (ok)
      ok = input(kResonance, resonance);
    return ok;
  }

  ::testing::AssertionResult run(int64_t samples) {
    std::string error;
    if (!runner_.run(samples, &error))
      return ::testing::AssertionFailure() << error;
    return ::testing::AssertionSuccess();
  }

  host::NewestRunner& runner() { return runner_; }
  host::EventList& events() { return runner_.events(); }
  const std::vector<float>& output() const { return runner_.output(kOutput); }
  // The output's streaming states as the host was told them: (sample, flag).
  std::vector<std::pair<int64_t, int>> streamingStates() const {
    std::vector<std::pair<int64_t, int>> out;
    for (const auto& c : runner_.host().calls())
      if (c.kind == host::AudioHostCall::Kind::SetPinStreamingState && c.pinId == kOutput)
        out.emplace_back(c.sample(), c.streaming);
    return out;
  }
  // Where each block that asked for sleep started.
  std::vector<int64_t> sleepRequests() const {
    std::vector<int64_t> out;
    for (const auto& c : runner_.host().calls())
      if (c.kind == host::AudioHostCall::Kind::RequestSleep)
        out.push_back(c.blockStart);
    return out;
  }

 private:
  int rate_;
  host::NewestLibrary lib_;
  host::NewestRunner runner_;
};

// A new module in `mode` over one call of n samples, its signal streaming.
inline std::vector<float> firstCall(const std::string& library, int mode, const float* x, const float* f,
                                    const float* r, int n) {
  DirectRig rig;
  EXPECT_TRUE(rig.load(library));
  std::copy(x, x + n, rig.signal.begin());
  std::copy(f, f + n, rig.cutoff.begin());
  std::copy(r, r + n, rig.resonance.begin());
  host::EventList ev;
  ev.streamStart(0, kSignal).intValue(0, kMode, mode);
  rig.process(n, &ev);
  return std::vector<float>(rig.output.begin(), rig.output.begin() + n);
}

// After a run in whole blocks on an input that stopped streaming at a level
// other than 0: the output went static once, and from the block in which it
// settled on it holds, unchanged, the output reached before (near `rest`).
inline ::testing::AssertionResult holdsTheOutputReached(RunnerRig& rig, float rest) {
  std::vector<int64_t> off;
  for (const auto& [sample, streaming] : rig.streamingStates())
    if (!streaming)
      off.push_back(sample);
  if (off.size() != 1)
    return ::testing::AssertionFailure() << "went static " << off.size() << " times";
  const int64_t settled = off[0] / 64 * 64;
  if (settled == 0)
    return ::testing::AssertionFailure() << "settled in its first block, before it reached anything";
  const std::vector<float> heard = rig.runner().heldOutput(kOutput);
  const float reached = heard[settled - 1];
  if (!(std::fabs(reached - rest) < 1e-6f))
    return ::testing::AssertionFailure() << "reached " << reached << ", not " << rest;
  for (size_t n = settled; n < heard.size(); ++n)
    if (heard[n] != reached)
      return ::testing::AssertionFailure() << "sample " << n << " is " << heard[n] << ", not " << reached;
  return ::testing::AssertionSuccess();
}

// Every sample in [from, to) exactly 0.
inline ::testing::AssertionResult zerosIn(const std::vector<float>& v, size_t from, size_t to) {
  for (size_t n = from; n < to; ++n)
    if (v[n] != 0.0f)
      return ::testing::AssertionFailure() << "sample " << n << " is " << v[n];
  return ::testing::AssertionSuccess();
}

// Amplitude of the component at hz over samples [from, from + n): one bin of
// a DFT, exact when n spans whole periods.
inline double amplitudeAt(const std::vector<float>& y, size_t from, size_t n, double hz, double sampleRate) {
  double re = 0, im = 0;
  for (size_t i = 0; i < n; ++i) {
    const double phase = 2.0 * std::numbers::pi * hz * static_cast<double>(from + i) / sampleRate;
    re += y[from + i] * std::cos(phase);
    im += y[from + i] * std::sin(phase);
  }
  return 2.0 * std::hypot(re, im) / static_cast<double>(n);
}

// Deterministic white noise in [-amp, amp).
inline std::vector<float> noise(size_t n, float amp, uint32_t seed) {
  std::vector<float> v(n);
  for (float& s : v) {
    seed = seed * 1664525u + 1013904223u;
    s = amp * (static_cast<float>(seed >> 8) / 8388608.0f - 1.0f);
  }
  return v;
}

inline bool allFinite(const std::vector<float>& v) {
  for (float s : v)
    if (!std::isfinite(s))
      return false;
  return true;
}

}  // namespace filter_test
