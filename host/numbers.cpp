/*
 * Both parsers accept only text that is wholly a number, and they leave *value untouched whenever
 * they return false.
 */
#include "numbers.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>

namespace host {

bool parseInt(const std::string& text, int* value) {
  if (text.empty())
    return false;
  // Cleared first, so an ERANGE seen after strtol comes from this call and not an earlier one.
  errno = 0;
  char* end = nullptr;
  long v = std::strtol(text.c_str(), &end, 10);
  if (errno || *end || v < INT32_MIN || v > INT32_MAX)
    return false;
  *value = static_cast<int>(v);
  return true;
}

bool parseDouble(const std::string& text, double* value) {
  if (text.empty())
    return false;
  char* end = nullptr;
  double v = std::strtod(text.c_str(), &end);
  if (*end)
    return false;
  *value = v;
  return true;
}

}  // namespace host
