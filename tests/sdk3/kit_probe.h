// What the kit probe module and its tests agree on: pin ids, the actions the
// probe performs when its action pin receives a value, and the trace records
// it sends on its trace pin. Plain numbers only, so the tests stay on the
// host's side of the boundary.
#pragma once

#include <cstdint>

namespace probe {

enum Pin : int32_t {
  kIn0 = 0,
  kIn1 = 1,  // a second pin is registered under this id too
  kOut0 = 2,
  kOut1 = 3,
  kAction = 4,
  kFloatIn = 5,
  kIntOut = 6,
  kMidiIn = 7,
  kMidiOut = 8,
  kTrace = 9,
  kReinitId = 20,  // the id kReinitPin gives in0 a second time
};

inline constexpr int32_t kStopAfter = 200;

// Names the traced pins report (the pin objects, not the ids they hold).
enum PinName : int32_t { kNameIn0 = 0, kNameIn1 = 1, kNameOut0 = 2, kNameAction = 4, kNameFloat = 5, kNameDup = 11 };

// Values of the action pin. Each is performed in the pin's event handler,
// in the order the values arrive; "in routine" ones when the module's routine
// next starts a block, where no event is being handled and the events'
// position is still the one of the block before.
enum Action : int32_t {
  kNone = 0,
  kInstallA = 1,  // routine A writes 1 to out0 and copies in0 to out1
  kInstallB = 2,  // routine B writes 2 to out0 and 2 * in0 to out1
  kAllowSleep = 3,
  kNeverSleep = 4,
  kAllowThenNever = 5,
  kStreamOn = 6,   // out0
  kStreamOff = 7,  // out0
  kStreamOffTwice = 8,
  kInstallPreSleep = 9,
  kSetIntOut = 10,  // the int output takes 42
  kSendMidi = 11,   // out MIDI 90 3c 64 at the events' position
  kAskHost = 12,    // reports the sample rate's bits and the block size

  kReinitPin = 20,
  kSendRawInRoutine = 21,
  kGetValueInRoutine = 22,
  kGetValuePastEnd = 23,
  kGetUnnumbered = 24,
  kStreamUnnumbered = 25,
  kStreamInRoutine = 26,
  kStreamPastEnd = 27,
  kSendNegative = 28,
  kSendInRoutine = 29,
  kBlockPosInRoutine = 30,
  kInputSetStreaming = 31,  // in0 told it does not stream
  kOutDefaultHandler = 32,
  kAudioSetValueRaw = 33,
  kCallUnnamed = 34,
  kChangeFpControl = 35,
  kSleepAfterA = 36,  // routine A, out0 stops streaming, sleep allowed: one action for the command line
  // Routine A with both outputs streaming, which writes kStopAfter more
  // samples and then nothing; the second also asks the host to sleep there.
  kStopWritingLater = 37,
  kSleepLater = 38,
};

// Trace records: four 32-bit words on the trace pin, at the position the
// probe was at.
enum Tag : int32_t {
  kTracePre = 'P',        // a = pin name, b = event type, c = event pin id
  kTraceHandle = 'H',     // a = event pin id, b = event type
  kTracePost = 'O',       // a = pin name, b = event type, c = event pin id
  kTraceChanged = 'C',    // a = updated flags (1 in0, 2 in1, 4 action, 8 float), b = float value bits, c = action value
  kTraceRoutine = 'S',    // a = sample count, b = at block end, c = routine (1 A, 2 B)
  kTraceCount = 'N',      // a = streaming, b = streaming pins after the change
  kTraceMidi = 'M',       // a = pin id, b = byte count, c = first bytes (little-endian)
  kTraceResult = 'R',     // a = action, b and c = what it returned
};

struct Trace {
  int32_t tag, a, b, c;
};
static_assert(sizeof(Trace) == 16);

}  // namespace probe
