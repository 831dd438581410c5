/*
 * Loads an older-generation library, checks its two exports, reads module 0's description, and
 * builds the pin table from a throwaway DSP object; any failure unloads everything and prefixes
 * the path to the reason.
 */
#include "older_library.h"

#include "older_runner.h"
#include "numbers.h"

namespace host {

namespace {
std::string text(const char* s) { return s ? std::string(s) : std::string(); }
}  // namespace

bool OlderLibrary::open(const std::string& path, std::string* error) {
  close();
  if (!library_.open(path, error))
    return false;
  auto fail = [&](const std::string& why) {
    if (error)
      *error = path + ": " + why;
    // close() also clears info_ and pins_, so a failed open leaves nothing half-read behind.
    close();
    return false;
  };
  properties_ = reinterpret_cast<older::GetModuleProperties>(library_.symbol("getModuleProperties"));
  make_ = reinterpret_cast<older::MakeModule>(library_.symbol("makeModule"));
  if (!properties_ || !make_)
    return fail("not an older-generation library (no getModuleProperties and makeModule)");
  older::ModuleProperties p{};
  if (properties_(0, older::named(&p)) == 0)
    return fail("getModuleProperties answered 0 for module 0");
  info_ = {text(p.name), text(p.identifier), text(p.about), p.moduleFlags, p.moduleFlags2, p.kitVersion};
  // Made with no callback and kept out of the clone list; it exists only to read the pin table.
  auto* record = static_cast<older::ModuleRecord*>(make_(0, older::kKindDsp, nullptr, 0));
  if (!record)
    return fail("makeModule made no DSP object");
  if (record->magic != older::kMagicDsp || !record->dispatcher)
    return fail("makeModule answered something that is not a DSP record");
  pins_ = older::readPinTable(record);
  // Closed through the record's own dispatcher, since no OlderObject owns this record.
  record->dispatcher(older::named(record), older::dispatch::Close, 0, 0, nullptr, 0);
  return true;
}

void OlderLibrary::close() {
  // Objects of the library go before its code does.
  clones_.closeAll();
  properties_ = nullptr;
  make_ = nullptr;
  info_ = {};
  pins_.clear();
  library_.close();
}

int32_t OlderLibrary::getModuleProperties(int32_t index, void* properties) const {
  // Both wrappers answer 0 or null when no library is open, because close clears the entry
  // pointers.
  return properties_ ? properties_(index, static_cast<WBModuleProperties*>(properties)) : 0;
}

void* OlderLibrary::makeModule(int32_t index, int32_t kind, older::Callback callback, int32_t hostValue) const {
  return make_ ? make_(index, kind, callback, hostValue) : nullptr;
}

int OlderLibrary::findPin(const std::string& indexOrName) const { return host::findPin(pins_, indexOrName); }

}  // namespace host
