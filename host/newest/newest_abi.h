// The host's own view of the newest generation's interfaces: identifiers,
// slot numbers, result codes and the event record, as a module and the host
// call each other. Declared apart from the kit's headers, so that a
// slot-order or layout mistake on either side shows up in a test instead of
// being hidden by a shared declaration.
#pragma once

#include <cstdint>
#include <cstring>

#if defined(_WIN32)
#define HOST_STDCALL __stdcall
#else
#define HOST_STDCALL
#endif

namespace host {

struct Guid {
  uint32_t data1;
  uint16_t data2;
  uint16_t data3;
  uint8_t data4[8];
  bool operator==(const Guid& o) const { return std::memcmp(this, &o, sizeof o) == 0; }
  bool operator<(const Guid& o) const { return std::memcmp(this, &o, sizeof o) < 0; }
};
static_assert(sizeof(Guid) == 16);

inline constexpr Guid kIidUnknown = {0x00000000, 0x0000, 0xC000, {0x00, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr Guid kIidFactory = {0x9A7904B7, 0x7F7F, 0x4D61, {0xB5, 0x58, 0xC1, 0xA6, 0x69, 0x5B, 0xB6, 0x38}};
inline constexpr Guid kIidPlugin = {0x2B0DFC7E, 0xA539, 0x49CD, {0xB7, 0x2D, 0x32, 0xFF, 0x9D, 0xF0, 0xD9, 0xE4}};
inline constexpr Guid kIidAudioHost = {0x4F1B532F, 0x3C46, 0x4927, {0xA4, 0x98, 0x61, 0x48, 0x67, 0x42, 0x5B, 0xE7}};

enum : int32_t { kResultOk = 0, kResultFail = -1, kResultUnsupported = -2 };
enum : int32_t { kSubTypeDsp = 0, kSubTypeGui = 1 };

// Slot numbers as the host calls them.
namespace slot {
enum : int { QueryInterface = 0, AddRef = 1, Release = 2 };
enum : int { CreateInstance = 3, GetVersionInfo = 4 };                      // factory
enum : int { Open = 3, SetBuffer = 4, Process = 5, ReceiveGuiMessage = 6 };  // audio plug-in
// The host's audio interface as modules call it.
enum : int { SetPinValue = 3, SetPinStreamingState = 4, RequestSleep = 5, Unnamed = 6, GetBlockSize = 7,
             GetSampleRate = 8 };
}  // namespace slot

using AnySlot = void (*)();

// Calls operation `index` of a component object, object first.
template <class R, class... A>
R callSlot(void* object, int index, A... args) {
  using Fn = R(HOST_STDCALL*)(void*, A...);
  AnySlot* table = *static_cast<AnySlot**>(object);
  return reinterpret_cast<Fn>(table[index])(object, args...);
}

inline int32_t queryInterface(void* object, const Guid& iid, void** out) {
  return callSlot<int32_t>(object, slot::QueryInterface, &iid, out);
}
inline int32_t addRef(void* object) { return callSlot<int32_t>(object, slot::AddRef); }
inline int32_t release(void* object) { return callSlot<int32_t>(object, slot::Release); }

inline constexpr Guid kIidUserInterface = {0xCACB3203, 0x4A57, 0x4209, {0x9E, 0x00, 0x0C, 0x4B, 0x95, 0x04, 0x57, 0xF6}};
inline constexpr Guid kIidGuiHost = {0x174F9DDC, 0x1850, 0x40DB, {0xBA, 0xF0, 0xE0, 0xB4, 0x1D, 0x07, 0x96, 0x45}};
inline constexpr Guid kIidGraphicsComposited = {0x0157347B, 0x3FD3, 0x4CEE, {0x94, 0x7E, 0x88, 0xF6, 0x94, 0x34, 0x92, 0x54}};
inline constexpr Guid kIidCompositedGfxHost = {0x2A3F4D28, 0x52C5, 0x4A31, {0xBF, 0x85, 0xB7, 0x98, 0x53, 0x26, 0x5F, 0x65}};

namespace guislot {
// The module's IMpUserInterface.
enum : int { InitializeGui = 3, SetPinFromHost = 4, NotifyPinChanged = 5, ReceiveDspMessage = 6, HookA = 7, HookB = 8 };
// The module's IWbGraphicsComposited.
enum : int { Paint = 3, Measure = 4, Arrange = 5, Activate = 6, Deactivate = 7, HookC = 8, HookD = 9, HookE = 10 };
// The host's IMpGuiHost and ICompositedGfxHost.
enum : int { SetPinValue = 3, ExpandFileName = 10, GuiHostSlots = 11 };
enum : int { RequestRedraw = 6, GfxHostSlots = 7 };
}  // namespace guislot

// The event record process takes: host-owned, valid for one call.
struct TimedEvent {
  int32_t timeDelta;   // sample offset within the block
  int32_t eventType;   // kEvent*
  int32_t pinId;
  int32_t dataSize;
  uint8_t inlineData[8];
  const void* externalData;  // used instead of inlineData when not null
  TimedEvent* next;
};
#if defined(_WIN32) && !defined(_WIN64)
static_assert(sizeof(TimedEvent) == 32);
#endif

enum : int32_t {
  kEventPinValue = 100,
  kEventStreamStart = 101,
  kEventStreamStop = 102,
  kEventMidi = 103,
  kEventStart = 104,
};

}  // namespace host
