#include "linux_display_list.h"

namespace platform::gdiplus::shared {
namespace {
std::map<uintptr_t, Object>& objects() {
  static std::map<uintptr_t, Object> live;
  return live;
}
}  // namespace

void track(uintptr_t handle, std::string name, std::string createdBy) {
  objects()[handle] = {std::move(name), std::move(createdBy)};
}
void untrack(uintptr_t handle) { objects().erase(handle); }
const std::map<uintptr_t, Object>& tracked() { return objects(); }

}  // namespace platform::gdiplus::shared
