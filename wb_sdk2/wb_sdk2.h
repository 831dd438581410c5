// Older-generation kit: everything that crosses the host boundary, declared
// once: the records, their magic words, the dispatcher and host opcodes, the
// callback and the constants.
//
// Rules for this boundary:
// - Records are plain structures of 32-bit words on the 32-bit build, checked
//   by the static asserts under each record. Fields and callback results that
//   carry addresses are pointer-sized (pointer types, intptr_t results), so
//   the 64-bit build is sound with its own, wider layout.
// - The callback's last argument (WBOpt) is one 32-bit word that carries a
//   float or, for the GUI mouse opcodes, the key flags: it is bit-cast with
//   wbOptFromFloat/wbOptToFloat, never converted by value.
// - Exports, record entries and the host callback are plain functions with
//   the C calling convention: arguments on the stack, removed by the caller.
// - A processing routine reaches the host as a plain function taking the
//   object first: every routine has a static thunk (WBProcessFunction in
//   WBModule_base.h), and routines are compared by thunk.
// - A failed precondition check prints "Assertion failed: EXPR, file PATH,
//   line N" on stderr and the operation goes on as documented; no check
//   stops the host.
// - No exception leaves an export, a record entry or a dispatcher call.
// - Texts are zero-terminated 8-bit strings.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

#if defined(_WIN32) && !defined(_WIN64)
#define WB_SDK2_32BIT 1
#else
#define WB_SDK2_32BIT 0
#endif

#if defined(_WIN32)
#define WB_SDK2_EXPORT
#else
#define WB_SDK2_EXPORT __attribute__((visibility("default")))
#endif

// The callback's and the dispatchers' last argument.
using WBOpt = int32_t;
inline WBOpt wbOptFromFloat(float f) { return std::bit_cast<WBOpt>(f); }
inline float wbOptToFloat(WBOpt word) { return std::bit_cast<float>(word); }

// Host callback: (caller's own record, opcode, index, value, pointer, opt).
// The DSP side passes its WBModuleRecord, the GUI side its WBGUIRecord.
using WBHostCallback = intptr_t (*)(void* record, int32_t opcode, int32_t index, int32_t value, void* pointer,
                                    WBOpt opt);

enum : int32_t { WB_SDK2_KIT_VERSION = 2240 };

// "WBP{" and "WBPM" read as multi-character constants.
enum : int32_t { WB_MAGIC_DSP = 0x5742507B, WB_MAGIC_GUI = 0x5742504D };

enum : int32_t { WB_KIND_DSP = 1, WB_KIND_GUI = 2 };

enum : int32_t { DT_ENUM = 0, DT_TEXT = 1, DT_MIDI = 2, DT_BOOL = 4, DT_FSAMPLE = 5, DT_FLOAT = 6, DT_INT = 8 };
enum : int32_t { DR_IN = 0, DR_OUT = 1 };

// Pin flags the kit reads; every other bit belongs to the host and passes
// through untouched.
enum : int32_t {
  IO_EXPANDABLE = 0x8,
  IO_PRIVATE = 0x100,
  IO_UI_COMMUNICATION = 0x400,
  IO_DSP_VISIBLE = 0x8000,
  IO_PATCH_STORE = 0x10000,
};

enum : int32_t { PIN_STATUS_STATIC = 0, PIN_STATUS_CHANGED = 1, PIN_STATUS_STREAMING = 2 };

enum : int32_t {
  WB_EVENT_PIN_STATUS = 0,     // param1 status, param3 DSP pin
  WB_EVENT_DATA = 2,           // param1, low 16 bits of param2
  WB_EVENT_RESET = 6,
  WB_EVENT_DELAYED_CALL = 21,  // param3 entry of a routine taking the object
};

// DSP dispatcher opcodes (record->dispatcher_fn).
enum : int32_t {
  WB_MOD_OPEN = 0,
  WB_MOD_CLOSE = 1,                // the object deletes itself; result 1
  WB_MOD_SAMPLE_RATE = 2,          // opt: float
  WB_MOD_BLOCK_SIZE = 3,           // value
  WB_MOD_GET_PIN_PROPERTIES = 6,   // index, pointer: WBPinProperties; result 1 when filled
  WB_MOD_RESUME = 8,               // index > 0 also resets with it
  WB_MOD_GUI_NOTIFY = 12,          // index, value, pointer as the GUI sent them
  WB_MOD_GET_PROCESS_POINTER = 13, // result: WBProcessPointerBlock*
};

