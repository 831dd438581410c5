// Newest-generation kit, common unit: identifiers, status codes, the host
// boundary's interfaces and records, the factory and its registration calls,
// and MpByteBlock.
//
// ABI rules for everything that crosses the host boundary:
// - Host-facing interfaces are tables of operations in the platform's
//   component-object layout (vtable pointer first, slots in declaration order,
//   object first); on Win32 every method is __stdcall (MP_STDCALL).
// - No virtual destructor in a host-visible interface: the Itanium ABI would
//   give it two slots. A destructor slot listed after an interface's methods
//   belongs to the implementing class.
// - A library exports exactly its named entry points (version script on Linux,
//   module-definition file on Windows); everything else is hidden.
// - No exception crosses the boundary: every host-called slot that can throw
//   catches and answers MP_RESULT_FAIL.
// - Record sizes are static-asserted on the 32-bit build; pointer fields are
//   pointer-typed so the 64-bit build is sound.
// - Texts of this generation are UTF-16 (char16_t; wchar_t is 32-bit on Linux).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#if defined(_WIN32)
#define MP_STDCALL __stdcall
#define MP_EXPORT
#else
#define MP_STDCALL
#define MP_EXPORT __attribute__((visibility("default")))
#endif

#ifndef WB_KIT_VERSION
#error "WB_KIT_VERSION is a build setting of each library"
#endif

// Debug checks: on in libraries built with WB_MP_DEBUG. A failed check prints
// the condition text, the source unit and the line it is known by, and ends
// the process; release builds compile the check away entirely.
#if WB_MP_DEBUG
#define MP_CHECK(cond, text, unit, line) \
  ((cond) ? (void)0 : ::wbmi::debugCheckFailed(text, unit, line))
#else
#define MP_CHECK(cond, text, unit, line) ((void)0)
#endif

