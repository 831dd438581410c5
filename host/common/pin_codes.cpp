/*
 * Gives the names shown to people for pin datatype and status codes; any code outside the header's
 * enums gives "unknown".
 */
#include "pin_codes.h"

namespace host {

const char* datatypeName(int32_t datatype) {
  switch (datatype) {
    case kDtEnum: return "enum";
    case kDtText: return "text";
    case kDtMidi: return "midi";
    case kDtBool: return "bool";
    // Sample pins are shown as "audio".
    case kDtSample: return "audio";
    case kDtFloat: return "float";
    case kDtInt: return "int";
    default: return "unknown";
  }
}

const char* statusName(int32_t status) {
  switch (status) {
    case kStatusStatic: return "static";
    case kStatusChanged: return "changed";
    case kStatusStreaming: return "streaming";
    default: return "unknown";
  }
}

}  // namespace host
