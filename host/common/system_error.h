// The system's own words for why a call failed, for one-line errors.
#pragma once

#include <string>

namespace host {

#if defined(_WIN32)
// The system's message for a code of GetLastError, without its closing
// period and line end ("error N" where it has none).
std::string windowsErrorText(unsigned long code);
#endif

}  // namespace host