// Host opcodes of the DSP side.
enum : int32_t {
  WB_HOST_PIN_STATUS = 0,                 // index DSP pin, value status, pointer the sample clock
  WB_HOST_IS_PIN_CONNECTED = 1,           // index DSP pin
  WB_HOST_GET_SAMPLE_CLOCK = 3,
  WB_HOST_GET_PIN_BUFFER = 7,             // index DSP pin; result float*
  WB_HOST_GET_BLOCK_START_CLOCK = 8,      // index DSP pin
  WB_HOST_GET_TIME_INFO = 9,              // value mask; result WBTimeInfo* or 0
  WB_HOST_SLEEP = 10,
  WB_HOST_GET_FIRST_CLONE = 12,           // pointer: word receiving a WBModuleRecord*
  WB_HOST_GET_NEXT_CLONE = 13,            // sent through the listed object's own record
  WB_HOST_GET_PIN_COUNT = 14,
  WB_HOST_CALL_PLUGIN_HOST = 15,          // pointer: WBPluginHostCall; -1 when there is none
  WB_HOST_PROCESS_FUNCTION_CHANGED = 22,  // the host re-reads process_fn
};

// GUI dispatcher opcodes (WBGUIRecord::dispatcher_fn).
enum : int32_t {
  WB_GUI_INITIALIZE = 0,        // index 1: loaded with the patch
  WB_GUI_CLOSE = 1,             // the object deletes itself; result 1
  WB_GUI_PAINT = 2,             // index device context, pointer WBGUIContext
  WB_GUI_LBUTTON_DOWN = 3,      // pointer WBGUIContext, opt key flags, point {index, value}
  WB_GUI_LBUTTON_UP = 4,
  WB_GUI_MOUSE_MOVE = 5,
  WB_GUI_PIN_VALUE_CHANGE = 7,  // index: description index of the pin
};

// Host opcodes of the GUI side. Pins are named by description index.
enum : int32_t {
  WB_GUIHOST_REDRAW = 0,
  WB_GUIHOST_NOTIFY_DSP = 2,             // index, value, pointer: delivered as WB_MOD_GUI_NOTIFY
  WB_GUIHOST_RESIZE = 3,                 // index width, value height
  WB_GUIHOST_OPCODE4 = 4,
  WB_GUIHOST_WRITE_PIN_TEXT = 6,         // pointer text
  WB_GUIHOST_READ_PIN_TEXT = 7,          // result: the host's text, copied at once
  WB_GUIHOST_GET_WINDOW_HANDLE = 12,     // index context
  WB_GUIHOST_READ_PIN_VALUE = 14,        // pointer: 32-bit word the host fills
  WB_GUIHOST_WRITE_PIN_VALUE = 15,       // value int, or opt float
  WB_GUIHOST_CAPTURE = 18,               // pointer WBGUIContext
  WB_GUIHOST_RELEASE_CAPTURE = 19,
  WB_GUIHOST_HAS_CAPTURE = 20,
  WB_GUIHOST_GET_PARENT_CONTEXT = 27,    // index context
  WB_GUIHOST_GET_CONTEXT_OFFSET = 29,    // index context, pointer: two ints {x, y}
};

// Module description; the host owns the record. The library writes the
// texts (static strings of the library) and the kit version always, and
// only the flag words it sets.
struct WBModuleProperties {
  const char* name;
  const char* identifier;
  const char* about;
  int32_t module_flags;
  int32_t module_flags2;
  int32_t kit_version;
};
#if WB_SDK2_32BIT
static_assert(sizeof(WBModuleProperties) == 24);
#endif

struct WBModuleRecord;
struct WBGUIRecord;
struct WBEvent;

using WBDispatcherFn = intptr_t (*)(WBModuleRecord* record, int32_t opcode, int32_t index, int32_t value,
                                    void* pointer, WBOpt opt);
using WBGUIDispatcherFn = intptr_t (*)(WBGUIRecord* record, int32_t opcode, int32_t index, int32_t value,
                                       void* pointer, WBOpt opt);
// process_fn: (object, bufferOffset, sampleFrames).
using WBProcessEntry = void (*)(void* object, int32_t bufferOffset, int32_t sampleFrames);
// event_fn: (object, event); the event belongs to the host and lives for the call.
using WBEventEntry = void (*)(void* object, WBEvent* event);
// Routine of a delayed call: (object).
using WBDelayedEntry = void (*)(void* object);

// Exported DSP record, embedded in every WBModule_base. Valid until the
// object's WB_MOD_CLOSE.
struct WBModuleRecord {
  int32_t magic;             // WB_MAGIC_DSP
  int32_t version;           // 1
  int32_t host_value;        // makeModule's fourth argument, never read by the module
  void* object;              // the owning WBModule_base
  intptr_t reserved1;
  WBDispatcherFn dispatcher_fn;
  WBProcessEntry process_fn; // the current routine's thunk
  WBEventEntry event_fn;
  intptr_t reserved2[4];
};
#if WB_SDK2_32BIT
static_assert(sizeof(WBModuleRecord) == 48);
static_assert(offsetof(WBModuleRecord, object) == 12);
static_assert(offsetof(WBModuleRecord, dispatcher_fn) == 20);
static_assert(offsetof(WBModuleRecord, process_fn) == 24);
static_assert(offsetof(WBModuleRecord, event_fn) == 28);
#endif

