// The host side of the newest generation: a loaded library and its factory.
#pragma once

#include <cstdint>
#include <string>

#include "newest_com.h"
#include "library.h"
#include "utf16.h"

namespace host {

class NewestLibrary {
 public:
  // Loads the library and asks MP_GetFactory for the factory.
  bool open(const std::string& path, std::string* error);
  void close();
  Library& library() { return library_; }
  void* factory() const { return factory_; }

  // createInstance on the factory: the status, and the object with one reference.
  int32_t createInstance(const std::u16string& moduleId, int32_t subType, void* host, void** object);
  int32_t versionInfo(int32_t* version, std::u16string* text, int32_t limit = 256);

 private:
  Library library_;
  void* factory_ = nullptr;
};

}  // namespace host
