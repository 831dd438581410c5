// Whole numbers and decimals read from command lines and pin texts: the
// whole text must be the number, and a whole number must fit 32 bits.
#pragma once

#include <string>

namespace host {

bool parseInt(const std::string& text, int* value);
bool parseDouble(const std::string& text, double* value);

}  // namespace host
