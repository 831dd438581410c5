// What each generation's kit and host cost: one second of samples through a
// pass-through module, at block 64, from the library's exports through the
// host's block runner, beside a plain copy of the same samples.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "oldest_runner.h"
#include "older.h"
#include "newest_runner.h"

namespace {

constexpr int kRate = 44100;
constexpr int kBlock = 64;
const host::Signal kInput = host::Signal::constant(0.5);

host::Signal streaming() {
  host::Signal s;
  host::Signal::parse("dc:0.5", kRate, &s, nullptr);
  return s;
}

void report(benchmark::State& state) {
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kRate);
}

void BM_PlainCopy(benchmark::State& state) {
  std::vector<float> in(kBlock, 0.5f), out(kBlock);
  for (auto _ : state) {
    for (int at = 0; at < kRate; at += kBlock) {
      const int n = std::min(kBlock, kRate - at);
      std::memcpy(out.data(), in.data(), sizeof(float) * static_cast<size_t>(n));
      benchmark::DoNotOptimize(out.data());
      benchmark::ClobberMemory();
    }
  }
  report(state);
}

void BM_Newest(benchmark::State& state) {
  host::NewestLibrary lib;
  std::string error;
  host::NewestRunner runner(kRate, kBlock);
  if (!lib.open(host::besideExecutable("benchkit_newest.dll"), &error) ||
      !runner.create(lib, u"Pass Through", &error))
    return state.SkipWithError(error.c_str());
  runner.keepCalls(false);
  runner.runner().keepOutputs(false);
  runner.addInput(0, streaming());
  runner.addOutput(1);
  for (auto _ : state)
    runner.run(kRate, &error);
  report(state);
}

void BM_Older(benchmark::State& state) {
  host::OlderLibrary lib;
  std::string error;
  if (!lib.open(host::besideExecutable("benchkit_older.dll"), &error))
    return state.SkipWithError(error.c_str());
  host::OlderRunner dsp(lib);
  if (!dsp.create(&error))
    return state.SkipWithError(error.c_str());
  dsp.keepCalls(false);
  dsp.runner().keepOutputs(false);
  dsp.setSampleRate(kRate);
  dsp.setBlockSize(kBlock);
  dsp.setInput(dsp.findDspPin("In"), streaming());
  dsp.open();
  for (auto _ : state)
    dsp.run(kRate, &error);
  report(state);
}

void BM_Oldest(benchmark::State& state) {
  host::OldestLibrary lib;
  std::string error;
  if (!lib.open(host::besideExecutable("benchkit_oldest.wbp"), &error))
    return state.SkipWithError(error.c_str());
  host::OldestRunner runner(lib);
  if (!runner.create(&error))
    return state.SkipWithError(error.c_str());
  runner.keepLog(false);
  runner.runner().keepOutputs(false);
  runner.setSampleRate(kRate);
  runner.setBlockSize(kBlock);
  runner.setInput(runner.findPin("Input"), streaming());
  for (auto _ : state)
    runner.run(kRate, &error);
  report(state);
}

BENCHMARK(BM_PlainCopy);
BENCHMARK(BM_Newest);
BENCHMARK(BM_Older);
BENCHMARK(BM_Oldest);

}  // namespace

BENCHMARK_MAIN();
