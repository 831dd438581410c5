// What the filter benchmarks share: the same moving inputs for every
// filter, and the distribution's LADSPA filters that ours run beside.
#pragma once

#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <ladspa.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

namespace bench {

constexpr int kRate = 44100;
constexpr int kBlock = 64;
// Inputs repeat after this many samples (a whole number of blocks).
constexpr int kCycle = kBlock * 256;

// A saw, a cutoff gliding between 100 Hz and 5 kHz and a resonance between
// 0.2 and 0.8, both moving every sample.
struct Inputs {
  std::vector<float> saw, hertz, resonance;
  Inputs() : saw(kCycle), hertz(kCycle), resonance(kCycle) {
    for (int n = 0; n < kCycle; ++n) {
      // t runs from 0 to 1 over one cycle, so both control curves return to their start value when
      // the inputs repeat.
      const double t = static_cast<double>(n) / kCycle;
      // A 110 Hz saw: the phase n*110/44100 is wrapped to [0,1) and mapped to [-1,1). For example,
      // n = 200 gives a phase of about 0.499 and a value of about -0.002.
      saw[n] = static_cast<float>(2.0 * std::fmod(n * 110.0 / kRate, 1.0) - 1.0);
      // The exponent runs 0 to 1 and back: t = 0 gives 100 Hz, and t = 0.5 gives 100 * 50 = 5000
      // Hz.
      hertz[n] = static_cast<float>(100.0 * std::pow(50.0, 0.5 - 0.5 * std::cos(2 * std::numbers::pi * t)));
      // Three full sine periods per cycle, between 0.2 and 0.8.
      resonance[n] = static_cast<float>(0.5 + 0.3 * std::sin(2 * std::numbers::pi * 3 * t));
    }
  }
};
inline const Inputs& inputs() {
  // Built once on the first call and shared by every benchmark in the process.
  static const Inputs in;
  return in;
}

class LadspaFilter {
 public:
  // Teardown runs in reverse of setup: deactivate only if the plug-in provides it, then cleanup,
  // and dlclose comes last because both calls run code that lives in the loaded library.
  ~LadspaFilter() {
    if (instance_) {
      if (desc_->deactivate)
        desc_->deactivate(instance_);
      desc_->cleanup(instance_);
    }
    if (handle_)
      dlclose(handle_);
  }
  // Looks only under /usr/lib/ladspa; on any failure it fills error and returns false, and the
  // destructor still releases whatever was acquired.
  bool open(const char* file, const char* label, std::string* error) {
    const std::string path = std::string("/usr/lib/ladspa/") + file;
    handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_) {
      *error = dlerror();
      return false;
    }
    // A missing ladspa_descriptor symbol leaves get null, so the loop never runs and desc_ stays
    // null.
    auto get = reinterpret_cast<LADSPA_Descriptor_Function>(dlsym(handle_, "ladspa_descriptor"));
    // Walks the descriptor indices until the list ends (null) or the label matches.
    for (unsigned long i = 0; get && (desc_ = get(i)); ++i)
      if (std::strcmp(desc_->Label, label) == 0)
        break;
    if (!desc_) {
      *error = std::string("no plug-in '") + label + "' in " + path;
      return false;
    }
    instance_ = desc_->instantiate(desc_, kRate);
    // Every port first points into controls_, so control ports always have storage. Audio ports
    // are repointed later by connect. controls_ must not be resized after this, or those pointers
    // dangle.
    controls_.assign(desc_->PortCount, 0.0f);
    for (unsigned long p = 0; p < desc_->PortCount; ++p)
      desc_->connect_port(instance_, p, &controls_[p]);
    // A failed instantiate returns false with instance_ null, and the destructor then skips
    // deactivate and cleanup.
    return instance_ != nullptr;
  }
  // The port of that name and kind, or -1.
  long port(const char* name, bool audio) const {
    // Returns -1 when no port has this exact name and kind, so callers must check before
    // connecting.
    for (unsigned long p = 0; p < desc_->PortCount; ++p)
      if (std::strcmp(desc_->PortNames[p], name) == 0 && (LADSPA_IS_PORT_AUDIO(desc_->PortDescriptors[p]) != 0) == audio)
        return static_cast<long>(p);
    return -1;
  }
  void connect(long port, float* data) { desc_->connect_port(instance_, port, data); }
  // This only takes effect for ports still connected to controls_; a port later repointed with
  // connect ignores it.
  void setControl(long port, float v) { controls_[port] = v; }
  void activate() {
    if (desc_->activate)
      desc_->activate(instance_);
  }
  // Always processes kBlock samples, so every connected audio buffer must hold at least kBlock
  // floats.
  void run() { desc_->run(instance_, kBlock); }

 private:
  void* handle_ = nullptr;
  const LADSPA_Descriptor* desc_ = nullptr;
  LADSPA_Handle instance_ = nullptr;
  std::vector<float> controls_;
};

// Returns void so callers can write return skip(...).
inline void skip(benchmark::State& state, const std::string& why) { state.SkipWithError(why.c_str()); }

// The 4-pole ladder of mcp-plugins with its audio-rate frequency (octaves
// about its base) and resonance inputs driven every sample.
inline void mcpLadder(benchmark::State& state) {
  LadspaFilter f;
  std::string error;
  if (!f.open("mvclpf24.so", "Mvclpf-4", &error))
    return skip(state, error);
  // fm stays zero, so only the octave input moves the cutoff.
  float in[kBlock], out[kBlock], octaves[kBlock], reso[kBlock], fm[kBlock] = {};
  const long inPort = f.port("Input", true), outPort = f.port("Output", true);
  const long freqPort = f.port("Frequency", true), fmPort = f.port("Exp FM", true);
  const long resoPort = f.port("Resonance", true), resoGain = f.port("Resonance gain", false);
  const long poles = f.port("Filter poles", false);
  if (inPort < 0 || outPort < 0 || freqPort < 0 || fmPort < 0 || resoPort < 0 || resoGain < 0 || poles < 0)
    return skip(state, "Mvclpf-4: unexpected ports");
  f.connect(inPort, in);
  f.connect(outPort, out);
  f.connect(freqPort, octaves);
  f.connect(fmPort, fm);
  f.connect(resoPort, reso);
  f.setControl(resoGain, 1.0f);
  f.setControl(poles, 4.0f);
  // Activated after all ports are connected and set, before the first run.
  f.activate();
  const Inputs& ins = inputs();
  int at = 0;
  for (auto _ : state) {
    std::memcpy(in, &ins.saw[at], sizeof in);
    for (int i = 0; i < kBlock; ++i)
      octaves[i] = std::log2(ins.hertz[at + i] / 261.63f);
    std::memcpy(reso, &ins.resonance[at], sizeof reso);
    f.run();
    // Reading the last output keeps the run from being optimised away.
    benchmark::DoNotOptimize(out[kBlock - 1]);
    // kCycle is a whole number of blocks, so at + i stays below kCycle; for example 16320 + 64
    // wraps to 0.
    at = (at + kBlock) % kCycle;
  }
  state.SetItemsProcessed(state.iterations() * kBlock);
}

}  // namespace bench
