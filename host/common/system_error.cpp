/*
 * Turns a GetLastError code into the system's message using FormatMessageA, whose buffer is freed
 * with LocalFree.
 */
#include "system_error.h"

#if defined(_WIN32)
#include <windows.h>

namespace host {

std::string windowsErrorText(unsigned long code) {
  char* text = nullptr;
  const DWORD n = FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                     FORMAT_MESSAGE_IGNORE_INSERTS,
                                 nullptr, code, 0, reinterpret_cast<char*>(&text), 0, nullptr);
  std::string out(text ? text : "", n);
  LocalFree(text);
  // For example, "Access is denied.\r\n" becomes "Access is denied"; a code with no message
  // becomes "error N".
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r' || out.back() == ' ' || out.back() == '.'))
    out.pop_back();
  return out.empty() ? "error " + std::to_string(code) : out;
}

}  // namespace host
#endif
