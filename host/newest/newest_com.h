// The host's side of the newest generation's component objects: objects
// offering interfaces to a module, with tables of operations by slot.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "newest_abi.h"

namespace host {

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
