// The host's own view of the newest generation's component objects: tables
// of operations reached by slot number. Declared apart from the kit's
// headers, so that a slot-order mistake on either side shows up in a test
// instead of being hidden by a shared declaration.
#pragma once

#include <cstdint>
#include <cstring>
#include <map>
#include <string>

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

// A host-side object offering interfaces to a module. Every interface is a
// two-word record (table, owner) so the table's functions find the owner.
// The host owns these objects: the count is kept only so that tests can check
// that a module gives back every reference it took.
class HostObject {
 public:
  struct Interface {
    const AnySlot* table;
    HostObject* owner;
  };

  HostObject();
  HostObject(const HostObject&) = delete;
  HostObject& operator=(const HostObject&) = delete;
  virtual ~HostObject() = default;

  void* unknown() { return &unknown_; }
  void offer(const Guid& iid, Interface* itf) { interfaces_[iid] = itf; }
  void withdraw(const Guid& iid) { interfaces_.erase(iid); }
  int refCount() const { return refCount_; }
  int queryCount() const { return queryCount_; }

  static HostObject* ownerOf(void* itf) { return static_cast<Interface*>(itf)->owner; }
  static int32_t HOST_STDCALL queryInterfaceSlot(void* self, const Guid* iid, void** out);
  static int32_t HOST_STDCALL addRefSlot(void* self);
  static int32_t HOST_STDCALL releaseSlot(void* self);

 private:
  Interface unknown_;
  std::map<Guid, Interface*> interfaces_;
  int refCount_ = 0;
  int queryCount_ = 0;
};

// Casts a host function to a table entry.
template <class F>
AnySlot slotOf(F* f) {
  return reinterpret_cast<AnySlot>(f);
}

}  // namespace host
