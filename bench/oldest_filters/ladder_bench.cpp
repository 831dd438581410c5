// Samples per second of LadderFilter through its exports, block 64, with
// cutoff and resonance moving every sample; beside it in the same run, the
// 4-pole ladder of mcp-plugins doing the same job with its audio-rate inputs.
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <ladspa.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "gen1.h"

namespace {

constexpr int kRate = 44100;
constexpr int kBlock = 64;
constexpr int kCycle = kBlock * 256;  // inputs repeat after this many samples

// A 110 Hz saw; a cutoff gliding between 100 Hz and 5 kHz; a resonance
// between 0.2 and 0.8.
struct Inputs {
  std::vector<float> saw, hertz, resonance;
  Inputs() : saw(kCycle), hertz(kCycle), resonance(kCycle) {
    for (int n = 0; n < kCycle; ++n) {
      const double t = static_cast<double>(n) / kCycle;
      saw[n] = static_cast<float>(2.0 * std::fmod(n * 110.0 / kRate, 1.0) - 1.0);
      hertz[n] = static_cast<float>(100.0 * std::pow(50.0, 0.5 - 0.5 * std::cos(2 * std::numbers::pi * t)));
      resonance[n] = static_cast<float>(0.5 + 0.3 * std::sin(2 * std::numbers::pi * 3 * t));
    }
  }
};
const Inputs& inputs() {
  static const Inputs in;
  return in;
}

void ladderFilter(benchmark::State& state) {
  host::Gen1Library lib;
  std::string error;
  if (!lib.open(host::besideExecutable("LadderFilter.wbp"), &error))
    return state.SkipWithError(error.c_str());
  host::Gen1Module m(lib.entry());
  if (!m.valid())
    return state.SkipWithError("LadderFilter.wbp: no module record");
  float in[kBlock], cutoff[kBlock], resonance[kBlock], level[kBlock], out[kBlock];
  float* buffers[] = {in, cutoff, resonance, level, out};
  std::vector<host::Gen1PinInfo> pins = m.pins();
  if (pins.size() != 5)
    return state.SkipWithError("LadderFilter.wbp: unexpected pins");
  uint32_t rate;
  const float rateValue = kRate;
  std::memcpy(&rate, &rateValue, sizeof rate);
  m.dispatch(host::gen1::op::SampleRate, 0, 0, nullptr, rate);
  m.dispatch(host::gen1::op::BlockSize, 0, kBlock);
  for (const host::Gen1PinInfo& p : pins)
    *static_cast<float**>(p.variable) = buffers[p.index];
  m.host.pinCount = 5;
  m.open();
  for (int pin = 0; pin < 4; ++pin)
    m.setPin(0, pin, host::gen1::kStatusStreaming);
  std::fill(level, level + kBlock, 0.5f);

  host::gen1::Record* record = m.record();
  const Inputs& ins = inputs();
  uint32_t clock = 0;
  int at = 0;
  for (auto _ : state) {
    std::memcpy(in, &ins.saw[at], sizeof in);
    for (int i = 0; i < kBlock; ++i)
      cutoff[i] = ins.hertz[at + i] / (kRate / 2.0f);
    std::memcpy(resonance, &ins.resonance[at], sizeof resonance);
    m.host.blockStart = m.host.sampleClock = clock;
    record->process(record, 0, kBlock);  // straight through the record, as the host calls it
    benchmark::DoNotOptimize(out[kBlock - 1]);
    clock += kBlock;
    at = (at + kBlock) % kCycle;
  }
  state.SetItemsProcessed(state.iterations() * kBlock);
}

// The 4-pole ladder of mcp-plugins: frequency in octaves about its base and
// resonance as audio inputs, driven every sample.
void mvclpf4(benchmark::State& state) {
  const char* path = "/usr/lib/ladspa/mvclpf24.so";
  std::unique_ptr<void, int (*)(void*)> handle(dlopen(path, RTLD_NOW | RTLD_LOCAL), dlclose);
  if (!handle)
    return state.SkipWithError((std::string("cannot load ") + path).c_str());
  auto descriptorOf = reinterpret_cast<LADSPA_Descriptor_Function>(dlsym(handle.get(), "ladspa_descriptor"));
  const LADSPA_Descriptor* d = nullptr;
  for (unsigned long i = 0; descriptorOf && (d = descriptorOf(i)); ++i)
    if (std::strcmp(d->Label, "Mvclpf-4") == 0)
      break;
  if (!d)
    return state.SkipWithError("no Mvclpf-4 in mvclpf24.so");
  LADSPA_Handle plugin = d->instantiate(d, kRate);
  if (!plugin)
    return state.SkipWithError("Mvclpf-4 did not instantiate");

  float in[kBlock], out[kBlock], octaves[kBlock], resonance[kBlock], fm[kBlock] = {};
  std::vector<float> controls(d->PortCount, 0.0f);
  bool wired = true;
  auto wire = [&](const char* name, bool audio, float* data) {
    for (unsigned long p = 0; p < d->PortCount; ++p)
      if (std::strcmp(d->PortNames[p], name) == 0 && (LADSPA_IS_PORT_AUDIO(d->PortDescriptors[p]) != 0) == audio)
        return d->connect_port(plugin, p, data);
    wired = false;
  };
  for (unsigned long p = 0; p < d->PortCount; ++p)
    d->connect_port(plugin, p, &controls[p]);
  wire("Input", true, in);
  wire("Output", true, out);
  wire("Frequency", true, octaves);
  wire("Exp FM", true, fm);
  wire("Resonance", true, resonance);
  float one = 1.0f, poles = 4.0f;
  wire("Resonance gain", false, &one);
  wire("Filter poles", false, &poles);
  if (!wired) {
    d->cleanup(plugin);
    return state.SkipWithError("Mvclpf-4: unexpected ports");
  }
  if (d->activate)
    d->activate(plugin);

  const Inputs& ins = inputs();
  int at = 0;
  for (auto _ : state) {
    std::memcpy(in, &ins.saw[at], sizeof in);
    for (int i = 0; i < kBlock; ++i)
      octaves[i] = std::log2(ins.hertz[at + i] / 261.63f);
    std::memcpy(resonance, &ins.resonance[at], sizeof resonance);
    d->run(plugin, kBlock);
    benchmark::DoNotOptimize(out[kBlock - 1]);
    at = (at + kBlock) % kCycle;
  }
  state.SetItemsProcessed(state.iterations() * kBlock);
  if (d->deactivate)
    d->deactivate(plugin);
  d->cleanup(plugin);
}

BENCHMARK(ladderFilter)->Name("Ladder_AudioRateCutoff/LadderFilter");
BENCHMARK(mvclpf4)->Name("Ladder_AudioRateCutoff/Mvclpf-4");

}  // namespace

BENCHMARK_MAIN();
