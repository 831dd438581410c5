// Codes every generation's host shares: pin datatypes and directions (one
// list for all generations) and the pin statuses of the older and oldest
// generations.
#pragma once

#include <cstdint>

namespace host {

enum : int32_t { kDtEnum = 0, kDtText = 1, kDtMidi = 2, kDtBool = 4, kDtSample = 5, kDtFloat = 6, kDtInt = 8 };
enum : int32_t { kDirIn = 0, kDirOut = 1 };
enum : int32_t { kStatusStatic = 0, kStatusChanged = 1, kStatusStreaming = 2 };

// For people: "enum", "text", "midi", "bool", "audio", "float", "int".
const char* datatypeName(int32_t datatype);
const char* statusName(int32_t status);

}  // namespace host
