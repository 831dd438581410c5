// Oldest generation: everything that crosses the host boundary.
//
// A library exports one function, main (gen1_entry.cpp), which creates the
// module object and returns the address of its Gen1ModuleRecord. From then on
// the host reaches the object only through the record's two entries, and the
// object reaches the host only through the callback it was created with.
// Every call passes the record first.
//
// Portability rules (the 32-bit build is the real target and keeps the
// exact record sizes, static-asserted below):
// - Words that carry addresses are pointer-sized; every other word is 32 bits.
// - The last argument of the dispatcher and of the host callback carries a
//   float (the sample rate) as one 32-bit word: declared uint32_t on both
//   sides and bit-cast, never converted by value, so a 64-bit build does not
//   pass it in a floating-point register on one side only.
// - All entries are plain (cdecl) functions. No exception leaves them.
// - Texts are zero-terminated 8-bit strings owned by the library.
// The host declares its own view of all this (host/gen1.h) and never includes
// this header, so a layout slip on either side shows up in a test.
#pragma once

#include <cstddef>
#include <cstdint>

#if defined(_WIN32) && !defined(_WIN64)
#define GEN1_32BIT_BUILD 1
#else
#define GEN1_32BIT_BUILD 0
#endif

struct Gen1ModuleRecord;

// Module to host. The module passes its own record first and 0 for opt.
using Gen1HostCallback = int32_t (*)(Gen1ModuleRecord* record, int32_t opcode, int32_t index,
                                     int32_t value, void* pointer, uint32_t opt);
// Host to module: numbered operations (GEN1_MOD_*).
using Gen1DispatcherFn = int32_t (*)(Gen1ModuleRecord* record, int32_t opcode, int32_t index,
                                     int32_t value, void* pointer, uint32_t opt);
// Host to module: process `count` samples of every pin buffer from `offset` on.
using Gen1ProcessFn = void (*)(Gen1ModuleRecord* record, int32_t offset, int32_t count);

// "WBP{" with its first character in the most significant byte.
inline constexpr int32_t GEN1_MAGIC = 0x5742507B;

// Lives inside the module object for the object's whole life; invalid after
// GEN1_MOD_CLOSE. Every word not named is 0.
struct Gen1ModuleRecord {
  int32_t magic;               // GEN1_MAGIC
  Gen1DispatcherFn dispatcher;
  int32_t reserved1[6];
  void* object;                // the module object; the entries find it here
  int32_t reserved2;
  int32_t constant_one;        // 1
  Gen1ProcessFn process;
  int32_t reserved3[15];
};
#if GEN1_32BIT_BUILD
static_assert(sizeof(Gen1ModuleRecord) == 108, "Gen1ModuleRecord is 108 bytes");
static_assert(offsetof(Gen1ModuleRecord, dispatcher) == 4, "dispatcher at 4");
static_assert(offsetof(Gen1ModuleRecord, object) == 32, "object at 32");
static_assert(offsetof(Gen1ModuleRecord, constant_one) == 40, "constant_one at 40");
static_assert(offsetof(Gen1ModuleRecord, process) == 44, "process at 44");
#endif

// Filled by the module on GEN1_MOD_GET_MODULE_PROPERTIES; the texts stay
// valid for the library's life.
struct Gen1ModuleProperties {
  const char* name;
  const char* identifier;
  const char* about;
};
#if GEN1_32BIT_BUILD
static_assert(sizeof(Gen1ModuleProperties) == 12, "Gen1ModuleProperties is 12 bytes");
#endif

// Filled by the module on GEN1_MOD_GET_PIN_PROPERTIES, one pin index a call.
// For an audio pin the host keeps the address of the pin's current sample
// buffer in the variable; for other pins the kit stores values there.
struct Gen1PinProperties {
  void* variable;
  int32_t direction;           // DR_IN, DR_OUT
  int32_t datatype;            // DT_*
  const char* name;
  const char* default_text;    // output pins leave it null
};
#if GEN1_32BIT_BUILD
static_assert(sizeof(Gen1PinProperties) == 20, "Gen1PinProperties is 20 bytes");
#endif

// Sent by the host with GEN1_MOD_ADD_EVENT; the kit copies it, so the host's
// record need only live for that call.
struct Gen1Event {
  uint32_t time_stamp;         // sample clock; wraps
  int32_t type;                // GEN1_EVENT_*
  int32_t param1;
  int32_t param2;
  intptr_t param3;
};
#if GEN1_32BIT_BUILD
static_assert(sizeof(Gen1Event) == 20, "Gen1Event is 20 bytes");
#endif

enum : int32_t {
  GEN1_EVENT_PIN_VALUE = 0,    // param3 pin index, param1 new status, param2 value (32 bits)
  GEN1_EVENT_DATA = 2,         // onDataEvent(time_stamp, param1, low 16 bits of param2)
  GEN1_EVENT_DELAYED_CALL = 3  // only ever run when the module queued it itself
};

// Dispatcher opcodes.
enum : int32_t {
  GEN1_MOD_OPEN = 0,
  GEN1_MOD_CLOSE = 1,          // deletes the object; returns 1
  GEN1_MOD_SAMPLE_RATE = 2,    // opt: the rate as a float word
  GEN1_MOD_BLOCK_SIZE = 3,     // value
  GEN1_MOD_OPCODE4 = 4,
  GEN1_MOD_OPCODE5 = 5,
  GEN1_MOD_GET_PIN_PROPERTIES = 6,     // index, pointer: Gen1PinProperties; 1 when described
  GEN1_MOD_ADD_EVENT = 7,              // pointer: Gen1Event
  GEN1_MOD_RESUME = 8,
  GEN1_MOD_GET_MODULE_PROPERTIES = 9,  // pointer: Gen1ModuleProperties; 1 when described
  GEN1_MOD_NO_EVENTS_PENDING = 10      // 1 when no event is queued (fuller kit only)
};

// Host callback opcodes.
enum : int32_t {
  GEN1_HOST_PIN_STATUS = 0,            // index pin, value status, pointer the clock it applies at
  GEN1_HOST_IS_PIN_CONNECTED = 1,      // index pin; nonzero when connected
  GEN1_HOST_TEXT_PIN_VALUE = 2,        // index pin, value the event's value
  GEN1_HOST_GET_SAMPLE_CLOCK = 3,
  GEN1_HOST_GET_BLOCK_START_CLOCK = 8, // index pin; clock of the first sample of its buffer
  GEN1_HOST_SLEEP = 10,                // the module may sleep until an input changes
  GEN1_HOST_GET_PIN_COUNT = 14
};

enum : int32_t { PIN_STATUS_STATIC = 0, PIN_STATUS_CHANGED = 1, PIN_STATUS_STREAMING = 2 };

enum : int32_t { DT_ENUM = 0, DT_TEXT = 1, DT_MIDI = 2, DT_BOOL = 4, DT_FSAMPLE = 5, DT_FLOAT = 6 };
enum : int32_t { DR_IN = 0, DR_OUT = 1 };

