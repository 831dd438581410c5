// Samples per second of the two filter libraries through their exports,
// block 64, cutoff and resonance moving every sample; beside each, the same
// recursion as a bare loop (what the module around it costs) and a LADSPA
// filter from the distribution doing the same job, in the same run.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "filter_math.h"
#include "newest_runner.h"
#include "newest_com.h"
#include "newest_library.h"
#include "library.h"
#include "ladspa_peers.h"

using namespace bench;

namespace {

// ------------------------------------------------------------ ours

class OurFilter {
 public:
  bool open(const char* library, int mode, std::string* error) {
    if (!lib_.open(host::besideExecutable(library), error))
      return false;
    const std::string id(library, std::string(library).find('.'));
    if (module_.create(lib_, host::toUtf16(id), host_) != host::kResultOk) {
      *error = "cannot create " + id;
      return false;
    }
    module_.open();
    float* buffers[] = {signal_, cutoff_, resonance_, output_};
    for (int pin = 0; pin < 4; ++pin)
      module_.setBuffer(pin, buffers[pin]);
    host::EventList start;
    start.streamStart(0, 0).intValue(0, 4, mode);
    module_.process(kBlock, start.head());
    return true;
  }
  void block(int at) {
    const Inputs& in = inputs();
    std::memcpy(signal_, &in.saw[at], sizeof signal_);
    for (int i = 0; i < kBlock; ++i)
      cutoff_[i] = in.hertz[at + i] / 10000.0f;
    std::memcpy(resonance_, &in.resonance[at], sizeof resonance_);
    // Straight through the table, as the host calls it.
    host::callSlot<void>(module_.object(), host::slot::Process, int32_t{kBlock},
                         static_cast<const host::TimedEvent*>(nullptr));
    benchmark::DoNotOptimize(output_[kBlock - 1]);
  }

