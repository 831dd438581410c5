// Text between the newest generation's UTF-16 and the command line's UTF-8.
#pragma once

#include <string>

namespace host {

// Module identifiers are UTF-16; the command line speaks UTF-8.
std::u16string toUtf16(const std::string& s);
std::string toUtf8(const std::u16string& s);

}  // namespace host
