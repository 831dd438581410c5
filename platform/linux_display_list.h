// One display list, one handle numbering and one leak report for all the
// drawing stand-ins. The GDI+ stand-in keeps the list and the handles; the
// GDI and menu stand-ins file into them through these calls. Linux builds
// only, inside the platform library.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "wb_platform_linux.h"

namespace platform::gdiplus::shared {

// Files a record at the end of the display list.
void append(Record record);
// A handle value that no object of any stand-in has had; each is larger
// than the last, so handles sort by age.
uintptr_t newHandle();
// "pen#2", "dc#1": the name of a handle the GDI+ stand-in made, also when
// the object is gone; "" for any other.
std::string name(const void* handle);
// A live RecordingDc.
bool isDc(const void* handle);

// The other stand-ins' objects join the leak report from the call that made
// them until they are gone.
void track(uintptr_t handle, std::string name, std::string createdBy);
void untrack(uintptr_t handle);
const std::map<uintptr_t, Object>& tracked();
// The GDI and menu stand-ins' shares of forgetDeleted.
void forgetDeletedGdi();
void forgetDeletedMenus();

}  // namespace platform::gdiplus::shared
