// The host's own view of the oldest generation's records and opcodes,
// declared apart from the kit's headers so that a layout slip on either side
// shows up in a test. Same rules as the kit: address words pointer-sized,
// every other word 32 bits; the last argument of both calls is one 32-bit
// word that carries a float bit for bit; the record comes first in every call.
#pragma once

#include <cstdint>

#include "pin_codes.h"

// The record by the name the interface gives it. The library's entries take
// pointers to it, and a call through a pointer of another function type is
// undefined, so the host's entry types name it too. Only the tag: the
// host's layout is its own, below, and a call hands it over with `named`.
struct Gen1ModuleRecord;

namespace host {
namespace oldest {

inline constexpr int32_t kMagic = 0x5742507B;  // "WBP{"

using HostCallback = int32_t (*)(Gen1ModuleRecord* record, int32_t opcode, int32_t index, int32_t value,
                                 void* pointer, uint32_t opt);
using Dispatcher = int32_t (*)(Gen1ModuleRecord* record, int32_t opcode, int32_t index, int32_t value,
                               void* pointer, uint32_t opt);
using Process = void (*)(Gen1ModuleRecord* record, int32_t offset, int32_t count);
using Main = Gen1ModuleRecord* (*)(HostCallback callback);

struct Record {
  int32_t magic;
  Dispatcher dispatcher;
  int32_t reserved1[6];
  void* object;
  int32_t reserved2;
  int32_t constantOne;
  Process process;
  int32_t reserved3[15];
};

struct ModuleProperties {
  const char* name;
  const char* identifier;
  const char* about;
};

struct PinProperties {
  void* variable;
  int32_t direction;
  int32_t datatype;
  const char* name;
  const char* defaultText;
};

struct Event {
  uint32_t timeStamp;
  int32_t type;
  int32_t param1;
  int32_t param2;
  intptr_t param3;
};

// The one record, by either name.
inline Gen1ModuleRecord* named(Record* r) { return reinterpret_cast<Gen1ModuleRecord*>(r); }
inline Record* ours(Gen1ModuleRecord* r) { return reinterpret_cast<Record*>(r); }

#if defined(_WIN32) && !defined(_WIN64)
static_assert(sizeof(Record) == 108 && sizeof(ModuleProperties) == 12 && sizeof(PinProperties) == 20 &&
              sizeof(Event) == 20);
#endif

// Dispatcher opcodes.
namespace dispatch {
enum : int32_t {
  Open = 0, Close = 1, SampleRate = 2, BlockSize = 3, GetPinProperties = 6, AddEvent = 7, Resume = 8,
  GetModuleProperties = 9, NoEventsPending = 10,
};
}
// Host callback opcodes.
namespace callback {
enum : int32_t {
  PinStatus = 0, IsPinConnected = 1, TextPinValue = 2, GetSampleClock = 3, GetBlockStartClock = 8, Sleep = 10,
  GetPinCount = 14,
};
}
enum : int32_t { kEventPinValue = 0, kEventData = 2, kEventDelayedCall = 3 };

}  // namespace oldest

}  // namespace host