namespace wbmi {

[[noreturn]] void debugCheckFailed(const char* text, const char* unit, int line);

// 16 bytes in the platform's GUID layout, compared bytewise.
struct MpGuid {
  uint32_t data1;
  uint16_t data2;
  uint16_t data3;
  uint8_t data4[8];
};
static_assert(sizeof(MpGuid) == 16);
bool operator==(const MpGuid& a, const MpGuid& b);

inline constexpr MpGuid MP_IID_UNKNOWN = {0x00000000, 0x0000, 0xC000, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
inline constexpr MpGuid MP_IID_FACTORY = {0x9A7904B7, 0x7F7F, 0x4D61, {0xB5, 0x58, 0xC1, 0xA6, 0x69, 0x5B, 0xB6, 0x38}};
inline constexpr MpGuid MP_IID_PLUGIN = {0x2B0DFC7E, 0xA539, 0x49CD, {0xB7, 0x2D, 0x32, 0xFF, 0x9D, 0xF0, 0xD9, 0xE4}};
inline constexpr MpGuid MP_IID_AUDIO_HOST = {0x4F1B532F, 0x3C46, 0x4927, {0xA4, 0x98, 0x61, 0x48, 0x67, 0x42, 0x5B, 0xE7}};

enum : int32_t {
  MP_RESULT_OK = 0,
  MP_RESULT_FAIL = -1,
  MP_RESULT_UNSUPPORTED = -2,
};

enum : int32_t { MP_SUB_TYPE_DSP = 0, MP_SUB_TYPE_GUI = 1 };

enum : int32_t {
  DT_ENUM = 0, DT_TEXT = 1, DT_MIDI = 2, DT_BOOL = 4, DT_FSAMPLE = 5, DT_FLOAT = 6, DT_INT = 8,
};
enum : int32_t { DR_IN = 0, DR_OUT = 1 };

enum : int32_t {
  EVENT_PIN_VALUE = 100,
  EVENT_STREAM_START = 101,
  EVENT_STREAM_STOP = 102,
  EVENT_MIDI = 103,
  EVENT_START = 104,
};

// The host's event record: host-owned, valid for one process call, a list
// ordered by timeDelta.
struct MpTimedEvent {
  int32_t timeDelta;       // sample offset within the block
  int32_t eventType;       // EVENT_*
  int32_t pinId;           // target pin (types 100-103)
  int32_t dataSize;        // bytes of the value or message
  uint8_t inlineData[8];   // the data when externalData is null
  const void* externalData;  // the data when it does not fit inline; wins when not null
  MpTimedEvent* next;      // null ends the list
};
#if defined(_WIN32) && !defined(_WIN64)
static_assert(sizeof(MpTimedEvent) == 32);
#endif

class IMpUnknown {
 public:
  virtual int32_t MP_STDCALL queryInterface(const MpGuid& iid, void** object) = 0;
  virtual int32_t MP_STDCALL addRef() = 0;
  virtual int32_t MP_STDCALL release() = 0;

 protected:
  ~IMpUnknown() = default;
};

class IMpFactory : public IMpUnknown {
 public:
  virtual int32_t MP_STDCALL createInstance(const char16_t* moduleId, int32_t subType,
                                            IMpUnknown* host, void** object) = 0;
  virtual int32_t MP_STDCALL getVersionInfo(int32_t* version, int32_t limit, char16_t* text) = 0;

 protected:
  ~IMpFactory() = default;
};

// Creates a module object holding no reference yet; the factory takes the first.
using MpCreateFunction = IMpUnknown* (*)(IMpUnknown* host);

struct RegistryEntry {
  std::u16string moduleId;
  MpCreateFunction createDsp = nullptr;
  MpCreateFunction createGui = nullptr;
};

class MpFactory final : public IMpFactory {
 public:
  int32_t MP_STDCALL queryInterface(const MpGuid& iid, void** object) override;
  int32_t MP_STDCALL addRef() override;
  int32_t MP_STDCALL release() override;
  int32_t MP_STDCALL createInstance(const char16_t* moduleId, int32_t subType, IMpUnknown* host,
                                    void** object) override;
  int32_t MP_STDCALL getVersionInfo(int32_t* version, int32_t limit, char16_t* text) override;
  virtual ~MpFactory() = default;

  RegistryEntry* findOrCreateEntry(const char16_t* moduleId);

 private:
  std::map<std::u16string, std::unique_ptr<RegistryEntry>> registry_;
};

// The library's singleton, or null when it could not be allocated.
MpFactory* factoryInstance();
void deleteFactoryAtExit();

int32_t registerDspCreator(const char16_t* moduleId, MpCreateFunction create);
int32_t registerGuiCreator(const char16_t* moduleId, MpCreateFunction create);
int32_t registerCreator(const char16_t* moduleId, int32_t subType, MpCreateFunction create);

// The module handle the loader gave DllMain.
extern void* moduleHandle;

// The create function of every module class: a throwing constructor frees the
// storage and lets the exception on to the factory's guard.
template <class Module>
IMpUnknown* createModule(IMpUnknown* host) {
  return static_cast<IMpUnknown*>(new Module(host));
}

class MpByteBlock {
 public:
  MpByteBlock() = default;
  MpByteBlock(int32_t size, const void* data);
  MpByteBlock(const MpByteBlock& other);
  MpByteBlock& operator=(const MpByteBlock& other);
  ~MpByteBlock();

  void assign(int32_t size, const void* data);
  int32_t getSize() const { return size_; }
  const uint8_t* getData() const { return data_; }
  bool equals(const void* data, int32_t size) const;
  bool operator==(const MpByteBlock& other) const { return equals(other.data_, other.size_); }
  bool operator!=(const MpByteBlock& other) const { return !(*this == other); }

 private:
  int32_t size_ = 0;
  uint8_t* data_ = nullptr;
};

}  // namespace wbmi

extern "C" {
MP_EXPORT int32_t MP_GetFactory(void** object);
}
