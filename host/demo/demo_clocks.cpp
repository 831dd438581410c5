// `wbhost demo` section for the clock libraries: HostMultiClock following a
// playing transport at 120 BPM (pulse clocks at several divides, a wrapped
// count, play status and tempo), and VariClockPulse shaping one of those
// clocks into wider pulses, one WAV file per output.
#include <cstdio>
#include <string>
#include <vector>

#include "demo.h"
#include "older.h"
#include "signals.h"

namespace host::cli {
namespace {

constexpr int kRate = 48000;
constexpr int kBlock = 64;
constexpr int kSeconds = 4;
constexpr double kTempo = 120.0;

struct ClockTake {
  int clock;          // 1 to 8
  const char* divide; // an item of the divide list
  const char* type;   // "Pulse" or "Number"
  const char* wrap;   // an item of the wrap list
  const char* name;
};

const ClockTake kTakes[] = {
    {1, "1", "Pulse", "OFF", "quarter-pulses"},
    {2, "4", "Pulse", "OFF", "sixteenth-pulses"},
    {3, "x4", "Pulse", "OFF", "bar-pulses"},
    {4, "3", "Pulse", "OFF", "triplet-pulses"},
    {5, "4", "Number", "16", "sixteenth-count-wrapped-at-16"},
};

bool setItem(OlderRunner& dsp, const std::string& pin, const std::string& item, std::string* error) {
  const int dspPin = dsp.findDspPin(pin);
  int32_t value = 0;
  if (dspPin < 0 || !older::enumValue(dsp.dspPin(dspPin)->listOrRange, item, &value)) {
    *error = "no item '" + item + "' on pin '" + pin + "'";
    return false;
  }
  dsp.setInt(dspPin, value);
  return true;
}

// Loads the library and makes its DSP object at the demo's rate and block.
bool prepare(OlderLibrary& lib, OlderRunner& dsp, const char* file, std::string* error) {
  if (!lib.open(besideExecutable(file), error) || !dsp.create(error))
    return false;
  dsp.setSampleRate(static_cast<float>(kRate));
  dsp.setBlockSize(kBlock);
  return true;
}

bool write(const std::string& path, const std::vector<float>& samples, const std::string& what, std::string* error) {
  if (!writeWav(path, samples, kRate, error))
    return false;
  printWrote(path, what);
  return true;
}

// The clocks; the quarter-note pulses are kept for the second library.
bool renderHostClock(const std::string& outDir, std::vector<float>* quarters, std::string* error) {
  OlderLibrary lib;
  OlderRunner dsp(lib);
  if (!prepare(lib, dsp, "HostMultiClock.dll", error))
    return false;
  OlderTransport transport;
  transport.playing = true;
  transport.tempo = kTempo;
  dsp.setTransport(transport);
  for (const ClockTake& t : kTakes) {
    const std::string k = "Clock " + std::to_string(t.clock);
    if (!setItem(dsp, k + " Divide", t.divide, error) || !setItem(dsp, k + " Signal Type", t.type, error) ||
        !setItem(dsp, k + " Number Wrap", t.wrap, error) || !setItem(dsp, k + " Active", "ON", error))
      return false;
    dsp.setConnected(dsp.findDspPin(k), true);
  }
  const int play = dsp.findDspPin("Play Status"), tempo = dsp.findDspPin("Tempo/BPM");
  dsp.setConnected(play, true);
  dsp.setConnected(tempo, true);
  dsp.open();
  dsp.run(static_cast<int64_t>(kSeconds) * kRate);

  const std::string settings = ", host transport playing from 0 at 120 BPM, " + std::to_string(kSeconds) + " s";
  for (const ClockTake& t : kTakes) {
    const std::string k = "Clock " + std::to_string(t.clock);
    const std::string path = outDir + "/hostmulticlock-" + std::to_string(t.clock) + "-" + t.name + ".wav";
    std::string what = "HostMultiClock " + k + ", divide " + t.divide + ", " + t.type;
    if (std::string(t.type) == "Number")
      what += " wrapped at " + std::string(t.wrap);
    if (!write(path, dsp.recorded(dsp.findDspPin(k)), what + settings, error))
      return false;
  }
  if (!write(outDir + "/hostmulticlock-play-status.wav", dsp.recorded(play),
             "HostMultiClock Play Status (1.0 while playing)" + settings, error) ||
      !write(outDir + "/hostmulticlock-tempo.wav", dsp.recorded(tempo),
             "HostMultiClock Tempo/BPM (12.0 is 120 BPM)" + settings, error))
    return false;
  *quarters = dsp.recorded(dsp.findDspPin("Clock 1"));
  return true;
}

// Each pulse of `clock` reaches the pulse shaper as the host relays it: a
// change to 1.0 at its sample and back to 0.0 at the next.
bool renderVariPulses(const std::string& outDir, const std::vector<float>& clock, const char* width,
                      std::string* error) {
  OlderLibrary lib;
  OlderRunner dsp(lib);
  if (!prepare(lib, dsp, "VariClockPulse.dll", error))
    return false;
  Signal widthSignal;
  const Signal high = Signal::constant(1.0), low = Signal::constant(0.0);
  if (!Signal::parse(width, kRate, &widthSignal, error))
    return false;
  const int input = dsp.findDspPin("ZM_Clock (Pulse Mode only)"), output = dsp.findDspPin("Vari Clock Pulse");
  dsp.setInput(dsp.findDspPin("Clock Pulse Width %"), widthSignal);
  if (!setItem(dsp, "Clock Divide", "1", error))
    return false;
  dsp.setConnected(output, true);
  dsp.open();
  for (int64_t i = 0; i < static_cast<int64_t>(clock.size()); ++i) {
    if (clock[i] != 1.0f)
      continue;
    dsp.run(i - dsp.position());
    dsp.setInput(input, high);
    dsp.run(1);
    dsp.setInput(input, low);
  }
  dsp.run(static_cast<int64_t>(clock.size()) - dsp.position());
  double share = 0;
  parseNumber(width, &share);
  const std::string percent = std::to_string(static_cast<int>(share * 10.0 + 0.5));
  return write(outDir + "/variclockpulse-" + percent + "-percent.wav", dsp.recorded(output),
               "VariClockPulse, " + percent + " % of a quarter note at 120 BPM, from HostMultiClock's quarter pulses",
               error);
}

int clocksSection(const std::string& outDir) {
  if (!makeFolder(outDir))
    return kExitFailure;
  std::string error;
  std::vector<float> quarters;
  if (!renderHostClock(outDir, &quarters, &error))
    return fail("HostMultiClock: " + error);
  for (const char* width : {"2.5", "7.5"})
    if (!renderVariPulses(outDir, quarters, width, &error))
      return fail("VariClockPulse: " + error);
  return kExitOk;
}

const Registrar clocksDemo("clocks", clocksSection);

}  // namespace
}  // namespace host::cli
