/*
 * Loads a newest-generation library, asks its MP_GetFactory entry for a factory and keeps the
 * factory's reference until close. Instances and version text are then requested from that factory
 * by slot.
 */
#include "newest_library.h"

#include <vector>

namespace host {

bool NewestLibrary::open(const std::string& path, std::string* error) {
  // Reopening first gives back any previous factory and unloads the previous library.
  close();
  if (!library_.open(path, error))
    return false;
  using GetFactory = int32_t (*)(void**);
  auto getFactory = reinterpret_cast<GetFactory>(library_.symbol("MP_GetFactory"));
  if (!getFactory) {
    if (error)
      *error = path + " is not a newest-generation library (no MP_GetFactory)";
    library_.close();
    return false;
  }
  void* f = nullptr;
  // A non-ok status or a null factory unloads the library again, so a failed open leaves nothing
  // loaded.
  if (getFactory(&f) != kResultOk || !f) {
    if (error)
      *error = path + ": MP_GetFactory failed";
    library_.close();
    return false;
  }
  factory_ = f;
  return true;
}

void NewestLibrary::close() {
  // The factory's reference is given back before the library is unloaded.
  if (factory_)
    release(factory_);
  factory_ = nullptr;
  library_.close();
}

int32_t NewestLibrary::createInstance(const std::u16string& moduleId, int32_t subType, void* host,
                                    void** object) {
  return callSlot<int32_t>(factory_, slot::CreateInstance, moduleId.c_str(), subType, host, object);
}

int32_t NewestLibrary::versionInfo(int32_t* version, std::u16string* text, int32_t limit) {
  // At least one zeroed unit is allocated, so text reads as empty when the factory writes nothing.
  std::vector<char16_t> buffer(limit > 0 ? limit : 1, u'\0');
  int32_t r = callSlot<int32_t>(factory_, slot::GetVersionInfo, version, limit, buffer.data());
  if (text)
    *text = buffer.data();
  return r;
}

}  // namespace host
