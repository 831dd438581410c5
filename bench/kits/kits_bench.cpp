// What each generation's kit and host cost: one second of samples through a
// pass-through module, at block 64, from the library's exports through the
// host's block runner, beside a plain copy of the same samples and beside
// the module's process routine called per block with no runner (the kit's
// own share; the rest is the host's).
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

// One second in blocks of `call`(offset, count).
template <class Call>
void perBlock(Call call) {
  for (int at = 0; at < kRate; at += kBlock)
    call(std::min(kBlock, kRate - at));
}

// Through the runner, or (direct) with its process slot called per block
// once a first block has delivered the input's streaming state.
void newest(benchmark::State& state, bool direct) {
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
  if (!direct) {
    for (auto _ : state)
      runner.run(kRate, &error);
    return report(state);
  }
  runner.run(kBlock, &error);
  void* object = runner.module().object();
  for (auto _ : state)
    perBlock([&](int n) { host::callSlot<void>(object, host::slot::Process, n, static_cast<const host::TimedEvent*>(nullptr)); });
  report(state);
}

void BM_Newest(benchmark::State& state) { newest(state, false); }
void BM_NewestDirect(benchmark::State& state) { newest(state, true); }

void older(benchmark::State& state, bool direct) {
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
  if (!direct) {
    for (auto _ : state)
      dsp.run(kRate, &error);
    return report(state);
  }
  dsp.run(kBlock, &error);
  for (auto _ : state)
    perBlock([&](int n) { dsp.routine()(dsp.record()->object, 0, n); });
  report(state);
}

void BM_Older(benchmark::State& state) { older(state, false); }
void BM_OlderDirect(benchmark::State& state) { older(state, true); }

void oldest(benchmark::State& state, bool direct) {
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
  if (!direct) {
    for (auto _ : state)
      runner.run(kRate, &error);
    return report(state);
  }
  runner.run(kBlock, &error);
  host::OldestModule& module = runner.module();
  for (auto _ : state)
    perBlock([&](int n) { module.process(0, n); });
  report(state);
}

void BM_Oldest(benchmark::State& state) { oldest(state, false); }
void BM_OldestDirect(benchmark::State& state) { oldest(state, true); }

BENCHMARK(BM_PlainCopy);
BENCHMARK(BM_NewestDirect);
BENCHMARK(BM_Newest);
BENCHMARK(BM_OlderDirect);
BENCHMARK(BM_Older);
BENCHMARK(BM_OldestDirect);
BENCHMARK(BM_Oldest);

}  // namespace

BENCHMARK_MAIN();
