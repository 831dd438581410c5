// Samples per second of LadderFilter through its exports, block 64, with
// cutoff and resonance moving every sample; beside it in the same run, the
// 4-pole ladder of mcp-plugins doing the same job with its audio-rate inputs.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "oldest_library.h"
#include "ladspa_peers.h"

using namespace bench;

namespace {

void ladderFilter(benchmark::State& state) {
  host::OldestLibrary lib;
  std::string error;
  if (!lib.open(host::besideExecutable("LadderFilter.wbp"), &error))
    return state.SkipWithError(error.c_str());
  host::OldestModule m(lib.entry());
  if (!m.valid())
    return state.SkipWithError("LadderFilter.wbp: no module record");
  float in[kBlock], cutoff[kBlock], resonance[kBlock], level[kBlock], out[kBlock];
  float* buffers[] = {in, cutoff, resonance, level, out};
  std::vector<host::OldestPinInfo> pins = m.pins();
  if (pins.size() != 5)
    return state.SkipWithError("LadderFilter.wbp: unexpected pins");
  uint32_t rate;
  const float rateValue = kRate;
  std::memcpy(&rate, &rateValue, sizeof rate);
  m.dispatch(host::oldest::dispatch::SampleRate, 0, 0, nullptr, rate);
  m.dispatch(host::oldest::dispatch::BlockSize, 0, kBlock);
  for (const host::OldestPinInfo& p : pins)
    *static_cast<float**>(p.variable) = buffers[p.index];
  m.host.pinCount = 5;
  m.open();
  for (int pin = 0; pin < 4; ++pin)
    m.setPin(0, pin, host::kStatusStreaming);
  std::fill(level, level + kBlock, 0.5f);

  host::oldest::Record* record = m.record();
  const Inputs& ins = inputs();
  uint32_t clock = 0;
  int at = 0;
  for (auto _ : state) {
    std::memcpy(in, &ins.saw[at], sizeof in);
    for (int i = 0; i < kBlock; ++i)
      cutoff[i] = ins.hertz[at + i] / (kRate / 2.0f);
    std::memcpy(resonance, &ins.resonance[at], sizeof resonance);
    m.host.blockStart = m.host.sampleClock = clock;
    record->process(host::oldest::named(record), 0, kBlock);  // straight through the record, as the host calls it
    benchmark::DoNotOptimize(out[kBlock - 1]);
    clock += kBlock;
    at = (at + kBlock) % kCycle;
  }
  state.SetItemsProcessed(state.iterations() * kBlock);
}

BENCHMARK(ladderFilter)->Name("Ladder_AudioRateCutoff/LadderFilter");
BENCHMARK(mcpLadder)->Name("Ladder_AudioRateCutoff/Mvclpf-4");

}  // namespace

BENCHMARK_MAIN();
