/*
 * Implements the library's shared runtime: a lazily created factory singleton that maps module ids
 * to DSP and GUI create functions, the exported entry point that hands that factory to the host,
 * and the owning byte buffer MpByteBlock. Registration calls, normally made from namespace-scope
 * initializers, fill the factory's registry. The host then calls MP_GetFactory and createInstance,
 * which looks up the id and subtype and calls the stored function.
 */
#include "mp_sdk_common.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#if defined(_WIN32)
#include <windows.h>
#endif

namespace wbmi {

void* moduleHandle = nullptr;

void debugCheckFailed(const char* text, const char* unit, int line) {
  std::fprintf(stderr, "Assertion failed: %s, file %s, line %d\n", text, unit, line);
  std::fflush(stderr);
  std::abort();
}

bool operator==(const MpGuid& a, const MpGuid& b) { return std::memcmp(&a, &b, sizeof(MpGuid)) == 0; }

namespace {

// A null pointer is constant-initialized, so registrations run from other units' initializers see
// null and allocate through factoryInstance whatever the initialization order.
MpFactory* factory = nullptr;

// The build text: compiler family, "Compiler", "V" and its version in decimal.
constexpr char kBuildText[] = "GCC Compiler V"
#define WB_STR2(x) #x
#define WB_STR(x) WB_STR2(x)
    WB_STR(__GNUC__) WB_STR(__GNUC_MINOR__) WB_STR(__GNUC_PATCHLEVEL__);

// The comma expression registers deleteFactoryAtExit during this unit's dynamic initialization and
// leaves 0 in the constant.
const int registerAtExit = (std::atexit(deleteFactoryAtExit), 0);

}  // namespace

// Null comes back only when both allocations failed; registration then enters nothing and
// MP_GetFactory answers FAIL.
MpFactory* factoryInstance() {
  if (!factory) {
    factory = new (std::nothrow) MpFactory;
    if (!factory)  // one retry when the first attempt finds no memory
      factory = new (std::nothrow) MpFactory;
  }
  return factory;
}

void deleteFactoryAtExit() {
  (void)registerAtExit;
  delete factory;
  factory = nullptr;
}

int32_t MpFactory::queryInterface(const MpGuid& iid, void** object) {
  if (!object)
    return MP_RESULT_FAIL;
  if (iid == MP_IID_UNKNOWN || iid == MP_IID_FACTORY) {
    *object = static_cast<IMpFactory*>(this);
    addRef();
    return MP_RESULT_OK;
  }
  *object = nullptr;
  return MP_RESULT_UNSUPPORTED;
}

// The singleton lives until unload: counting is only for the host's sake.
int32_t MpFactory::addRef() { return 16; }
int32_t MpFactory::release() { return 1; }

// Null output or id gives FAIL; an unregistered id, a subtype other than DSP or GUI, or no
// function stored for the subtype gives UNSUPPORTED; a create function that returns null or throws
// gives FAIL.
int32_t MpFactory::createInstance(const char16_t* moduleId, int32_t subType, IMpUnknown* host,
                                  void** object) {
  if (!object)
    return MP_RESULT_FAIL;
  *object = nullptr;
  if (!moduleId)
    return MP_RESULT_FAIL;
  try {
    auto it = registry_.find(moduleId);
    if (it == registry_.end())
      return MP_RESULT_UNSUPPORTED;
    MpCreateFunction create = subType == MP_SUB_TYPE_DSP   ? it->second->createDsp
                              : subType == MP_SUB_TYPE_GUI ? it->second->createGui
                                                           : nullptr;
    if (!create)
      return MP_RESULT_UNSUPPORTED;
    IMpUnknown* created = create(host);
    if (!created)
      return MP_RESULT_FAIL;
    *object = created;
    // The create function returns an object holding no reference, so this addRef gives the host
    // the first one; a GUI base goes from 0 to 1.
    created->addRef();
    return MP_RESULT_OK;
  } catch (...) {
    return MP_RESULT_FAIL;
  }
}

// Version and text are independent, and either may be null. With limit 5, "GCC " is copied and the
// terminator goes to text[4]; limit 1 writes only the terminator; a limit of 0 or less leaves text
// untouched.
int32_t MpFactory::getVersionInfo(int32_t* version, int32_t limit, char16_t* text) {
  if (version)
    *version = WB_KIT_VERSION;
  if (text && limit > 0) {
    int32_t n = 0;
    for (; n < limit - 1 && kBuildText[n]; ++n)
      text[n] = static_cast<char16_t>(kBuildText[n]);
    text[n] = u'\0';
  }
  return MP_RESULT_OK;
}

// A second registration under the same id reuses the entry, so a DSP and a GUI creator end up side
// by side.
RegistryEntry* MpFactory::findOrCreateEntry(const char16_t* moduleId) {
  auto it = registry_.find(moduleId);
  if (it != registry_.end())
    return it->second.get();
  auto entry = std::make_unique<RegistryEntry>();
  entry->moduleId = moduleId;
  auto res = registry_.emplace(moduleId, std::move(entry));
  MP_CHECK(res.second, "res.second", "mp_sdk_common.cpp", 181);
  return res.first->second.get();
}

// Returns 0 in every case so it can initialize a namespace-scope constant. Registering the same id
// and subtype again replaces the earlier function, and a null function makes createInstance answer
// UNSUPPORTED.
int32_t registerCreator(const char16_t* moduleId, int32_t subType, MpCreateFunction create) {
  MP_CHECK(subType == MP_SUB_TYPE_DSP || subType == MP_SUB_TYPE_GUI, "subType == MP_SUB_TYPE_GUI",
           "mp_sdk_common.cpp", 59);
  MpFactory* f = factoryInstance();
  if (!f || !moduleId)
    return 0;
  RegistryEntry* entry = f->findOrCreateEntry(moduleId);
  (subType == MP_SUB_TYPE_DSP ? entry->createDsp : entry->createGui) = create;
  return 0;
}

int32_t registerDspCreator(const char16_t* moduleId, MpCreateFunction create) {
  return registerCreator(moduleId, MP_SUB_TYPE_DSP, create);
}

int32_t registerGuiCreator(const char16_t* moduleId, MpCreateFunction create) {
  return registerCreator(moduleId, MP_SUB_TYPE_GUI, create);
}

MpByteBlock::MpByteBlock(int32_t size, const void* data) { assign(size, data); }

MpByteBlock::MpByteBlock(const MpByteBlock& other) { assign(other.size_, other.data_); }

MpByteBlock& MpByteBlock::operator=(const MpByteBlock& other) {
  assign(other.size_, other.data_);
  return *this;
}

MpByteBlock::~MpByteBlock() { delete[] data_; }

// Copies before it frees, so assigning a block its own bytes is safe.
void MpByteBlock::assign(int32_t size, const void* data) {
  uint8_t* bytes = nullptr;
  // A size of zero or less leaves data_ null but still stores that size; null data gives
  // zero-filled bytes, so assign(3, nullptr) holds three zeros.
  if (size > 0) {
    bytes = new uint8_t[size];
    if (data)
      std::memcpy(bytes, data, size);
    else
      std::memset(bytes, 0, size);
  }
  delete[] data_;
  data_ = bytes;
  size_ = size;
}

bool MpByteBlock::equals(const void* data, int32_t size) const {
  // Any two non-positive sizes compare equal, so a block of size -1 equals an empty one.
  if (size <= 0 && size_ <= 0)
    return true;
  return size == size_ && std::memcmp(data_, data, size) == 0;
}

}  // namespace wbmi

extern "C" int32_t MP_GetFactory(void** object) {
  if (!object)
    return wbmi::MP_RESULT_FAIL;
  wbmi::MpFactory* f = wbmi::factoryInstance();
  if (!f) {
    *object = nullptr;
    return wbmi::MP_RESULT_FAIL;
  }
  return f->queryInterface(wbmi::MP_IID_UNKNOWN, object);
}

#if defined(_WIN32)
// Records the handle for every loader notification, whatever its reason, and always reports
// success.
extern "C" BOOL WINAPI DllMain(HINSTANCE module, DWORD, LPVOID) {
  wbmi::moduleHandle = module;
  return TRUE;
}
#else
// No loader calls it on Linux: the host does, as the Windows loader would.
extern "C" MP_EXPORT int32_t DllMain(void* module, uint32_t, void*) {
  wbmi::moduleHandle = module;
  return 1;
}
#endif
