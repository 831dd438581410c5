/*
 * Answers the three unknown slots for host objects: a query looks the identifier up among the
 * offered interfaces and counts a reference on success, while add and release only move the
 * counter and return it.
 */
#include "newest_com.h"

namespace host {

namespace {
const AnySlot kUnknownTable[] = {
    slotOf(&HostObject::queryInterfaceSlot),
    slotOf(&HostObject::addRefSlot),
    slotOf(&HostObject::releaseSlot),
};
}  // namespace

HostObject::HostObject() : unknown_{kUnknownTable, this} { offer(kIidUnknown, &unknown_); }

int32_t HostObject::queryInterfaceSlot(void* self, const Guid* iid, void** out) {
  HostObject* h = ownerOf(self);
  ++h->queryCount_;
  if (!out)
    return kResultFail;
  // A null identifier is answered as unsupported and is never dereferenced.
  auto it = iid ? h->interfaces_.find(*iid) : h->interfaces_.end();
  if (it == h->interfaces_.end()) {
    *out = nullptr;
    return kResultUnsupported;
  }
  *out = it->second;
  ++h->refCount_;
  return kResultOk;
}

int32_t HostObject::addRefSlot(void* self) { return ++ownerOf(self)->refCount_; }
int32_t HostObject::releaseSlot(void* self) { return --ownerOf(self)->refCount_; }

}  // namespace host