 private:
  host::NewestLibrary lib_;
  host::AudioHost host_{kRate, kBlock};
  host::AudioModule module_;
  float signal_[kBlock] = {}, cutoff_[kBlock] = {}, resonance_[kBlock] = {}, output_[kBlock] = {};
};

// ------------------------------------------------------------ bare loops

// The filters' recursions written out as plain loops over one block, with
// the same per-sample cutoff and resonance and the same low-pass output, at
// 44.1 kHz: no pins, no routine table, no floating-point frame. The states
// live in locals: kept in members, every output store could alias them.
struct BareSvf {
  float state[2] = {};
  __attribute__((noinline)) void block(const float* x, const float* f, const float* r, float* out) {
    const float w = filters::kCutoffUnit / static_cast<float>(kRate);
    float s1 = state[0], s2 = state[1];
    for (int i = 0; i < kBlock; ++i) {
      const float g = filters::fastTan(w * (filters::kPi * f[i]));
      const float k = 1.001f - r[i];
      const float kg = k + g;
      const float hp = ((x[i] - kg * s1) - s2) * (1.0f / (1.0f + g * kg));
      const float bp = s1 + g * hp;
      s1 = s1 + 2.0f * g * hp;
      const float lp = s2 + g * bp;
      s2 = s2 + 2.0f * g * bp;
      out[i] = lp;
    }
    state[0] = s1;
    state[1] = s2;
  }
};

struct BareLadder {
  float state[4] = {};
  __attribute__((noinline)) void block(const float* x, const float* f, const float* r, float* out) {
    const float hi = 0.495f * static_cast<float>(kRate) / filters::kCutoffUnit;
    const float w = filters::kCutoffUnit / static_cast<float>(kRate);
    float s1 = state[0], s2 = state[1], s3 = state[2], s4 = state[3];
    for (int i = 0; i < kBlock; ++i) {
      const float g = filters::fastTan(filters::clampRange(f[i], 0.0016f, hi) * filters::kPi * w);
      const float k = r[i] <= 0.0f ? 0.0f : r[i] >= 1.0f ? 4.0f : 4.0f * r[i];
      const float O = 1.0f / (1.0f + g);
      const float P = g * O;
      const float P2 = P * P, P3 = P * P2, P4 = P2 * P2;
      const float y4 = ((((P3 * O * s1 + P2 * O * s2) + P * O * s3) + O * s4) + P4 * x[i]) / (1.0f + k * P4);
      const float u = x[i] - k * y4;
      const float y1 = O * (g * u + s1);
      s1 = s1 + 2.0f * g * (u - y1);
      const float y2 = O * (g * y1 + s2);
      s2 = s2 + 2.0f * g * (y1 - y2);
      const float y3 = O * (g * y2 + s3);
      s3 = s3 + 2.0f * g * (y2 - y3);
      s4 = s4 + 2.0f * g * (y3 - y4);
      out[i] = y4;
    }
    state[0] = s1;
    state[1] = s2;
    state[2] = s3;
    state[3] = s4;
  }
};

// The inputs prepared as for the module, then the bare loop.
template <class Filter>
void bare(benchmark::State& state) {
  Filter filter;
  float signal[kBlock], cutoff[kBlock], resonance[kBlock], output[kBlock];
  const Inputs& in = inputs();
  int at = 0;
  for (auto _ : state) {
    std::memcpy(signal, &in.saw[at], sizeof signal);
    for (int i = 0; i < kBlock; ++i)
      cutoff[i] = in.hertz[at + i] / 10000.0f;
    std::memcpy(resonance, &in.resonance[at], sizeof resonance);
    filter.block(signal, cutoff, resonance, output);
    benchmark::DoNotOptimize(output[kBlock - 1]);
    at = (at + kBlock) % kCycle;
  }
  state.SetItemsProcessed(state.iterations() * kBlock);
}

// ------------------------------------------------------------ LADSPA peers

// ------------------------------------------------------------ benchmarks


void ours(benchmark::State& state, const char* library, int mode) {
  OurFilter f;
  std::string error;
  if (!f.open(library, mode, &error))
    return skip(state, error);
  int at = 0;
  for (auto _ : state) {
    f.block(at);
    at = (at + kBlock) % kCycle;
  }
  state.SetItemsProcessed(state.iterations() * kBlock);
}

// The state-variable filter of swh-plugins: its cutoff and resonance are
// control ports, so they follow the same curves once per block.
void swhSvf(benchmark::State& state) {
  LadspaFilter f;
  std::string error;
  if (!f.open("svf_1214.so", "svf", &error))
    return skip(state, error);
  float in[kBlock], out[kBlock];
  const long inPort = f.port("Input", true), outPort = f.port("Output", true);
  const long type = f.port("Filter type (0=none, 1=LP, 2=HP, 3=BP, 4=BR, 5=AP)", false);
  const long freq = f.port("Filter freq", false), q = f.port("Filter Q", false);
  const long reso = f.port("Filter resonance", false);
  if (inPort < 0 || outPort < 0 || type < 0 || freq < 0 || q < 0 || reso < 0)
    return skip(state, "svf: unexpected ports");
  f.connect(inPort, in);
  f.connect(outPort, out);
  f.setControl(type, 1.0f);  // low-pass
  f.activate();
  const Inputs& ins = inputs();
  int at = 0;
  for (auto _ : state) {
    std::memcpy(in, &ins.saw[at], sizeof in);
    f.setControl(freq, ins.hertz[at]);
    f.setControl(q, ins.resonance[at]);
    f.setControl(reso, ins.resonance[at]);
    f.run();
    benchmark::DoNotOptimize(out[kBlock - 1]);
    at = (at + kBlock) % kCycle;
  }
  state.SetItemsProcessed(state.iterations() * kBlock);
  state.SetLabel("cutoff and resonance per block (control ports)");
}

void talvikLowpass(benchmark::State& state) { ours(state, "QV_Talvik.wbm", 0); }
void morvaneLowpass(benchmark::State& state) { ours(state, "QV_Morvane.wbm", 0); }
void morvaneSaturating(benchmark::State& state) { ours(state, "QV_Morvane.wbm", 26); }

BENCHMARK(talvikLowpass)->Name("StateVariable_LowPass/QV_Talvik");
BENCHMARK(bare<BareSvf>)->Name("StateVariable_LowPass/bare_loop");
BENCHMARK(swhSvf)->Name("StateVariable_LowPass/swh_svf_1214");
BENCHMARK(morvaneLowpass)->Name("Ladder_4Pole_LowPass/QV_Morvane");
BENCHMARK(bare<BareLadder>)->Name("Ladder_4Pole_LowPass/bare_loop");
BENCHMARK(morvaneSaturating)->Name("Ladder_4Pole_LowPass/QV_Morvane_saturating_mode26");
BENCHMARK(mcpLadder)->Name("Ladder_4Pole_LowPass/mcp_Mvclpf-4");

}  // namespace

BENCHMARK_MAIN();
