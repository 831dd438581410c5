// The host's own view of the older generation's boundary: records, opcodes
// and the callback, declared apart from the kit's headers so that a layout
// or numbering mistake on either side shows up in a test.
//
// Pointer-carrying fields and callback results are pointer-sized; the
// callback's last argument is one 32-bit word (a float bit-cast, or key
// flags); every function crossing the boundary uses the C calling
// convention. Sizes are those of the 32-bit build.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

#include "pin_codes.h"

// The records by the names the interface gives them. The library's entries
// take pointers to these, and a call through a pointer of another function
// type is undefined, so the host's entry types name them too. Only the tags:
// the host's layouts are its own, below, and a call hands them over with
// `named`.
struct WBModuleProperties;
struct WBModuleRecord;
struct WBGUIRecord;
struct WBEvent;

namespace host::older {

using Word = int32_t;
inline Word wordOf(float f) { return std::bit_cast<Word>(f); }
inline float floatOf(Word w) { return std::bit_cast<float>(w); }

// The host's callback: the caller's own record first, whichever it is.
using Callback = intptr_t (*)(void* record, int32_t opcode, int32_t index, int32_t value, void* pointer, Word opt);
using Dispatcher = intptr_t (*)(WBModuleRecord* record, int32_t opcode, int32_t index, int32_t value, void* pointer,
                                Word opt);
using GuiDispatcher = intptr_t (*)(WBGUIRecord* record, int32_t opcode, int32_t index, int32_t value, void* pointer,
                                   Word opt);
using ProcessEntry = void (*)(void* object, int32_t bufferOffset, int32_t sampleFrames);
using EventEntry = void (*)(void* object, WBEvent* event);
using GetModuleProperties = int32_t (*)(int32_t index, WBModuleProperties* properties);
using MakeModule = void* (*)(int32_t index, int32_t kind, Callback callback, int32_t hostValue);

inline constexpr int32_t kMagicDsp = 0x5742507B;  // "WBP{"
inline constexpr int32_t kMagicGui = 0x5742504D;  // "WBPM"
inline constexpr int32_t kKitVersion = 2240;
enum : int32_t { kKindDsp = 1, kKindGui = 2 };

enum : int32_t {
  kExpandable = 0x8,
  kPrivate = 0x100,
  kUiCommunication = 0x400,
  kDspVisible = 0x8000,
  kPatchStore = 0x10000,
};
enum : int32_t { kEventPinStatus = 0, kEventData = 2, kEventReset = 6, kEventDelayedCall = 21 };

inline bool isDspPin(int32_t flags) { return (flags & kUiCommunication) == 0 || (flags & kDspVisible) != 0; }

// DSP dispatcher opcodes.
namespace dispatch {
enum : int32_t {
  Open = 0, Close = 1, SampleRate = 2, BlockSize = 3, GetPinProperties = 6, Resume = 8,
  GuiNotify = 12, GetProcessPointer = 13,
};
}
// Host callback opcodes of the DSP side.
namespace callback {
enum : int32_t {
  PinStatus = 0, IsPinConnected = 1, GetSampleClock = 3, GetPinBuffer = 7, GetBlockStartClock = 8,
  GetTimeInfo = 9, Sleep = 10, GetFirstClone = 12, GetNextClone = 13, GetPinCount = 14,
  CallPluginHost = 15, ProcessFunctionChanged = 22,
};
}
// GUI dispatcher opcodes.
namespace guiDispatch {
enum : int32_t {
  Initialize = 0, Close = 1, Paint = 2, LButtonDown = 3, LButtonUp = 4, MouseMove = 5,
  PinValueChange = 7,
};
}
// Host callback opcodes of the GUI side.
namespace guiCallback {
enum : int32_t {
  Redraw = 0, NotifyDsp = 2, Resize = 3, Opcode4 = 4, WritePinText = 6, ReadPinText = 7,
  GetWindowHandle = 12, ReadPinValue = 14, WritePinValue = 15, Capture = 18, ReleaseCapture = 19,
  HasCapture = 20, GetParentContext = 27, GetContextOffset = 29,
};
}
inline constexpr int32_t kPluginHostGetLatency = 19;
inline constexpr int32_t kTimePlaying = 0x2;

struct ModuleProperties {
  const char* name;
  const char* identifier;
  const char* about;
  int32_t moduleFlags;
  int32_t moduleFlags2;
  int32_t kitVersion;
};

struct ModuleRecord {
  int32_t magic;
  int32_t version;
  int32_t hostValue;
  void* object;
  intptr_t reserved1;
  Dispatcher dispatcher;
  ProcessEntry process;
  EventEntry event;
  intptr_t reserved2[4];
};

struct GuiRecord {
  int32_t magic;
  int32_t version;
  GuiDispatcher dispatcher;
  int32_t hostValue;
  void* object;
  intptr_t reserved[5];
};

struct PinProperties {
  void* variable;
  int32_t direction;
  int32_t datatype;
  const char* name;
  const char* defaultText;
  const char* listOrRange;
  int32_t flags;
  int32_t reserved;
};

struct Event {
  uint32_t timeStamp;
  int32_t type;
  int32_t param1;
  int32_t param2;
  intptr_t param3;
};

struct GuiContext {
  int32_t width;
  int32_t height;
  int32_t context;
};

struct ProcessPointerBlock {
  int32_t one;
  int32_t size;
  const void* routine;
  int32_t reserved;
};

struct PluginHostCall {
  int32_t opcode;
  int32_t index;
  int32_t value;
  void* pointer;
  Word opt;
};

struct TimeInfo {
  double unused0[3];
  double songPosition;  // quarter notes
  double tempo;         // quarter notes per minute
  double unused1[3];
  int32_t numerator;
  int32_t denominator;
  int32_t unused2[3];
  int32_t flags;        // kTimePlaying
};
static_assert(offsetof(TimeInfo, songPosition) == 24 && offsetof(TimeInfo, tempo) == 32);
static_assert(offsetof(TimeInfo, numerator) == 64 && offsetof(TimeInfo, denominator) == 68);
static_assert(offsetof(TimeInfo, flags) == 84 && sizeof(TimeInfo) == 88);

// A host record as the entries' types name it.
inline WBModuleProperties* named(ModuleProperties* p) { return reinterpret_cast<WBModuleProperties*>(p); }
inline WBModuleRecord* named(ModuleRecord* r) { return reinterpret_cast<WBModuleRecord*>(r); }
inline WBGUIRecord* named(GuiRecord* r) { return reinterpret_cast<WBGUIRecord*>(r); }
inline WBEvent* named(Event* e) { return reinterpret_cast<WBEvent*>(e); }

#if defined(_WIN32) && !defined(_WIN64)
static_assert(sizeof(ModuleProperties) == 24);
static_assert(sizeof(ModuleRecord) == 48 && offsetof(ModuleRecord, dispatcher) == 20 &&
              offsetof(ModuleRecord, process) == 24 && offsetof(ModuleRecord, event) == 28);
static_assert(sizeof(GuiRecord) == 40 && offsetof(GuiRecord, object) == 16);
static_assert(sizeof(PinProperties) == 32);
static_assert(sizeof(Event) == 20);
static_assert(sizeof(GuiContext) == 12);
static_assert(sizeof(ProcessPointerBlock) == 16);
static_assert(sizeof(PluginHostCall) == 20);
#endif

}  // namespace host::older