// Exported GUI record, embedded in every WBGUI_base.
struct WBGUIRecord {
  int32_t magic;             // WB_MAGIC_GUI
  int32_t version;           // 1
  WBGUIDispatcherFn dispatcher_fn;
  int32_t host_value;
  void* object;              // the owning WBGUI_base
  intptr_t reserved[5];
};
#if WB_SDK2_32BIT
static_assert(sizeof(WBGUIRecord) == 40);
static_assert(offsetof(WBGUIRecord, dispatcher_fn) == 8);
static_assert(offsetof(WBGUIRecord, host_value) == 12);
static_assert(offsetof(WBGUIRecord, object) == 16);
#endif

// Pin description, filled by the module for one description index.
struct WBPinProperties {
  void* variable;             // the member holding the value (see WBPin), or null
  int32_t direction;          // DR_*
  int32_t datatype;           // DT_*
  const char* name;
  const char* default_text;   // null: none
  const char* list_or_range;  // "A,B=5,C" or "max,min,max,min"; null: none
  int32_t flags;              // IO_* and host bits
  int32_t reserved;
};
#if WB_SDK2_32BIT
static_assert(sizeof(WBPinProperties) == 32);
static_assert(offsetof(WBPinProperties, name) == 12);
static_assert(offsetof(WBPinProperties, flags) == 24);
#endif

// Fills a pin description, as modules answer the host's pin-properties call.
inline bool describePin(WBPinProperties* p, void* variable, int32_t direction, int32_t datatype, const char* name,
                        const char* defaultText = nullptr, const char* list = nullptr, int32_t flags = 0) {
  p->variable = variable;
  p->direction = direction;
  p->datatype = datatype;
  p->name = name;
  p->default_text = defaultText;
  p->list_or_range = list;
  p->flags = flags;
  return true;
}

// A host event at a sample clock; owned by the host, valid during the call.
struct WBEvent {
  uint32_t time_stamp;
  int32_t type;      // WB_EVENT_*
  int32_t param1;
  int32_t param2;
  intptr_t param3;   // DSP pin index, or a WBDelayedEntry address
};
#if WB_SDK2_32BIT
static_assert(sizeof(WBEvent) == 20);
#endif

// Drawing area that comes with paint and mouse calls; owned by the host.
struct WBGUIContext {
  int32_t width;
  int32_t height;
  int32_t context;   // the host's index of the drawing context
};
static_assert(sizeof(WBGUIContext) == 12);

struct WBPoint {
  int32_t x;
  int32_t y;
};

// What WB_MOD_GET_PROCESS_POINTER answers: one static block per library,
// overwritten by each call.
struct WBProcessPointerBlock {
  int32_t one;         // 1
  int32_t size;        // bytes of the routine record (12 on the 32-bit build)
  const void* routine; // the object's m_processFunction
  int32_t reserved;    // 0
};
#if WB_SDK2_32BIT
static_assert(sizeof(WBProcessPointerBlock) == 16);
#endif

// Call block of WB_HOST_CALL_PLUGIN_HOST: a call the host passes on to the
// plug-in host in which the patch runs.
struct WBPluginHostCall {
  int32_t opcode;
  int32_t index;
  int32_t value;
  void* pointer;
  WBOpt opt;
};
#if WB_SDK2_32BIT
static_assert(sizeof(WBPluginHostCall) == 20);
#endif

enum : int32_t { WB_PLUGIN_HOST_GET_LATENCY = 19 };

// The host's transport and tempo record (WB_HOST_GET_TIME_INFO). Host-owned,
// valid during the call. Only the named fields carry meaning here.
struct WBTimeInfo {
  double reserved0[3];
  double songPosition;      // block start, in quarter notes
  double tempo;             // quarter notes per minute; 0: none
  double reserved1[3];
  int32_t numerator;        // 0: none
  int32_t denominator;      // 0: none
  int32_t reserved2[3];
  int32_t flags;            // WB_TIME_PLAYING
};
static_assert(offsetof(WBTimeInfo, songPosition) == 24);
static_assert(offsetof(WBTimeInfo, tempo) == 32);
static_assert(offsetof(WBTimeInfo, numerator) == 64);
static_assert(offsetof(WBTimeInfo, denominator) == 68);
static_assert(offsetof(WBTimeInfo, flags) == 84);
static_assert(sizeof(WBTimeInfo) == 88);

enum : int32_t {
  WB_TIME_PLAYING = 0x2,
  // Mask bits of wanted fields.
  WB_TIME_WANT_POSITION = 1 << 9,
  WB_TIME_WANT_TEMPO = 1 << 10,
  WB_TIME_WANT_SIGNATURE = 1 << 13,
};

// Reports a failed check in the kit's message form and returns; the caller
// goes on as documented.
void wbCheckFailed(const char* expression, const char* path, int line);

// True when cond holds; otherwise reports (expression text, path, line) and
// yields false.
#define WB_CHECK(cond, expression, path, line) ((cond) ? true : (::wbCheckFailed(expression, path, line), false))
