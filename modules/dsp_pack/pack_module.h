// What the pack's modules share: the create function, the pins-changed step
// of every module with audio outputs, and the loops their routines run.
#pragma once

#include <cstring>
#include <new>

#include "mp_sdk_audio.h"

namespace ostrand {

using wbmi::AudioInPin;
using wbmi::AudioOutPin;
using wbmi::FloatInPin;
using wbmi::IMpUnknown;
using wbmi::IntInPin;
using wbmi::IntOutPin;
using wbmi::MidiInPin;
using wbmi::MidiOutPin;

// Null when there is no memory; the factory reports that as a failure.
template <class Module>
IMpUnknown* createPackModule(IMpUnknown* host) {
  return new (std::nothrow) Module(host);
}

template <class Module>
using Routine = void (Module::*)(int bufferOffset, int sampleFrames);

// Whether the routine goes in before or after the outputs report.
enum class Order { OutputsFirst, RoutineFirst };
// Modules whose output always streams have no sleep step: they keep
// MP_SLEEP_AUTO and so never sleep.
enum class SleepStep { Take, Skip };

// Every output tells the host whether it streams, also when nothing changed;
// the routine (when there is one to install) goes in; the module may sleep
// exactly when its outputs do not stream.
template <class Module, class... Outputs>
void pinsChangedStep(Module& module, bool streaming, Routine<Module> routine, Order order, SleepStep sleep,
                     Outputs&... outputs) {
  if (order == Order::RoutineFirst && routine)
    module.installSubProcess(routine);
  (outputs.setStreaming(streaming), ...);
  if (order == Order::OutputsFirst && routine)
    module.installSubProcess(routine);
  if (sleep == SleepStep::Take)
    module.allowSleep(!streaming);
}

// A two-routine mode pin: only a value received at this time stamp, and only
// 0 or 1, picks a routine; anything else keeps the one installed (null).
template <class Module>
Routine<Module> routineForMode(const IntInPin& mode, Routine<Module> mode0, Routine<Module> mode1) {
  if (!mode.isUpdated())
    return nullptr;
  switch (mode.getValue()) {
    case 0:
      return mode0;
    case 1:
      return mode1;
    default:
      return nullptr;
  }
}

// Whether `routine` runs once this pins-changed step is done: the one chosen
// at this time stamp, or else the one installed before.
template <class Module>
bool routineInForce(const Module& module, Routine<Module> chosen, Routine<Module> routine) {
  if (chosen)
    return chosen == routine;
  return module.installedSubProcess() == static_cast<wbmi::MpBase::SubProcess>(routine);
}

// out[i] = f(in[i]...) for i in offset .. offset+count-1, in index order.
template <class F, class... In>
void mapSamples(int offset, int count, F f, float* out, const In*... in) {
  for (int i = offset; i < offset + count; ++i)
    out[i] = f(in[i]...);
}

// Routed signals keep their bits (a signalling NaN stays one).
inline void copySamples(const float* from, float* to, int offset, int count) {
  std::memcpy(to + offset, from + offset, sizeof(float) * static_cast<size_t>(count));
}
inline void copySample(const float* from, float* to, int i) { std::memcpy(to + i, from + i, sizeof(float)); }

}  // namespace ostrand
