// What the probe module records, in a block the test reads through the
// probe's "Trace" pin variable.
#pragma once

#include <cstdint>

enum ProbeKind : int32_t {
  kProbeHook = 1,     // a: pin index, b: its status in the hook, c: all statuses, d: connected
  kProbeStretch = 2,  // a: offset, b: count, c: all statuses, d: block size, value: sample rate
  kProbeData = 3,     // a: time stamp, b: value, c: 16-bit data (0 on the earlier kit)
  kProbeDelayed = 4,  // a: tag
};

struct ProbeEntry {
  int32_t kind;
  uint32_t clock;  // the module's sample clock when it happened
  int32_t a, b, c, d;
  float value;     // hook: the "In" sample at the clock (fuller kit)
};

struct ProbeTrace {
  int32_t count;
  ProbeEntry entries[256];
};

// Pin indexes of the probe.
enum : int {
  kProbeIn = 0, kProbeOut = 1, kProbeTracePin = 2, kProbeEnum = 3, kProbeBool = 4, kProbeText = 5,
  kProbeFloat = 6, kProbePins = 7,
};

// A data event with this value makes the probe queue a delayed call at the
// event's time plus its data.
inline constexpr int32_t kProbeQueueDelayedCall = 100;

// Four status bits a pin, pin 0 lowest.
inline int probeStatusOf(int32_t packed, int pin) { return (packed >> (4 * pin)) & 0xF; }
